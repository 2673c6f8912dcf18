#include "modellib/tools/SharpRuns.hpp"

#include "modellib/RegionMarks.hpp"
#include "modellib/tools/GeometryHelpers.hpp"

#include <algorithm>

namespace KorvaneLib
{

SharpEdgeSet::SharpEdgeSet(const ObjectData &level)
{
  // the entries the table takes (a first point of the level, a second one not negative)
  // that can hold two points of the level, by their lower point
  const int np = level.NPoints();
  auto valid = [&](const SharpEdge &e) { return e.first >= 0 && e.first < np && e.second >= 0 && e.second < np; };
  size_t count = 0;
  for (const SharpEdge &e : level.SharpEdges()) count += valid(e);
  if (count == 0) return;
  _start.assign(size_t(np) + 1, 0);
  for (const SharpEdge &e : level.SharpEdges())
    if (valid(e)) ++_start[size_t(std::min(e.first, e.second)) + 1];
  for (int p = 0; p < np; ++p) _start[size_t(p) + 1] += _start[size_t(p)];
  _upper.resize(count);
  std::vector<int> at(_start.begin(), _start.end() - 1);
  for (const SharpEdge &e : level.SharpEdges())
    if (valid(e)) _upper[size_t(at[size_t(std::min(e.first, e.second))]++)] = std::max(e.first, e.second);
  // each point's list in order, once each (the list is mostly kept so)
  std::vector<int> kept;
  kept.reserve(count);
  for (int p = 0; p < np; ++p)
  {
    const auto begin = _upper.begin() + _start[size_t(p)], end = _upper.begin() + _start[size_t(p) + 1];
    std::sort(begin, end);
    _start[size_t(p)] = int(kept.size());
    kept.insert(kept.end(), begin, std::unique(begin, end));
  }
  _start[size_t(np)] = int(kept.size());
  _upper.swap(kept);
}

void SharpRuns::Build(const ObjectData &level, const SharpEdgeSet &sharp, const PointFaces &faces, size_t above)
{
  const int np = faces.NPoints(), nf = level.NFaces();
  if (sharp.Empty()) return;
  std::vector<int> crowded;
  for (int p = 0; p < np; ++p)
    if (faces.Of(p).size() > above) crowded.push_back(p);
  if (crowded.empty()) return;
  RegionMarks around; // the faces of those points
  around.Start(nf);
  for (int p : crowded)
    for (int f : faces.Of(p)) around.Mark(f);
  // A face's run is that of its sharp edge that most of these faces have (of those, the
  // one of the smallest points), so that copies and faces folded over one edge share
  // one. The edges are counted from their lower point, on arrays of the points.
  std::vector<int> best(size_t(nf), 0), counts(size_t(np), 0), touched;
  std::vector<uint64_t> edgeOf(size_t(nf), ~uint64_t(0));
  RegionMarks isSharp; // the points above a that a sharp edge joins to it
  auto forEachSharp = [&](int a, int f, auto use) {
    const ObjFace &face = level.Face(f);
    const int n = UsedVertices(face);
    for (int k = 0; k < n; ++k)
    {
      const int x = face.vs[k].point, y = face.vs[(k + 1) % n].point;
      if (std::min(x, y) == a && std::max(x, y) != a && isSharp.Marked(std::max(x, y))) use(std::max(x, y));
    }
  };
  for (int a = 0; a < np; ++a)
  {
    if (sharp.Above(a).empty()) continue;
    isSharp.Start(np);
    for (int b : sharp.Above(a)) isSharp.Mark(b);
    touched.clear();
    for (int f : faces.Of(a))
      if (around.Marked(f))
        forEachSharp(a, f, [&](int b) {
          if (counts[size_t(b)]++ == 0) touched.push_back(b); // (an edge a face runs both ways counts twice)
        });
    for (int f : faces.Of(a))
      if (around.Marked(f))
        forEachSharp(a, f, [&](int b) {
          const uint64_t key = UndirectedEdgeKey(a, b);
          if (counts[size_t(b)] > best[size_t(f)] || (counts[size_t(b)] == best[size_t(f)] && key < edgeOf[size_t(f)]))
          {
            best[size_t(f)] = counts[size_t(b)];
            edgeOf[size_t(f)] = key;
          }
        });
    for (int b : touched) counts[size_t(b)] = 0;
  }
  _begin.assign(size_t(np), -1);
  _end.assign(size_t(np), -1);
  std::vector<std::pair<uint64_t, int>> list; // (edge, face)
  for (int p : crowded)
  {
    list.clear();
    for (int f : faces.Of(p)) list.push_back({edgeOf[size_t(f)], f});
    std::sort(list.begin(), list.end());
    _begin[size_t(p)] = int(_runs.size());
    for (size_t i = 0; i < list.size();)
    {
      const uint64_t e = list[i].first;
      Run run;
      if (e != ~uint64_t(0))
      {
        run.a = int(e >> 32);
        run.b = int(e & 0xFFFFFFFFu);
      }
      run.begin = int(_faces.size());
      for (; i < list.size() && list[i].first == e; ++i) _faces.push_back(list[i].second);
      run.end = int(_faces.size());
      _runs.push_back(run);
    }
    _end[size_t(p)] = int(_runs.size());
  }
}

} // namespace KorvaneLib
