// Double polygons (two planar regions with the same outline corners, found among the
// regions of the same set of corners, or through the regions that hold a corner when a
// region passes a corner twice) and duplicate faces (faces with the same points in any
// order, found through a B-tree of keys).
#include "Es/Containers/BTree.hpp"
#include "modellib/tools/GeometryHelpers.hpp"
#include "modellib/tools/PolygonRegions.hpp"

#include <algorithm>
#include <climits>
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

void DoublePolygonRegions(ObjectData &level, const Selection &input, AutoArray<PolygonRegion> &regions)
{
  // A region grows over every face; only faces that no region holds yet seed one.
  AutoArray<uint8_t> done;
  done.Resize(level.NFaces());
  for (uint8_t &d : done) d = 0;
  FaceAdjacency graph;
  BuildPlainFaceGraph(level, graph);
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
}

namespace
{

// DoubleRegionPairs by testing every pair of regions.
std::vector<std::pair<int, int>> PairsOfEveryTwo(const AutoArray<PolygonRegion> &regions)
{
  std::vector<std::pair<int, int>> pairs;
  for (int a = 0; a < regions.Size(); ++a)
    for (int b = a + 1; b < regions.Size(); ++b)
    {
      const AutoArray<int> &pa = regions[a].points, &pb = regions[b].points;
      if (pa.Size() != pb.Size()) continue;
      bool all = true;
      for (int k = 0; k < pa.Size() && all; ++k) all = pb.Find(pa[k]) >= 0;
      if (all) pairs.emplace_back(a, b);
    }
  return pairs;
}

// DoubleRegionPairs through the regions' sets of points.
std::vector<std::pair<int, int>> PairsByPointSets(const AutoArray<PolygonRegion> &regions)
{
  // Each region's distinct points, ascending: region r's are sets[start[r]] ..
  // sets[start[r + 1] - 1].
  const int count = regions.Size();
  std::vector<int> sets, start(size_t(count) + 1, 0);
  std::vector<uint8_t> repeats(size_t(count), 0);
  for (int r = 0; r < count; ++r)
  {
    const AutoArray<int> &points = regions[r].points;
    const auto first = sets.insert(sets.end(), points.begin(), points.end());
    std::sort(first, sets.end());
    sets.erase(std::unique(first, sets.end()), sets.end());
    start[size_t(r) + 1] = int(sets.size());
    repeats[size_t(r)] = int(sets.size()) - start[size_t(r)] < points.Size();
  }
  auto setOf = [&](int r) {
    return std::make_pair(sets.begin() + start[size_t(r)], sets.begin() + start[size_t(r) + 1]);
  };
  auto sameSet = [&](int a, int b) {
    auto [fa, la] = setOf(a);
    auto [fb, lb] = setOf(b);
    return std::equal(fa, la, fb, lb);
  };

  // A region b pairs with an earlier region a when both keep as many points and every
  // point of a is among b's. When a repeats none of its points, b holds at least as many
  // distinct points as a keeps, and so exactly a's, none twice: the candidates are the
  // later regions of the same set, which follow a in the regions without repeats ordered
  // by their sets (regions of the same set by number).
  std::vector<int> order, place(size_t(count), -1);
  for (int r = 0; r < count; ++r)
    if (!repeats[size_t(r)]) order.push_back(r);
  std::sort(order.begin(), order.end(), [&](int a, int b) {
    auto [fa, la] = setOf(a);
    auto [fb, lb] = setOf(b);
    if (std::lexicographical_compare(fa, la, fb, lb)) return true;
    if (std::lexicographical_compare(fb, lb, fa, la)) return false;
    return a < b;
  });
  for (size_t k = 0; k < order.size(); ++k) place[size_t(order[k])] = int(k);

  // A region that repeats a point may pair with a region of more points than its own: its
  // candidates are the later regions that hold its point held by the fewest regions.
  // held: (point, region) for each distinct point of each region, ascending.
  std::vector<std::pair<int, int>> held;
  if (order.size() < size_t(count))
  {
    held.reserve(sets.size());
    for (int r = 0; r < count; ++r)
      for (int k = start[size_t(r)]; k < start[size_t(r) + 1]; ++k) held.emplace_back(sets[size_t(k)], r);
    std::sort(held.begin(), held.end());
  }
  auto holders = [&](int p) {
    return std::make_pair(std::lower_bound(held.begin(), held.end(), std::make_pair(p, INT_MIN)),
                          std::upper_bound(held.begin(), held.end(), std::make_pair(p, INT_MAX)));
  };

  std::vector<std::pair<int, int>> pairs;
  for (int a = 0; a < count; ++a)
  {
    if (!repeats[size_t(a)])
    {
      for (size_t k = size_t(place[size_t(a)]) + 1; k < order.size() && sameSet(a, order[k]); ++k)
        pairs.emplace_back(a, order[k]);
      continue;
    }
    auto [fa, la] = setOf(a);
    auto [first, last] = holders(*fa);
    for (auto p = fa + 1; p != la; ++p)
      if (auto [f, l] = holders(*p); l - f < last - first) first = f, last = l;
    for (auto at = std::upper_bound(first, last, std::make_pair(first->first, a)); at != last; ++at)
    {
      const int b = at->second;
      if (regions[b].points.Size() != regions[a].points.Size()) continue;
      auto [fb, lb] = setOf(b);
      if (std::includes(fb, lb, fa, la)) pairs.emplace_back(a, b);
    }
  }
  return pairs;
}

} // namespace

std::vector<std::pair<int, int>> DoubleRegionPairs(const AutoArray<PolygonRegion> &regions,
                                                   const DoubleRegionOptions &options)
{
  return options.pointSets ? PairsByPointSets(regions) : PairsOfEveryTwo(regions);
}

void FindDoublePolygonPairs(ObjectData &level, const Selection &input, AutoArray<PolygonRegion> &pairs)
{
  AutoArray<PolygonRegion> regions;
  DoublePolygonRegions(level, input, regions);
  for (auto [a, b] : DoubleRegionPairs(regions))
  {
    pairs.Add(regions[a]);
    pairs.Add(regions[b]);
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
