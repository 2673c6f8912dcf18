// The convex hull of the points of the current selection by gift wrapping over edges:
// the flattest-free first triangle, then for each open edge the point that makes a
// triangle with every selected point on its inner side, preferring triangles that close
// the most open edges. The loop adds at most HullFacesPerPoint triangles per point,
// which bounds it on inputs (coplanar clusters, damaged data) where edges would keep
// reopening.
//
// Three routes lead to the same faces, and ComponentConvexHull chooses among them in one
// place. Points in general position take Quickhull (QuickHull.hpp). Other points take
// the wrapping with its shortcuts: the thinning goes through the points once
// (HullThinning.hpp), the wrapping looks only at the points that are not deep inside the
// hull, and the points that make a hull face across an edge are listed once per edge.
// The plain wrapping takes each step as written above; it is the reference that the
// tests hold the other two to (ConvexHullOptions).
#include "modellib/RegionMarks.hpp"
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
#include <set>
#include <tuple>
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
using Triangle = std::array<int, 3>;
// The ratio a best triangle must beat: a triangle without area never wins.
constexpr double NoRatio = 1e50;

int FindPair(const AutoArray<Edge> &list, const Edge &e)
{
  for (int i = 0; i < list.Size(); ++i)
    if (list[i] == e) return i;
  return -1;
}

// The selected points: those of the piece when there is one (the level's others are
// not selected), else the level's.
AutoArray<int> SelectedPoints(const ObjectData &level, const HullPiece *piece = nullptr)
{
  AutoArray<int> points;
  if (piece)
  {
    for (int i : piece->points)
      if (level.GetSelection().PointSelected(i)) points.Add(i);
    return points;
  }
  for (int i = 0; i < level.NPoints(); ++i)
    if (level.GetSelection().PointSelected(i)) points.Add(i);
  return points;
}

// Deletes the points; of a piece, they are unselected and left to its caller instead.
void DropPoints(ObjectData &level, HullPiece *piece, const std::vector<int> &points)
{
  if (!piece)
  {
    level.DeletePoints(points);
    return;
  }
  for (int p : points) level.GetSelection().SetPointWeightByte(p, 0);
  piece->dropped.insert(piece->dropped.end(), points.begin(), points.end());
}

float Ratio(const ObjectData &level, int a, int b, int c)
{
  Vector3P pa = PointPos(level, a), pb = PointPos(level, b), pc = PointPos(level, c);
  return TrianglePerimeter(pa, pb, pc) / TriangleArea(pa, pb, pc);
}

// Deletes a point that lies between two others on a nearly straight line; false when
// there is none.
bool ThinOnePoint(ObjectData &level, HullPiece *piece)
{
  AutoArray<int> points = SelectedPoints(level, piece);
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
        if (k == i || !CosineOf(PointPos(level, p) - pi, PointPos(level, k) - pi, cosine) ||
            cosine > -StraightCosine)
          continue;
        if (piece)
          DropPoints(level, piece, {i});
        else
          level.DeletePoint(i);
        return true;
      }
    }
  }
  return false;
}

// The plain thinning: the search from the start again after each deletion.
void ThinPointByPoint(ObjectData &level, HullPiece *piece)
{
  ProgressBar<int> progress(level.NPoints());
  while (ThinOnePoint(level, piece)) progress.SetPos(progress.GetTotal() - level.NPoints());
}

