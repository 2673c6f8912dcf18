// The exact orientation test and the exact convex hull (see ExactHull.hpp).
#include "modellib/tools/hull/ExactHull.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace KorvaneLib
{

namespace
{

using namespace DoubleVector;

// ---------------------------------------------------------------------------------
// Floating-point expansions: a value held as a sum of doubles that do not overlap,
// in increasing magnitude, zeros left out; its sign is that of its last component.
// Each step below is exact under round-to-nearest (the build turns off contraction
// into fused multiply-adds, so each operation rounds once, as written).

/// Half an ulp of 1: the relative rounding error of one operation.
constexpr double Epsilon = 0x1p-53;
/// The bound on the error of the 3x3 determinant below, relative to its permanent
/// (Shewchuk's 7 + 56 epsilon, rounded up to leave room to spare).
constexpr double Orient3Bound = (8.0 + 64.0 * Epsilon) * Epsilon;
/// The same for the 2x2 determinant (Shewchuk's 3 + 16 epsilon, rounded up).
constexpr double Orient2Bound = (4.0 + 32.0 * Epsilon) * Epsilon;

// x + y = a + b exactly, x the rounded sum.
inline void TwoSum(double a, double b, double &x, double &y)
{
  x = a + b;
  const double bv = x - a;
  const double av = x - bv;
  y = (a - av) + (b - bv);
}
// x + y = a - b exactly.
inline void TwoDiff(double a, double b, double &x, double &y)
{
  x = a - b;
  const double bv = a - x;
  const double av = x + bv;
  y = (a - av) + (bv - b);
}
// a = hi + lo, each of at most 26 significant bits (Veltkamp's splitting).
inline void Split(double a, double &hi, double &lo)
{
  constexpr double splitter = 134217729.0; // 2^27 + 1
  const double c = splitter * a;
  const double big = c - a;
  hi = c - big;
  lo = a - hi;
}
// x + y = a * b exactly (while the product stays in the normal range), by Dekker's
// product of the halves: plain double operations, exact wherever they round to nearest,
// rather than the runtime library's fused multiply-add, which each C runtime emulates in
// its own way where the processor has none.
inline void TwoProduct(double a, double b, double &x, double &y)
{
  x = a * b;
  double ahi, alo, bhi, blo;
  Split(a, ahi, alo);
  Split(b, bhi, blo);
  y = alo * blo - (((x - ahi * bhi) - alo * bhi) - ahi * blo);
}

// h = e + f; returns the length of h (at most m + n). h may not alias e or f.
int ExpansionSum(const double *e, int m, const double *f, int n, double *h)
{
  // Merge by magnitude, then carry a running sum through them; each rounding error
  // that falls out is a component of the result.
  int i = 0, j = 0, k = 0;
  double q = 0;
  bool started = false;
  while (i < m || j < n)
  {
    double g;
    if (j >= n || (i < m && std::fabs(e[i]) < std::fabs(f[j]))) g = e[i++];
    else g = f[j++];
    if (!started)
    {
      q = g, started = true;
      continue;
    }
    double err;
    TwoSum(q, g, q, err);
    if (err != 0) h[k++] = err;
  }
  if (started && q != 0) h[k++] = q;
  return k;
}

// h = e * b; returns the length of h (at most 2m).
int ScaleExpansion(const double *e, int m, double b, double *h)
{
  if (m == 0 || b == 0) return 0;
  int k = 0;
  double q, err;
  TwoProduct(e[0], b, q, err);
  if (err != 0) h[k++] = err;
  for (int i = 1; i < m; ++i)
  {
    double hi, lo, sum;
    TwoProduct(e[i], b, hi, lo);
    TwoSum(q, lo, sum, err);
    if (err != 0) h[k++] = err;
    TwoSum(hi, sum, q, err);
    if (err != 0) h[k++] = err;
  }
  if (q != 0) h[k++] = q;
  return k;
}

/// An expansion of at most N components.
template <int N> struct Expansion
{
  double c[N];
  int n = 0;

  int Sign() const { return n == 0 ? 0 : (c[n - 1] > 0 ? 1 : -1); }
};

// a - b exactly.
Expansion<2> Difference(double a, double b)
{
  Expansion<2> r;
  double x, y;
  TwoDiff(a, b, x, y);
  if (y != 0) r.c[r.n++] = y;
  if (x != 0) r.c[r.n++] = x;
  return r;
}

template <int M, int N> Expansion<M + N> operator+(const Expansion<M> &e, const Expansion<N> &f)
{
  Expansion<M + N> r;
  r.n = ExpansionSum(e.c, e.n, f.c, f.n, r.c);
  return r;
}

template <int N> Expansion<N> operator-(const Expansion<N> &e)
{
  Expansion<N> r = e;
  for (int i = 0; i < r.n; ++i) r.c[i] = -r.c[i];
  return r;
}

template <int M, int N> Expansion<2 * M * N> operator*(const Expansion<M> &e, const Expansion<N> &f)
{
  Expansion<2 * M * N> r, sum;
  double scaled[2 * M];
  for (int j = 0; j < f.n; ++j)
  {
    const int length = ScaleExpansion(e.c, e.n, f.c[j], scaled);
    sum.n = ExpansionSum(r.c, r.n, scaled, length, sum.c);
    std::copy(sum.c, sum.c + sum.n, r.c);
    r.n = sum.n;
  }
  return r;
}

// det[b - a, c - a, d - a] in expansions.
int ExactOrientation(const Vec &a, const Vec &b, const Vec &c, const Vec &d)
{
  Expansion<2> u[3], v[3], w[3];
  for (int k = 0; k < 3; ++k)
  {
    u[k] = Difference(b[k], a[k]);
    v[k] = Difference(c[k], a[k]);
    w[k] = Difference(d[k], a[k]);
  }
  // (u x v) . w
  const auto m0 = u[1] * v[2] + -(u[2] * v[1]);
  const auto m1 = u[2] * v[0] + -(u[0] * v[2]);
  const auto m2 = u[0] * v[1] + -(u[1] * v[0]);
  return (w[0] * m0 + w[1] * m1 + w[2] * m2).Sign();
}

// The sign of (b_i - a_i)(c_j - a_j) - (b_j - a_j)(c_i - a_i): the orientation of a, b, c
// seen along the third axis.
int Orientation2(const Vec &a, const Vec &b, const Vec &c, int i, int j)
{
  const double left = (b[i] - a[i]) * (c[j] - a[j]);
  const double right = (b[j] - a[j]) * (c[i] - a[i]);
  const double det = left - right;
  const double bound = Orient2Bound * (std::fabs(left) + std::fabs(right));
  if (det > bound) return 1;
  if (det < -bound) return -1;
  const auto exact = Difference(b[i], a[i]) * Difference(c[j], a[j]) + -(Difference(b[j], a[j]) * Difference(c[i], a[i]));
  return exact.Sign();
}

// Whether a, b, c lie on one line (or coincide), exactly.
bool Collinear(const Vec &a, const Vec &b, const Vec &c)
{
  return Orientation2(a, b, c, 0, 1) == 0 && Orientation2(a, b, c, 1, 2) == 0 && Orientation2(a, b, c, 2, 0) == 0;
}

// The plane of a, b, c as the orientation test takes it: n = (b - a) x (c - a) rounded,
// and in perm the sums of the absolute values of the two products in each component of n,
// which bound its error (Orient3Bound).
inline void PlaneOf(const Vec &a, const Vec &b, const Vec &c, double n[3], double perm[3])
{
  const double ux = b[0] - a[0], uy = b[1] - a[1], uz = b[2] - a[2];
  const double vx = c[0] - a[0], vy = c[1] - a[1], vz = c[2] - a[2];
  const double p0 = uy * vz, q0 = uz * vy;
  const double p1 = uz * vx, q1 = ux * vz;
  const double p2 = ux * vy, q2 = uy * vx;
  n[0] = p0 - q0, n[1] = p1 - q1, n[2] = p2 - q2;
  perm[0] = std::fabs(p0) + std::fabs(q0);
  perm[1] = std::fabs(p1) + std::fabs(q1);
  perm[2] = std::fabs(p2) + std::fabs(q2);
}

// The sign of det = (d - a) . n for the plane of PlaneOf through a where the error bound
// tells it, else 0 (then only ExactOrientation can); det gets the rounded value.
inline int BoundedSide(const Vec &a, const double n[3], const double perm[3], const Vec &d, double &det)
{
  const double wx = d[0] - a[0], wy = d[1] - a[1], wz = d[2] - a[2];
  det = wx * n[0] + wy * n[1] + wz * n[2];
  const double bound = Orient3Bound * (std::fabs(wx) * perm[0] + std::fabs(wy) * perm[1] + std::fabs(wz) * perm[2]);
  if (det > bound) return 1;
  if (det < -bound) return -1;
  return 0;
}

// ---------------------------------------------------------------------------------
// Quickhull. A face keeps its corners, its neighbours and its plane in double (the
// rounded cross product of its edges, with the absolute values of the products in it
// for the error bound), so that most orientation tests against it cost a dot product;
// where the bound cannot tell, OrientationSign decides exactly.

struct Face
{
  int v[3];
  int next[3]; ///< the face across the edge v[i] -> v[(i + 1) % 3]
  double n[3], perm[3];
  double inverseLength;
  int firstOutside; ///< a list through Hull::_nextOutside, -1 when empty
  int farthest; ///< the point of the outside list highest above it (the first of equals)
  double farthestHeight;
  int seen;     ///< the round that last tested it against the eye
  bool visible; ///< ... and found the eye above it
  bool alive;
};

class Hull
{
public:
  explicit Hull(const std::vector<Vec> &p) : _p(p) {}
  /// The first tetrahedron a, b, c, d (see the definition); false for fewer than three
  /// distinct points or all on a line; d is -1 when all lie in one plane.
  bool Start(int &a, int &b, int &c, int &d) const;
  /// The hull from the tetrahedron of Start.
  bool Build(int a, int b, int c, int d, std::vector<std::array<int, 3>> &triangles);

private:
  const std::vector<Vec> &_p;
  std::vector<Face> _faces;
  std::vector<int> _free;
  /// Of each point on an outside list, the next point there (-1 for the last).
  std::vector<int> _nextOutside;
  /// Of each point, the new face of this round that starts or ends at it, valid where
  /// the stamp is the round's.
  std::vector<int> _startsAt, _endsAt, _startStamp, _endStamp;

  int NewFace(int a, int b, int c);
  /// The exact side of p against face f; height gets det / |n| (a ranking only).
  int Side(const Face &f, int p, double &height) const;
  /// Sorts p into the face among those of TakePlanes that it lies farthest above (by
  /// double height, the first of equals), exactly above; false where it lies above none.
  bool Assign(int p);
  bool AddPoint(int f, std::vector<int> &work);
  bool Collect(std::vector<std::array<int, 3>> &triangles) const;

  /// The planes of this round's new faces side by side, for Assign: its tests read
  /// nothing else.
  struct Plane
  {
    Vec a;
    double n[3], perm[3];
    double inverseLength;
    int face;
  };
  std::vector<Plane> _planes;
  void TakePlanes(const std::vector<int> &faces);

  std::vector<int> _visible, _fresh;
  int _round = 0;
};

void Hull::TakePlanes(const std::vector<int> &faces)
{
  _planes.resize(faces.size());
  for (size_t i = 0; i < faces.size(); ++i)
  {
    const Face &f = _faces[size_t(faces[i])];
    Plane &plane = _planes[i];
    plane.a = _p[size_t(f.v[0])];
    for (int k = 0; k < 3; ++k) plane.n[k] = f.n[k], plane.perm[k] = f.perm[k];
    plane.inverseLength = f.inverseLength;
    plane.face = faces[i];
  }
}

int Hull::NewFace(int a, int b, int c)
{
  int at;
  if (!_free.empty()) at = _free.back(), _free.pop_back();
  else at = int(_faces.size()), _faces.emplace_back();
  Face &f = _faces[size_t(at)];
  f.v[0] = a, f.v[1] = b, f.v[2] = c;
  f.next[0] = f.next[1] = f.next[2] = -1;
  PlaneOf(_p[size_t(a)], _p[size_t(b)], _p[size_t(c)], f.n, f.perm);
  const double length = std::sqrt(f.n[0] * f.n[0] + f.n[1] * f.n[1] + f.n[2] * f.n[2]);
  f.inverseLength = length > 0 && std::isfinite(length) ? 1 / length : 0;
  f.firstOutside = f.farthest = -1;
  f.farthestHeight = 0;
  f.seen = -1;
  f.visible = false;
  f.alive = true;
  return at;
}

int Hull::Side(const Face &f, int p, double &height) const
{
  const Vec &a = _p[size_t(f.v[0])], &d = _p[size_t(p)];
  double det;
  const int side = BoundedSide(a, f.n, f.perm, d, det);
  height = det * f.inverseLength;
  return side != 0 ? side : ExactOrientation(a, _p[size_t(f.v[1])], _p[size_t(f.v[2])], d);
}

bool Hull::Assign(int p)
{
  int best = -1;
  double bestHeight = 0;
  const Vec &d = _p[size_t(p)];
  for (const Plane &plane : _planes)
  {
    // Side, on the plane's copy
    double det;
    const int side = BoundedSide(plane.a, plane.n, plane.perm, d, det);
    if (side < 0) continue;
    if (side == 0)
    {
      const Face &f = _faces[size_t(plane.face)];
      if (ExactOrientation(_p[size_t(f.v[0])], _p[size_t(f.v[1])], _p[size_t(f.v[2])], d) <= 0) continue;
    }
    const double height = det * plane.inverseLength;
    if (best < 0 || height > bestHeight) best = plane.face, bestHeight = height;
  }
  if (best < 0) return false;
  Face &f = _faces[size_t(best)];
  _nextOutside[size_t(p)] = f.firstOutside;
  f.firstOutside = p;
  if (f.farthest < 0 || bestHeight > f.farthestHeight || (bestHeight == f.farthestHeight && p < f.farthest))
    f.farthest = p, f.farthestHeight = bestHeight;
  return true;
}

// The first tetrahedron: the two extreme points (least and greatest on each axis, the
// first of equals) farthest apart, the point farthest from their line, the point
// farthest from the plane of the three (double distances), each confirmed exactly; where
// the farthest by double is not confirmed, the first point in order that is. False when
// fewer than three distinct points or all on a line; d is -1 when all lie in a plane.
bool Hull::Start(int &a, int &b, int &c, int &d) const
{
  const int count = int(_p.size());
  int extreme[6] = {0, 0, 0, 0, 0, 0};
  for (int i = 0; i < count; ++i)
    for (int k = 0; k < 3; ++k)
    {
      if (_p[size_t(i)][k] < _p[size_t(extreme[2 * k])][k]) extreme[2 * k] = i;
      if (_p[size_t(i)][k] > _p[size_t(extreme[2 * k + 1])][k]) extreme[2 * k + 1] = i;
    }
  a = b = extreme[0];
  double farthest = -1;
  for (int x : extreme)
    for (int y : extreme)
    {
      const Vec e = Sub(_p[size_t(x)], _p[size_t(y)]);
      if (double length = Dot(e, e); x < y && length > farthest) farthest = length, a = x, b = y;
    }
  if (_p[size_t(a)] == _p[size_t(b)]) return false; // every point the same
  const Vec ab = Sub(_p[size_t(b)], _p[size_t(a)]);
  c = -1;
  farthest = -1;
  for (int i = 0; i < count; ++i)
  {
    const Vec e = Cross(ab, Sub(_p[size_t(i)], _p[size_t(a)]));
    if (double length = Dot(e, e); length > farthest) farthest = length, c = i;
  }
  if (Collinear(_p[size_t(a)], _p[size_t(b)], _p[size_t(c)]))
  {
    c = -1;
    for (int i = 0; i < count && c < 0; ++i)
      if (!Collinear(_p[size_t(a)], _p[size_t(b)], _p[size_t(i)])) c = i;
    if (c < 0) return false;
  }
  const Vec normal = Cross(ab, Sub(_p[size_t(c)], _p[size_t(a)]));
  d = -1;
  farthest = -1;
  for (int i = 0; i < count; ++i)
    if (double h = std::fabs(Dot(normal, Sub(_p[size_t(i)], _p[size_t(a)]))); h > farthest) farthest = h, d = i;
  if (OrientationSign(_p[size_t(a)], _p[size_t(b)], _p[size_t(c)], _p[size_t(d)]) == 0)
  {
    d = -1;
    for (int i = 0; i < count && d < 0; ++i)
      if (OrientationSign(_p[size_t(a)], _p[size_t(b)], _p[size_t(c)], _p[size_t(i)]) != 0) d = i;
  }
  return true;
}

// One step: the farthest point outside face f becomes a corner; the faces it sees go,
// and a cone of new faces joins it to their horizon. False only where the horizon is
// not one loop, which exact tests rule out.
bool Hull::AddPoint(int f, std::vector<int> &work)
{
  const int eye = _faces[size_t(f)].farthest;
  const int round = ++_round;
  _visible.assign(1, f);
  _faces[size_t(f)].seen = round;
  _faces[size_t(f)].visible = true;
  for (size_t i = 0; i < _visible.size(); ++i)
    for (int g : _faces[size_t(_visible[i])].next)
    {
      Face &face = _faces[size_t(g)];
      if (face.seen == round) continue;
      double height;
      face.seen = round;
      face.visible = Side(face, eye, height) > 0;
      if (face.visible) _visible.push_back(g);
    }
  // The horizon: edges of visible faces whose other face is not visible; each becomes a
  // new face to the eye, outward as the visible face was.
  _fresh.clear();
  for (int g : _visible)
    for (int i = 0; i < 3; ++i)
    {
      const int h = _faces[size_t(g)].next[i];
      if (_faces[size_t(h)].visible && _faces[size_t(h)].seen == round) continue;
      const int a = _faces[size_t(g)].v[i], b = _faces[size_t(g)].v[(i + 1) % 3];
      if (_startStamp[size_t(a)] == round || _endStamp[size_t(b)] == round) return false;
      const int nf = NewFace(a, b, eye);
      _startStamp[size_t(a)] = _endStamp[size_t(b)] = round;
      _startsAt[size_t(a)] = _endsAt[size_t(b)] = nf;
      _faces[size_t(nf)].next[0] = h;
      Face &other = _faces[size_t(h)];
      for (int j = 0; j < 3; ++j)
        if (other.v[j] == b && other.v[(j + 1) % 3] == a) other.next[j] = nf;
      _fresh.push_back(nf);
    }
  for (int nf : _fresh)
  {
    Face &created = _faces[size_t(nf)];
    const int a = created.v[0], b = created.v[1];
    if (_startStamp[size_t(b)] != round || _endStamp[size_t(a)] != round) return false;
    created.next[1] = _startsAt[size_t(b)]; // across b -> eye
    created.next[2] = _endsAt[size_t(a)];   // across eye -> a
  }
  // The points outside the visible faces go to a new face they lie above, or are inside
  // the grown hull (a point above a visible face and above no new face lies below
  // every face that stays).
  TakePlanes(_fresh);
  for (int g : _visible)
  {
    Face &dead = _faces[size_t(g)];
    for (int p = dead.firstOutside, following; p >= 0; p = following)
    {
      following = _nextOutside[size_t(p)];
      if (p != eye) Assign(p);
    }
    dead.firstOutside = dead.farthest = -1;
    dead.alive = false;
    _free.push_back(g);
  }
  for (int nf : _fresh)
    if (_faces[size_t(nf)].firstOutside >= 0) work.push_back(nf);
  return true;
}

bool Hull::Build(int a, int b, int c, int d, std::vector<std::array<int, 3>> &triangles)
{
  const size_t count = _p.size();
  _nextOutside.assign(count, -1);
  // (the faces grow with the hull, not with the points: most points of a large input lie
  // inside it)
  _faces.reserve(64);
  _startsAt.assign(count, -1);
  _endsAt.assign(count, -1);
  _startStamp.assign(count, -1);
  _endStamp.assign(count, -1);
  const int t[4] = {a, b, c, d};
  for (int skip = 3; skip >= 0; --skip)
  {
    int v[3], k = 0;
    for (int i = 0; i < 4; ++i)
      if (i != skip) v[k++] = t[i];
    if (OrientationSign(_p[size_t(v[0])], _p[size_t(v[1])], _p[size_t(v[2])], _p[size_t(t[skip])]) > 0)
      std::swap(v[1], v[2]);
    NewFace(v[0], v[1], v[2]);
  }
  for (int f = 0; f < 4; ++f)
    for (int i = 0; i < 3; ++i)
      for (int g = 0; g < 4; ++g)
        for (int j = 0; j < 3; ++j)
          if (g != f && _faces[size_t(g)].v[j] == _faces[size_t(f)].v[(i + 1) % 3] &&
              _faces[size_t(g)].v[(j + 1) % 3] == _faces[size_t(f)].v[i])
            _faces[size_t(f)].next[i] = g;
  const std::vector<int> first = {0, 1, 2, 3};
  TakePlanes(first);
  for (size_t i = 0; i < count; ++i) Assign(int(i));
  std::vector<int> work;
  for (int f : first)
    if (_faces[size_t(f)].firstOutside >= 0) work.push_back(f);
  while (!work.empty())
  {
    const int f = work.back();
    work.pop_back();
    if (!_faces[size_t(f)].alive || _faces[size_t(f)].firstOutside < 0) continue;
    if (!AddPoint(f, work)) return false;
  }
  return Collect(triangles);
}

// The hull's faces from Quickhull's triangles: neighbours in one plane (exactly) merge
// into one face, a convex polygon whose boundary is one loop; of its loop only the
// corners stay (a point between two others on a straight stretch lies on an edge of the
// hull), and the face is fanned from its corner of the lowest index. Each edge of the
// hull between two corners has the same points along it in both of its faces, so the
// fans meet edge to edge.
bool Hull::Collect(std::vector<std::array<int, 3>> &triangles) const
{
  const size_t faces = _faces.size();
  std::vector<int> group(faces, -1);
  std::vector<int> members, loopNext(_p.size(), -1), loop, corners;
  int groups = 0;
  for (size_t start = 0; start < faces; ++start)
  {
    const Face &s = _faces[start];
    if (!s.alive || group[start] >= 0) continue;
    members.assign(1, int(start));
    group[start] = groups;
    for (size_t i = 0; i < members.size(); ++i)
    {
      const Face &f = _faces[size_t(members[i])];
      for (int k = 0; k < 3; ++k)
      {
        const int g = f.next[k];
        if (group[size_t(g)] >= 0) continue;
        const Face &h = _faces[size_t(g)];
        int opposite = 0;
        while (h.v[opposite] == f.v[k] || h.v[opposite] == f.v[(k + 1) % 3]) ++opposite;
        double height;
        if (Side(f, h.v[opposite], height) == 0)
        {
          group[size_t(g)] = groups;
          members.push_back(g);
        }
      }
    }
    if (members.size() == 1)
    {
      triangles.push_back({s.v[0], s.v[1], s.v[2]});
      ++groups;
      continue;
    }
    // The boundary loop, from its vertex of the lowest index.
    int edges = 0, from = -1;
    for (int m : members)
    {
      const Face &f = _faces[size_t(m)];
      for (int k = 0; k < 3; ++k)
        if (group[size_t(f.next[k])] != groups)
        {
          if (loopNext[size_t(f.v[k])] >= 0) return false;
          loopNext[size_t(f.v[k])] = f.v[(k + 1) % 3];
          ++edges;
          if (from < 0 || f.v[k] < from) from = f.v[k];
        }
    }
    loop.clear();
    int v = from;
    while (v >= 0 && loop.size() < size_t(edges))
    {
      loop.push_back(v);
      v = loopNext[size_t(v)];
      if (v == from) break;
    }
    if (v != from || loop.size() != size_t(edges)) return false;
    for (int u : loop) loopNext[size_t(u)] = -1;
    corners.clear();
    const size_t length = loop.size();
    size_t first = 0;
    for (size_t i = 0; i < length; ++i)
    {
      const int prev = loop[(i + length - 1) % length], v = loop[i], following = loop[(i + 1) % length];
      if (Collinear(_p[size_t(prev)], _p[size_t(v)], _p[size_t(following)])) continue;
      if (corners.empty() || v < corners[first]) first = corners.size();
      corners.push_back(v);
    }
    if (corners.size() < 3) return false;
    std::rotate(corners.begin(), corners.begin() + std::ptrdiff_t(first), corners.end());
    for (size_t i = 1; i + 1 < corners.size(); ++i) triangles.push_back({corners[0], corners[i], corners[i + 1]});
    ++groups;
  }
  return true;
}

// The hull of points in one plane (a, b, c not collinear): Andrew's monotone chain over
// the points in lexicographic order (a linear order along the plane that no two distinct
// points share), turns judged against a point off the plane. Points on the chain's edges
// and later duplicates are not corners. Fanned from the first corner on the side facing
// off, and from the second on the other, so that no directed edge is used twice.
bool FlatHull(const std::vector<Vec> &p, int a, int b, int c, std::vector<std::array<int, 3>> &triangles)
{
  const Vec &pa = p[size_t(a)], &pb = p[size_t(b)], &pc = p[size_t(c)];
  Vec normal = Cross(Sub(pb, pa), Sub(pc, pa));
  Vec off = {pa[0] + normal[0], pa[1] + normal[1], pa[2] + normal[2]};
  for (int k = 0; k < 3 && !(std::isfinite(off[0] + off[1] + off[2]) && OrientationSign(pa, pb, pc, off) != 0); ++k)
  {
    // the normal rounds into the plane or overflows: an axis does not lie in it
    off = pa;
    off[size_t(k)] += std::max(std::fabs(pa[size_t(k)]), 1.0);
  }
  if (OrientationSign(pa, pb, pc, off) == 0) return false;
  std::vector<int> order(p.size());
  for (size_t i = 0; i < p.size(); ++i) order[i] = int(i);
  std::sort(order.begin(), order.end(), [&p](int x, int y) {
    return p[size_t(x)] != p[size_t(y)] ? p[size_t(x)] < p[size_t(y)] : x < y;
  });
  order.erase(std::unique(order.begin(), order.end(), [&p](int x, int y) { return p[size_t(x)] == p[size_t(y)]; }),
              order.end());
  auto turns = [&](int x, int y, int z) { return OrientationSign(p[size_t(x)], p[size_t(y)], p[size_t(z)], off) > 0; };
  std::vector<int> chain;
  for (int pass = 0; pass < 2; ++pass)
  {
    const size_t base = chain.size();
    for (size_t i = 0; i < order.size(); ++i)
    {
      const int q = pass == 0 ? order[i] : order[order.size() - 1 - i];
      while (chain.size() >= base + 2 && !turns(chain[chain.size() - 2], chain.back(), q)) chain.pop_back();
      chain.push_back(q);
    }
    chain.pop_back(); // the last is the first of the other pass
  }
  if (chain.size() < 3) return false;
  const size_t m = chain.size();
  for (size_t i = 1; i + 1 < m; ++i) triangles.push_back({chain[0], chain[i], chain[i + 1]});
  for (size_t i = 2; i < m; ++i) triangles.push_back({chain[1], chain[(i + 1) % m], chain[i]});
  return true;
}
} // namespace

int OrientationSign(const Vec &a, const Vec &b, const Vec &c, const Vec &d)
{
  double n[3], perm[3], det;
  PlaneOf(a, b, c, n, perm);
  const int side = BoundedSide(a, n, perm, d, det);
  return side != 0 ? side : ExactOrientation(a, b, c, d);
}


bool ExactConvexHull(const std::vector<Vec> &points, std::vector<std::array<int, 3>> &triangles)
{
  triangles.clear();
  for (const Vec &p : points)
    for (double x : p)
      if (!std::isfinite(x)) return false;
  if (points.size() < 3) return false;
  Hull hull(points);
  int a, b, c, d;
  if (!hull.Start(a, b, c, d)) return false;
  const bool built = d < 0 ? FlatHull(points, a, b, c, triangles) : hull.Build(a, b, c, d, triangles);
  if (!built) triangles.clear();
  return built;
}

} // namespace KorvaneLib
