// Double polygons (two planar regions with the same outline corners, found among the
// regions of the same set of corners, or through the regions that hold a corner when a
// region passes a corner twice) and duplicate faces (faces with the same points in any
// order, found through a B-tree of keys).
#include "Es/Containers/BTree.hpp"
#include "modellib/tools/GeometryHelpers.hpp"
#include "modellib/tools/PolygonRegions.hpp"

#include <algorithm>
#include <climits>
#include <cstdint>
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

namespace
{

// The regions of the double polygons, grown by one finder over one face graph, which
// outlive them: a region grown again from its seed has the same faces.
class RegionGrower
{
public:
  RegionGrower(ObjectData &level, FaceGraphRoute route) : _level(level)
  {
    BuildPlainFaceGraph(level, _graph, route);
    _outline.Resize(RegionOutlineSize);
  }

  /// The region of the seed: its faces in faces (ascending), the length of its outline
  /// in Outline().
  int Grow(int seed, AutoArray<int> &faces)
  {
    faces.Resize(0);
    const int length =
      _finder.Find(_level, seed, _graph, _outline.Data(), RegionDefaultFlags, nullptr, nullptr, &faces);
    std::sort(faces.begin(), faces.end());
    return length;
  }
  const int *Outline() const { return _outline.Data(); }

  /// The regions of the faces of input, in the order of their seeds (seeds[r] is region
  /// r's). A region keeps its faces while the faces kept by all stay within keep; a
  /// later one keeps none (Grow gives them again from its seed).
  void Regions(const Selection &input, int64_t keep, AutoArray<PolygonRegion> &regions, std::vector<int> *seeds)
  {
    // A region grows over every face; only faces that no region holds yet seed one.
    AutoArray<uint8_t> done;
    done.Resize(_level.NFaces());
    for (uint8_t &d : done) d = 0;
    AutoArray<int> faces;
    const AutoArray<int> none;
    int64_t kept = 0;
    for (int i = 0; i < _level.NFaces(); ++i)
    {
      if (!input.FaceSelected(i) || done[i]) continue;
      const int length = Grow(i, faces);
      for (int f : faces) done[f] = 1;
      const bool keeps = kept + faces.Size() <= keep;
      if (keeps) kept += faces.Size();
      regions.Append().Build(_outline.Data(), length, keeps ? faces : none, _level);
      if (seeds) seeds->push_back(i);
    }
  }

private:
  ObjectData &_level;
  GroupedFaceAdjacency _graph;
  AutoArray<int> _outline;
  // the level does not change: each face's normal and edges are taken once (a face may
  // be in many regions, which grow over faces that are in others already)
  PolygonRegionFinder _finder{true};
};

} // namespace

