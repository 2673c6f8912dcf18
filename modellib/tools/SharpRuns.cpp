#include "modellib/tools/SharpRuns.hpp"

#include "Es/Containers/OpenTable.hpp"
#include "modellib/RegionMarks.hpp"
#include "modellib/tools/GeometryHelpers.hpp"

#include <algorithm>

namespace KorvaneLib
{

void SharpRuns::Build(const ObjectData &level, const CEdges &sharp, const PointFaces &faces, size_t above)
{
  const int np = faces.NPoints();
  if (level.NSharpEdges() == 0) return;
  std::vector<int> crowded;
  for (int p = 0; p < np; ++p)
    if (faces.Of(p).size() > above) crowded.push_back(p);
  if (crowded.empty()) return;
  auto forEachSharp = [&](int f, auto use) {
    const ObjFace &face = level.Face(f);
    const int n = UsedVertices(face);
    for (int k = 0; k < n; ++k)
    {
      const int a = face.vs[k].point, b = face.vs[(k + 1) % n].point;
      if (a != b && a >= 0 && a < np && b >= 0 && b < np && IsSharpEdge(sharp, a, b)) use(UndirectedEdgeKey(a, b));
    }
  };
  // The sharp edges of the faces around those points, with how many of these faces
  // have each; a face's run is that of its edge that most of them have (of those, the
  // smallest key), so that copies and faces folded over one edge share one run.
  NumberTable edges;
  std::vector<uint64_t> keys;
  std::vector<int> edgeFaces;
  RegionMarks counted;
  counted.Start(level.NFaces());
  for (int p : crowded)
    for (int f : faces.Of(p))
    {
      if (counted.Marked(f)) continue;
      counted.Mark(f);
      forEachSharp(f, [&](uint64_t key) {
        bool added;
        NumberSlot &slot = edges.FindOrAdd(key, added);
        if (added)
        {
          slot.key = key;
          slot.value = int(keys.size());
          keys.push_back(key);
          edgeFaces.push_back(0);
        }
        ++edgeFaces[size_t(slot.value)]; // (an edge that a face runs both ways counts twice)
      });
    }
  auto edgeOf = [&](int f) {
    int best = -1;
    forEachSharp(f, [&](uint64_t key) {
      const int e = edges.Find(key)->value;
      if (best < 0 || edgeFaces[size_t(e)] > edgeFaces[size_t(best)] ||
          (edgeFaces[size_t(e)] == edgeFaces[size_t(best)] && key < keys[size_t(best)]))
        best = e;
    });
    return best;
  };
  _begin.assign(size_t(np), -1);
  _end.assign(size_t(np), -1);
  std::vector<std::pair<int, int>> list; // (edge, face)
  for (int p : crowded)
  {
    list.clear();
    for (int f : faces.Of(p)) list.push_back({edgeOf(f), f});
    std::sort(list.begin(), list.end());
    _begin[size_t(p)] = int(_runs.size());
    for (size_t i = 0; i < list.size();)
    {
      const int e = list[i].first;
      Run run;
      if (e >= 0)
      {
        run.a = int(keys[size_t(e)] >> 32);
        run.b = int(keys[size_t(e)] & 0xFFFFFFFFu);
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
