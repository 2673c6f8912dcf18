// The face neighbour graph: faces sharing an edge in opposite directions.
#include "modellib/FaceGraph.hpp"

#include "modellib/CEdges.hpp"
#include "modellib/ObjectData.hpp"
#include "modellib/PointFaces.hpp"

namespace KorvaneLib
{

bool SharpEdgeInTable(const void *table, int a, int b)
{
  const CEdges &edges = *static_cast<const CEdges *>(table);
  return edges.IsEdge(b, a) || edges.IsEdge(a, b);
}

bool NormalGraphFilter(const ObjFace &face)
{
  FaceFlags kind = face.flags & FaceKindMask;
  return kind != FaceKindMidpointNormals && kind != FaceKindRadialNormals && kind != FaceKindFlat;
}

void BuildFaceAdjacency(const ObjectData &level, FaceAdjacency &graph, SharpEdgeTest sharp, const void *context,
                        FaceFilter filter)
{
  PointFaces pointFaces;
  pointFaces.Build(level, filter);
  const int np = level.NPoints(), nf = level.NFaces();
  graph.start.Resize(nf + 1);
  graph.list.Clear();
  // The face a neighbour was last listed for: a face is listed once per face without a
  // walk over the list so far (faces around one edge are each other's neighbours).
  AutoArray<int> listedFor;
  listedFor.Resize(nf);
  for (int &l : listedFor) l = -1;
  for (int j = 0; j < nf; ++j)
  {
    graph.start[j] = graph.list.Size();
    const ObjFace &face = level.Face(j);
    int n = UsedVertexCount(face);
    for (int i = 0; i < n; ++i)
    {
      int q = face.vs[i].point, x = face.vs[(i + 1) % n].point;
      if (q < 0 || q >= np) continue;
      // A neighbour is among the faces of both ends: the shorter list of the two is
      // walked (both are in face order), so the centre of a fan costs no more than its rim.
      std::span<const int> around = pointFaces.Of(q);
      if (x >= 0 && x < np && pointFaces.Of(x).size() < around.size()) around = pointFaces.Of(x);
      for (const int c : around)
      {
        if (c == j) continue;
        const ObjFace &other = level.Face(c);
        int m = UsedVertexCount(other), k = 0;
        while (k < m && other.vs[k].point != q) ++k;
        if (k == m || other.vs[(k + m - 1) % m].point != x || sharp(context, q, x)) continue;
        if (listedFor[c] == j) continue;
        listedFor[c] = j;
        graph.list.Add(c);
      }
    }
  }
  graph.start[nf] = graph.list.Size();
}

void ObjectData::BuildFaceGraph(CEdges &graph, const CEdges &sharp, bool (*filter)(const ObjFace &)) const
{
  FaceAdjacency adjacency;
  BuildFaceAdjacency(*this, adjacency, SharpEdgeInTable, &sharp, filter);
  graph.SetVertices(NFaces());
  graph.Clear();
  for (int f = 0; f < NFaces(); ++f)
    for (int e = adjacency.Begin(f); e < adjacency.End(f); ++e) graph.SetEdge(f, adjacency.list[e]);
}

void ObjectData::BuildSharpEdgeTable(CEdges &table) const
{
  table.SetVertices(NPoints());
  table.Clear();
  for (const SharpEdge &e : _sharpEdges) table.SetEdge(e.first, e.second);
}

} // namespace KorvaneLib