// The thinning in one pass, which deletes the same points (HullThinning.hpp).
void ThinInOnePass(ObjectData &level, HullPiece *piece)
{
  ProgressBar<int> progress(level.NPoints());
  DropPoints(level, piece, ThinnedPoints(level, SelectedPoints(level, piece)));
  progress.SetPos(progress.GetTotal() - level.NPoints());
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
    if (DegenerateCorner(px, py, pz)) return false;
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

// The first face: of the triangles tried, the first hull face of the smallest ratio. The
// plain wrapping makes the hull test first, the shortcuts look at the ratio first (a
// triangle that does not beat the best is passed over either way): the order changes
// only the time.
class FirstFace
{
  const ObjectData &_level;
  HullTest &_isHullFace;
  double _bestRatio = NoRatio;
  Triangle _face = {-1, -1, -1};

  void Take(int j, int k, int l, float ratio)
  {
    if (!(ratio < _bestRatio)) return;
    _bestRatio = ratio;
    _face = {j, k, l};
  }

public:
  FirstFace(const ObjectData &level, HullTest &isHullFace) : _level(level), _isHullFace(isHullFace) {}

  /// The hull test first.
  void Try(int j, int k, int l)
  {
    if (_isHullFace(j, k, l)) Take(j, k, l, Ratio(_level, j, k, l));
  }
  /// The ratio first.
  void TryByRatio(int j, int k, int l)
  {
    const float ratio = Ratio(_level, j, k, l);
    if (ratio < _bestRatio && _isHullFace(j, k, l)) Take(j, k, l, ratio);
  }
  bool Found() const { return _face[0] >= 0; }
  const Triangle &Face() const { return _face; }
};

// The edges of the wrapping. The open list keeps its order (it decides the order of the
// candidates), and a count of each edge in it answers whether an edge is open; the
// closed edges are only looked up.
class WrapEdges
{
  AutoArray<Edge> _open;
  std::unordered_map<uint64_t, int> _openCount;
  std::unordered_set<uint64_t> _closed;

  void AddOpen(int u, int v)
  {
    _open.Add(Edge{u, v});
    ++_openCount[DirectedEdgeKey(u, v)];
  }

public:
  explicit WrapEdges(const Triangle &first)
  {
    for (int e = 0; e < 3; ++e) AddOpen(first[e], first[(e + 1) % 3]);
  }
  const AutoArray<Edge> &Open() const { return _open; }
  bool IsClosed(int u, int v) const { return _closed.count(DirectedEdgeKey(u, v)) != 0; }
  bool IsOpen(int u, int v) const
  {
    auto found = _openCount.find(DirectedEdgeKey(u, v));
    return found != _openCount.end() && found->second > 0;
  }
  /// After a triangle is added: each of its edges closes the open edge it reverses, or
  /// is open itself unless its reverse was closed already.
  void Added(const Triangle &tri)
  {
    for (int e = 0; e < 3; ++e)
    {
      int u = tri[e], v = tri[(e + 1) % 3];
      int at = FindPair(_open, Edge{v, u});
      if (at >= 0)
      {
        _closed.insert(DirectedEdgeKey(u, v));
        _closed.insert(DirectedEdgeKey(v, u));
        _open.Delete(at);
        --_openCount[DirectedEdgeKey(v, u)];
      }
      else if (!IsClosed(v, u))
        AddOpen(u, v);
    }
  }
};

// The wrapping from its first face, for at most maxFaces faces in all. facesAcross(a, b)
// gives the points k, in the order of the points, for which (b, a, k) is a hull face.
template <class FacesAcross>
void WrapFrom(ObjectData &level, const Triangle &first, long long maxFaces, FacesAcross &&facesAcross)
{
  AddSelectedTriangle(level, first[0], first[1], first[2]);
  WrapEdges edges(first);
  for (long long faces = 1; edges.Open().Size() > 0 && faces < maxFaces; ++faces)
  {
    int bestScore = 0;
    double ratioOfBest = NoRatio;
    Triangle tri = {-1, -1, -1};
    for (const Edge &pair : edges.Open())
    {
      int a = pair.first, b = pair.second;
      if (edges.IsClosed(b, a))
      {
        LogMessage("Some closed edge is opened.");
        continue;
      }
      for (int k : facesAcross(a, b))
      {
        if (edges.IsClosed(a, k) || edges.IsClosed(k, b)) continue;
        int score = edges.IsOpen(a, b) + edges.IsOpen(k, a) + edges.IsOpen(b, k);
        float ratio = Ratio(level, b, a, k);
        if (score > bestScore || (score == bestScore && ratio < ratioOfBest))
        {
          bestScore = score;
          ratioOfBest = ratio;
          tri = {b, a, k};
        }
      }
    }
    if (tri[0] < 0) break;
    AddSelectedTriangle(level, tri[0], tri[1], tri[2]);
    edges.Added(tri);
  }
}

// WrapFrom with its choices kept up to date instead of made again over every open edge
// at every step: the same faces in the same order, and the same messages. Each open
// edge keeps its best candidate by the wrapping's rules (the highest score, then the
// smallest ratio, the first of equals), and the edges are kept in order of those. Whether
// an edge, or its reverse, is open or closed changes the candidates only of the open
// edges that share a point with it, so after each face only the open edges at its three
// corners are looked at again.
//
// The wrapping takes the first candidate of the highest score it meets and then any of
// that score with a strictly smaller ratio. So when that first one's ratio is not a
// number nothing replaces it; else the first of the smallest ratio (not counting those
// that are not numbers) wins. Each edge keeps both: its first candidate of its highest
// score, and the first of the smallest ratio among those.
template <class FacesAcross>
void WrapByQueue(ObjectData &level, const Triangle &first, long long maxFaces, FacesAcross &&facesAcross)
{
  struct Open
  {
    int a, b;
    bool alive = true, bad = false;
    int score = 0;          // the highest score of a candidate, 0 for none
    int firstK = -1;        // the first candidate of that score
    float firstRatio = 0;   // and its ratio
    int bestK = -1;         // the first of the smallest ratio that is a number, -1 for none
    float bestRatio = 0;
  };
  std::vector<Open> opens; // by the order they were opened
  std::unordered_map<uint64_t, std::vector<int>> openOf; // a directed edge's living opens, first first
  std::unordered_map<uint64_t, size_t> openFrom;         // where the living ones start in it
  std::unordered_set<uint64_t> closed;
  std::vector<std::vector<int>> atPoint(size_t(level.NPoints()));
  std::set<std::pair<int, int>> byFirst;                // (-score, order)
  std::set<std::tuple<int, float, int>> byRatio;        // (-score, ratio, order)
  long long living = 0, bad = 0;

  auto openCount = [&](int u, int v) -> size_t {
    auto found = openOf.find(DirectedEdgeKey(u, v));
    return found == openOf.end() ? 0 : found->second.size() - openFrom[found->first];
  };
  auto isClosed = [&](int u, int v) { return closed.count(DirectedEdgeKey(u, v)) != 0; };
  auto unlist = [&](Open &o, int order) {
    if (o.score == 0) return;
    byFirst.erase({-o.score, order});
    if (o.bestK >= 0) byRatio.erase({-o.score, o.bestRatio, order});
    o.score = 0;
  };
  auto evaluate = [&](int order) {
    Open &o = opens[size_t(order)];
    if (!o.alive || o.bad) return;
    unlist(o, order);
    if (isClosed(o.b, o.a))
    {
      o.bad = true;
      ++bad;
      return;
    }
    o.bestK = -1;
    for (int k : facesAcross(o.a, o.b))
    {
      if (isClosed(o.a, k) || isClosed(k, o.b)) continue;
      const int score = 1 + (openCount(k, o.a) > 0) + (openCount(o.b, k) > 0);
      const float ratio = Ratio(level, o.b, o.a, k);
      if (score > o.score)
      {
        o.score = score, o.firstK = k, o.firstRatio = ratio, o.bestK = -1;
        if (!std::isnan(ratio)) o.bestK = k, o.bestRatio = ratio;
      }
      else if (score == o.score && !std::isnan(ratio) && (o.bestK < 0 || ratio < o.bestRatio))
        o.bestK = k, o.bestRatio = ratio;
    }
    if (o.score == 0) return;
    byFirst.insert({-o.score, order});
    if (o.bestK >= 0) byRatio.insert({-o.score, o.bestRatio, order});
  };
  auto addOpen = [&](int u, int v) {
    const int order = int(opens.size());
    opens.push_back(Open{u, v});
    openOf[DirectedEdgeKey(u, v)].push_back(order);
    atPoint[size_t(u)].push_back(order);
    atPoint[size_t(v)].push_back(order);
    ++living;
  };
  // Triangle added: each of its edges closes the first open edge it reverses, or is
  // opened unless its reverse was closed.
  auto added = [&](const Triangle &tri) {
    for (int e = 0; e < 3; ++e)
    {
      const int u = tri[e], v = tri[(e + 1) % 3];
      auto found = openOf.find(DirectedEdgeKey(v, u));
      if (found != openOf.end() && found->second.size() > openFrom[found->first])
      {
        closed.insert(DirectedEdgeKey(u, v));
        closed.insert(DirectedEdgeKey(v, u));
        const int order = found->second[openFrom[found->first]++];
        Open &o = opens[size_t(order)];
        unlist(o, order);
        if (o.bad) --bad;
        o.alive = false;
        --living;
      }
      else if (!isClosed(v, u))
        addOpen(u, v);
    }
  };

  AddSelectedTriangle(level, first[0], first[1], first[2]);
  for (int e = 0; e < 3; ++e) addOpen(first[e], first[(e + 1) % 3]);
  for (int order = 0; order < 3; ++order) evaluate(order);
  RegionMarks looked; // the open edges this face has looked at again
  for (long long faces = 1; living > 0 && faces < maxFaces; ++faces)
  {
    for (long long k = 0; k < bad; ++k) LogMessage("Some closed edge is opened.");
    if (byFirst.empty()) break;
    const Open &lead = opens[size_t(byFirst.begin()->second)];
    int k = lead.firstK;
    const Open *from = &lead;
    if (!std::isnan(lead.firstRatio))
    {
      from = &opens[size_t(std::get<2>(*byRatio.begin()))];
      k = from->bestK;
    }
    const Triangle tri = {from->b, from->a, k};
    AddSelectedTriangle(level, tri[0], tri[1], tri[2]);
    added(tri);
    // The open edges at the corners, new ones too, looked at again once each.
    looked.Start(int(opens.size()));
    for (int corner : tri)
    {
      std::vector<int> &list = atPoint[size_t(corner)];
      for (size_t at = 0; at < list.size();)
      {
        const int order = list[at];
        if (!opens[size_t(order)].alive)
        {
          list[at] = list.back();
          list.pop_back();
          continue;
        }
        ++at;
        if (looked.Marked(order)) continue;
        looked.Mark(order);
        evaluate(order);
      }
    }
  }
}

// The points that can be corners of a triangle the wrapping tries, and the only ones
// whose plane tests decide it. A point deeper inside the hull than the plane tolerance,
// with room for single precision, lies on no triangle that passes: the plane through it
// has points of the hull that far behind it. And when it fails a plane test, so does
// the corner of the hull deepest behind that plane. For the same reason no triangle
// that passes has two corners whose midpoint lies that deep. The list keeps the order
// of the points.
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
    _deep = 2 * PlaneTolerance + 1e-5 * scale;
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
          planesOf[j].push_back(int(f));
        }
      work += double(nearPlane[f].size()) * double(nearPlane[f].size());
    }
    if (work > 8.0 * m * m + 1e6) return false;
    partners.assign(size_t(m), {});
    std::vector<int> seen(size_t(m), -1);
    for (int j = 0; j < m; ++j)
    {
      const Vector3P pj = PointPos(level, list[j]);
      for (int f : planesOf[j])
        for (int k : nearPlane[f])
          if (k != j && seen[k] != j)
          {
            seen[k] = j;
            if (!MidpointDeep(pj, PointPos(level, list[k]))) partners[j].push_back(k);
          }
      std::sort(partners[j].begin(), partners[j].end());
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


// Points this near one another (a share of the points' extent) are twins: a triangle
// with two twin corners has a normal of nothing (the same place) or of rounding, so the
// plane test passes it wherever its third corner lies, deep inside too, and HullInside's
// bounds do not hold for it.
constexpr double TwinReach = 1e-4;

// Of each point of the list (by position), the other points of the list that are its
// twins, ascending; the points sorted into cells of the twins' reach.
std::vector<std::vector<int>> Twins(const ObjectData &level, const AutoArray<int> &points)
{
  const int m = points.Size();
  std::vector<std::vector<int>> twins(static_cast<size_t>(m));
  if (m == 0) return twins;
  std::array<double, 3> lo, hi;
  for (int k = 0; k < 3; ++k) lo[k] = hi[k] = PointPos(level, points[0])[k];
  for (int p : points)
    for (int k = 0; k < 3; ++k)
      lo[k] = std::min(lo[k], double(PointPos(level, p)[k])), hi[k] = std::max(hi[k], double(PointPos(level, p)[k]));
  const double extent = std::sqrt((hi[0] - lo[0]) * (hi[0] - lo[0]) + (hi[1] - lo[1]) * (hi[1] - lo[1]) +
                                  (hi[2] - lo[2]) * (hi[2] - lo[2]));
  const double reach = TwinReach * extent, cell = reach > 0 ? reach : 1;
  auto cellOf = [&](int p, int k) { return int64_t(std::floor((PointPos(level, p)[k] - lo[k]) / cell)); };
  auto key = [](int64_t x, int64_t y, int64_t z) { return uint64_t(x) * 0x9E3779B97F4A7C15ull ^ uint64_t(y) * 0xC2B2AE3D27D4EB4Full ^ uint64_t(z); };
  std::unordered_map<uint64_t, std::vector<int>> cells;
  for (int j = 0; j < m; ++j) cells[key(cellOf(points[j], 0), cellOf(points[j], 1), cellOf(points[j], 2))].push_back(j);
  for (int j = 0; j < m; ++j)
  {
    const Vector3P pj = PointPos(level, points[j]);
    const int64_t c[3] = {cellOf(points[j], 0), cellOf(points[j], 1), cellOf(points[j], 2)};
    for (int64_t x = c[0] - 1; x <= c[0] + 1; ++x)
      for (int64_t y = c[1] - 1; y <= c[1] + 1; ++y)
        for (int64_t z = c[2] - 1; z <= c[2] + 1; ++z)
        {
          auto found = cells.find(key(x, y, z));
          if (found == cells.end()) continue;
          for (int k : found->second)
          {
            if (k == j) continue;
            const Vector3P d = PointPos(level, points[k]) - pj;
            if (std::sqrt(double(d.X()) * d.X() + double(d.Y()) * d.Y() + double(d.Z()) * d.Z()) <= reach)
              twins[size_t(j)].push_back(points[k]);
          }
        }
    std::sort(twins[size_t(j)].begin(), twins[size_t(j)].end());
    twins[size_t(j)].erase(std::unique(twins[size_t(j)].begin(), twins[size_t(j)].end()), twins[size_t(j)].end());
  }
  return twins;
}

// The plain gift wrapping: the thinning repeated from the start, every triple of the
// points tried for the first face, every point tried across every open edge, each
// against every point. False when there is no first face.
bool PlainWrapping(ObjectData &level, HullPiece *piece)
{
  ThinPointByPoint(level, piece);
  AutoArray<int> points = SelectedPoints(level, piece);
  HullTest isHullFace(level, points);
  FirstFace first(level, isHullFace);
  for (int j : points)
    for (int k : points)
      if (k != j)
        for (int l : points) first.Try(j, k, l);
  if (!first.Found()) return false;
  std::vector<int> across;
  WrapFrom(level, first.Face(), (long long)HullFacesPerPoint * points.Size(),
           [&](int a, int b) -> const std::vector<int> & {
             across.clear();
             for (int k : points)
               if (isHullFace(b, a, k)) across.push_back(k);
             return across;
           });
  return true;
}

// The gift wrapping with its shortcuts, which give the plain wrapping's faces: the
// thinning in one pass, the points deep inside the hull left out, a triangle's corners
// taken only among each other's partners (HullInside::Partners) but for twins (Twins),
// the points across each open edge listed once (which points make a hull face across an
// edge does not change as faces are added) and the choices kept up to date (WrapByQueue).
// False when there is no first face.
bool WrappingWithShortcuts(ObjectData &level, HullPiece *piece)
{
  ThinInOnePass(level, piece);
  AutoArray<int> points = SelectedPoints(level, piece);
  HullInside inside;
  const bool found = inside.Find(level, points);
  AutoArray<int> near;
  for (int p : points)
    if (!found || !inside.Deep(PointPos(level, p))) near.Add(p);
  HullTest isHullFace(level, near);
  std::vector<std::vector<int>> partners;
  const bool paired = found && inside.Partners(level, near, partners);
  std::vector<int> common;
  // where a point of near stands in it (near is ascending)
  auto position = [&](int p) { return int(std::lower_bound(near.begin(), near.end(), p) - near.begin()); };

  FirstFace first(level, isHullFace);
  if (paired)
    for (int a = 0; a < near.Size(); ++a)
      for (int b : partners[a])
      {
        Common(partners[a], partners[b], common);
        for (int c : common) first.TryByRatio(near[a], near[b], near[c]);
      }
  else
    for (int j : near)
      for (int k : near)
        if (k != j && !(found && inside.MidpointDeep(PointPos(level, j), PointPos(level, k))))
          for (int l : near) first.TryByRatio(j, k, l);
  if (!first.Found()) return false;

  std::unordered_map<uint64_t, std::vector<int>> across;
  const std::vector<std::vector<int>> twins = found ? Twins(level, points) : std::vector<std::vector<int>>{};
  std::vector<int> extra, merged;
  WrapByQueue(level, first.Face(), (long long)HullFacesPerPoint * points.Size(),
           [&](int a, int b) -> const std::vector<int> & {
             auto [at, fresh] = across.try_emplace(DirectedEdgeKey(a, b));
             std::vector<int> &list = at->second;
             if (!fresh) return list;
             if (paired)
             {
               Common(partners[size_t(position(a))], partners[size_t(position(b))], common);
               for (int c : common)
                 if (isHullFace(b, a, near[c])) list.push_back(near[c]);
             }
             else
               for (int k : near)
                 if (isHullFace(b, a, k)) list.push_back(k);
             if (!found) return list;
             // The triangles whose normal is nothing or rounding (TwinReach): any point
             // across twins, a twin of b across any edge.
             const std::vector<int> &ofB = twins[size_t(std::lower_bound(points.begin(), points.end(), b) - points.begin())];
             extra.clear();
             if (std::binary_search(ofB.begin(), ofB.end(), a))
             {
               for (int k : points)
                 if (k != a && k != b && isHullFace(b, a, k)) extra.push_back(k);
             }
             else
               for (int k : ofB)
                 if (k != a && isHullFace(b, a, k)) extra.push_back(k);
             if (extra.empty()) return list;
             merged.clear();
             std::merge(list.begin(), list.end(), extra.begin(), extra.end(), std::back_inserter(merged));
             merged.erase(std::unique(merged.begin(), merged.end()), merged.end());
             list = merged;
             return list;
           });
  return true;
}

// Whether a face of the level uses one of the points: the thinning's deletions would
// take such faces with them, which Quickhull's route does not do.
bool UsedByFaces(const ObjectData &level, const std::vector<int> &points)
{
  std::vector<char> listed(size_t(level.NPoints()), 0);
  for (int p : points) listed[p] = 1;
  for (const ObjFace &face : level.Faces())
    for (int k = 0; k < UsedVertices(face); ++k)
      if (face.vs[k].point >= 0 && face.vs[k].point < level.NPoints() && listed[face.vs[k].point]) return true;
  return false;
}

// Points in general position: Quickhull gives the wrapping's faces in its order
// (QuickHull.hpp), and the points the thinning would delete are inside and go at the
// end (FinishHull). False, and the level untouched, for other points.
bool QuickhullFaces(ObjectData &level, const HullPiece *piece)
{
  AutoArray<int> selected = SelectedPoints(level, piece);
  std::vector<int> points(selected.begin(), selected.end());
  std::vector<Triangle> faces;
  if ((!piece && UsedByFaces(level, points)) || !WrapHullFaces(level, points, faces)) return false;
  for (const Triangle &t : faces) AddSelectedTriangle(level, t[0], t[1], t[2]);
  return true;
}

// The end of the hull: every selected point that no face uses is deleted, from the
// highest index down; coplanar triangle pairs become quads. Of a piece, only the hull's
// faces can use its points, and only they are selected.
void FinishHull(ObjectData &level, HullPiece *piece)
{
  std::vector<int> unused;
  if (piece)
  {
    std::unordered_set<int> used;
    for (int f = piece->firstNewFace; f < level.NFaces(); ++f)
      for (int k = 0; k < UsedVertices(level.Face(f)); ++k) used.insert(level.Face(f).vs[k].point);
    for (int i : piece->points)
      if (level.GetSelection().PointSelected(i) && !used.count(i)) unused.push_back(i);
  }
  else
  {
    AutoArray<uint8_t> used;
    used.Resize(level.NPoints());
    for (uint8_t &u : used) u = 0;
    for (const ObjFace &face : level.Faces())
      for (int k = 0; k < UsedVertices(face); ++k)
        if (face.vs[k].point >= 0 && face.vs[k].point < used.Size()) used[face.vs[k].point] = 1;
    for (int i = 0; i < level.NPoints(); ++i)
      if (level.GetSelection().PointSelected(i) && !used[i]) unused.push_back(i);
  }
  DropPoints(level, piece, unused);
  SquarizeSelection(level, piece ? piece->firstNewFace : 0);
}

void BuildHull(ObjectData &level, const ConvexHullOptions &options, HullPiece *piece)
{
  bool built;
  if (options.quickhull && QuickhullFaces(level, piece))
    built = true;
  else if (options.wrappingShortcuts)
    built = WrappingWithShortcuts(level, piece);
  else
    built = PlainWrapping(level, piece);
  if (built) FinishHull(level, piece);
}

} // namespace

bool IsHullFace(const ObjectData &level, int x, int y, int z)
{
  AutoArray<int> points = SelectedPoints(level);
  return HullTest(level, points)(x, y, z);
}

void ComponentConvexHull(ObjectData &level, const ConvexHullOptions &options)
{
  BuildHull(level, options, nullptr);
}

void ComponentConvexHull(ObjectData &level, HullPiece &piece, const ConvexHullOptions &options)
{
  BuildHull(level, options, &piece);
}

} // namespace KorvaneLib
