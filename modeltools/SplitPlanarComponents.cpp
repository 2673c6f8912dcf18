// Planar regions split off as components of their own where every outline edge is open
// or shared only with a face that faces the opposite way (the back of a double-sided
// plane).
//
// Two routes lead to the same level, and SplitPlanarComponents chooses between them in
// one place. The plain route takes each step as written: every seed's region is grown
// whole, each outline edge looks at every face, each detach at the whole level. The
// pruned route (SplitPlanarComponentsPruning.hpp) passes over the seeds whose region is
// sure to be refused, finds an edge's faces through the faces of its points, and makes
// each detach cost in proportion to its region. The plain route is the reference that
// the tests hold the pruned one to (SplitPlanarOptions).
#include "modellib/FaceT.hpp"
#include "modellib/PointFaces.hpp"
#include "modeltools/SplitPlanarComponents.hpp"
#include "modeltools/SplitPlanarComponentsPruning.hpp"

#include <vector>

namespace KorvaneLib
{

namespace
{

/// Whether allowed(a, b) holds for every edge of every loop of the outline, the one that
/// closes the loop included; stops at the first refused edge.
template <class Allowed>
bool OutlineAllowed(const int *outline, int length, Allowed allowed)
{
  for (int k = 0, loop = 0; k < length; ++k)
  {
    if (outline[k] < 0)
    {
      loop = k + 1;
      continue;
    }
    if (k > loop && !allowed(outline[k - 1], outline[k])) return false;
    if (k > loop && (k + 1 == length || outline[k + 1] < 0) && !allowed(outline[k], outline[loop])) return false;
  }
  return true;
}

/// The level's current selection during each detach: the region's faces and outline
/// points, as a selection of the level's size made for the region would be. The first
/// region clears the whole selection; each later one clears only what the one before
/// set (its faces, its points and the copies its detach made).
class RegionSelection
{
public:
  void Use(ObjectData &level, const AutoArray<int> &faces, const int *outline, int length)
  {
    Selection &sel = level.GetSelection();
    if (_first) level.UseSelection(0, Selection(&level));
    else
    {
      for (int f : _faces) sel.SetFaceSelected(f, 0);
      for (int p : _points) sel.SetPointWeightByte(p, 0);
      for (int p = _copiesFrom; p < _copiesTo; ++p) sel.SetPointWeightByte(p, 0);
    }
    _first = false;
    _faces.assign(faces.Data(), faces.Data() + faces.Size());
    _points.clear();
    for (int f : _faces) sel.SetFaceSelected(f);
    for (int k = 0; k < length; ++k)
      if (outline[k] >= 0)
      {
        sel.SetPointWeightByte(outline[k], 255);
        _points.push_back(outline[k]);
      }
    _copiesFrom = _copiesTo = level.NPoints();
  }
  /// The region's detach is done (its copies are the points added since Use).
  void Detached(const ObjectData &level) { _copiesTo = level.NPoints(); }

  const std::vector<int> &Faces() const { return _faces; }
  const std::vector<int> &Points() const { return _points; }

private:
  bool _first = true;
  std::vector<int> _faces, _points;
  int _copiesFrom = 0, _copiesTo = 0;
};

void SplitPlain(ObjectData &level, FaceGraphRoute route)
{
  GroupedFaceAdjacency graph;
  BuildPlainFaceGraph(level, graph, route);
  Selection work(level.GetSelection());
  AutoArray<int> outline;
  outline.Resize(RegionOutlineSize);
  for (int i = 0; i < level.NFaces(); ++i)
  {
    if (!work.FaceSelected(i)) continue;
    Selection region(&level);
    const int length = FindPolygonRegion(level, i, graph, outline.Data(), SplitRegionFlags, &region, nullptr);
    if (length <= 0) return;
    if (!OutlineAllowed(outline.Data(), length, [&](int a, int b) { return OutlineEdgeAllowed(level, a, b); }))
      continue;
    for (int k = 0; k < length; ++k)
      if (outline[k] >= 0) region.SetPointWeightByte(outline[k], 255);
    level.UseSelection(0, region);
    level.DetachSelectedFaces();
    work -= region;
  }
}

void SplitPruned(ObjectData &level, bool keptBounds, FaceGraphRoute route)
{
  GroupedFaceAdjacency graph;
  BuildPlainFaceGraph(level, graph, route);
  // Detaching gives faces copies of their points in the same places: the normals stay.
  PolygonRegionFinder finder(true);
  PointFaces pointFaces;
  pointFaces.Build(level);
  const EdgeFaces edges(level, pointFaces);
  RegionSelection regionSelection;
  Selection work(level.GetSelection());
  AutoArray<int> outline;
  outline.Resize(RegionOutlineSize);
  AutoArray<int> regionFaces;
  RefusedSeeds refusedSeeds(level, graph, finder, edges);
  RefusedEdges refusedEdges(level, graph, finder, edges, keptBounds);
  for (int i = 0; i < level.NFaces(); ++i)
  {
    if (!work.FaceSelected(i) || refusedSeeds.Refused(i) || refusedEdges.Refused(i)) continue;
    regionFaces.Clear();
    const int length = finder.Find(level, i, graph, outline.Data(), SplitRegionFlags, nullptr, nullptr,
                                   &regionFaces, refusedEdges.Growing(i));
    refusedSeeds.Grown(i, regionFaces);
    refusedEdges.Grown(regionFaces.Size());
    if (length < 0) continue; // sure to be refused
    if (length == 0) return;
    if (!OutlineAllowed(outline.Data(), length, [&](int a, int b) { return edges.Allowed(level, a, b, finder); }))
      continue;
    // The level's selection becomes the region's faces and the points of its outline.
    regionSelection.Use(level, regionFaces, outline.Data(), length);
    const std::vector<int> &detached = regionSelection.Faces();
    refusedEdges.Detaching(detached);
    level.DetachFaces(detached.data(), int(detached.size()), regionSelection.Points().data(),
                      int(regionSelection.Points().size()), pointFaces);
    regionSelection.Detached(level);
    for (int f : detached) finder.PointsChanged(f);
    refusedSeeds.Detached();
    refusedEdges.Detached();
    for (int f : detached)
      if (f < work.FaceFlagArray().Size()) work.FaceFlagArray()[f] = 0;
  }
}

} // namespace

bool OutlineEdgeAllowed(ObjectData &level, int a, int b)
{
  std::vector<int> faces;
  for (int f = 0; f < level.NFaces() && faces.size() < 3; ++f)
  {
    FaceT face(level, f);
    if (face.ContainsEdge(a, b) || face.ContainsEdge(b, a)) faces.push_back(f);
  }
  return EdgeFacesAllowed(int(faces.size()),
                          [&](int k) { return FaceT(level, faces[size_t(k)]).CalculateNormal(); });
}

void SplitPlanarComponents(ObjectData &level, const SplitPlanarOptions &options)
{
  if (options.pruning) SplitPruned(level, options.keptBounds, options.graph);
  else SplitPlain(level, options.graph);
}

} // namespace KorvaneLib
