// Open edges: an edge is balanced when as many faces run it one way as the other. The
// counts come from one sorted list of the directed edges of all faces, so a check costs
// n log n instead of comparing every edge with every face.
#include "modellib/tools/GeometryHelpers.hpp"
#include "modellib/tools/SplitJoin.hpp"
#include "modellib/tools/Topology.hpp"

#include <algorithm>
#include <vector>

namespace KorvaneLib
{

namespace
{

using Edge = SharpEdge; // a directed pair of points

// The directed edges of face f, each once, in face order (the last to the first last).
std::vector<Edge> FaceEdges(const ObjFace &face)
{
  std::vector<Edge> edges;
  int n = UsedVertices(face);
  for (int k = 0; k < n; ++k)
  {
    Edge e{face.vs[k].point, face.vs[(k + 1) % n].point};
    if (std::find(edges.begin(), edges.end(), e) == edges.end()) edges.push_back(e);
  }
  return edges;
}

class EdgeCounts
{
  std::vector<Edge> _sorted;

public:
  explicit EdgeCounts(const ObjectData &level)
  {
    for (const ObjFace &face : level.Faces())
      for (const Edge &e : FaceEdges(face)) _sorted.push_back(e);
    std::sort(_sorted.begin(), _sorted.end());
  }
  // Faces that run a -> b.
  int Count(int a, int b) const
  {
    auto range = std::equal_range(_sorted.begin(), _sorted.end(), Edge{a, b});
    return int(range.second - range.first);
  }
  // Faces that run b -> a less those that run a -> b.
  int Balance(int a, int b) const { return Count(b, a) - Count(a, b); }
};

// Every directed edge of every face in order, with its balance.
template <class F>
void ForEachFaceEdge(const ObjectData &level, F visit)
{
  EdgeCounts counts(level);
  for (const ObjFace &face : level.Faces())
  {
    int n = UsedVertices(face);
    for (int k = 0; k < n; ++k)
    {
      int a = face.vs[k].point, b = face.vs[(k + 1) % n].point;
      visit(a, b, counts.Balance(a, b));
    }
  }
}

// The first position of the pair in the list, or -1.
int FindPair(const AutoArray<Edge> &list, const Edge &e)
{
  for (int i = 0; i < list.Size(); ++i)
    if (list[i] == e) return i;
  return -1;
}

} // namespace

void CheckClosed(ObjectData &level)
{
  level.ClearSelection();
  Selection &sel = level.GetSelection();
  ForEachFaceEdge(level, [&](int a, int b, int m) {
    if (m == 0) return;
    sel.SetPointWeightByte(a, 255);
    sel.SetPointWeightByte(b, 255);
  });
}

void CloseTopology(ObjectData &level)
{
  level.ClearSelection();
  Selection &sel = level.GetSelection();
  AutoArray<Edge> open;
  ForEachFaceEdge(level, [&](int a, int b, int m) {
    if (m == 0) return;
    sel.SetPointWeightByte(a, 255);
    sel.SetPointWeightByte(b, 255);
    for (int i = 0; i < m; ++i) open.Add(Edge{a, b});
    for (int i = 0; i < -m; ++i) open.Add(Edge{b, a});
  });
  // Every added triangle removes at least one more entry than it appends, so the loop
  // ends.
  for (;;)
  {
    bool found = false;
    int bp = 0, bq = 0, bx = 0;
    float bestArea = 0;
    for (int i = 0; i < open.Size(); ++i)
      for (int j = i + 1; j < open.Size(); ++j)
      {
        int p = open[i].first, q = open[i].second;
        int r = open[j].first, s = open[j].second;
        int x;
        if (q == r && p != s)
          x = s;
        else if (q != r && s == p)
          x = r;
        else
          continue;
        Vector3P px = PointPos(level, x);
        float cosine;
        if (CosineOf(PointPos(level, q) - px, PointPos(level, p) - px, cosine) && std::fabs(cosine) >= 0.999f) continue;
        float area = TriangleArea(PointPos(level, p), PointPos(level, q), px);
        if (!found || area < bestArea)
        {
          found = true;
          bestArea = area;
          bp = p;
          bq = q;
          bx = x;
        }
      }
    if (!found) break;
    AddSelectedTriangle(level, bp, bq, bx);
    for (Edge e : {Edge{bp, bq}, Edge{bq, bx}, Edge{bx, bp}})
    {
      int at = FindPair(open, e);
      if (at >= 0)
        open.Delete(at);
      else
        open.Add(Edge{e.second, e.first});
    }
  }
  SquarizeSelection(level);
  level.RecalcNormals();
}

} // namespace KorvaneLib
