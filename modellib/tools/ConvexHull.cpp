// The convex hull of the points of the current selection by gift wrapping over edges
// (points in general position take QuickHull.cpp's path to the same faces):
// the flattest-free first triangle, then for each open edge the point that makes a
// triangle with every selected point on its inner side, preferring triangles that close
// the most open edges. The loop adds at most HullFacesPerPoint triangles per point,
// which bounds it on inputs (coplanar clusters, damaged data) where edges would keep
// reopening. The thinning goes through the points once (HullThinning.hpp), the
// wrapping looks only at the points that are not deep inside the hull, and the points
// that make a hull face across an edge are listed once per edge: all give what the
// plain steps give.
#include "modellib/tools/GeometryHelpers.hpp"
#include "modellib/tools/HullThinning.hpp"
#include "modellib/tools/QuickHull.hpp"
#include "modellib/tools/SplitJoin.hpp"
#include "modellib/tools/Topology.hpp"

#include "support/base/AppFrame.hpp"
#include "support/base/ProgressBar.hpp"

#include <algorithm>
#include <array>
#include <iterator>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>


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

// IsHullFace over a fixed list of the selected points. Whether any point fails does
// not depend on the order of the tests, so the point that failed last is tried first:
// most triangles that are no hull face fail on it at once.
class HullTest
{
  const ObjectData &_level;
  const AutoArray<int> &_points;
  int _lastFailed = 0;

public:
  HullTest(const ObjectData &level, const AutoArray<int> &points) : _level(level), _points(points) {}

  bool operator()(int x, int y, int z)
  {
    if (x == y || y == z || x == z) return false;
    Vector3P px = PointPos(_level, x), py = PointPos(_level, y), pz = PointPos(_level, z);
    float cosine;
    if (CosineOf(py - px, pz - px, cosine) && std::fabs(cosine) >= 0.999f) return false;
    Vector3P n = TriangleNormalSum(px, py, pz);
    const int count = _points.Size();
    for (int k = 0; k < count; ++k)
    {
      int at = (_lastFailed + k) % count;
      if (PassesPlane(PointPos(_level, _points[at]), n, px)) continue;
      _lastFailed = at;
      return false;
    }
    return true;
  }
};

bool WrappingShortcuts = true;

void ThinPoints(ObjectData &level)
{
  ProgressBar<int> progress(level.NPoints());
  if (!WrappingShortcuts)
  {
    while (ThinOnePoint(level)) progress.SetPos(progress.GetTotal() - level.NPoints());
    return;
  }
  std::vector<int> doomed = ThinnedPoints(level, SelectedPoints(level));
  for (auto i = doomed.rbegin(); i != doomed.rend(); ++i) level.DeletePoint(*i);
  progress.SetPos(progress.GetTotal() - level.NPoints());
}

// The points that can be corners of a triangle the wrapping tries, and the only ones
// whose plane tests decide it. A point deeper inside the hull than its plane tolerance
// (0.001), with room for single precision, lies on no triangle that passes: the plane
// through it has points of the hull that far behind it. And when it fails a plane test,
// so does the corner of the hull deepest behind that plane. For the same reason no
// triangle that passes has two corners whose midpoint lies that deep. The list keeps
// the order of the points.
class HullInside
{
  std::vector<std::array<double, 4>> _planes;
  double _deep = 0;

public:
  /// False when the hull cannot be found: then every point may be a corner.
  bool Find(const ObjectData &level, const AutoArray<int> &points)
  {
    if (!HullPlanes(level, std::vector<int>(points.begin(), points.end()), _planes)) return false;
    double scale = 0;
    for (int p : points)
      for (int k = 0; k < 3; ++k) scale = std::max(scale, double(std::fabs(PointPos(level, p)[k])));
    _deep = 0.002 + 1e-5 * scale;
    return true;
  }
  bool Deep(double x, double y, double z) const
  {
    for (const std::array<double, 4> &plane : _planes)
      if (PlaneDepth(plane, x, y, z) < _deep) return false;
    return true;
  }
  bool Deep(const Vector3P &p) const { return Deep(p.X(), p.Y(), p.Z()); }
  bool MidpointDeep(const Vector3P &a, const Vector3P &b) const
  {
    return Deep((double(a.X()) + b.X()) / 2, (double(a.Y()) + b.Y()) / 2, (double(a.Z()) + b.Z()) / 2);
  }

