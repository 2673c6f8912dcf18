#pragma once
// One level of a model: points, normals and faces, the texture coordinates of the faces
// in one or more UV sets, the current, hidden and locked selections, 2048 named-selection
// slots, 128 named-property slots, a mass per point, animation phases and sharp edges.
//
// Invariants the operations keep:
// - a face has at most four vertices; the point and normal indices of its used vertices
//   lie below the point and normal counts (readers check what they store);
// - every animation phase has one position per point, and so has the mass array once
//   it has been sized (a level read without masses has an empty mass array);
// - the current, hidden and locked selections have the level's counts after a point or
//   face is added; named selections may be shorter (they hold what they select, the
//   rest reads as 0) and are brought to the counts where a whole array is needed
//   (Selection::Validate);
// - a level normally has a UV set with id 0, which cannot be deleted; after
//   construction and InitContent it is the active set, which face accessors use.
//
// Indices passed to the operations are not range-checked unless an operation says so:
// callers check them. The raw tables are open to the file readers and writers and to
// the tools; whoever changes counts through them keeps the invariants above.

#include "Es/Containers/Array.hpp"
#include "modellib/AnimationPhase.hpp"
#include "modellib/ModelLimits.hpp"
#include "modellib/ModelRecords.hpp"
#include "modellib/PhaseTimeIndex.hpp"
#include "modellib/PointAttrib.hpp"
#include "modellib/Selection.hpp"
#include "modellib/UVSet.hpp"
#include "support/base/RefCount.hpp"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace KorvaneLib
{

class CEdges;
class PointFaces;

/// How the walks over the face graph (the normal rebuild, the region and sharp-edge
/// tools) hold the faces across a crowded edge: once, as a group that every face running
/// the edge names (GroupedFaceAdjacency), or written out in the list of each such face, the
/// plain route, which costs d^2 for d faces on one edge. Both give the same results.
enum class FaceGraphRoute
{
  Grouped,
  Plain,
};

class ObjectData
{
  AutoArray<ObjPoint> _points;
  AutoArray<Vector3P> _normals;
  AutoArray<ObjFace> _faces;
  AutoArray<ObjUVSet *> _uvSets; // owned, in creation order
  bool _dirty = false;
  Selection _sel;
  Selection _hide;
  Selection _lock;
  NamedSelection *_namedSel[MaxNamedSelections]; // owned; null = free slot
  int _namedSelEnd = 0; // every slot from here on is free (ForEachSelection walks no further)
  int _namedSelFree = 0; // every slot below this one is used

public:
  /// Where the named selections of one name lie: the first slot and how many have it.
  struct NamedSlots
  {
    int first;
    int count;
  };
  /// Every name of a named selection, in strcmp order.
  using NamedSelectionIndex = std::map<std::string, NamedSlots>;

private:
  NamedSelectionIndex _namedIndex;
  NamedProperty *_namedProp[MaxNamedProperties]; // owned; null = free slot
  PointAttrib<float> _mass;
  AutoArray<Ref<AnimationPhase>> _phases;
  mutable PhaseTimeIndex _phaseTimes; // the phases by time, for the lookups
  AutoArray<SharpEdge> _sharpEdges;
  int _activePhase = -1;
  ObjUVSet *_activeUVSet = nullptr; // one of _uvSets, or null

public:
  // ObjectData.cpp: lifetime and content.
  /// An empty level: one UV set (id 0, active), active phase -1, not dirty.
  ObjectData();
  ObjectData(const ObjectData &src);
  /// Empties the named slots, then copies the whole content.
  ObjectData &operator=(const ObjectData &src);
  ~ObjectData();

  /// Resets to empty: tables, selections, masses, sharp edges, phases; dirty false;
  /// named slots set to null without freeing (call ClearNamedSelectionsAndProperties
  /// first); creates the UV set 0 when missing and makes it active. Other UV sets stay.
  void InitContent();
  void ClearNamedSelectionsAndProperties();
  /// Copies the whole content of src; the named slots of this level must be empty.
  void CopyFrom(const ObjectData &src);
  /// CopyFrom that takes src's tables, selections and UV sets instead of copying them
  /// (the phases are copied); the same content afterwards. src is left empty, as after
  /// InitContent with no UV set but a new one of id 0.
  void MoveFrom(ObjectData &src);

  bool IsDirty() const { return _dirty; }
  void SetDirty(bool dirty = true) { _dirty = dirty; }

  // ObjectData.cpp: points, normals, faces.
  int NPoints() const { return _points.Size(); }
  int NNormals() const { return _normals.Size(); }
  int NFaces() const { return _faces.Size(); }
  ObjPoint &Point(int i) { return _points[i]; }
  const ObjPoint &Point(int i) const { return _points[i]; }
  Vector3P &Normal(int i) { return _normals[i]; }
  const Vector3P &Normal(int i) const { return _normals[i]; }
  ObjFace &Face(int i) { return _faces[i]; }
  const ObjFace &Face(int i) const { return _faces[i]; }
  AutoArray<ObjPoint> &Points() { return _points; }
  const AutoArray<ObjPoint> &Points() const { return _points; }
  AutoArray<Vector3P> &Normals() { return _normals; }
  const AutoArray<Vector3P> &Normals() const { return _normals; }
  AutoArray<ObjFace> &Faces() { return _faces; }
  const AutoArray<ObjFace> &Faces() const { return _faces; }

  /// Appends n zeroed points and brings the current, hidden and locked selections, the
  /// mass array and every phase to the new count; returns the first new index. Named
  /// selections keep their size: the new points read as unselected in them.
  int ReservePoints(int n);
  /// Appends n empty faces and brings the face flags of the current, hidden and locked
  /// selections to the new count; returns the first new index.
  int ReserveFaces(int n);
  /// Room for n faces in all, in the face array and every UV set, so that a tool that
  /// appends many faces does not move them again and again; counts do not change.
  void ReserveFaceRoom(int n);
  ObjPoint &NewPoint() { return _points[ReservePoints(1)]; }
  int NewFace() { return ReserveFaces(1); }
  /// Appends the normal (0, 1, 0) and returns it.
  Vector3P &NewNormal();
  /// Appends a copy of the vector; returns its index.
  int AddNormal(const Vector3P &normal);

  // LevelDelete.cpp: deleting and reordering points and faces; every selection, the
  // masses, the phases, the UV sets and the sharp edges follow.
  /// Deletes point a and every face that uses it; higher point indices move down one.
  /// An index outside the points is reported ("Array index out of range") and changes
  /// nothing.
  void DeletePoint(int a);
  /// DeletePoint on each point of the list from the highest index down, in one pass over
  /// the tables: the same faces, points, edges and selections afterwards. The list holds
  /// each point once, in any order; a list with an index outside the points or one twice
  /// takes DeletePoint on each in turn instead.
  void DeletePoints(const std::vector<int> &points);
  /// Deletes face a; the same report and no change for an index outside the faces.
  void DeleteFace(int a);
  /// DeleteFace on each face of the list from the highest index down, in one pass over
  /// the tables: the same faces, UV sets and selections afterwards. The list holds each
  /// face once, in any order; a list with an index outside the faces or one twice takes
  /// DeleteFace on each in turn instead.
  void DeleteFaces(const std::vector<int> &faces);
  /// Deletes the points selected in sel (null: the current selection), every face that
  /// uses one of them and the selected faces, keeping the order of the rest. sel itself
  /// is renumbered only when it is a named selection; the current selection is cleared
  /// when it was the one used. Sets dirty; true.
  bool DeleteSelected(Selection *sel = nullptr);
  /// Deletes only the faces selected in sel (null: the current selection); true.
  bool DeleteSelectedFaces(const Selection *sel = nullptr);
  /// Reorders the points: map[old] = new, a permutation of 0..NPoints()-1. A map that is
  /// not one is reported and changes nothing.
  void PermutePoints(const int *map, int count);

  // LevelMerge.cpp: merging another level in, and detaching selected faces.
  /// Appends the other level: points, normals, faces with their UV sets, masses, sharp
  /// edges, named selections (numbered names moved on to a free number) and
  /// properties. The current selection then holds the new points and faces, also
  /// saved under name when one is given. Sets dirty; true.
  bool Merge(const ObjectData &other, const char *name = nullptr);
  /// Merge of a level that is dropped afterwards: into an empty level (no points, faces,
  /// normals, sharp edges, masses, phases, hidden or locked entries, UV coordinates, and
  /// one UV set, id 0) from a level with one UV set of id 0 it takes other's tables
  /// instead of copying them, with the same result; other is left without its points,
  /// normals, faces, masses and sharp edges. Any other pair merges as above.
  bool Merge(ObjectData &&other, const char *name = nullptr);
  /// Gives the selected faces their own copies of the selected points they share with
  /// unselected faces; false (no change) when there is no such point.
  bool DetachSelectedFaces();
  /// DetachSelectedFaces where the current selection is known to hold the faces
  /// faces[0..nFaces) and no point outside points[0..nPoints) (repeats allowed), in time
  /// that grows with these lists and the uses of their points, not with the level:
  /// facesOfPoint is the level's index of the faces of each point, which the faces
  /// given copies leave for the copies. The same level, selections and result.
  bool DetachFaces(const int *faces, int nFaces, const int *points, int nPoints, PointFaces &facesOfPoint);

  // SelectionHelpers.cpp: the current, hidden and locked selections, points and faces
  // selected together, and the flood fill.
  Selection &GetSelection() { return _sel; }
  const Selection &GetSelection() const { return _sel; }
  Selection &GetHidden() { return _hide; }
  const Selection &GetHidden() const { return _hide; }
  Selection &GetLocked() { return _lock; }
  const Selection &GetLocked() const { return _lock; }
  /// Clears the current selection.
  void ClearSelection() { _sel.Clear(); }
  /// Current selection: each face selected exactly when all its vertices are.
  void SelectFacesFromPoints();
  /// Current selection: every vertex of a selected face gets weight 255.
  void SelectPointsOfSelectedFaces();
  /// Current selection: every vertex of an unselected face gets weight 0.
  void UnselectPointsOfUnselectedFaces();
  /// The two above, unselecting first: points of selected faces end at 255, points
  /// only of unselected faces at 0, points of no face keep their weight.
  void SyncPointsToFaces();
  /// Marks in visited (one byte per point) and selects (select) or unselects in the
  /// current selection every not yet visited point connected to point p through the
  /// table, in either direction. Works on the heap: any size of model is fine.
  void FloodSelectPoints(uint8_t *visited, const CEdges &table, int p, bool select);

  // ObjectData.cpp: named selections by slot and by name (names compared with case; a
  // name is found in the lowest slot that has it).
  /// The slot's selection (null when free); the caller keeps the slot in range.
  NamedSelection *GetNamedSelection(int slot) { return _namedSel[slot]; }
  const NamedSelection *GetNamedSelection(int slot) const { return _namedSel[slot]; }
  /// The slot's name; null for a free slot or a slot outside 0..2047.
  const char *NamedSelectionName(int slot) const;
  /// First slot whose name equals the text, or -1 (a null text counts as "").
  int FindNamedSelection(const char *name) const;
  NamedSelection *GetNamedSelectionByName(const char *name);
  const NamedSelection *GetNamedSelectionByName(const char *name) const;
  /// The first free slot, -1 when every slot is used.
  int FreeNamedSelectionSlot() const;
  /// The names in use, each with its first slot.
  const NamedSelectionIndex &NamedSelectionNames() const { return _namedIndex; }
  /// A new empty named selection in the slot (an old one there is deleted first); for
  /// readers that fill the slots in order. Null for a slot outside 0..2047.
  NamedSelection *CreateNamedSelection(int slot, const char *name);

  // NamedSelections.cpp: storing, using and deleting named selections.
  /// Stores a copy of the weights and face flags of sel (null: the current selection),
  /// owned by this level, under the name: an existing
  /// selection of that name is overwritten (false), else the first free slot takes it
  /// (true); false and nothing stored when every slot is used.
  bool SaveNamedSelection(const char *name, const Selection *sel = nullptr);
  /// Mode 1 adds sel to the current selection, mode 2 removes it, any other mode makes
  /// the current selection a copy of its weights and face flags. True.
  bool UseSelection(int mode, const Selection &sel);
  /// The current selection becomes a copy of the named selection; false when none.
  bool UseNamedSelection(const char *name);
  /// Deletes the first named selection of that name; false when none.
  bool DeleteNamedSelection(const char *name);

  // ObjectData.cpp: named properties (names compared without regard to ASCII case;
  // slots 0 to 127).
  const char *GetNamedProperty(const char *name) const;
  /// Replaces the value of a matching name, else takes the first free slot; false only
  /// when the name is new and every slot is used. Sets dirty whenever it stores.
  bool SetNamedProperty(const char *name, const char *value);
  bool DeleteNamedProperty(const char *name);
  const char *GetNamedPropertyName(int slot) const;
  const char *GetNamedPropertyValue(int slot) const;
  /// The whole 128-byte record of a slot, null when free (the file writer stores it).
  const NamedProperty *GetNamedPropertyRecord(int slot) const;

  // ObjectData.cpp: UV sets.
  int NUVSets() const { return _uvSets.Size(); }
  /// The set at a list position (0..NUVSets()-1).
  ObjUVSet *GetUVSetAt(int index) { return _uvSets[index]; }
  const ObjUVSet *GetUVSetAt(int index) const { return _uvSets[index]; }
  /// First set with the id, or null.
  ObjUVSet *GetUVSet(int id);
  const ObjUVSet *GetUVSet(int id) const;
  ObjUVSet *GetActiveUVSet() { return _activeUVSet; }
  const ObjUVSet *GetActiveUVSet() const { return _activeUVSet; }
  /// The first set with the id becomes active; false (no change) when none has it.
  bool SetActiveUVSet(int id);
  /// Makes a set of this level (or none) active.
  void ActivateUVSet(ObjUVSet *set) { _activeUVSet = set; }
  /// A new empty set with the id, appended; not made active. Null when the id is in
  /// use. With -1 the lowest id from 0 upwards that no set has is taken.
  ObjUVSet *AddUVSet(int id);
  /// Appends a set with the id whether or not the id is in use (for readers, which set
  /// the real id once they know it).
  ObjUVSet *AppendUVSet(int id);
  /// False for id 0 and for an id no set has. Deleting the active set makes the first
  /// set with id 0 active (none when there is none).
  bool DeleteUVSet(int id);
  /// Gives the active set the id; another set that has it takes the active set's old
  /// id. False (no change) for a negative id, without an active set, or when the active
  /// set has id 0.
  bool ChangeActiveUVSetId(int id);
  /// Deletes every UV set; no set is active afterwards.
  void ClearUVSets();

  // ObjectData.cpp: masses.
  PointAttrib<float> &Mass() { return _mass; }
  const PointAttrib<float> &Mass() const { return _mass; }
  float GetTotalMass() const;
  /// Sum of mass x position scaled by 1/total mass; (0, 0, 0) when the masses are
  /// empty or sum to 0.
  Vector3P GetMassCenter() const;

  // ObjectDataPhases.cpp: animation phases.
  int NAnimations() const { return _phases.Size(); }
  AnimationPhase *GetAnimation(int i) { return _phases[i].GetRef(); }
  const AnimationPhase *GetAnimation(int i) const { return _phases[i].GetRef(); }
  int CurrentAnimation() const { return _activePhase; }
  /// The raw list (readers that keep phases as they come, tools that reorder them).
  /// Handing it out drops the lookup index, which the next lookup rebuilds.
  AutoArray<Ref<AnimationPhase>> &Phases()
  {
    _phaseTimes.Drop();
    return _phases;
  }
  const AutoArray<Ref<AnimationPhase>> &Phases() const { return _phases; }
  /// Index of the phase whose time is nearest (the first of equals), -1 without phases.
  int NearestAnimation(float time) const;
  /// The nearest phase when it lies closer than 0.0001, else -1.
  int FindAnimation(float time) const;
  /// Appends a copy sized to this level's point count; false when a phase within
  /// 0.0001 of its time exists. Sets dirty.
  bool AddAnimation(const AnimationPhase &phase);
  /// Sorts by ascending time (NaN times last); the active index follows its phase.
  /// False when there was nothing to reorder.
  bool SortAnimations();
  /// Deletes the phase found by FindAnimation; false when none. The active index
  /// follows its phase (-1 when it was the one deleted). Sets dirty.
  bool DeleteAnimation(float time);
  /// Deletes the phase at list position i (false, no change, outside the list); the
  /// active index follows as for DeleteAnimation. Sets dirty.
  bool DeleteAnimationAt(int i);
  /// UseAnimation(-1), then releases every phase.
  void DeleteAllAnimations();
  /// Called by a listed phase whose time changed from oldTime.
  void PhaseRetimed(const AnimationPhase &phase, float oldTime);
  /// Phase i takes the current positions and becomes active. Sets dirty.
  void RedefineAnimation(int i);
  /// The active phase first takes the current positions; then phase i (unless -1)
  /// gives its positions to the points; phase i becomes the active one.
  void UseAnimation(int i);

  // SharpEdges.cpp: sharp edges, pairs of point indices, smaller first, ordered, no
  // duplicates.
  int NSharpEdges() const { return _sharpEdges.Size(); }
  AutoArray<SharpEdge> &SharpEdges() { return _sharpEdges; }
  const AutoArray<SharpEdge> &SharpEdges() const { return _sharpEdges; }
  /// The pair at pos (start 0) and pos advanced; false at the end of the list.
  bool EnumSharpEdges(int &pos, int &a, int &b) const;
  /// Sorts the list and removes duplicates (for lists filled without keeping order).
  void SortSharpEdges();
  /// Position of the pair (either order), or -1.
  int FindSharpEdge(int a, int b) const;
  /// Inserts the ordered pair at its place unless present.
  void AddSharpEdge(int a, int b);
  void RemoveSharpEdge(int a, int b);
  /// Removes the pair at a list position (outside the list: reported, no change).
  void DeleteSharpEdgeAt(int pos);
  void ClearSharpEdges();

  // Normals.cpp: rebuilding the normals from the geometry, and its steps.
  /// Rebuilds the normal table and every normal index from the geometry: faces that
  /// meet across an edge that is not sharp and run it in opposite directions share one
  /// normal at their common points; face kinds (FaceKindMask) and the point flags
  /// PointFlagFixedNormal and PointFlagAngleWeightedNormal change the rule.
  void RecalcNormals(FaceGraphRoute route = FaceGraphRoute::Grouped);
  /// Per point (out: one entry per point), the current normal of the last vertex of a
  /// point with PointFlagFixedNormal; (0, 0, 0) elsewhere.
  void SaveFixedNormals(AutoArray<Vector3P> &normals) const;
  /// Every normal index of every face vertex becomes 0.
  void ResetNormalIndices();
  /// Gives every vertex its normal index and appends the normal slots (zero vectors
  /// for ordinary faces), grouping vertices across the smooth edges of the table.
  void AssignNormalIndices(const CEdges &sharp);
  /// Sums the corner vectors into the slots and normalises every normal.
  void AccumulateNormals(const AutoArray<Vector3P> &fixedNormals);

  // FaceGraph.cpp: the face neighbour graph and the sharp-edge table.
  /// One list per face: face c is in the list of face j when they share an edge that
  /// they run in opposite directions and that is not in the sharp table (one list per
  /// point). With a filter, faces it refuses are listed by no face (their own lists
  /// still name the faces that passed).
  void BuildFaceGraph(CEdges &graph, const CEdges &sharp, bool (*filter)(const ObjFace &) = nullptr) const;
  /// One list per point holding every sharp edge.
  void BuildSharpEdgeTable(CEdges &table) const;

private:
  void ReleasePhases(); // ObjectData.cpp
  // LevelMerge.cpp
  /// The end of a merge once the tables hold other's np points from p0 and nf faces
  /// from f0: named selections, properties, the current selection, dirty.
  void FinishMerge(const ObjectData &other, int p0, int f0, int np, int nf, const char *name);
  /// Whether Merge(&&) may take other's tables (see there).
  bool CanTakeTables(const ObjectData &other) const;
  /// Point copy of a detach takes p's place, phases and weights (p itself unselected).
  void CopyDetachedPoint(int p, int copy);
  // ObjectDataPhases.cpp
  /// Appends a phase this level owns, noting its place in the list and its time.
  void ListPhase(AnimationPhase *phase);
  /// Builds the index of phase times when it was dropped; false when it may serve only
  /// the lookup at hand.
  bool IndexPhaseTimes() const;
  /// NearestAnimation, with |time - t| of the phase found.
  int NearestAnimation(float time, float &distance) const;
  // ObjectData.cpp
  /// Stores a new named selection in a free slot.
  NamedSelection *PutNamedSelection(int slot, NamedSelection *sel);
  /// Deletes the named selection in the slot, if any; the slot becomes free.
  void FreeNamedSlot(int slot);
  /// Every slot free (the selections deleted first when own is true).
  void ResetNamedSlots(bool own);
  /// Drops the faces marked in gone (one mark a face) from the faces, the UV sets and
  /// every selection, keeping the order of the rest.
  void DropMarkedFaces(const std::vector<char> &gone);
  /// Runs f on the current, the locked and the hidden selection.
  template <class F>
  void ForEachWholeSelection(F f)
  {
    f(_sel);
    f(_lock);
    f(_hide);
  }
  /// Runs f on those three and on every named selection.
  template <class F>
  void ForEachSelection(F f)
  {
    ForEachWholeSelection(f);
    for (int i = 0; i < _namedSelEnd; ++i)
      if (_namedSel[i]) f(*_namedSel[i]);
  }
};

} // namespace KorvaneLib
