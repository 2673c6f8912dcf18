// The hull faces by Quickhull, the checks that the gift wrapping would take exactly
// these faces, and the replay of its order (see QuickHull.hpp).
#include "modellib/tools/hull/QuickHull.hpp"

#include "Es/Containers/NumberHash.hpp"
#include "modellib/tools/DoubleVector.hpp"
#include "modellib/tools/GeometryHelpers.hpp"
#include "modellib/tools/hull/HullFarthestPlane.hpp"
#include "modellib/tools/hull/SlabTree.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace KorvaneLib
{

namespace
{

using namespace DoubleVector;

// Limits of the checks.
/// Distance (in model units) from a hull face's plane within which no point other than
/// its corners may lie: the wrapping's plane test lets points pass up to PlaneTolerance
/// behind a plane, so a point closer than this may make another triangle a hull face
/// for it.
constexpr double Clearance = PlaneTolerance * 1.1;
/// The thinning deletes a point between two others at a cosine of -StraightCosine or
/// less; a hull vertex must stay clear of that by this much.
constexpr float CosineMargin = 1e-4f;
/// Candidate points the checks may look at, per point of the hull's input, before they
/// give up (flat regions put many points near many planes).
constexpr int64_t CandidatesPerPoint = 32;

// ---------------------------------------------------------------------------------
// Quickhull over the points, in double precision. Faces are kept with outward normals
// ((v1 - v0) x (v2 - v0) points out); a point lies outside a face when its distance
// exceeds the tolerance. Anything unusual (a flat or straight set, a horizon that is not
// one loop, a face without area, a hull that is not convex at an edge) gives up.

struct Face
{
  int v[3];
  int next[3]; ///< the face across the edge v[i] -> v[(i + 1) % 3]
  Vec n;       ///< unit outward normal
  double d;    ///< n . p - d: signed distance of p
  /// The points outside it, in the order they came: a list through
  /// QuickHull::_nextOutside, -1 when empty.
  int firstOutside = -1, lastOutside = -1;
  bool alive = true;
  int stamp = -1;
};

class QuickHull
{
  const std::vector<Vec> &_p;
  double _tol;
  std::vector<Face> _faces;
  /// Of each point on a face's outside list, the point after it there (-1 for the last).
  std::vector<int> _nextOutside;
  /// The planes of the faces an outside point is sorted into.
  PlaneRow _planes;
  /// Of each point, the face of this round's horizon that starts or ends at it, valid
  /// where its stamp is the round's.
  std::vector<int> _startsAt, _startStamp, _endsAt, _endStamp;

  double Distance(const Face &f, int p) const { return Dot(f.n, _p[p]) - f.d; }
  void AddOutside(Face &f, int p)
  {
    _nextOutside[p] = -1;
    if (f.lastOutside < 0) f.firstOutside = p;
    else _nextOutside[f.lastOutside] = p;
    f.lastOutside = p;
  }
  bool SetPlane(Face &f) const
  {
    Vec n = Cross(Sub(_p[f.v[1]], _p[f.v[0]]), Sub(_p[f.v[2]], _p[f.v[0]]));
    double length = Length(n);
    if (!(length > 0)) return false;
    for (double &c : n) c /= length;
    f.n = n;
    f.d = Dot(n, _p[f.v[0]]);
    return true;
  }
  int NewFace(int a, int b, int c)
  {
    Face f;
    f.v[0] = a, f.v[1] = b, f.v[2] = c;
    f.next[0] = f.next[1] = f.next[2] = -1;
    if (!SetPlane(f)) return -1;
    _faces.push_back(std::move(f));
    return int(_faces.size()) - 1;
  }
  // The planes of these faces, for OutsideOf.
  void TakePlanes(const std::vector<int> &faces)
  {
    _planes.Resize(int(faces.size()));
    for (size_t i = 0; i < faces.size(); ++i)
    {
      const Face &f = _faces[faces[i]];
      _planes.Set(int(i), f.n[0], f.n[1], f.n[2], f.d);
    }
  }
  // The farthest face a point lies outside of among these (whose planes TakePlanes took),
  // -1 for none: the first of equals, each distance as Distance makes it.
  int OutsideOf(const std::vector<int> &faces, int p) const
  {
    const int best = FarthestPlane(_planes, _p[p][0], _p[p][1], _p[p][2], _tol);
    return best < 0 ? -1 : faces[size_t(best)];
  }
  bool Start(std::vector<int> &all);

public:
  QuickHull(const std::vector<Vec> &p, double tol) : _p(p), _tol(tol) {}
  /// The faces close up (points in one plane, which the tolerance leaves unmerged, may
  /// bend an edge a little inwards).
  bool Build();
  /// Of a hull built: every edge convex, the far corner of each face's neighbour below
  /// the face beyond the tolerance.
  bool Convex() const;
  /// The living faces.
  std::vector<const Face *> Faces() const
  {
    std::vector<const Face *> out;
    for (const Face &f : _faces)
      if (f.alive) out.push_back(&f);
    return out;
  }
};

bool QuickHull::Start(std::vector<int> &all)
{
  const int n = int(_p.size());
  int extreme[6] = {0, 0, 0, 0, 0, 0};
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < 3; ++k)
    {
      if (_p[i][k] < _p[extreme[2 * k]][k]) extreme[2 * k] = i;
      if (_p[i][k] > _p[extreme[2 * k + 1]][k]) extreme[2 * k + 1] = i;
    }
  int a = 0, b = 0;
  double far = -1;
  for (int x : extreme)
    for (int y : extreme)
      if (double d = Length(Sub(_p[x], _p[y])); d > far) far = d, a = x, b = y;
  if (!(far > _tol)) return false;
  Vec ab = Sub(_p[b], _p[a]);
  int c = -1;
  far = _tol;
  for (int i = 0; i < n; ++i)
    if (double d = Length(Cross(ab, Sub(_p[i], _p[a]))) / Length(ab); d > far) far = d, c = i;
  if (c < 0) return false;
  Vec normal = Cross(ab, Sub(_p[c], _p[a]));
  double nl = Length(normal);
  int e = -1;
  far = _tol;
  for (int i = 0; i < n; ++i)
    if (double d = std::fabs(Dot(normal, Sub(_p[i], _p[a]))) / nl; d > far) far = d, e = i;
  if (e < 0) return false;

  const int t[4] = {a, b, c, e};
  for (int skip = 3; skip >= 0; --skip)
  {
    int v[3], k = 0;
    for (int i = 0; i < 4; ++i)
      if (i != skip) v[k++] = t[i];
    Face probe;
    probe.v[0] = v[0], probe.v[1] = v[1], probe.v[2] = v[2];
    if (!SetPlane(probe)) return false;
    if (Distance(probe, t[skip]) > 0) std::swap(v[1], v[2]);
    if (NewFace(v[0], v[1], v[2]) < 0) return false;
  }
  // Links across the six edges.
  for (int f = 0; f < 4; ++f)
    for (int i = 0; i < 3; ++i)
      for (int g = 0; g < 4; ++g)
        for (int j = 0; j < 3; ++j)
          if (g != f && _faces[g].v[j] == _faces[f].v[(i + 1) % 3] && _faces[g].v[(j + 1) % 3] == _faces[f].v[i])
            _faces[f].next[i] = g;
  all = {0, 1, 2, 3};
  _nextOutside.assign(size_t(n), -1);
  _startsAt.assign(size_t(n), -1);
  _startStamp.assign(size_t(n), -1);
  _endsAt.assign(size_t(n), -1);
  _endStamp.assign(size_t(n), -1);
  TakePlanes(all);
  for (int i = 0; i < n; ++i)
  {
    if (i == a || i == b || i == c || i == e) continue;
    int f = OutsideOf(all, i);
    if (f >= 0) AddOutside(_faces[f], i);
  }
  return true;
}

bool QuickHull::Build()
{
  std::vector<int> work;
  if (!Start(work)) return false;
  std::vector<int> visible, fresh;
  int stamp = 0;
  while (!work.empty())
  {
    int f = work.back();
    work.pop_back();
    if (!_faces[f].alive || _faces[f].firstOutside < 0) continue;
    // The farthest outside point, and the faces it sees (they form one region).
    int eye = -1;
    double far = -1;
    for (int p = _faces[f].firstOutside; p >= 0; p = _nextOutside[p])
      if (double d = Distance(_faces[f], p); d > far) far = d, eye = p;
    ++stamp;
    visible.assign(1, f);
    _faces[f].stamp = stamp;
    for (size_t i = 0; i < visible.size(); ++i)
      for (int g : _faces[visible[i]].next)
        if (_faces[g].stamp != stamp && Distance(_faces[g], eye) > _tol)
        {
          _faces[g].stamp = stamp;
          visible.push_back(g);
        }
    // The horizon: edges of visible faces whose other face is not visible. Each becomes
    // a new face to the eye; the horizon must be one loop (each vertex starts one edge).
    fresh.clear();
    for (int g : visible)
      for (int i = 0; i < 3; ++i)
      {
        int h = _faces[g].next[i];
        if (_faces[h].stamp == stamp) continue;
        int a = _faces[g].v[i], b = _faces[g].v[(i + 1) % 3];
        int nf = NewFace(a, b, eye);
        if (nf < 0 || _startStamp[a] == stamp || _endStamp[b] == stamp) return false;
        _startStamp[a] = _endStamp[b] = stamp;
        _startsAt[a] = _endsAt[b] = nf;
        Face &created = _faces[nf];
        created.next[0] = h;
        Face &other = _faces[h];
        for (int j = 0; j < 3; ++j)
          if (other.v[j] == b && other.v[(j + 1) % 3] == a) other.next[j] = nf;
        fresh.push_back(nf);
      }
    for (int nf : fresh)
    {
      Face &created = _faces[nf];
      const int b = created.v[1], a = created.v[0];
      if (_startStamp[b] != stamp || _endStamp[a] != stamp) return false;
      created.next[1] = _startsAt[b]; // across b -> eye
      created.next[2] = _endsAt[a];   // across eye -> a
    }
    // The points outside the visible faces go to the farthest new face they lie outside
    // of, in the order of the faces and their lists.
    TakePlanes(fresh);
    for (int g : visible)
    {
      Face &dead = _faces[g];
      dead.alive = false;
      for (int p = dead.firstOutside, following; p >= 0; p = following)
      {
        following = _nextOutside[p];
        if (p == eye) continue;
        if (int to = OutsideOf(fresh, p); to >= 0) AddOutside(_faces[to], p);
      }
      dead.firstOutside = dead.lastOutside = -1;
    }
    for (int nf : fresh)
      if (_faces[nf].firstOutside >= 0) work.push_back(nf);
  }
  // Closed.
  for (const Face &f : _faces)
    if (f.alive)
      for (int g : f.next)
        if (!_faces[g].alive) return false;
  return true;
}

bool QuickHull::Convex() const
{
  for (const Face &f : _faces)
  {
    if (!f.alive) continue;
    for (int i = 0; i < 3; ++i)
    {
      const Face &g = _faces[f.next[i]];
      for (int j = 0; j < 3; ++j)
        if (g.v[j] != f.v[i] && g.v[j] != f.v[(i + 1) % 3] && !(Distance(f, g.v[j]) < -_tol)) return false;
    }
  }
  return true;
}

// ---------------------------------------------------------------------------------
// The wrapping's own tests on the points of the level, in single precision, exactly as
// ConvexHull.cpp makes them.

float WrapRatio(const std::vector<Vector3P> &at, int a, int b, int c)
{
  return TrianglePerimeter(at[a], at[b], at[c]) / TriangleArea(at[a], at[b], at[c]);
}

// The corner test of IsHullFace at x.
bool CornerPasses(const std::vector<Vector3P> &at, int x, int y, int z)
{
  return !DegenerateCorner(at[x], at[y], at[z]);
}

// IsHullFace(x, y, z) over the given points (the hull vertices): the plane test of
// every point, the corner test at x.
bool AcceptedOver(const std::vector<Vector3P> &at, const std::vector<int> &over, int x, int y, int z)
{
  if (x == y || y == z || x == z || !CornerPasses(at, x, y, z)) return false;
  Vector3P n = TriangleNormalSum(at[x], at[y], at[z]);
  for (int p : over)
    if (!PassesPlane(at[p], n, at[x])) return false;
  return true;
}

// A hull face in the wrapping's orientation (its normal points into the hull).
struct Facet
{
  int v[3];
};

// The positions of the points, in single and double precision, the tolerance of
// Quickhull over them and Quickhull's hull of them. Build is false when there are fewer
// than four points or a coordinate is not finite or, far from the origin, blurs single
// precision beyond the wrapping's tests, or when Quickhull gives up. The hull refers to
// p: the object stays where it was made.
struct HullOfPoints
{
  std::vector<Vector3P> at;
  std::vector<Vec> p;
  double tolerance = 0;
  std::optional<QuickHull> hull;
  /// Built with the first tolerance and convex at every edge (QuickHull::Convex): the
  /// hull the checks of WrapHullFaces start from.
  bool strict = false;

  /// Quickhull's tolerance a billionth of the largest coordinate; where Quickhull gives
  /// up it is tried again with a tolerance of a millionth (not strict).
  bool Build(const ObjectData &level, const std::vector<int> &points);
};

bool HullOfPoints::Build(const ObjectData &level, const std::vector<int> &points)
{
  const size_t m = points.size();
  if (m < 4) return false;
  at.resize(m);
  p.resize(m);
  double scale = 0;
  for (size_t i = 0; i < m; ++i)
  {
    at[i] = level.Point(points[i]).Position();
    p[i] = ToVec(at[i]);
    for (double c : p[i])
    {
      if (!std::isfinite(c)) return false;
      scale = std::max(scale, std::fabs(c));
    }
  }
  if (scale > 1e5) return false;
  const double unit = std::max(scale, 1.0);
  tolerance = 1e-9 * unit;
  hull.emplace(p, tolerance);
  if (hull->Build())
  {
    strict = hull->Convex();
    return true;
  }
  tolerance = 1e-6 * unit;
  hull.emplace(p, tolerance);
  return hull->Build();
}

// ---------------------------------------------------------------------------------
// WrapHullFaces in its four steps: the faces in the wrapping's orientation; the hull
// vertices that the thinning keeps; the faces that no other point or triangle comes
// near; the replay of the wrapping's order.

// The corner of a facet that follows the edge starting at from.
int ThirdCorner(const Facet &facet, int from)
{
  int r = 0;
  while (facet.v[r] != from) ++r;
  return facet.v[(r + 2) % 3];
}

// Quickhull's faces in the wrapping's orientation, their vertices (ascending) and the
// facet of every directed edge. Make is false when they are not a closed hull of
// triangles: each edge once in each direction, and 2V - 4 faces for V vertices.
struct HullFacets
{
  std::vector<Facet> facets;
  std::vector<int> vertices;
  std::unordered_map<uint64_t, int, NumberHasher> edgeFacet; // directed edge u -> v of a facet

  bool Make(const QuickHull &hull, size_t points)
  {
    std::vector<char> isVertex(points, 0);
    for (const Face *f : hull.Faces())
    {
      facets.push_back(Facet{{f->v[0], f->v[2], f->v[1]}});
      for (int v : f->v)
        if (!isVertex[v]) isVertex[v] = 1, vertices.push_back(v);
    }
    std::sort(vertices.begin(), vertices.end());
    if (facets.size() + 4 != 2 * vertices.size()) return false;
    for (int f = 0; f < int(facets.size()); ++f)
      for (int i = 0; i < 3; ++i)
        if (!edgeFacet.emplace(DirectedEdgeKey(facets[f].v[i], facets[f].v[(i + 1) % 3]), f).second) return false;
    for (const auto &e : edgeFacet)
      if (!edgeFacet.count(DirectedEdgeKey(int(e.first & 0xFFFFFFFF), int(e.first >> 32)))) return false;
    return true;
  }
};

// Every hull vertex stays through the thinning: the directions to all points lie in the
// cone of the edges to its neighbours, and no two of those are nearly opposite.
bool VerticesSurviveThinning(const std::vector<Vector3P> &at, const HullFacets &hull)
{
  std::vector<std::vector<int>> neighbours(at.size());
  for (const Facet &f : hull.facets)
    for (int i = 0; i < 3; ++i) neighbours[f.v[i]].push_back(f.v[(i + 1) % 3]);
  for (int v : hull.vertices)
  {
    const std::vector<int> &ring = neighbours[v];
    if (ring.size() > 512) return false;
    for (size_t a = 0; a < ring.size(); ++a)
      for (size_t b = a + 1; b < ring.size(); ++b)
      {
        float cosine;
        if (!CosineOf(at[ring[a]] - at[v], at[ring[b]] - at[v], cosine) ||
            !(cosine > -StraightCosine + CosineMargin))
          return false;
      }
  }
  return true;
}

// Each face, in each of its three rotations, passes the wrapping's corner test; no point
// but its corners lies near its plane; and across each of its edges no other triangle
// passes the wrapping's tests over the hull vertices.
bool FacesStandApart(const HullOfPoints &input, const HullFacets &hull)
{
  const std::vector<Vector3P> &at = input.at;
  const std::vector<Vec> &p = input.p;
  SlabTree tree(p);
  int64_t budget = CandidatesPerPoint * int64_t(p.size()) + 100000;
  double diameter = 0;
  for (size_t k = 0; k < 3; ++k)
  {
    double lo = p[0][k], hi = lo;
    for (const Vec &q : p) lo = std::min(lo, q[k]), hi = std::max(hi, q[k]);
    diameter += (hi - lo) * (hi - lo);
  }
  diameter = std::sqrt(diameter);
  for (const Facet &f : hull.facets)
  {
    const int x = f.v[0], y = f.v[1], z = f.v[2];
    Vec n = Cross(Sub(p[y], p[x]), Sub(p[z], p[x]));
    double length = Length(n);
    // How far the wrapping's single-precision plane test of this face may stray, as a
    // distance: its normal's error grows with the face's narrowest corner, and the test
    // multiplies it by the distance of the point tested.
    double corner = 1;
    for (int r = 0; r < 3; ++r)
    {
      int a = f.v[r], b = f.v[(r + 1) % 3], c = f.v[(r + 2) % 3];
      corner = std::max(corner, Length(Sub(p[b], p[a])) * Length(Sub(p[c], p[a])) / length);
    }
    const double stray = 1e-6 * corner * diameter;
    if (stray > PlaneTolerance / 2) return false;
    // In each rotation the corner test passes and so does the plane test of its own
    // corners (the other points lie clear of the plane, below).
    for (int r = 0; r < 3; ++r)
    {
      int a = f.v[r], b = f.v[(r + 1) % 3], c = f.v[(r + 2) % 3];
      if (!CornerPasses(at, a, b, c)) return false;
      Vector3P normal = TriangleNormalSum(at[a], at[b], at[c]);
      for (int q : f.v)
        if (!PassesPlane(at[q], normal, at[a])) return false;
    }
    for (double &c : n) c /= length;
    const double base = Dot(n, p[x]); // inward normal: points have n . q >= base
    bool clear = tree.Slab(n, base - Clearance, base + Clearance, [&](int q) {
      return q == x || q == y || q == z;
    });
    if (!clear) return false;
    // A triangle across the edge u -> v (the wrapping's (u, v, k)) turns the face's plane
    // about the edge; for the face's third corner w to lie within PlaneTolerance behind
    // it, k must lie within about PlaneTolerance x diameter / (w's distance from the
    // edge) of the plane.
    for (int r = 0; r < 3; ++r)
    {
      const int u = f.v[r], v = f.v[(r + 1) % 3], w = f.v[(r + 2) % 3];
      Vec uv = Sub(p[v], p[u]);
      double height = Length(Cross(uv, Sub(p[w], p[u]))) / Length(uv);
      double reach = (PlaneTolerance + 2 * stray) * std::max(1.0, diameter / height) + 1e-9 * diameter;
      bool alone = tree.Slab(n, base - Clearance, base + reach, [&](int k) {
        if (k == u || k == v || k == w) return true;
        if (--budget < 0) return false;
        return !AcceptedOver(at, hull.vertices, u, v, k) && !AcceptedOver(at, hull.vertices, v, k, u) &&
               !AcceptedOver(at, hull.vertices, k, u, v);
      });
      if (!alone) return false;
    }
  }
  return true;
}

// The replay's first face: the face rotation of the smallest ratio, the first in index
// order of equals (the points are in ascending index order). False when a ratio is not
// finite.
bool FirstFace(const std::vector<Vector3P> &at, const HullFacets &hull, std::array<int, 3> &first)
{
  float best = 0;
  first = {-1, -1, -1};
  for (const Facet &f : hull.facets)
    for (int r = 0; r < 3; ++r)
    {
      std::array<int, 3> t = {f.v[r], f.v[(r + 1) % 3], f.v[(r + 2) % 3]};
      float ratio = WrapRatio(at, t[0], t[1], t[2]);
      if (!std::isfinite(ratio)) return false;
      if (first[0] < 0 || ratio < best || (ratio == best && t < first)) best = ratio, first = t;
    }
  return true;
}

// The replay of the wrapping's order from the first face. The open edges are kept in the
// order they were opened, each with the face across it (the one that holds its reverse)
// and the ratio of that face begun at the edge's end. The next face is that of the open
// edge whose face has the most built neighbours, then the smallest ratio, then the edge
// opened first.
class Replay
{
  struct Open
  {
    int a, b, facet;
    float ratio;
    int64_t seq;
  };
  using Key = std::tuple<int, float, int64_t>; // (-score, ratio, seq)

  const std::vector<Vector3P> &_at;
  const HullFacets &_hull;
  std::vector<int> _built;                    // of each face: built
  std::vector<int> _score;                    // its edges whose reverse is open
  std::vector<std::vector<int64_t>> _openOf;  // its open edges by sequence
  std::unordered_map<uint64_t, int64_t, NumberHasher> _seq; // directed open edge -> sequence
  std::vector<Open> _opened;                  // by sequence
  std::set<Key> _order;

  Key KeyOf(const Open &o) const { return Key{-_score[o.facet], o.ratio, o.seq}; }

  void OpenEdge(int a, int b)
  {
    const int g = _hull.edgeFacet.find(DirectedEdgeKey(b, a))->second;
    const Open o{a, b, g, WrapRatio(_at, b, a, ThirdCorner(_hull.facets[g], b)), int64_t(_opened.size())};
    // The face's other open edges move up with its score.
    for (int64_t s : _openOf[g]) _order.erase(KeyOf(_opened[s]));
    ++_score[g];
    for (int64_t s : _openOf[g]) _order.insert(KeyOf(_opened[s]));
    _opened.push_back(o);
    _openOf[g].push_back(o.seq);
    _seq[DirectedEdgeKey(a, b)] = o.seq;
    _order.insert(KeyOf(o));
  }

  // Face g, begun as t: each of its edges closes the open edge it reverses or opens.
  void Build(int g, const std::array<int, 3> &t)
  {
    _built[g] = 1;
    for (int i = 0; i < 3; ++i)
    {
      int u = t[i], v = t[(i + 1) % 3];
      auto reverse = _seq.find(DirectedEdgeKey(v, u));
      if (reverse != _seq.end())
      {
        _order.erase(KeyOf(_opened[reverse->second]));
        _seq.erase(reverse);
      }
      else OpenEdge(u, v);
    }
  }

public:
  Replay(const std::vector<Vector3P> &at, const HullFacets &hull)
    : _at(at), _hull(hull), _built(hull.facets.size(), 0), _score(hull.facets.size(), 0), _openOf(hull.facets.size())
  {
  }

  /// The faces in the wrapping's order, as points of the level; false when a face would
  /// come twice (which a closed hull does not allow).
  bool Run(const std::array<int, 3> &first, const std::vector<int> &points, std::vector<std::array<int, 3>> &faces)
  {
    auto add = [&](int g, const std::array<int, 3> &t) {
      faces.push_back({points[t[0]], points[t[1]], points[t[2]]});
      Build(g, t);
    };
    add(_hull.edgeFacet.at(DirectedEdgeKey(first[0], first[1])), first);
    while (!_order.empty())
    {
      const Open &o = _opened[std::get<2>(*_order.begin())];
      const int g = o.facet;
      if (_built[g]) return false;
      add(g, {o.b, o.a, ThirdCorner(_hull.facets[g], o.b)});
    }
    return faces.size() == _hull.facets.size();
  }
};

} // namespace

