// Double polygons (two planar regions with the same outline corners, found through a
// table of the regions that hold each corner) and duplicate faces (faces with the same
// points in any order, found through a B-tree of keys).
#include "Es/Containers/BTree.hpp"
#include "modellib/tools/GeometryHelpers.hpp"
#include "modellib/tools/PolygonRegions.hpp"
#include "modellib/tools/RegionGrowth.hpp"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

namespace KorvaneLib
{

namespace
{

struct FaceKey
{
  int points[MaxFaceVertices] = {};
  int count = 0;
};

struct FaceKeyCompare
{
  int operator()(const FaceKey &a, const FaceKey &b) const
  {
    if (a.count != b.count) return a.count < b.count ? -1 : 1;
    for (int k = 0; k < a.count; ++k)
      if (a.points[k] != b.points[k]) return a.points[k] < b.points[k] ? -1 : 1;
    return 0;
  }
};

FaceKey MakeFaceKey(const ObjFace &face)
{
  FaceKey key;
  key.count = UsedVertices(face);
  for (int k = 0; k < key.count; ++k) key.points[k] = face.vs[k].point;
  for (int k = 1; k < key.count; ++k) // insertion sort of at most four entries
    for (int l = k; l > 0 && key.points[l - 1] > key.points[l]; --l) std::swap(key.points[l - 1], key.points[l]);
  return key;
}

} // namespace

std::vector<int> DuplicateFaces(const ObjectData &level, const std::vector<int> &faces)
{
  BTree<FaceKey, FaceKeyCompare> seen(BTreeDefaultDegree);
  std::vector<int> repeated;
  for (int f : faces)
  {
    FaceKey key = MakeFaceKey(level.Face(f));
    if (!seen.Find(key))
      seen.Add(key);
    else
      repeated.push_back(f);
  }
  return repeated;
}

void SelectDuplicateFaces(ObjectData &level, Selection *sel)
{
  std::vector<int> faces;
  for (int f = 0; f < level.NFaces(); ++f)
    if (!sel || sel->FaceSelected(f)) faces.push_back(f);
  Selection found(&level);
  for (int f : DuplicateFaces(level, faces))
  {
    const ObjFace &face = level.Face(f);
    for (int k = 0; k < UsedVertices(face); ++k) found.SetPointWeightByte(face.vs[k].point, 255);
  }
  if (sel)
  {
    sel->Weights() = found.Weights();
    sel->FaceFlagArray() = found.FaceFlagArray();
  }
  else
    level.UseSelection(0, found);
}

void FindDoublePolygonPairs(ObjectData &level, const Selection &input, AutoArray<PolygonRegion> &pairs)
{
  // A region grows over every face; only faces that no region holds yet seed one.
  AutoArray<uint8_t> done;
  done.Resize(level.NFaces());
  for (uint8_t &d : done) d = 0;
  FaceAdjacency graph;
  BuildPlainFaceGraph(level, graph);
  AutoArray<PolygonRegion> regions;
  AutoArray<int> outline, faces;
  outline.Resize(RegionOutlineSize);
  for (int i = 0; i < level.NFaces(); ++i)
  {
    if (!input.FaceSelected(i) || done[i]) continue;
    faces.Resize(0);
    int length = FindPolygonRegion(level, i, graph, outline.Data(), RegionDefaultFlags, nullptr, nullptr, &faces);
    for (int f : faces) done[f] = 1;
    std::sort(faces.begin(), faces.end());
    regions.Append().Build(outline.Data(), length, faces, level);
  }
  // Region b pairs with an earlier region a when both keep as many points and every
  // point of a is among b's: b then holds a's first point, so the candidates are the
  // later regions that hold it (regions without points pair with each other).
  std::unordered_map<int, std::vector<int>> holding;
  std::vector<int> empty;
  for (int r = 0; r < regions.Size(); ++r)
  {
    if (regions[r].points.Size() == 0) empty.push_back(r);
    for (int p : regions[r].points)
    {
      std::vector<int> &list = holding[p];
      if (list.empty() || list.back() != r) list.push_back(r);
    }
  }
  for (int a = 0; a < regions.Size(); ++a)
  {
    const AutoArray<int> &pa = regions[a].points;
    const std::vector<int> &candidates = pa.Size() == 0 ? empty : holding[pa[0]];
    for (auto at = std::upper_bound(candidates.begin(), candidates.end(), a); at != candidates.end(); ++at)
    {
      const int b = *at;
      const AutoArray<int> &pb = regions[b].points;
      if (pa.Size() != pb.Size()) continue;
      bool all = true;
      for (int k = 0; k < pa.Size() && all; ++k) all = pb.Find(pa[k]) >= 0;
      if (!all) continue;
      pairs.Add(regions[a]);
      pairs.Add(regions[b]);
    }
  }
}

void SelectDoublePolygons(ObjectData &level, Selection &out, const Selection *in)
{
  AutoArray<PolygonRegion> pairs;
  FindDoublePolygonPairs(level, in ? *in : level.GetSelection(), pairs);
  out.Clear();
  for (const PolygonRegion &region : pairs)
    for (int f : region.faces) out.SetFaceSelected(f);
}

} // namespace KorvaneLib
