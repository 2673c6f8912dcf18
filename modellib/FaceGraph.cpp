// The face neighbour graph: faces sharing an edge in opposite directions.
#include "modellib/FaceGraph.hpp"

#include "modellib/CEdges.hpp"
#include "modellib/ObjectData.hpp"

namespace KorvaneLib
{

namespace
{

// The faces around each point, in face order, each once: faces of point p are
// faces[start[p]] .. faces[start[p + 1] - 1].
void BuildPointFaces(const ObjectData &level, FaceFilter filter, AutoArray<int> &start, AutoArray<int> &faces)
{
  const int np = level.NPoints(), nf = level.NFaces();
  start.Resize(np + 1);
  for (int &s : start) s = 0;
  auto forEach = [&](auto visit) {
    for (int f = 0; f < nf; ++f)
    {
      const ObjFace &face = level.Face(f);
      if (filter && !filter(face)) continue;
      for (int k = 0; k < UsedVertexCount(face); ++k)
      {
        int p = face.vs[k].point;
        if (p < 0 || p >= np) continue;
        bool repeated = false;
        for (int e = 0; e < k; ++e) repeated |= face.vs[e].point == p;
        if (!repeated) visit(p, f);
      }
    }
  };
  forEach([&](int p, int) { ++start[p + 1]; });
  for (int p = 0; p < np; ++p) start[p + 1] += start[p];
  faces.Resize(start[np]);
  AutoArray<int> fill;
  fill.Resize(np);
  for (int p = 0; p < np; ++p) fill[p] = start[p];
  forEach([&](int p, int f) { faces[fill[p]++] = f; });
}

} // namespace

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
  AutoArray<int> pointStart, pointFaces;
  BuildPointFaces(level, filter, pointStart, pointFaces);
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
      int from = pointStart[q], to = pointStart[q + 1];
      if (x >= 0 && x < np && pointStart[x + 1] - pointStart[x] < to - from)
        from = pointStart[x], to = pointStart[x + 1];
      for (int at = from; at < to; ++at)
      {
        int c = pointFaces[at];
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
