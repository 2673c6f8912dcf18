// Sharp edges from smoothing-group masks: an edge between two neighbouring faces whose
// masks share no bit.
//
// Neighbours are faces that run an edge in opposite directions. The walk over the face
// graph meets every pair of neighbours, which is quadratic in the faces around one
// edge (8,000 faces on one edge: 32 million pairs). Here the faces are found through
// their directed edges instead: for a face i, the faces that run its edge d -> c as
// c -> d form one run of a sorted table, grouped by mask, so that the question "is
// there a neighbour after i whose mask shares no bit with i's" costs one look per
// distinct mask. The edge a pair gives is the first edge of the lower face (from its
// last vertex to its first, then on) that the other face runs reversed: a face that
// runs an earlier such edge of i reversed too is that earlier edge's business.
//
// This holds for faces whose used points are distinct; a level with a face that
// repeats a point or names one outside the points takes the walk over the graph, whose
// crowded edges are groups gone round once for each face by the classes of faces that
// may still give it an edge (NeighbourPairs.hpp).
#include "modellib/FaceGraph.hpp"
#include "modellib/FaceT.hpp"
#include "modellib/tools/GeometryHelpers.hpp"
#include "modellib/tools/NeighbourPairs.hpp"
#include "modellib/tools/PolygonRegions.hpp"
#include "modellib/tools/Topology.hpp"

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