void DoublePolygonRegions(ObjectData &level, const Selection &input, AutoArray<PolygonRegion> &regions,
                          FaceGraphRoute route)
{
  RegionGrower(level, route).Regions(input, INT64_MAX, regions, nullptr);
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

// The regions' sets of points, for DoubleRegionPairs and RegionsInPairs.
class RegionSets
{
public:
  explicit RegionSets(const AutoArray<PolygonRegion> &regions) : _regions(regions), _count(regions.Size())
  {
    // Each region's distinct points, ascending: region r's are _sets[_start[r]] ..
    // _sets[_start[r + 1] - 1].
    _start.assign(size_t(_count) + 1, 0);
    _repeats.assign(size_t(_count), 0);
    for (int r = 0; r < _count; ++r)
    {
      const AutoArray<int> &points = regions[r].points;
      const auto first = _sets.insert(_sets.end(), points.begin(), points.end());
      std::sort(first, _sets.end());
      _sets.erase(std::unique(first, _sets.end()), _sets.end());
      _start[size_t(r) + 1] = int(_sets.size());
      _repeats[size_t(r)] = int(_sets.size()) - _start[size_t(r)] < points.Size();
    }
    // A region b pairs with an earlier region a when both keep as many points and every
    // point of a is among b's. When a repeats none of its points, b holds at least as many
    // distinct points as a keeps, and so exactly a's, none twice: the candidates are the
    // later regions of the same set, which follow a in the regions without repeats ordered
    // by their sets (regions of the same set by number).
    _place.assign(size_t(_count), -1);
    for (int r = 0; r < _count; ++r)
      if (!_repeats[size_t(r)]) _order.push_back(r);
    std::sort(_order.begin(), _order.end(), [&](int a, int b) {
      auto [fa, la] = SetOf(a);
      auto [fb, lb] = SetOf(b);
      if (std::lexicographical_compare(fa, la, fb, lb)) return true;
      if (std::lexicographical_compare(fb, lb, fa, la)) return false;
      return a < b;
    });
    for (size_t k = 0; k < _order.size(); ++k) _place[size_t(_order[k])] = int(k);
    // A region that repeats a point may pair with a region of more points than its own:
    // its candidates are the later regions that hold its point held by the fewest
    // regions. _held: (point, region) for each distinct point of each region, ascending.
    if (_order.size() < size_t(_count))
    {
      _held.reserve(_sets.size());
      for (int r = 0; r < _count; ++r)
        for (int k = _start[size_t(r)]; k < _start[size_t(r) + 1]; ++k) _held.emplace_back(_sets[size_t(k)], r);
      std::sort(_held.begin(), _held.end());
    }
  }

  std::vector<std::pair<int, int>> Pairs() const
  {
    std::vector<std::pair<int, int>> pairs;
    for (int a = 0; a < _count; ++a)
    {
      if (!_repeats[size_t(a)])
      {
        for (size_t k = size_t(_place[size_t(a)]) + 1; k < _order.size() && SameSet(a, _order[k]); ++k)
          pairs.emplace_back(a, _order[k]);
        continue;
      }
      ForEachLaterPartner(a, [&](int b) { pairs.emplace_back(a, b); });
    }
    return pairs;
  }

  /// Per region, whether it is in a pair: without listing the pairs, which n copies of
  /// a face make n^2/2 of.
  std::vector<uint8_t> InPairs() const
  {
    std::vector<uint8_t> in(size_t(_count), 0);
    // Regions without repeats pair with the others of their set.
    for (size_t k = 0; k + 1 < _order.size(); ++k)
      if (SameSet(_order[k], _order[k + 1])) in[size_t(_order[k])] = in[size_t(_order[k + 1])] = 1;
    // Regions that repeat a point and keep as many points, of one set: each pairs with
    // the next, and a later region pairs with one of them only if it pairs with the first.
    std::vector<int> repeating;
    for (int r = 0; r < _count; ++r)
      if (_repeats[size_t(r)]) repeating.push_back(r);
    auto kind = [&](int a, int b) {
      const int ka = _regions[a].points.Size(), kb = _regions[b].points.Size();
      if (ka != kb) return ka < kb ? -1 : 1;
      auto [fa, la] = SetOf(a);
      auto [fb, lb] = SetOf(b);
      if (std::lexicographical_compare(fa, la, fb, lb)) return -1;
      return std::lexicographical_compare(fb, lb, fa, la) ? 1 : 0;
    };
    std::sort(repeating.begin(), repeating.end(), [&](int a, int b) {
      const int c = kind(a, b);
      return c != 0 ? c < 0 : a < b;
    });
    for (size_t k = 0; k < repeating.size();)
    {
      size_t end = k + 1;
      while (end < repeating.size() && kind(repeating[k], repeating[end]) == 0) ++end;
      if (end - k > 1)
        for (size_t m = k; m < end; ++m) in[size_t(repeating[m])] = 1;
      ForEachLaterPartner(repeating[k], [&](int b) { in[size_t(repeating[k])] = in[size_t(b)] = 1; });
      k = end;
    }
    return in;
  }

private:
  std::pair<std::vector<int>::const_iterator, std::vector<int>::const_iterator> SetOf(int r) const
  {
    return {_sets.begin() + _start[size_t(r)], _sets.begin() + _start[size_t(r) + 1]};
  }
  bool SameSet(int a, int b) const
  {
    auto [fa, la] = SetOf(a);
    auto [fb, lb] = SetOf(b);
    return std::equal(fa, la, fb, lb);
  }
  std::pair<std::vector<std::pair<int, int>>::const_iterator, std::vector<std::pair<int, int>>::const_iterator>
  Holders(int p) const
  {
    return {std::lower_bound(_held.begin(), _held.end(), std::make_pair(p, INT_MIN)),
            std::upper_bound(_held.begin(), _held.end(), std::make_pair(p, INT_MAX))};
  }
  /// visit(b) for each later region b that pairs with a, which repeats a point.
  template <class Visit>
  void ForEachLaterPartner(int a, Visit visit) const
  {
    auto [fa, la] = SetOf(a);
    auto [first, last] = Holders(*fa);
    for (auto p = fa + 1; p != la; ++p)
      if (auto [f, l] = Holders(*p); l - f < last - first) first = f, last = l;
    for (auto at = std::upper_bound(first, last, std::make_pair(first->first, a)); at != last; ++at)
    {
      const int b = at->second;
      if (_regions[b].points.Size() != _regions[a].points.Size()) continue;
      auto [fb, lb] = SetOf(b);
      if (std::includes(fb, lb, fa, la)) visit(b);
    }
  }

  const AutoArray<PolygonRegion> &_regions;
  const int _count;
  std::vector<int> _sets, _start;
  std::vector<uint8_t> _repeats;
  std::vector<int> _order, _place;
  std::vector<std::pair<int, int>> _held;
};

} // namespace

