// Sharp edges from the geometry (by angle), from the selection, from smoothing-group
// masks and from the stored normals.
#include "modellib/FaceGraph.hpp"
#include "modellib/FaceT.hpp"
#include "modellib/tools/GeometryHelpers.hpp"
#include "modellib/tools/NeighbourPairs.hpp"
#include "modellib/tools/PolygonRegions.hpp"
#include "modellib/tools/Topology.hpp"

#include <cmath>
#include <cstring>
#include <cstdint>
#include <span>
#include <vector>

namespace KorvaneLib
{

void AutoSharp(ObjectData &level, float angle, FaceGraphRoute route)
{
  float s, c;
  SinCos(angle, s, c); // the library's own routine: the same bits in every build
  const float threshold = LengthOrZero(Vector3P(c + 1, s, 0));
  GroupedFaceAdjacency graph;
  BuildPlainFaceGraph(level, graph, route);
  // the edges found are kept for the groups, where they spare the pairs that would give
  // them again (without groups the list takes them again, as the sort leaves them once)
  const bool groups = graph.NGroups() > 0;
  // each face's normal is taken once, when first asked
  std::vector<Vector3P> normals(size_t(level.NFaces()));
  std::vector<uint8_t> known(size_t(level.NFaces()), 0);
  auto normal = [&](int f) {
    if (!known[size_t(f)]) normals[size_t(f)] = FaceT(level, f).CalculateNormal(), known[size_t(f)] = 1;
    return normals[size_t(f)];
  };
  EdgeKeys found;
  AutoArray<SharpEdge> edges;
  for (int f = 0; f < level.NFaces(); ++f)
  {
    if (!level.GetSelection().FaceSelected(f)) continue;
    FaceT ff(level, f);
    const Vector3P nf = normal(f);
    const int n = UsedVertices(level.Face(f));
    // the edges f and g share with opposite directions, when they bend enough
    auto pair = [&](int g) {
      if (!(LengthOrZero(nf + normal(g)) < threshold)) return;
      FaceT fg(level, g);
      for (int k = 0; k < n; ++k)
      {
        int v = ff.GetPoint(k), u = ff.GetPoint((k + 1) % n);
        if (fg.ContainsEdge(u, v) && (!groups || found.Add(UndirectedEdgeKey(u, v)))) edges.Add(SharpEdge{u, v});
      }
    };
    ForEachUsefulNeighbour(
      level, graph, f, [&](int q, int x, int p) { return EdgeMissing(level.Face(f), q, x, p, found); }, pair);
  }
  // Added at once: the list ends as one edge at a time would leave it, ordered and
  // without repeats, at the cost of one sort instead of an insertion each.
  AddSharpEdges(level, edges);
}

void MakeSharp(ObjectData &level)
{
  const Selection &sel = level.GetSelection();
  AutoArray<SharpEdge> found;
  for (int f = 0; f < level.NFaces(); ++f)
  {
    const ObjFace &face = level.Face(f);
    int n = UsedVertices(face);
    for (int k = 0; k < n; ++k)
    {
      int a = face.vs[k].point, b = face.vs[(k + 1) % n].point;
      if (sel.PointSelected(a) && sel.PointSelected(b)) found.Add(SharpEdge{a, b});
    }
  }
  AddSharpEdges(level, found);
  level.RecalcNormals();
}

void SharpEdgesFromNormals(ObjectData &level, FaceGraphRoute route)
{
  GroupedFaceAdjacency graph;
  BuildPlainFaceGraph(level, graph, route);
  const bool groups = graph.NGroups() > 0; // (as in AutoSharp)
  level.ClearSharpEdges();
  EdgeKeys found;
  AutoArray<SharpEdge> edges;
  // Per point, whether every vertex on it has the same normal, bit for bit: no pair
  // differs there, so an edge between two such points is never sharp.
  const int np = level.NPoints();
  std::vector<int> first(size_t(np), -2); // per point, the first vertex's normal index (-1: none)
  std::vector<uint8_t> uniform(size_t(np), 1);
  auto normalOf = [&](int n) { return n >= 0 && n < level.NNormals() ? level.Normal(n) : Vector3P(0, 0, 0); };
  auto normalAt = [&](const FaceT &face, int k) { return normalOf(face.GetNormal(k)); };
  for (const ObjFace &face : level.Faces())
    for (int k = 0; k < UsedVertices(face); ++k)
    {
      const int p = face.vs[k].point, n = face.vs[k].normal >= 0 && face.vs[k].normal < level.NNormals() ? face.vs[k].normal : -1;
      if (p < 0 || p >= np || first[size_t(p)] == n) continue;
      if (first[size_t(p)] == -2) first[size_t(p)] = n;
      else
      {
        const Vector3P a = normalOf(first[size_t(p)]), b = normalOf(n);
        if (std::memcmp(&a, &b, sizeof a) != 0) uniform[size_t(p)] = 0;
      }
    }
  auto never = [&](int p) { return p >= 0 && p < np && uniform[size_t(p)]; };
  for (int a = 0; a < level.NFaces(); ++a)
  {
    // a face whose every edge runs between such points gives no pair an edge
    const ObjFace &face = level.Face(a);
    bool possible = false;
    for (int k = 0, n = UsedVertices(face); k < n && !possible; ++k)
      possible = !(never(face.vs[k].point) && never(face.vs[(k + 1) % n].point));
    if (!possible) continue;
    FaceT fa(level, a);
    auto pair = [&](int b) {
      FaceT fb(level, b);
      int i, ia, c, j;
      if (!fa.SharedEdge(fb, i, ia, c, j)) return;
      // fa's vertex i meets fb's vertex c, fa's vertex ia meets fb's vertex j
      if (normalAt(fa, i).Distance2(normalAt(fb, c)) > 0.01f || normalAt(fa, ia).Distance2(normalAt(fb, j)) > 0.01f)
        if (!groups || found.Add(UndirectedEdgeKey(fa.GetPoint(i), fa.GetPoint(ia))))
          edges.Add(SharpEdge{fa.GetPoint(i), fa.GetPoint(ia)});
    };
    ForEachUsefulNeighbour(
      level, graph, a, [&](int q, int x, int p) { return EdgeMissing(level.Face(a), q, x, p, found, never); }, pair);
  }
  AddSharpEdges(level, edges);
}

} // namespace KorvaneLib
