// Planar regions split off as components of their own where every outline edge is open
// or shared only with a face that faces the opposite way (the back of a double-sided
// plane).
#include "modellib/FaceT.hpp"
#include "modellib/tools/GeometryHelpers.hpp"
#include "modellib/tools/PolygonRegions.hpp"
#include "modeltools/CentringAndShadow.hpp"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace KorvaneLib
{

namespace
{

/// Region flags of the split: normals within 0.1 of the seed's, nothing else compared.
constexpr int SplitRegionFlags = 1;

/// Whether an edge whose faces (in ascending order) normal(k) gives the normal of the
/// k-th of is allowed: at most one face, or two that face opposite ways.
template <class Normal>
bool EdgeFacesAllowed(int count, Normal normal)
{
  if (count <= 1) return true;
  if (count > 2) return false;
  return normal(1).DotProduct(normal(0)) <= OppositeNormalLimit;
}

/// The faces of each edge (either direction), in ascending order, kept up to date as
/// regions are detached; normals are those the region finder computes.
class EdgeFaces
{
public:
  explicit EdgeFaces(const ObjectData &level)
  {
    for (int f = 0; f < level.NFaces(); ++f) Enter(level, f);
  }

  bool Allowed(ObjectData &level, int a, int b, PolygonRegionFinder &finder) const
  {
    auto at = _faces.find(UndirectedEdgeKey(a, b));
    if (at == _faces.end()) return true;
    const std::vector<int> &faces = at->second;
    return EdgeFacesAllowed(int(faces.size()), [&](int k) { return finder.Normal(level, faces[size_t(k)]); });
  }

  /// The faces of region are about to change their points.
  void Leave(const ObjectData &level, const std::vector<int> &region)
  {
    for (int f : region) ForEachEdge(level, f, [&](uint64_t key) {
        std::vector<int> &faces = _faces[key];
        faces.erase(std::remove(faces.begin(), faces.end(), f), faces.end());
        if (faces.empty()) _faces.erase(key);
      });
  }
  /// The faces of region have their new points.
  void Enter(const ObjectData &level, const std::vector<int> &region)
  {
    for (int f : region) Enter(level, f);
  }

private:
  /// Calls edge(key) once for each different edge of face f.
  template <class Edge>
  static void ForEachEdge(const ObjectData &level, int f, Edge edge)
  {
    const ObjFace &face = level.Face(f);
    const int n = UsedVertices(face);
    uint64_t seen[MaxFaceVertices];
    int count = 0;
    for (int k = 0; k < n; ++k)
    {
      const uint64_t key = UndirectedEdgeKey(face.vs[(k + n - 1) % n].point, face.vs[k].point);
      if (std::find(seen, seen + count, key) != seen + count) continue;
      seen[count++] = key;
      edge(key);
    }
  }
  void Enter(const ObjectData &level, int f)
  {
    ForEachEdge(level, f, [&](uint64_t key) {
      std::vector<int> &faces = _faces[key];
      faces.insert(std::upper_bound(faces.begin(), faces.end(), f), f);
    });
  }

  std::unordered_map<uint64_t, std::vector<int>> _faces;
};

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

void SplitPlanarComponents(ObjectData &level)
{
  FaceAdjacency graph;
  BuildPlainFaceGraph(level, graph);
  // Detaching gives faces copies of their points in the same places: the normals stay.
  PolygonRegionFinder finder(true);
  EdgeFaces edgeFaces(level);
  Selection work(level.GetSelection());
  AutoArray<int> outline;
  outline.Resize(RegionOutlineSize);
  AutoArray<int> regionFaces;
  std::vector<int> detached;
  for (int i = 0; i < level.NFaces(); ++i)
  {
    if (!work.FaceSelected(i)) continue;
    regionFaces.Clear();
    int length = finder.Find(level, i, graph, outline.Data(), SplitRegionFlags, nullptr, nullptr, &regionFaces);
    if (length <= 0) return;
    // Every edge of every loop, the one that closes the loop included.
    bool allowed = true;
    for (int k = 0, loop = 0; k < length && allowed; ++k)
    {
      if (outline[k] < 0)
      {
        loop = k + 1;
        continue;
      }
      if (k > loop) allowed = edgeFaces.Allowed(level, outline[k - 1], outline[k], finder);
      if (allowed && k > loop && (k + 1 == length || outline[k + 1] < 0))
        allowed = edgeFaces.Allowed(level, outline[k], outline[loop], finder);
    }
    if (!allowed) continue;
    // The region's faces and the points of its outline (a selection of the level's size
    // only for a region that is detached).
    Selection region(&level);
    for (int f : regionFaces) region.SetFaceSelected(f);
    for (int k = 0; k < length; ++k)
      if (outline[k] >= 0) region.SetPointWeightByte(outline[k], 255);
    level.UseSelection(0, region);
    detached.assign(regionFaces.Data(), regionFaces.Data() + regionFaces.Size());
    edgeFaces.Leave(level, detached);
    level.DetachSelectedFaces();
    edgeFaces.Enter(level, detached);
    for (int f : detached) finder.PointsChanged(f);
    work -= region;
  }
}

} // namespace KorvaneLib
