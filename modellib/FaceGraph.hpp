#pragma once
// The face neighbour graph, for the normal rebuild and the tools that walk it.
//
// Faces j and c are neighbours when j runs an edge q -> x and c runs x -> q (at the
// first vertex of c that has q) and the edge is not sharp. Each face's neighbours are
// listed once, in the order of its edges and, across one edge, of the faces.
//
// Two forms: the lists written out (FaceAdjacency), and the graph whose crowded edges
// are held once (GroupedFaceAdjacency). Where d faces run one edge, half each way, the
// lists hold d^2/2 entries; the grouped graph holds the faces across that edge once, as
// a group that every face running the edge names, and the walks over it go round a
// group once instead of once for each face that names it.

#include "Es/Containers/Array.hpp"
#include "modellib/ModelRecords.hpp"
#include "modellib/PointFaces.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace KorvaneLib
{

class ObjectData;
class PointGrid;

/// Whether the edge a-b (either direction) must not be smoothed.
using SharpEdgeTest = bool (*)(const void *context, int a, int b);

/// The graph in compact form: the neighbours of face f are list[start[f]] ..
/// list[start[f + 1] - 1].
struct FaceAdjacency
{
  AutoArray<int> start; // face count + 1 entries
  AutoArray<int> list;

  int Begin(int f) const { return start[f]; }
  int End(int f) const { return start[f + 1]; }
};

/// A face's cycle of points (its points in order around, from whichever vertex) as a key:
/// the points of its smallest rotation, packed two to a word, and its vertex count. Faces
/// of equal keys run one cycle; the order is that of the keys.
struct FaceCycle
{
  uint64_t high = 0, low = 0;
  int n = 0;
  bool operator==(const FaceCycle &) const = default;
  bool operator<(const FaceCycle &o) const
  {
    if (high != o.high) return high < o.high;
    return low != o.low ? low < o.low : n < o.n;
  }
};
FaceCycle CycleOf(const ObjFace &face);

/// The graph with the faces across each crowded edge (both ends in more than a few dozen
/// faces) held once. The items of face f are items[start[f]] .. items[start[f + 1] - 1], in
/// the order of its edges: an item >= 0 is a neighbour, an item < 0 stands for the group
/// -1 - item, the faces across one crowded edge in ascending order. A group may hold f
/// itself (a face that repeats a point can lie across its own edge) and faces that an
/// earlier item of f names: f's neighbours are its items with those left out, in order
/// (ForEachNeighbour), which is the list FaceAdjacency holds for f. Every face that runs
/// a crowded edge names its one group: d faces on an edge, half each way, take d entries.
struct GroupedFaceAdjacency
{
  GroupedFaceAdjacency();
  ~GroupedFaceAdjacency();
  GroupedFaceAdjacency(const GroupedFaceAdjacency &) = delete;
  GroupedFaceAdjacency &operator=(const GroupedFaceAdjacency &) = delete;

  AutoArray<int> start; // face count + 1 entries
  AutoArray<int> items;
  AutoArray<int> groupStart; // group count + 1 entries, into members
  AutoArray<int> members;
  AutoArray<int> groupEdge;   // per group, q and x of the edge q -> x that its faces lie across
  AutoArray<int> memberStart; // face count + 1 entries, into memberOf
  AutoArray<int> memberOf;    // the groups that each face is in, ascending

  int Begin(int f) const { return start[f]; }
  int End(int f) const { return start[f + 1]; }
  int NFaces() const { return start.Size() - 1; }
  int NGroups() const { return groupStart.Size() > 0 ? groupStart.Size() - 1 : 0; }
  static bool IsGroup(int item) { return item < 0; }
  static int GroupOf(int item) { return -1 - item; }
  std::span<const int> Members(int g) const
  {
    return {members.Data() + groupStart[g], size_t(groupStart[g + 1] - groupStart[g])};
  }
  /// The groups that face f is in.
  std::span<const int> GroupsOf(int f) const
  {
    return {memberOf.Data() + memberStart[f], size_t(memberStart[f + 1] - memberStart[f])};
  }
  /// Whether face c is in group g.
  bool InGroup(int g, int c) const;
  /// The members of group g that hold a point: all of them for either point of the
  /// group's edge, else those of a table of the group's other points made when first
  /// asked (so the faces' points must not change while the graph is used). They come in
  /// classes of faces that run one cycle of points (the same points in the same order
  /// around, from whichever vertex): cycles[k] numbers the class of faces[k] within the
  /// group; a class's faces are ascending, the classes in no particular order. id numbers
  /// the set among all such sets of the graph, below HoldingIds().
  struct Holding
  {
    std::span<const int> faces, cycles;
    int id = -1;
    int point = -1;
  };
  Holding MembersHolding(const ObjectData &level, int g, int p) const;
  /// One more than the highest id that MembersHolding has given.
  int HoldingIds() const { return 2 * NGroups() + int(_ixFace.size()); }
  /// The set that MembersHolding gave with this id.
  Holding HoldingOf(const ObjectData &level, int id) const;
  /// A grid of place(c) for the members c of group g (point k of the grid is the k-th
  /// member): the members that may lie within distance of a place are those of its
  /// cells (PointGrid::NearRanges). Made for a group when first asked and kept with the
  /// graph, so place must give the same for a face while the graph is used, and one
  /// distance serve it.
  const PointGrid &NearGrid(int g, double distance, const std::function<Vector3P(int)> &place) const;
  /// Calls visit(c) for each neighbour c of f in list order. listedFor holds an entry per
  /// face, none equal to f on entry (-1 for all before the first call serves every f).
  template <class Visit>
  void ForEachNeighbour(int f, AutoArray<int> &listedFor, Visit visit) const
  {
    auto take = [&](int c) {
      if (c == f || listedFor[c] == f) return;
      listedFor[c] = f;
      visit(c);
    };
    for (int e = Begin(f); e < End(f); ++e)
      if (!IsGroup(items[e])) take(items[e]);
      else
        for (const int c : Members(GroupOf(items[e]))) take(c);
  }

private:
  friend void BuildGroupedFaceAdjacency(const ObjectData &, GroupedFaceAdjacency &, SharpEdgeTest, const void *,
                                        FaceFilter, bool);
  void IndexHolding(const ObjectData &level, int g) const;
  void ForgetTables();

  mutable std::vector<std::unique_ptr<PointGrid>> _near; // per group, made when asked
  mutable double _nearDistance = 0;
  // The tables of MembersHolding: per group, where its entries begin (all its members,
  // then its other points' entries) and end, -1 until made; per entry the face, its
  // class, the point (-1 for the members as a whole) and, at the first entry of a
  // point's run, the run's length.
  mutable std::vector<int> _ixWhole, _ixOthers, _ixEnd;
  mutable std::vector<int> _ixFace, _ixCycle, _ixPoint, _ixRun;
};

/// The test of a sharp-edge table (CEdges, one list per point) as context.
bool SharpEdgeInTable(const void *table, int a, int b);
/// The test of no sharp edge at all.
bool NoSharpEdge(const void *context, int a, int b);

/// The graph of the faces (all of them list their neighbours) over the faces that filter
/// passes (null: all). The faces across an edge are found by a walk around the end of the
/// edge that has fewer faces, or, when both ends have many (more than a few dozen), in a
/// table of the edges that faces offer, sorted once: the cost grows with the face
/// vertices times the logarithm of the faces around a point, plus the length of the
/// lists, however many faces share an edge.
void BuildFaceAdjacency(const ObjectData &level, FaceAdjacency &graph, SharpEdgeTest sharp, const void *context,
                        FaceFilter filter);
/// The same graph by the walk alone, for each edge, over the faces around its end that
/// has fewer of them: the reference for BuildFaceAdjacency. d faces on one edge cost d^2.
void BuildFaceAdjacencyPlain(const ObjectData &level, FaceAdjacency &graph, SharpEdgeTest sharp,
                             const void *context, FaceFilter filter);
/// The same graph with the crowded edges held once, in time and room that grow with the
/// face vertices (times a logarithm) however many faces share an edge. Without groups,
/// every item is a face: the lists of BuildFaceAdjacency, which the walks over the graph
/// take as their plain route.
void BuildGroupedFaceAdjacency(const ObjectData &level, GroupedFaceAdjacency &graph, SharpEdgeTest sharp,
                               const void *context, FaceFilter filter, bool groups = true);
/// The lists of the grouped graph written out.
void ExpandGroups(const GroupedFaceAdjacency &grouped, FaceAdjacency &graph);

/// The filter of the normal rebuild: faces of midpoint, radial and flat normals stay
/// out of the graph.
bool NormalGraphFilter(const ObjFace &face);

} // namespace KorvaneLib
