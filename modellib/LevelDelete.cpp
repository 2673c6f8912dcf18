// Deleting and reordering points and faces of a level, with the renumbering of every
// table that refers to them.
#include "modellib/ObjectData.hpp"
#include "support/base/ProgressBar.hpp"

#include <algorithm>
#include <functional>

namespace KorvaneLib
{

// The count of a face is capped at MaxFaceVertices here and in the loops below, so that a larger
// one cannot lead past the slots.
static bool UsesPoint(const ObjFace &f, int a)
{
  for (int j = 0; j < f.n && j < MaxFaceVertices; ++j)
    if (f.vs[j].point == a) return true;
  return false;
}

// Removes one point with every face and sharp edge that uses it, and moves higher point numbers
// down by one. Each call walks all tables; DeletePoints does the same for many points in one pass.
void ObjectData::DeletePoint(int a)
{
  if (a < 0 || a >= _points.Size())
  {
    _points.Delete(a); // reports the index; nothing else is touched
    return;
  }
  ForEachSelection([a](Selection &s) { s.DeletePoint(a); });
  // The mass and phase arrays may be shorter than the point table, so each is tested by its own
  // size.
  if (a < _mass.Size()) _mass.Delete(a);
  for (Ref<AnimationPhase> &phase : _phases)
    if (a < phase->Size()) phase->Delete(a);
  // Running from the end means that a deletion shifts only entries already handled.
  for (int i = _sharpEdges.Size() - 1; i >= 0; --i)
  {
    SharpEdge &e = _sharpEdges[i];
    if (e.first == a || e.second == a)
    {
      _sharpEdges.Delete(i);
      continue;
    }
    // With point 3 deleted, the edge 2-5 becomes 2-4.
    if (e.first > a) --e.first;
    if (e.second > a) --e.second;
  }
  for (int f = _faces.Size() - 1; f >= 0; --f)
  {
    ObjFace &face = _faces[f];
    if (UsesPoint(face, a))
    {
      // DeleteFace also takes the face out of the selections and UV sets. The reference to the
      // face must not be used after it.
      DeleteFace(f);
      continue;
    }
    for (int j = 0; j < face.n && j < MaxFaceVertices; ++j)
      if (face.vs[j].point > a) --face.vs[j].point;
  }
  // The points shrink only after everything that refers to them; the calls below then fit the
  // dependent arrays to the new count.
  _points.Delete(a);
  ForEachSelection([](Selection &s) { s.ValidatePoints(); });
  _mass.ResizeToOwner();
  for (Ref<AnimationPhase> &phase : _phases) phase->ResizeToOwner();
}

namespace
{
// Keeps the entries of the array whose index is below count and not marked gone, and
// every entry from count on, in order.
template <class T>
void DropMarked(AutoArray<T> &values, const std::vector<char> &gone)
{
  const int count = int(gone.size());
  // everything before the first mark stays where it is
  int kept = int(std::find_if(gone.begin(), gone.end(), [](char g) { return g != 0; }) - gone.begin());
  if (kept >= count || kept >= values.Size()) return;
  // Entries are moved down in place: 10, 20, 30, 40 with the second and fourth marked starts at
  // index 1, puts 30 there and ends with 10, 30.
  for (int i = kept; i < values.Size(); ++i)
  {
    if (i < count && gone[i]) continue;
    if (kept != i) values[kept] = values[i];
    ++kept;
  }
  values.Resize(kept);
}

// Marks the indices of the list in gone (count entries) for a deletion in one pass; true
// when there is such a deletion to do. A list with an index outside 0..count-1 or one
// twice goes to single on each index in turn, from the highest down, instead.
template <class F>
bool MarkEachOnce(const std::vector<int> &list, int count, std::vector<char> &gone, F single)
{
  gone.assign(size_t(count), 0);
  bool once = true;
  for (int a : list)
  {
    // The range test comes first because it guards the look into gone. One bad or repeated index
    // sends the whole list the slow way.
    if (a < 0 || a >= count || gone[size_t(a)]) once = false;
    else gone[size_t(a)] = 1;
  }
  if (once) return !list.empty();
  std::vector<int> order(list);
  std::sort(order.begin(), order.end(), std::greater<int>());
  // Going downward keeps the lower indices valid. A repeated index acts again on whatever moved
  // into its place: 2, 2 removes points 2 and 3 of the original numbering.
  for (int a : order) single(a);
  return false;
}
} // namespace

void ObjectData::DeletePoints(const std::vector<int> &points)
{
  const int np = NPoints(), nf = NFaces();
  std::vector<char> gone;
  // On false the work is already done or there was none, and the marks must not be used.
  if (!MarkEachOnce(points, np, gone, [this](int a) { DeletePoint(a); })) return;
  // below[p]: the deleted points under p; a point at np or above moves down by all
  std::vector<int> below(size_t(np) + 1, 0);
  // With 5 points and 1 and 3 deleted, below is 0, 0, 1, 1, 2, 2, so point 2 becomes 1 and point 4
  // becomes 2.
  for (int i = 0; i < np; ++i) below[size_t(i) + 1] = below[size_t(i)] + gone[size_t(i)];
  auto moved = [&](int p) { return p < 0 ? p : p - below[size_t(std::min(p, np))]; };
  auto isGone = [&](int p) { return p >= 0 && p < np && gone[size_t(p)]; };

  // The faces to go are found while they still hold the old point numbers, the only ones that gone
  // can be asked about.
  std::vector<char> faceGone(size_t(nf), 0);
  bool facesGo = false;
  for (int f = 0; f < nf; ++f)
  {
    const ObjFace &face = _faces[f];
    for (int j = 0; j < face.n && j < MaxFaceVertices; ++j)
      if (isGone(face.vs[j].point)) faceGone[size_t(f)] = 1, facesGo = true;
  }
  ForEachSelection([&](Selection &s) {
    s.Validate();
    DropMarked(s.Weights(), gone);
  });
  if (_mass.Size() > 0) DropMarked(_mass.Values(), gone);
  for (Ref<AnimationPhase> &phase : _phases)
    if (phase->Size() > 0) DropMarked(phase->Values(), gone);
  // The edges close up in place. keptEdges never passes i, so no edge is overwritten before it is
  // read.
  int keptEdges = 0;
  for (int i = 0; i < _sharpEdges.Size(); ++i)
  {
    SharpEdge e = _sharpEdges[i];
    if (isGone(e.first) || isGone(e.second)) continue;
    _sharpEdges[keptEdges].first = moved(e.first);
    _sharpEdges[keptEdges].second = moved(e.second);
    ++keptEdges;
  }
  _sharpEdges.Resize(keptEdges);
  for (int f = 0; f < nf; ++f)
  {
    ObjFace &face = _faces[f];
    // A face about to go is skipped, since some of its points have no new number.
    if (!faceGone[size_t(f)])
      for (int j = 0; j < face.n && j < MaxFaceVertices; ++j) face.vs[j].point = moved(face.vs[j].point);
  }
  if (facesGo) DropMarkedFaces(faceGone);
  DropMarked(_points, gone);
  ForEachSelection([](Selection &s) {
    s.ValidatePoints();
    s.ValidateFaces();
  });
  _mass.ResizeToOwner();
  for (Ref<AnimationPhase> &phase : _phases) phase->ResizeToOwner();
}

// Removes one face from the selections, the UV sets and the face table. Its points stay, even if
// no other face uses them.
void ObjectData::DeleteFace(int a)
{
  if (a < 0 || a >= _faces.Size())
  {
    _faces.Delete(a); // reports the index; nothing else is touched
    return;
  }
  ForEachSelection([a](Selection &s) { s.DeleteFace(a); });
  for (ObjUVSet *set : _uvSets) set->DeleteFace(a);
  _faces.Delete(a);
  ForEachSelection([](Selection &s) { s.ValidateFaces(); });
}

// Expects one mark per face while the face table still has its old size. The table itself shrinks
// last, because the selections and UV sets are cut down against the old numbering.
void ObjectData::DropMarkedFaces(const std::vector<char> &gone)
{
  ForEachSelection([&](Selection &s) {
    s.ValidateFaces();
    DropMarked(s.FaceFlagArray(), gone);
  });
  // RemoveFaces takes a selection, so the marks are copied into a temporary one.
  Selection faces(this);
  for (int f = 0; f < int(gone.size()); ++f) faces.FaceFlagArray()[f] = uint8_t(gone[size_t(f)]);
  for (ObjUVSet *set : _uvSets) set->RemoveFaces(faces);
  DropMarked(_faces, gone);
}

void ObjectData::DeleteFaces(const std::vector<int> &faces)
{
  std::vector<char> gone;
  if (!MarkEachOnce(faces, NFaces(), gone, [this](int f) { DeleteFace(f); })) return;
  ForEachSelection([](Selection &s) { s.ValidatePoints(); });
  DropMarkedFaces(gone);
  ForEachSelection([](Selection &s) { s.ValidateFaces(); });
}

// Deletes the selected points and faces, and also each face that touches a selected point; without
// an argument it uses the current selection. The points of a selected face stay unless they are
// selected themselves.
bool ObjectData::DeleteSelected(Selection *sel)
{
  Selection &del = sel ? *sel : _sel;
  del.Validate();
  int np = NPoints(), nf = NFaces();
  for (int f = 0; f < nf; ++f)
  {
    if (del.FaceSelected(f)) continue;
    const ObjFace &face = _faces[f];
    for (int j = 0; j < face.n && j < MaxFaceVertices; ++j)
      if (del.PointSelected(face.vs[j].point))
      {
        // The face is marked in the given selection itself, so the caller's selection changes. One
        // selected corner is enough.
        del.FaceFlagArray()[f] = 1;
        break;
      }
  }
  for (ObjUVSet *set : _uvSets) set->RemoveFaces(del);

  // the tables that follow the renumbering
  AutoArray<Selection *> tables;
  for (NamedSelection *s : _namedSel)
    if (s) tables.Add(s);
  if (&_hide != &del) tables.Add(&_hide);
  if (&_lock != &del) tables.Add(&_lock);
  if (&_sel != &del) tables.Add(&_sel);
  for (Selection *t : tables) t->Validate();

  // The kept faces and the point map are fixed before any table moves, so the moves below do not
  // depend on the selection any more.
  AutoArray<int> keptFaces;
  for (int f = 0; f < nf; ++f)
    if (!del.FaceSelected(f)) keptFaces.Add(f);
  AutoArray<int> pointMap;
  pointMap.Resize(np);
  int keptPoints = 0;
  // With 5 points and 1 and 3 selected the map is 0, -1, 1, -1, 2.
  for (int i = 0; i < np; ++i) pointMap[i] = del.PointSelected(i) ? -1 : keptPoints++;

  ProgressBar<int> progress(keptPoints + _sharpEdges.Size() + keptFaces.Size());
  int done = 0;

  if (_mass.Size() > 0 && _mass.Size() < np) _mass.ResizeToOwner(); // a short mass array moves too
  // A new index is never above the old one, so copying upward from 0 overwrites only entries that
  // have already been moved or dropped. The face and point loops below rely on the same.
  if (_mass.Size() >= np)
    for (int i = 0; i < np; ++i)
      if (pointMap[i] >= 0 && pointMap[i] != i) _mass[pointMap[i]] = _mass[i];

  for (int k = 0; k < keptFaces.Size(); ++k)
  {
    int f = keptFaces[k];
    if (f != k)
    {
      _faces[k] = _faces[f];
      for (Selection *t : tables) t->FaceFlagArray()[k] = t->FaceFlagArray()[f];
      progress.SetPos(++done);
    }
    ObjFace &face = _faces[k];
    for (int j = 0; j < face.n && j < MaxFaceVertices; ++j)
    {
      int p = face.vs[j].point;
      // The map gives no -1 here: any face with a selected corner was marked above and is not
      // among the kept ones. This runs for faces that did not move as well.
      if (p >= 0 && p < np) face.vs[j].point = pointMap[p];
    }
  }

  for (int i = 0; i < np; ++i)
  {
    int to = pointMap[i];
    if (to < 0 || to == i) continue;
    _points[to] = _points[i];
    for (Selection *t : tables) t->Weights()[to] = t->Weights()[i];
    for (Ref<AnimationPhase> &phase : _phases)
      if (i < phase->Size()) (*phase)[to] = (*phase)[i];
    progress.SetPos(++done);
  }

  // edges that lose a point go; the others move down in one pass, in order
  int keptEdges = 0;
  for (int i = 0; i < _sharpEdges.Size(); ++i)
  {
    const SharpEdge e = _sharpEdges[i];
    // An end outside the points counts as lost, so such an edge goes too. DeletePoints, by
    // contrast, keeps it.
    int a = e.first >= 0 && e.first < np ? pointMap[e.first] : -1;
    int b = e.second >= 0 && e.second < np ? pointMap[e.second] : -1;
    progress.SetPos(++done);
    if (a < 0 || b < 0) continue;
    _sharpEdges[keptEdges].first = a;
    _sharpEdges[keptEdges].second = b;
    ++keptEdges;
  }
  _sharpEdges.Resize(keptEdges);

  // The tables are cut only after the last move, as the loops above read them up to their old
  // ends.
  _faces.Resize(keptFaces.Size());
  _points.Resize(keptPoints);
  _mass.ResizeToOwner();
  for (Ref<AnimationPhase> &phase : _phases) phase->ResizeToOwner();
  for (Selection *t : tables) t->Validate();
  if (&del == &_sel) _sel.Clear();
  _dirty = true;
  return true;
}

bool ObjectData::DeleteSelectedFaces(const Selection *sel)
{
  Selection faces(sel ? *sel : _sel);
  // With no point weights left, no point is deleted and no neighbouring face is drawn in. Working
  // on a copy leaves the weights of the caller's selection alone.
  for (uint8_t &w : faces.Weights()) w = 0;
  return DeleteSelected(&faces);
}

// Renumbers the points so that point i becomes map[i]. The map must hold each of 0 to np - 1
// exactly once, which is checked before anything changes: 0, 0, 1 is refused at its second entry.
void ObjectData::PermutePoints(const int *map, int count)
{
  int np = NPoints();
  bool valid = count == np;
  AutoArray<uint8_t> seen;
  seen.Resize(np);
  for (int i = 0; i < np; ++i) seen[i] = 0;
  for (int i = 0; valid && i < np; ++i)
  {
    valid = map[i] >= 0 && map[i] < np && !seen[map[i]];
    if (valid) seen[map[i]] = 1;
  }
  if (!valid)
  {
    _points.Delete(-1); // the array's report: an index out of range, nothing changes
    return;
  }
  for (SharpEdge &e : _sharpEdges)
  {
    int a = e.first >= 0 && e.first < np ? map[e.first] : e.first;
    int b = e.second >= 0 && e.second < np ? map[e.second] : e.second;
    // An edge keeps its smaller point first, which the map can upset: under 2, 1, 0 the edge 1-2
    // turns into 0-1. The order of the list can change as well, hence the sort.
    e.first = a < b ? a : b;
    e.second = a < b ? b : a;
  }
  SortSharpEdges();
  for (int f = _faces.Size() - 1; f >= 0; --f)
  {
    ObjFace &face = _faces[f];
    for (int j = 0; j < face.n && j < MaxFaceVertices; ++j)
      if (face.vs[j].point >= 0 && face.vs[j].point < np) face.vs[j].point = map[face.vs[j].point];
  }
  ForEachSelection([map](Selection &s) { s.PermutePoints(map); });
  for (Ref<AnimationPhase> &phase : _phases)
    if (phase->Size() == np) phase->Permute(map);
  if (_mass.Size() == np) _mass.Permute(map);
  // The copy is needed because a target may be a point not yet moved: under 1, 2, 0 the first step
  // would overwrite point 1.
  AutoArray<ObjPoint> old(_points);
  for (int i = 0; i < np; ++i) _points[map[i]] = old[i];
}

} // namespace KorvaneLib