  /// For each point of the list (by position), the positions of the others whose
  /// midpoint with it is not deep, ascending: its only partners in a triangle that
  /// passes. A midpoint's depth below a plane is the mean of its ends' depths, so a pair
  /// whose midpoint is not deep has both ends near one plane: the pairs are looked for
  /// among the points near each plane. False when those sets are too large to pair up
  /// (flat regions with many points).
  bool Partners(const ObjectData &level, const AutoArray<int> &list, std::vector<std::vector<int>> &partners) const
  {
    const int m = list.Size();
    double outside = 0, scale = 0;
    for (int j = 0; j < m; ++j)
    {
      const Vector3P p = PointPos(level, list[j]);
      for (int k = 0; k < 3; ++k) scale = std::max(scale, double(std::fabs(p[k])));
      for (const std::array<double, 4> &plane : _planes) outside = std::max(outside, -PlaneDepth(plane, p));
    }
    // Room for the points a little outside the planes and for rounding.
    const double shallow = 2 * _deep + outside + 1e-12 * (1 + scale);
    std::vector<std::vector<int>> nearPlane(_planes.size());
    std::vector<std::vector<int>> planesOf(static_cast<size_t>(m));
    double work = 0;
    for (size_t f = 0; f < _planes.size(); ++f)
    {
      for (int j = 0; j < m; ++j)
        if (PlaneDepth(_planes[f], PointPos(level, list[j])) < shallow)
        {
          nearPlane[f].push_back(j);
          planesOf[size_t(j)].push_back(int(f));
        }
      work += double(nearPlane[f].size()) * double(nearPlane[f].size());
    }
    if (work > 8.0 * m * m + 1e6) return false;
    partners.assign(size_t(m), {});
    std::vector<int> seen(size_t(m), -1);
    for (int j = 0; j < m; ++j)
    {
      const Vector3P pj = PointPos(level, list[j]);
      for (int f : planesOf[size_t(j)])
        for (int k : nearPlane[size_t(f)])
          if (k != j && seen[size_t(k)] != j)
          {
            seen[size_t(k)] = j;
            if (!MidpointDeep(pj, PointPos(level, list[k]))) partners[size_t(j)].push_back(k);
          }
      std::sort(partners[size_t(j)].begin(), partners[size_t(j)].end());
    }
    return true;
  }
};

// The positions both ascending lists hold, ascending.
void Common(const std::vector<int> &a, const std::vector<int> &b, std::vector<int> &common)
{
  common.clear();
  std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(common));
}

} // namespace

void AllowConvexHullShortcuts(bool allow)
{
  WrappingShortcuts = allow;
}

bool IsHullFace(const ObjectData &level, int x, int y, int z)
{
  AutoArray<int> points = SelectedPoints(level);
  return HullTest(level, points)(x, y, z);
}

