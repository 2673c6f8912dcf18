// Convexity: an edge is concave when a vertex of one of its two faces lies behind the
// plane of the other.
#include "modellib/FaceGraph.hpp"
#include "modellib/FaceT.hpp"
#include "modellib/tools/GeometryHelpers.hpp"
#include "modellib/tools/PolygonRegions.hpp"
#include "modellib/tools/Topology.hpp"

namespace KorvaneLib
{

void FindConcaveEdges(const ObjectData &level, CEdges &table)
{
  table.SetVertices(level.NPoints());
  table.Clear();
  FaceAdjacency graph;
  BuildPlainFaceGraph(level, graph);
  ObjectData &mutableLevel = const_cast<ObjectData &>(level); // accessors read only here
  for (int f = 0; f < level.NFaces(); ++f)
  {
    const ObjFace &ff = level.Face(f);
    int nf = UsedVertices(ff);
    if (nf == 0) continue;
    FaceT face(mutableLevel, f);
    Vector3P n = face.CalculateNormal(), q = face.Position(0);
    for (int e = graph.Begin(f); e < graph.End(f); ++e)
    {
      int g = graph.list[e];
      if (g == f) continue;
      const ObjFace &fg = level.Face(g);
      // the shared edge: the first two of f's points, in f's order, that g uses
      int shared[2], found = 0;
      for (int k = 0; k < nf && found < 2; ++k)
        for (int l = 0; l < UsedVertices(fg); ++l)
          if (fg.vs[l].point == ff.vs[k].point)
          {
            shared[found++] = ff.vs[k].point;
            break;
          }
      if (found < 2) continue;
      for (int l = 0; l < UsedVertices(fg); ++l)
        if (!PassesPlane(PointPos(level, fg.vs[l].point), n, q)) table.SetEdge(shared[0], shared[1]);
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

void CheckConvexity(ObjectData &level)
{
  CEdges table;
  FindConcaveEdges(level, table);
  ConcaveEdgesToSharp(level, table);
  if (level.GetSelection().NPoints() > 0) return;
  Selection all(&level);
  all.SelectAll();
  SelectDuplicateFaces(level, &all);
  level.UseSelection(0, all);
}

} // namespace KorvaneLib
