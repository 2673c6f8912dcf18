// The convex hull of the points of the current selection by gift wrapping over edges:
// the flattest-free first triangle, then for each open edge the point that makes a
// triangle with every selected point on its inner side, preferring triangles that close
// the most open edges. The loop adds at most HullFacesPerPoint triangles per point,
// which bounds it on inputs (coplanar clusters, damaged data) where edges would keep
// reopening.
#include "modellib/tools/GeometryHelpers.hpp"
#include "modellib/tools/SplitJoin.hpp"
#include "modellib/tools/Topology.hpp"

#include "support/AppFrame.hpp"
#include "support/ProgressBar.hpp"


namespace KorvaneLib
{

namespace
{

using Edge = SharpEdge; // a directed pair of points
// The ratio a best triangle must beat: a triangle without area never wins.
constexpr double NoRatio = 1e50;

int FindPair(const AutoArray<Edge> &list, const Edge &e)
{
  for (int i = 0; i < list.Size(); ++i)
    if (list[i] == e) return i;
  return -1;
}

AutoArray<int> SelectedPoints(const ObjectData &level)
{
  AutoArray<int> points;
  for (int i = 0; i < level.NPoints(); ++i)
    if (level.GetSelection().PointSelected(i)) points.Add(i);
  return points;
}

float Ratio(const ObjectData &level, int a, int b, int c)
{
  Vector3P pa = PointPos(level, a), pb = PointPos(level, b), pc = PointPos(level, c);
  return TrianglePerimeter(pa, pb, pc) / TriangleArea(pa, pb, pc);
}

// Deletes a point that lies between two others on a nearly straight line; false when
// there is none.
bool ThinOnePoint(ObjectData &level)
{
  AutoArray<int> points = SelectedPoints(level);
  for (int i : points)
  {
    Vector3P pi = PointPos(level, i);
    for (int a = 0; a < points.Size(); ++a)
    {
      int p = points[a];
      if (p == i) continue;
      for (int b = a + 1; b < points.Size(); ++b)
      {
        int k = points[b];
        float cosine;
        if (k == i || !CosineOf(PointPos(level, p) - pi, PointPos(level, k) - pi, cosine) || cosine > -0.999f) continue;
        level.DeletePoint(i);
        return true;
      }
    }
  }
  return false;
}

} // namespace

bool IsHullFace(const ObjectData &level, int x, int y, int z)
{
  if (x == y || y == z || x == z) return false;
  Vector3P px = PointPos(level, x), py = PointPos(level, y), pz = PointPos(level, z);
  float cosine;
  if (CosineOf(py - px, pz - px, cosine) && std::fabs(cosine) >= 0.999f) return false;
  Vector3P n = TriangleNormalSum(px, py, pz);
  const Selection &sel = level.GetSelection();
  for (int i = 0; i < level.NPoints(); ++i)
    if (sel.PointSelected(i) && !PassesPlane(PointPos(level, i), n, px)) return false;
  return true;
}

void ComponentConvexHull(ObjectData &level)
{
  ProgressBar<int> progress(level.NPoints());
  while (ThinOnePoint(level)) progress.SetPos(progress.GetTotal() - level.NPoints());

  AutoArray<int> points = SelectedPoints(level);
  double bestRatio = NoRatio;
  int first[3] = {-1, -1, -1};
  for (int j : points)
    for (int k : points)
      for (int l : points)
      {
        if (!IsHullFace(level, j, k, l)) continue;
        float ratio = Ratio(level, j, k, l);
        if (ratio < bestRatio)
        {
          bestRatio = ratio;
          first[0] = j;
          first[1] = k;
          first[2] = l;
        }
      }
  if (first[0] < 0) return;
  AddSelectedTriangle(level, first[0], first[1], first[2]);
  AutoArray<Edge> open, closed;
  open.Add(Edge{first[0], first[1]});
  open.Add(Edge{first[1], first[2]});
  open.Add(Edge{first[2], first[0]});

  const long long maxFaces = (long long)HullFacesPerPoint * points.Size();
  for (long long faces = 1; open.Size() > 0 && faces < maxFaces; ++faces)
  {
    int bestScore = 0;
    double ratioOfBest = NoRatio;
    int tri[3] = {-1, -1, -1};
    for (const Edge &pair : open)
    {
      int a = pair.first, b = pair.second;
      if (FindPair(closed, Edge{b, a}) >= 0)
      {
        LogMessage("Some closed edge is opened.");
        continue;
      }
      for (int k : points)
      {
        if (FindPair(closed, Edge{a, k}) >= 0 || FindPair(closed, Edge{k, b}) >= 0) continue;
        if (!IsHullFace(level, b, a, k)) continue;
        int score = (FindPair(open, Edge{a, b}) >= 0) + (FindPair(open, Edge{k, a}) >= 0) + (FindPair(open, Edge{b, k}) >= 0);
        float ratio = Ratio(level, b, a, k);
        if (score > bestScore || (score == bestScore && ratio < ratioOfBest))
        {
          bestScore = score;
          ratioOfBest = ratio;
          tri[0] = b;
          tri[1] = a;
          tri[2] = k;
        }
      }
    }
    if (tri[0] < 0) break;
    AddSelectedTriangle(level, tri[0], tri[1], tri[2]);
    for (int e = 0; e < 3; ++e)
    {
      int u = tri[e], v = tri[(e + 1) % 3];
      int at = FindPair(open, Edge{v, u});
      if (at >= 0)
      {
        closed.Add(Edge{u, v});
        closed.Add(Edge{v, u});
        open.Delete(at);
      }
      else if (FindPair(closed, Edge{v, u}) < 0)
        open.Add(Edge{u, v});
    }
  }

  AutoArray<uint8_t> used;
  used.Resize(level.NPoints());
  for (uint8_t &u : used) u = 0;
  for (const ObjFace &face : level.Faces())
    for (int k = 0; k < UsedVertices(face); ++k)
      if (face.vs[k].point >= 0 && face.vs[k].point < used.Size()) used[face.vs[k].point] = 1;
  for (int i = level.NPoints() - 1; i >= 0; --i)
    if (level.GetSelection().PointSelected(i) && !used[i]) level.DeletePoint(i);
  SquarizeSelection(level);
}

} // namespace KorvaneLib