namespace KorvaneLib
{

namespace
{

struct DirectedEdge
{
  uint64_t key; ///< from, to
  int mask;
  int face;
  bool operator<(const DirectedEdge &o) const
  {
    if (key != o.key) return key < o.key;
    if (mask != o.mask) return mask < o.mask;
    return face < o.face;
  }
};

bool SimpleFaces(const ObjectData &level)
{
  for (int f = 0; f < level.NFaces(); ++f)
  {
    const ObjFace &face = level.Face(f);
    int n = UsedVertices(face);
    for (int k = 0; k < n; ++k)
    {
      int p = face.vs[k].point;
      if (p < 0 || p >= level.NPoints()) return false;
      for (int e = 0; e < k; ++e)
        if (face.vs[e].point == p) return false;
    }
  }
  return true;
}

// A run of one key and mask longer than this is put in order of the faces' cycles.
constexpr size_t LongRun = 8;

bool RunsEdge(const ObjFace &face, int from, int to)
{
  int n = UsedVertices(face);
  for (int k = 0; k < n; ++k)
    if (face.vs[(k + n - 1) % n].point == from && face.vs[k].point == to) return true;
  return false;
}

// The walk over the face graph, for levels the table does not serve. A pair's edge
// depends only on the cycle of points of j (the edges it runs): a class of faces of one
// cycle gives one edge, by any of its faces after i whose mask shares no bit with i's.
void FromGraph(ObjectData &level, const int *masks, FaceGraphRoute route)
{
  GroupedFaceAdjacency graph;
  BuildPlainFaceGraph(level, graph, route);
  const bool groups = graph.NGroups() > 0; // the edges found are kept for the groups alone
  // per group: the bits every member's mask has
  std::vector<int> common(size_t(graph.NGroups()), -1);
  for (int g = 0; g < graph.NGroups(); ++g)
    for (const int c : graph.Members(g)) common[size_t(g)] &= masks[c];
  EdgeKeys found;
  AutoArray<SharpEdge> edges;
  for (int i = 0; i < level.NFaces(); ++i)
  {
    FaceT fi(level, i);
    auto add = [&](int j) {
      int d, c;
      if (fi.FindReversedEdge(FaceT(level, j), d, c) && (!groups || found.Add(UndirectedEdgeKey(d, c))))
        edges.Add(SharpEdge{d, c});
    };
    for (int e = graph.Begin(i); e < graph.End(i); ++e)
    {
      const int item = graph.items[e];
      if (!GroupedFaceAdjacency::IsGroup(item))
      {
        if (item > i && (masks[i] & masks[item]) == 0) add(item);
        continue;
      }
      const int g = GroupedFaceAdjacency::GroupOf(item), q = graph.groupEdge[2 * g], x = graph.groupEdge[2 * g + 1];
      if ((common[size_t(g)] & masks[i]) != 0) continue; // every member shares a bit with i
      auto missing = [&](int p) { return EdgeMissing(level.Face(i), q, x, p, found); };
      ForEachUsefulClass(level, graph, i, g, missing, [&](int, std::span<const int> faces) {
        int d, c;
        if (!fi.FindReversedEdge(FaceT(level, faces[0]), d, c) || found.Holds(UndirectedEdgeKey(d, c))) return;
        for (auto j = std::upper_bound(faces.begin(), faces.end(), i); j != faces.end(); ++j)
          if ((masks[i] & masks[*j]) == 0)
          {
            add(*j);
            return;
          }
      });
    }
  }
  AddSharpEdges(level, edges);
}

} // namespace

void SharpEdgesFromSmoothGroups(ObjectData &level, const int *masks, FaceGraphRoute route)
{
  if (!SimpleFaces(level) || route == FaceGraphRoute::Plain) return FromGraph(level, masks, route);
  std::vector<DirectedEdge> table;
  for (int f = 0; f < level.NFaces(); ++f)
  {
    const ObjFace &face = level.Face(f);
    int n = UsedVertices(face);
    for (int k = 0; k < n; ++k)
      table.push_back(DirectedEdge{DirectedEdgeKey(face.vs[(k + n - 1) % n].point, face.vs[k].point), masks[f], f});
  }
  std::sort(table.begin(), table.end());
  // Per key, at its first entry, the bits that every mask of its faces has: a face whose
  // mask has one of them shares a bit with every face across.
  std::vector<int> common(table.size(), 0);
  for (size_t k = 0, first = 0; k < table.size(); ++k)
  {
    if (table[k].key != table[first].key) first = k;
    common[first] = k == first ? table[k].mask : common[first] & table[k].mask;
  }
  // A run of many faces of one key and mask is put in order of the faces' cycles of
  // points (then faces): the question whether a face of one cycle runs an earlier edge of
  // i reversed has one answer for all of them, so copies of a face cost one look.
  std::vector<uint8_t> cycled(table.size(), 0); // at a long run's first entry
  std::vector<int> cycleEnd(table.size(), 0);    // in a long run: where the entry's cycle ends
  std::vector<std::pair<FaceCycle, DirectedEdge>> byCycle;
  for (size_t k = 0; k < table.size();)
  {
    size_t end = k + 1;
    while (end < table.size() && table[end].key == table[k].key && table[end].mask == table[k].mask) ++end;
    if (end - k > LongRun)
    {
      byCycle.clear();
      for (size_t e = k; e < end; ++e) byCycle.emplace_back(CycleOf(level.Face(table[e].face)), table[e]);
      std::sort(byCycle.begin(), byCycle.end(), [](const auto &x, const auto &y) {
        return x.first != y.first ? x.first < y.first : x.second.face < y.second.face;
      });
      for (size_t e = k; e < end; ++e) table[e] = byCycle[e - k].second;
      for (size_t e = end; e-- > k;)
        cycleEnd[e] = e + 1 < end && byCycle[e - k].first == byCycle[e + 1 - k].first ? cycleEnd[e + 1] : int(e + 1);
      cycled[k] = 1;
    }
    k = end;
  }

  EdgeKeys known;
  AutoArray<SharpEdge> found;
  for (int i = 0; i < level.NFaces(); ++i)
  {
    const ObjFace &face = level.Face(i);
    const int n = UsedVertices(face), mask = masks[i];
    for (int t = 0; t < n; ++t)
    {
      int d = face.vs[(t + n - 1) % n].point, c = face.vs[t].point;
      if (known.Holds(UndirectedEdgeKey(d, c))) continue; // a sharp edge already
      // The faces that run c -> d, a run of the table per distinct mask.
      uint64_t key = DirectedEdgeKey(c, d);
      auto run = std::lower_bound(table.begin(), table.end(), DirectedEdge{key, INT32_MIN, INT32_MIN});
      if (run == table.end() || run->key != key || (common[size_t(run - table.begin())] & mask) != 0) continue;
      // j meets i first at an earlier edge of i when it runs one reversed.
      auto earlier = [&](int j) {
        for (int s = 0; s < t; ++s)
          if (RunsEdge(level.Face(j), face.vs[s].point, face.vs[(s + n - 1) % n].point)) return true;
        return false;
      };
      bool added = false;
      while (!added && run != table.end() && run->key == key)
      {
        auto end = std::upper_bound(run, table.end(), DirectedEdge{key, run->mask, INT32_MAX});
        if ((run->mask & mask) == 0 && !cycled[size_t(run - table.begin())])
          for (auto j = std::upper_bound(run, end, DirectedEdge{key, run->mask, i}); j != end && !added; ++j)
            added = !earlier(j->face);
        else if ((run->mask & mask) == 0)
          for (auto first = run; first != end && !added;)
          {
            // a cycle's faces, ascending: one after i stands for them all
            auto last = table.begin() + cycleEnd[size_t(first - table.begin())];
            added = (last - 1)->face > i && !earlier((last - 1)->face);
            first = last;
          }
        run = end;
      }
      if (added && known.Add(UndirectedEdgeKey(d, c))) found.Add(SharpEdge{d, c});
    }
  }
  AddSharpEdges(level, found);
}

} // namespace KorvaneLib