struct PointsHull::Data
{
  std::vector<int> points;
  HullOfPoints input;
  bool found = false;
};

PointsHull::PointsHull() = default;
PointsHull::~PointsHull() = default;

bool PointsHull::Build(const ObjectData &level, const std::vector<int> &points)
{
  _built = std::make_unique<Data>();
  _built->points = points;
  _built->found = _built->input.Build(level, points);
  return _built->found;
}

bool PointsHull::Found() const
{
  return _built && _built->found;
}

bool PointsHull::WrapFaces(std::vector<std::array<int, 3>> &faces) const
{
  faces.clear();
  if (!Found() || !_built->input.strict) return false;
  const HullOfPoints &input = _built->input;
  HullFacets hull;
  std::array<int, 3> first;
  return hull.Make(*input.hull, input.p.size()) && VerticesSurviveThinning(input.at, hull) &&
         FacesStandApart(input, hull) && FirstFace(input.at, hull, first) &&
         Replay(input.at, hull).Run(first, _built->points, faces);
}

bool PointsHull::Planes(std::vector<std::array<double, 4>> &planes, std::vector<int> *planeOfCorner) const
{
  planes.clear();
  if (planeOfCorner) planeOfCorner->assign(_built ? _built->points.size() : 0, -1);
  if (!Found()) return false;
  for (const Face *f : _built->input.hull->Faces())
  {
    if (planeOfCorner)
      for (int v : f->v) (*planeOfCorner)[size_t(v)] = int(planes.size());
    planes.push_back({f->n[0], f->n[1], f->n[2], f->d});
  }
  return true;
}

bool HullPlanes(const ObjectData &level, const std::vector<int> &points, std::vector<std::array<double, 4>> &planes,
                std::vector<int> *planeOfCorner)
{
  PointsHull hull;
  hull.Build(level, points);
  return hull.Planes(planes, planeOfCorner);
}

bool WrapHullFaces(const ObjectData &level, const std::vector<int> &points, std::vector<std::array<int, 3>> &faces)
{
  PointsHull hull;
  hull.Build(level, points);
  return hull.WrapFaces(faces);
}

} // namespace KorvaneLib
