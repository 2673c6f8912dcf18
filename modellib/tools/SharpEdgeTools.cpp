// Sharp edges from the geometry (by angle), from the selection, from smoothing-group
// masks and from the stored normals.
#include "modellib/FaceGraph.hpp"
#include "modellib/FaceT.hpp"
#include "modellib/tools/GeometryHelpers.hpp"
#include "modellib/tools/PolygonRegions.hpp"
#include "modellib/tools/Topology.hpp"

#include <cmath>

namespace KorvaneLib
{

void AutoSharp(ObjectData &level, float angle)
{
  float s, c;
  SinCos(angle, s, c); // the library's own routine: the same bits in every build
  const float threshold = LengthOrZero(Vector3P(c + 1, s, 0));
  FaceAdjacency graph;
  BuildPlainFaceGraph(level, graph);
  AutoArray<SharpEdge> found;
  for (int f = 0; f < level.NFaces(); ++f)
  {
    if (!level.GetSelection().FaceSelected(f)) continue;
    FaceT ff(level, f);
    Vector3P nf = ff.CalculateNormal();
    for (int e = graph.Begin(f); e < graph.End(f); ++e)
    {
      int g = graph.list[e];
      FaceT fg(level, g);
      if (!(LengthOrZero(nf + fg.CalculateNormal()) < threshold)) continue;
      int n = UsedVertices(level.Face(f));
      for (int k = 0; k < n; ++k)
      {
        int v = ff.GetPoint(k), u = ff.GetPoint((k + 1) % n);
        if (fg.ContainsEdge(u, v)) found.Add(SharpEdge{u, v});
      }
    }
  }
  // Added at once: the list ends as one edge at a time would leave it, ordered and
  // without repeats, at the cost of one sort instead of an insertion each.
  AddSharpEdges(level, found);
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

void SharpEdgesFromNormals(ObjectData &level)
{
  FaceAdjacency graph;
  BuildPlainFaceGraph(level, graph);
  level.ClearSharpEdges();
  AutoArray<SharpEdge> found;
  auto normalAt = [&](const FaceT &face, int k) {
    int n = face.GetNormal(k);
    return n >= 0 && n < level.NNormals() ? level.Normal(n) : Vector3P(0, 0, 0);
  };
  for (int a = 0; a < level.NFaces(); ++a)
    for (int e = graph.Begin(a); e < graph.End(a); ++e)
    {
      FaceT fa(level, a), fb(level, graph.list[e]);
      int i, ia, c, j;
      if (!fa.SharedEdge(fb, i, ia, c, j)) continue;
      // fa's vertex i meets fb's vertex c, fa's vertex ia meets fb's vertex j
      if (normalAt(fa, i).Distance2(normalAt(fb, c)) > 0.01f || normalAt(fa, ia).Distance2(normalAt(fb, j)) > 0.01f)
        found.Add(SharpEdge{fa.GetPoint(i), fa.GetPoint(ia)});
    }
  AddSharpEdges(level, found);
}

} // namespace KorvaneLib
