// The face neighbour graph by the plain route: for each edge of a face, a walk over the
// faces around the end of the edge that has fewer of them. Kept beside the route through
// the table of edges (FaceGraph.cpp) as its reference: the two give the same lists.
#include "modellib/FaceGraph.hpp"

#include "modellib/ObjectData.hpp"
#include "modellib/PointFaces.hpp"

namespace KorvaneLib
{

void BuildFaceAdjacencyPlain(const ObjectData &level, FaceAdjacency &graph, SharpEdgeTest sharp,
                             const void *context, FaceFilter filter)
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

} // namespace KorvaneLib
