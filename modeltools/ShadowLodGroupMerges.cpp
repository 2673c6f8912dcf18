// ShadowLod's group merges: a group's open points welded in place, the faces and sharp
// edges that used a welded-away point moved to the point that stays, and one renumbering
// at the end of the pass.
#include "modeltools/ShadowLodGroupMerges.hpp"

#include "modellib/FaceT.hpp"
#include "modeltools/ShadowLod.hpp"

#include <cmath>

namespace KorvaneLib
{
namespace ShadowLodMerge
{

// Faces go on the point lists without a range check, so the caller tests FacePointsInRange first;
// the ends of sharp edges are tested here instead. Face and point numbers stay as they are now
// until Renumber.
void GroupMerges::Begin()
{
  const int np = _level.NPoints();
  _active = true;
  _goneBefore.Build(np, false);
  _box.Build(_level);
  _faces.Build(np);
  for (int f = 0; f < _level.NFaces(); ++f)
  {
    const ObjFace &face = _level.Face(f);
    for (int k = 0; k < face.n && k < MaxFaceVertices; ++k) _faces.Add(face.vs[k].point, f);
  }
  _edges.Build(np);
  const AutoArray<SharpEdge> &edges = _level.SharpEdges();
  for (int e = 0; e < edges.Size(); ++e)
  {
    if (edges[e].first >= 0 && edges[e].first < np) _edges.Add(edges[e].first, e);
    // An edge with both ends on one point is listed once.
    if (edges[e].second >= 0 && edges[e].second < np && edges[e].second != edges[e].first)
      _edges.Add(edges[e].second, e);
  }
  _seen = RegionMarks();
  _dead.assign(size_t(_level.NFaces()), 0);
  _living.Build(_level.NFaces(), true);
  _deadFaces.clear();
  _gone.clear();
}

bool GroupMerges::Merge(const std::vector<int> &points)
{
  _taking.clear();
  for (int p : points)
  {
    const ObjPoint &point = _level.Point(p);
    // A point with an infinite or NaN coordinate stays out of the weld and so keeps its faces.
    if (std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z)) _taking.push_back(p);
  }
  const double distance =
    WeldDistanceWithin(_box.Min(), _box.Max(), int(_taking.size()), double(ShadowLodMergeDistance));
  WeldListedPoints(_level, _taking, distance, _rep, _weld);
  const size_t before = _gone.size();
  _seen.Start(_level.NFaces());
  _touched.clear();
  for (size_t k = 0; k < _rep.size(); ++k)
  {
    const int p = _taking[k];
    // _rep holds places in _taking, not point numbers: with _taking 4, 9, 12 and _rep 0, 0, 2,
    // point 9 goes to 4 while 4 and 12 stay.
    if (_rep[k] == int(k))
    {
      _box.Update(p, &_level.Point(p));
      continue;
    }
    const int to = _taking[size_t(_rep[k])];
    _box.Update(p, nullptr);
    _gone.push_back(p);
    // Lists keep faces that have since moved to another point, hence the test of the corners.
    // Adding to the list of to during the walk is possible because links are held by index.
    _faces.ForEach(p, [&](int f) {
      if (_dead[size_t(f)]) return;
      ObjFace &face = _level.Face(f);
      bool uses = false;
      for (int v = 0; v < face.n && v < MaxFaceVertices; ++v)
        if (face.vs[v].point == p) face.vs[v].point = to, uses = true;
      if (!uses) return;
      _faces.Add(to, f);
      // A face reached through several welded-away points is handled once below.
      if (!_seen.Marked(f)) _seen.Mark(f), _touched.push_back(f);
    });
    _edges.ForEach(p, [&](int e) {
      SharpEdge &edge = _level.SharpEdges()[e];
      const bool uses = edge.first == p || edge.second == p;
      if (edge.first == p) edge.first = to;
      if (edge.second == p) edge.second = to;
      if (uses) _edges.Add(to, e);
    });
  }
  std::vector<int> collapsed;
  for (int f : _touched)
  {
    FaceT face(_level, f);
    // Read before RemoveRepeatedPoints can lower the count.
    const int n = _level.Face(f).n; // settled: 3 or 4
    // The corner slots past the new count get the earlier numbering: point 12, with 4 and 9 gone
    // in earlier merges, is written as 10.
    if (!face.RemoveRepeatedPoints()) collapsed.push_back(f);
    else
      for (int v = _level.Face(f).n; v < n; ++v) face.SetPoint(v, NumberedBefore(face.GetPoint(v)));
  }
  // Flipped only now, since NumberedBefore above must not count this merge's own points.
  for (size_t g = before; g < _gone.size(); ++g)
    _goneBefore.Flip(_gone[g], true);
  if (collapsed.empty()) return true;
  for (int f : collapsed)
  {
    // Later faces move down a place: with face 2 of 0 to 4 collapsed, face 3 has place 2.
    _dead[size_t(f)] = 1;
    _living.Flip(f, false);
    _deadFaces.push_back(f);
  }
  return false;
}

// Walks every face of the level, unlike PlaceOf and FaceAt.
void GroupMerges::Places(std::vector<int> &places) const
{
  places.clear();
  for (int f = 0; f < _level.NFaces(); ++f)
    if (!_dead[size_t(f)]) places.push_back(f);
}

void GroupMerges::Finish()
{
  if (_active) Renumber();
  _active = false;
}

void GroupMerges::Renumber()
{
  if (_gone.empty() && _deadFaces.empty()) return;
  Selection drop(&_level);
  drop.Validate();
  for (int p : _gone) drop.Weights()[p] = 255;
  for (int f : _deadFaces) drop.FaceFlagArray()[f] = 1;
  // Points and faces go in one deletion, as both lists use the numbering from before it.
  _level.DeleteSelected(&drop);
  _gone.clear();
  _deadFaces.clear();
}

} // namespace ShadowLodMerge
} // namespace KorvaneLib
