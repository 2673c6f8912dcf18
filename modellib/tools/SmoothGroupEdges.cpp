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
      if (fi.FindReversedEdge(FaceT(level, j), d, c) && found.Add(UndirectedEdgeKey(d, c))) edges.Add(SharpEdge{d, c});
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

  AutoArray<SharpEdge> found;
  for (int i = 0; i < level.NFaces(); ++i)
  {
    const ObjFace &face = level.Face(i);
    const int n = UsedVertices(face), mask = masks[i];
    for (int t = 0; t < n; ++t)
    {
      int d = face.vs[(t + n - 1) % n].point, c = face.vs[t].point;
      // The faces that run c -> d, a run of the table per distinct mask.
      uint64_t key = DirectedEdgeKey(c, d);
      auto run = std::lower_bound(table.begin(), table.end(), DirectedEdge{key, INT32_MIN, INT32_MIN});
      bool added = false;
      while (!added && run != table.end() && run->key == key)
      {
        auto end = std::upper_bound(run, table.end(), DirectedEdge{key, run->mask, INT32_MAX});
        if ((run->mask & mask) == 0)
          for (auto j = std::upper_bound(run, end, DirectedEdge{key, run->mask, i}); j != end && !added; ++j)
          {
            // j meets i first at an earlier edge of i when it runs one reversed.
            bool earlier = false;
            for (int s = 0; s < t && !earlier; ++s)
              earlier = RunsEdge(level.Face(j->face), face.vs[s].point, face.vs[(s + n - 1) % n].point);
            added = !earlier;
          }
        run = end;
      }
      if (added) found.Add(SharpEdge{d, c});
    }
  }
  AddSharpEdges(level, found);
}

} // namespace KorvaneLib