namespace
{

bool FastPathAllowed = true;

// Whether a face of the level uses one of the points: the thinning's deletions would
// take such faces with them, which the fast path does not do.
bool UsedByFaces(const ObjectData &level, const std::vector<int> &points)
{
  std::vector<char> listed(size_t(level.NPoints()), 0);
  for (int p : points) listed[size_t(p)] = 1;
  for (const ObjFace &face : level.Faces())
    for (int k = 0; k < UsedVertices(face); ++k)
      if (face.vs[k].point >= 0 && face.vs[k].point < level.NPoints() && listed[size_t(face.vs[k].point)]) return true;
  return false;
}

// The end of the hull: every selected point that no face uses is deleted, from the
// highest index down; coplanar triangle pairs become quads.
void FinishHull(ObjectData &level)
{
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

} // namespace

void AllowFastConvexHull(bool allow)
{
  FastPathAllowed = allow;
}

void ComponentConvexHull(ObjectData &level)
{
  // Points in general position take the fast path, which gives the wrapping's faces in
  // its order (QuickHull.hpp); the points it thins out are inside and go at the end.
  {
    AutoArray<int> selected = SelectedPoints(level);
    std::vector<int> points(selected.begin(), selected.end());
    std::vector<std::array<int, 3>> faces;
    if (FastPathAllowed && !UsedByFaces(level, points) && WrapHullFaces(level, points, faces))
    {
      for (const std::array<int, 3> &t : faces) AddSelectedTriangle(level, t[0], t[1], t[2]);
      FinishHull(level);
      return;
    }
  }
  ThinPoints(level);

  AutoArray<int> points = SelectedPoints(level);
  HullInside inside;
  const bool shortcuts = WrappingShortcuts && inside.Find(level, points);
  AutoArray<int> near;
  for (int p : points)
    if (!shortcuts || !inside.Deep(PointPos(level, p))) near.Add(p);
  HullTest isHullFace(level, near);
  // With the shortcuts a triangle's corners are taken only among each other's partners
  // (HullInside::Partners), and its ratio is looked at before the longer hull test: one
  // that does not beat the best is passed over either way.
  std::vector<std::vector<int>> partners;
  const bool paired = shortcuts && inside.Partners(level, near, partners);
  std::vector<int> position(size_t(level.NPoints()), -1), common;
  for (int at = 0; at < near.Size(); ++at) position[size_t(near[at])] = at;
  double bestRatio = NoRatio;
  int first[3] = {-1, -1, -1};
  auto tryFirst = [&](int j, int k, int l) {
    float ratio;
    if (WrappingShortcuts)
    {
      ratio = Ratio(level, j, k, l);
      if (!(ratio < bestRatio) || !isHullFace(j, k, l)) return;
    }
    else
    {
      if (!isHullFace(j, k, l)) return;
      ratio = Ratio(level, j, k, l);
      if (!(ratio < bestRatio)) return;
    }
    bestRatio = ratio;
    first[0] = j;
    first[1] = k;
    first[2] = l;
  };
  if (paired)
    for (int a = 0; a < near.Size(); ++a)
      for (int b : partners[size_t(a)])
      {
        Common(partners[size_t(a)], partners[size_t(b)], common);
        for (int c : common) tryFirst(near[a], near[b], near[c]);
      }
  else
    for (int j : near)
      for (int k : near)
      {
        if (k == j || (shortcuts && inside.MidpointDeep(PointPos(level, j), PointPos(level, k)))) continue;
        for (int l : near) tryFirst(j, k, l);
      }
  if (first[0] < 0) return;
  AddSelectedTriangle(level, first[0], first[1], first[2]);
  // The open list keeps its order (it decides the order of the candidates), and a count
  // of each edge in it answers whether an edge is open; the closed edges are only
  // looked up.
  auto key = [](int u, int v) { return uint64_t(uint32_t(u)) << 32 | uint32_t(v); };
  AutoArray<Edge> open;
  std::unordered_map<uint64_t, int> openCount;
  std::unordered_set<uint64_t> closed;
  auto isClosed = [&](int u, int v) { return closed.count(key(u, v)) != 0; };
  auto isOpen = [&](int u, int v) {
    if (!WrappingShortcuts) return FindPair(open, Edge{u, v}) >= 0;
    auto found = openCount.find(key(u, v));
    return found != openCount.end() && found->second > 0;
  };
  auto addOpen = [&](int u, int v) {
    open.Add(Edge{u, v});
    ++openCount[key(u, v)];
  };
  addOpen(first[0], first[1]);
  addOpen(first[1], first[2]);
  addOpen(first[2], first[0]);

  // Which points make a hull face across an edge does not change as faces are added:
  // each open edge's list of them is made once, in the order of the points.
  std::unordered_map<uint64_t, std::vector<int>> across;
  std::vector<int> once; // the list when it is not kept
  auto facesAcross = [&](int a, int b) -> const std::vector<int> & {
    if (WrappingShortcuts)
      if (auto found = across.find(key(a, b)); found != across.end()) return found->second;
    std::vector<int> &list = WrappingShortcuts ? across[key(a, b)] : once;
    list.clear();
    if (paired)
    {
      Common(partners[size_t(position[size_t(a)])], partners[size_t(position[size_t(b)])], common);
      for (int c : common)
        if (isHullFace(b, a, near[c])) list.push_back(near[c]);
      return list;
    }
    for (int k : near)
      if (isHullFace(b, a, k)) list.push_back(k);
    return list;
  };

  const long long maxFaces = (long long)HullFacesPerPoint * points.Size();
  for (long long faces = 1; open.Size() > 0 && faces < maxFaces; ++faces)
  {
    int bestScore = 0;
    double ratioOfBest = NoRatio;
    int tri[3] = {-1, -1, -1};
    for (const Edge &pair : open)
    {
      int a = pair.first, b = pair.second;
      if (isClosed(b, a))
      {
        LogMessage("Some closed edge is opened.");
        continue;
      }
      for (int k : facesAcross(a, b))
      {
        if (isClosed(a, k) || isClosed(k, b)) continue;
        int score = isOpen(a, b) + isOpen(k, a) + isOpen(b, k);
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
        closed.insert(key(u, v));
        closed.insert(key(v, u));
        open.Delete(at);
        --openCount[key(v, u)];
      }
      else if (!isClosed(v, u))
        addOpen(u, v);
    }
  }

  FinishHull(level);
}

} // namespace KorvaneLib