std::vector<std::pair<int, int>> DoubleRegionPairs(const AutoArray<PolygonRegion> &regions,
                                                   const DoubleRegionOptions &options)
{
  return options.pointSets ? RegionSets(regions).Pairs() : PairsOfEveryTwo(regions);
}

std::vector<uint8_t> RegionsInPairs(const AutoArray<PolygonRegion> &regions)
{
  return RegionSets(regions).InPairs();
}

void FindDoublePolygonPairs(ObjectData &level, const Selection &input, AutoArray<PolygonRegion> &pairs,
                            FaceGraphRoute route)
{
  AutoArray<PolygonRegion> regions;
  DoublePolygonRegions(level, input, regions, route);
  for (auto [a, b] : DoubleRegionPairs(regions))
  {
    pairs.Add(regions[a]);
    pairs.Add(regions[b]);
  }
}

void SelectDoublePolygons(ObjectData &level, Selection &out, const Selection *in, FaceGraphRoute route,
                          int64_t keptFaces)
{
  // Regions overlap: on faces that crowd an edge each grows to RegionMaxFaces over faces
  // that others hold, so their faces together can be a thousand times the level's. Only
  // the sets of points pair them; the faces of the first regions are kept, within a
  // multiple of the level's faces, and a later region in a pair is grown again.
  const int64_t keep = keptFaces >= 0 ? keptFaces : DoubleRegionFacesKept * int64_t(level.NFaces()) + RegionMaxFaces;
  RegionGrower grower(level, route);
  AutoArray<PolygonRegion> regions;
  std::vector<int> seeds;
  grower.Regions(in ? *in : level.GetSelection(), keep, regions, &seeds);
  const std::vector<uint8_t> paired = RegionsInPairs(regions);
  out.Clear();
  AutoArray<int> faces;
  for (int r = 0; r < regions.Size(); ++r)
  {
    if (!paired[size_t(r)]) continue;
    // a region holds its seed at least: one without faces did not keep them
    if (regions[r].faces.Size() == 0) grower.Grow(seeds[size_t(r)], faces);
    for (int f : regions[r].faces.Size() > 0 ? regions[r].faces : faces) out.SetFaceSelected(f);
  }
}

} // namespace KorvaneLib
