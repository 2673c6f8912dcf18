// Convexity: an edge is concave when a vertex of one of its two faces lies behind the
// plane of the other.
#include "modellib/FaceGraph.hpp"
#include "modellib/FaceT.hpp"
#include "modellib/tools/GeometryHelpers.hpp"
#include "modellib/tools/NeighbourPairs.hpp"
#include "modellib/tools/PolygonRegions.hpp"
#include "modellib/tools/Topology.hpp"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

namespace KorvaneLib
{

namespace
{

// The box of the points of a group's faces, for the question whether any of them may lie
// behind a plane: where the whole box lies on the plane's side, by more than the
// rounding of the single-precision test, none does.
struct PointBox
{
  double low[3] = {0, 0, 0}, high[3] = {0, 0, 0};
  bool made = false, finite = true;

  void Make(const ObjectData &level, std::span<const int> faces)
  {
    made = true;
    bool first = true;
    for (const int f : faces)
    {
      const ObjFace &face = level.Face(f);
      for (int k = 0; k < UsedVertices(face); ++k)
      {
        const Vector3P p = PointPos(level, face.vs[k].point);
        const double c[3] = {p.X(), p.Y(), p.Z()};
        for (int i = 0; i < 3; ++i)
        {
          finite = finite && std::isfinite(c[i]);
          low[i] = first ? c[i] : std::min(low[i], c[i]);
          high[i] = first ? c[i] : std::max(high[i], c[i]);
        }
        first = false;
      }
    }
  }

  /// Whether every point of the box passes the plane test (PassesPlane) against the
  /// plane through q with normal n: n . (p - q) is not below 0 over the box, even less
  /// the rounding of single precision (some 4 units of the last place over the sum of
  /// the products' sizes; twice that is allowed).
  bool AllPass(const Vector3P &n, const Vector3P &q) const
  {
    const double nn[3] = {n.X(), n.Y(), n.Z()}, qq[3] = {q.X(), q.Y(), q.Z()};
    double lowest = 0, size = 0;
    for (int i = 0; i < 3; ++i)
    {
      if (!std::isfinite(nn[i]) || !std::isfinite(qq[i])) return false;
      const double a = nn[i] * (low[i] - qq[i]), b = nn[i] * (high[i] - qq[i]);
      lowest += std::min(a, b);
      size += std::fabs(nn[i]) * std::max(std::fabs(low[i] - qq[i]), std::fabs(high[i] - qq[i]));
    }
    return finite && lowest - 8 * std::ldexp(size, -24) >= 0;
  }
};

} // namespace

void FindConcaveEdges(const ObjectData &level, CEdges &table, FaceGraphRoute route)
{
  table.SetVertices(level.NPoints());
  table.Clear();
  GroupedFaceAdjacency graph;
  BuildPlainFaceGraph(level, graph, route);
  ObjectData &mutableLevel = const_cast<ObjectData &>(level); // accessors read only here
  EdgeKeys entered;                                           // the pairs entered, by DirectedEdgeKey
  std::vector<PointBox> boxes(size_t(graph.NGroups()));      // per group, made when first asked
  for (int f = 0; f < level.NFaces(); ++f)
  {
    const ObjFace &ff = level.Face(f);
    int nf = UsedVertices(ff);
    if (nf == 0) continue;
    FaceT face(mutableLevel, f);
    Vector3P n = face.CalculateNormal(), q = face.Position(0);
    // the shared edge of f and g: the first two of f's points, in f's order, that g uses
    auto shared = [&](int g, int points[2]) {
      const ObjFace &fg = level.Face(g);
      int found = 0;
      for (int k = 0; k < nf && found < 2; ++k)
        for (int l = 0; l < UsedVertices(fg); ++l)
          if (fg.vs[l].point == ff.vs[k].point)
          {
            points[found++] = ff.vs[k].point;
            break;
          }
      return found == 2;
    };
    // (the pairs entered are kept for the groups, where they spare the tests)
    const bool groups = graph.NGroups() > 0;
    auto pair = [&](int g, bool known) {
      int points[2];
      if (g == f || !shared(g, points) || (known && entered.Holds(DirectedEdgeKey(points[0], points[1])))) return;
      const ObjFace &fg = level.Face(g);
      for (int l = 0; l < UsedVertices(fg); ++l)
        if (!PassesPlane(PointPos(level, fg.vs[l].point), n, q))
        {
          table.SetEdge(points[0], points[1]);
          if (groups) entered.Add(DirectedEdgeKey(points[0], points[1]));
          return;
        }
    };
    for (int e = graph.Begin(f); e < graph.End(f); ++e)
    {
      const int item = graph.items[e];
      if (!GroupedFaceAdjacency::IsGroup(item))
      {
        pair(item, false);
        continue;
      }
      // No face of the group gives a pair when all their points pass f's plane.
      const int g = GroupedFaceAdjacency::GroupOf(item), gq = graph.groupEdge[2 * g], gx = graph.groupEdge[2 * g + 1];
      PointBox &box = boxes[size_t(g)];
      if (!box.made) box.Make(level, graph.Members(g));
      if (box.AllPass(n, q)) continue;
      // A pair of f's points that faces of the group may give is missing: the first two
      // of f's vertices on q or x, which is what a face holding no other point of f gives
      // (p < 0), or a pair with p.
      int onEdge[2], found = 0;
      for (int k = 0; k < nf && found < 2; ++k)
        if (ff.vs[k].point == gq || ff.vs[k].point == gx) onEdge[found++] = ff.vs[k].point;
      auto missing = [&](int p) {
        if (p < 0) return found == 2 && !entered.Holds(DirectedEdgeKey(onEdge[0], onEdge[1]));
        for (int k = 0; k < nf; ++k)
          for (int l = k + 1; l < nf; ++l)
          {
            const int a = ff.vs[k].point, b = ff.vs[l].point;
            if ((a == p || b == p) && !entered.Holds(DirectedEdgeKey(a, b))) return true;
          }
        return false;
      };
      // the faces of a class hold the same points: one stands for all
      ForEachUsefulClass(level, graph, f, g, missing, [&](int, std::span<const int> faces) { pair(faces[0], true); });
    }
  }
}

void ConcaveEdgesToSharp(ObjectData &level, const CEdges &table)
{
  level.ClearSharpEdges();
  level.ClearSelection();
  Selection &sel = level.GetSelection();
  AutoArray<SharpEdge> found;
  for (int i = 0; i < table.NVertices(); ++i)
    for (int k = 0;; ++k)
    {
      int j = table.GetEdge(i, k);
      if (j < 0) break;
      found.Add(SharpEdge{i, j});
      sel.SetPointWeightByte(i, 255);
      sel.SetPointWeightByte(j, 255);
    }
  AddSharpEdges(level, found);
}

void CheckConvexity(ObjectData &level, FaceGraphRoute route)
{
  CEdges table;
  FindConcaveEdges(level, table, route);
  ConcaveEdgesToSharp(level, table);
  if (level.GetSelection().NPoints() > 0) return;
  Selection all(&level);
  all.SelectAll();
  SelectDuplicateFaces(level, &all);
  level.UseSelection(0, all);
}

} // namespace KorvaneLib
