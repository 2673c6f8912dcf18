// The face neighbour graph: faces sharing an edge in opposite directions, found by a walk
// around an end of each edge, or in a table where both ends of an edge are crowded
// (BuildFaceAdjacencyPlain keeps the walk alone).
#include "modellib/FaceGraph.hpp"

#include "modellib/CEdges.hpp"
#include "modellib/ObjectData.hpp"
#include "modellib/PointFaces.hpp"

#include <algorithm>
#include <climits>
#include <span>
#include <vector>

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

namespace
{

// An edge whose ends both have more faces than this is crowded: the faces across it are
// looked up in a table instead of being found by a walk around one of its ends.
constexpr size_t CrowdedEnd = 24;

// The faces around the end of the edge q -> x (q within the level) that has fewer of
// them (q's when x is outside the level): where the walk looks for the faces across.
std::span<const int> ShorterEnd(const PointFaces &pointFaces, int q, int x)
{
  std::span<const int> around = pointFaces.Of(q);
  if (x >= 0 && x < pointFaces.NPoints() && pointFaces.Of(x).size() < around.size()) around = pointFaces.Of(x);
  return around;
}

// The faces across crowded edges. A face c is the neighbour of a face that runs q -> x
// when x stands just before the first vertex of q in c: so c offers, for each point q
// that it holds, the one edge (q, x) of its first vertex of q. The offers on crowded
// edges are sorted by (q, x, face): the faces across one are a range found by a binary
// search, in face order.
class CrowdedEdges
{
  struct Offer
  {
    int q, x, face;
    bool operator<(const Offer &o) const
    {
      return q != o.q ? q < o.q : x != o.x ? x < o.x : face < o.face;
    }
  };
  std::vector<Offer> _offers;

public:
  /// The offers on crowded edges of the faces indexed (a crowded edge has a crowded first
  /// end: only the faces of those points are looked at).
  void Build(const ObjectData &level, const PointFaces &pointFaces)
  {
    for (int q = 0; q < pointFaces.NPoints(); ++q)
    {
      if (pointFaces.Of(q).size() <= CrowdedEnd) continue;
      for (const int c : pointFaces.Of(q))
      {
        const ObjFace &face = level.Face(c);
        const int m = UsedVertexCount(face);
        int k = 0;
        while (face.vs[k].point != q) ++k; // the face holds q
        const int x = face.vs[(k + m - 1) % m].point;
        if (ShorterEnd(pointFaces, q, x).size() > CrowdedEnd) _offers.push_back({q, x, c});
      }
    }
    std::sort(_offers.begin(), _offers.end());
  }

  /// Calls visit(c) for each face, ascending, across the crowded edge q -> x, until
  /// visit returns false.
  template <class Visit>
  void ForEachAcross(int q, int x, Visit visit) const
  {
    auto at = std::lower_bound(_offers.begin(), _offers.end(), Offer{q, x, INT_MIN});
    for (; at != _offers.end() && at->q == q && at->x == x; ++at)
      if (!visit(at->face)) return;
  }
};

// The graph; with table, crowded edges are looked up in the table (else the walk goes
// round every edge). With among, only the faces it holds are listed (in the place of
// those that filter passes). False, with the graph unfinished, once the lists would pass
// maxEntries.
bool BuildGraph(const ObjectData &level, FaceAdjacency &graph, SharpEdgeTest sharp, const void *context,
                FaceFilter filter, bool table, const std::function<bool(int)> *among = nullptr,
                int maxEntries = INT_MAX)
{
  PointFaces pointFaces;
  if (among) pointFaces.BuildWhere(level, *among);
  else pointFaces.Build(level, filter);
  CrowdedEdges crowded;
  if (table) crowded.Build(level, pointFaces);
  const int np = level.NPoints(), nf = level.NFaces();
  graph.start.Resize(nf + 1);
  graph.list.Clear();
  // The face a neighbour was last listed for: a face is listed once per face without a
  // walk over the list so far (faces around one edge are each other's neighbours).
  AutoArray<int> listedFor;
  listedFor.Resize(nf);
  for (int &l : listedFor) l = -1;
  bool full = false;
  for (int j = 0; j < nf && !full; ++j)
  {
    graph.start[j] = graph.list.Size();
    const ObjFace &face = level.Face(j);
    const int n = UsedVertexCount(face);
    for (int i = 0; i < n; ++i)
    {
      const int q = face.vs[i].point, x = face.vs[(i + 1) % n].point;
      if (q < 0 || q >= np) continue;
      // The edge's sharpness is asked once, and only when a face other than j lies across.
      bool asked = false, isSharp = false;
      auto list = [&](int c) {
        if (!asked)
        {
          asked = true;
          isSharp = sharp(context, q, x);
        }
        if (isSharp) return false;
        if (listedFor[c] != j)
        {
          listedFor[c] = j;
          if (graph.list.Size() == maxEntries)
          {
            full = true;
            return false;
          }
          graph.list.Add(c);
        }
        return true;
      };
      // A neighbour is among the faces of both ends: the shorter list of the two is
      // walked (both are in face order), so the centre of a fan costs no more than its
      // rim; when both are long, the table holds the faces across.
      std::span<const int> around = ShorterEnd(pointFaces, q, x);
      if (table && around.size() > CrowdedEnd)
      {
        crowded.ForEachAcross(q, x, [&](int c) { return c == j || list(c); });
        continue;
      }
      for (const int c : around)
      {
        if (c == j) continue;
        const ObjFace &other = level.Face(c);
        int m = UsedVertexCount(other), k = 0;
        while (k < m && other.vs[k].point != q) ++k;
        if (k == m || other.vs[(k + m - 1) % m].point != x) continue;
        if (!list(c)) break;
      }
    }
  }
  if (full) return false;
  graph.start[nf] = graph.list.Size();
  return true;
}

} // namespace

void BuildFaceAdjacency(const ObjectData &level, FaceAdjacency &graph, SharpEdgeTest sharp, const void *context,
                        FaceFilter filter)
{
  BuildGraph(level, graph, sharp, context, filter, true);
}

bool BuildFaceAdjacencyWithin(const ObjectData &level, FaceAdjacency &graph, SharpEdgeTest sharp,
                              const void *context, FaceFilter filter, int maxEntries)
{
  return BuildGraph(level, graph, sharp, context, filter, true, nullptr, maxEntries);
}

void BuildFaceAdjacencyAmong(const ObjectData &level, FaceAdjacency &graph, SharpEdgeTest sharp,
                             const void *context, const std::function<bool(int)> &among)
{
  BuildGraph(level, graph, sharp, context, nullptr, true, &among);
}

void BuildFaceAdjacencyPlain(const ObjectData &level, FaceAdjacency &graph, SharpEdgeTest sharp,
                             const void *context, FaceFilter filter)
{
  BuildGraph(level, graph, sharp, context, filter, false);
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
