// The exact orientation test against a plain big-integer determinant, and the exact
// convex hull's promises (ExactHull.hpp) on small clouds made to be hard: duplicates,
// points a ulp apart, coplanar and collinear runs, grids, far points, flat sets.

#include "modellib/tools/hull/ExactHull.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{

using namespace KorvaneLib;
using DoubleVector::Vec;

// ---------------------------------------------------------------------------------
// A plain signed big integer: enough to hold every double as an integer multiple of the
// smallest power of two among a few of them, and products of three such.
struct Big
{
  bool negative = false;
  std::vector<uint32_t> mag; // little-endian, no leading zero limbs

  static int Compare(const std::vector<uint32_t> &a, const std::vector<uint32_t> &b)
  {
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    for (size_t i = a.size(); i-- > 0;)
      if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    return 0;
  }
  static void Trim(std::vector<uint32_t> &a)
  {
    while (!a.empty() && a.back() == 0) a.pop_back();
  }
  static std::vector<uint32_t> Add(const std::vector<uint32_t> &a, const std::vector<uint32_t> &b)
  {
    std::vector<uint32_t> r(std::max(a.size(), b.size()) + 1, 0);
    uint64_t carry = 0;
    for (size_t i = 0; i < r.size(); ++i)
    {
      uint64_t s = carry + (i < a.size() ? a[i] : 0) + (i < b.size() ? b[i] : 0);
      r[i] = uint32_t(s);
      carry = s >> 32;
    }
    Trim(r);
    return r;
  }
  // a - b with a >= b
  static std::vector<uint32_t> Subtract(const std::vector<uint32_t> &a, const std::vector<uint32_t> &b)
  {
    std::vector<uint32_t> r(a.size(), 0);
    int64_t borrow = 0;
    for (size_t i = 0; i < a.size(); ++i)
    {
      int64_t s = int64_t(a[i]) - borrow - (i < b.size() ? int64_t(b[i]) : 0);
      borrow = s < 0;
      r[i] = uint32_t(s + (borrow << 32));
    }
    Trim(r);
    return r;
  }
  friend Big operator+(const Big &a, const Big &b)
  {
    Big r;
    if (a.negative == b.negative)
    {
      r.mag = Add(a.mag, b.mag);
      r.negative = a.negative;
    }
    else if (Compare(a.mag, b.mag) >= 0)
    {
      r.mag = Subtract(a.mag, b.mag);
      r.negative = a.negative;
    }
    else
    {
      r.mag = Subtract(b.mag, a.mag);
      r.negative = b.negative;
    }
    if (r.mag.empty()) r.negative = false;
    return r;
  }
  friend Big operator-(const Big &a, const Big &b)
  {
    Big nb = b;
    if (!nb.mag.empty()) nb.negative = !nb.negative;
    return a + nb;
  }
  friend Big operator*(const Big &a, const Big &b)
  {
    Big r;
    if (a.mag.empty() || b.mag.empty()) return r;
    std::vector<uint64_t> acc(a.mag.size() + b.mag.size() + 1, 0);
    for (size_t i = 0; i < a.mag.size(); ++i)
    {
      uint64_t carry = 0;
      for (size_t j = 0; j < b.mag.size(); ++j)
      {
        uint64_t t = uint64_t(a.mag[i]) * b.mag[j] + acc[i + j] + carry;
        acc[i + j] = uint32_t(t);
        carry = t >> 32;
      }
      for (size_t k = i + b.mag.size(); carry; ++k)
      {
        uint64_t t = acc[k] + carry;
        acc[k] = uint32_t(t);
        carry = t >> 32;
      }
    }
    r.mag.assign(acc.begin(), acc.end());
    Trim(r.mag);
    r.negative = a.negative != b.negative;
    return r;
  }
  int Sign() const { return mag.empty() ? 0 : negative ? -1 : 1; }
};

// x = m * 2^e with m an integer (0 for x == 0).
void Split(double x, uint64_t &m, int &e)
{
  int k = 0;
  const double f = std::frexp(std::fabs(x), &k);
  m = uint64_t(std::ldexp(f, 53));
  e = k - 53;
}

// x / 2^unit as a big integer (exact: unit is at most x's lowest exponent).
Big ToBig(double x, int unit)
{
  Big r;
  if (x == 0) return r;
  uint64_t m;
  int e;
  Split(x, m, e);
  const int shift = e - unit;
  r.mag.assign(size_t(shift / 32 + 3), 0);
  const size_t limb = size_t(shift / 32);
  const int bit = shift % 32;
  // m (53 bits) shifted by bit spans three limbs
  r.mag[limb] = uint32_t(m << bit);
  r.mag[limb + 1] = uint32_t(m >> (32 - bit));
  r.mag[limb + 2] = uint32_t(bit == 0 ? 0 : m >> (64 - bit));
  Big::Trim(r.mag);
  r.negative = x < 0;
  return r;
}

// The lowest exponent e of the points' coordinates as m * 2^e (Split), so that each is a
// whole number of 2^e (0 when all are 0).
int LowestExponent(std::initializer_list<const Vec *> points)
{
  int unit = 0;
  bool any = false;
  for (const Vec *p : points)
    for (double x : *p)
      if (x != 0)
      {
        uint64_t m;
        int e;
        Split(x, m, e);
        unit = any ? std::min(unit, e) : e;
        any = true;
      }
  return unit;
}

// det[b - a, c - a, d - a] in big integers.
int ReferenceOrientation(const Vec &a, const Vec &b, const Vec &c, const Vec &d)
{
  const int unit = LowestExponent({&a, &b, &c, &d});
  Big u[3], v[3], w[3];
  for (int k = 0; k < 3; ++k)
  {
    const Big ak = ToBig(a[k], unit);
    u[k] = ToBig(b[k], unit) - ak;
    v[k] = ToBig(c[k], unit) - ak;
    w[k] = ToBig(d[k], unit) - ak;
  }
  const Big det = w[0] * (u[1] * v[2] - u[2] * v[1]) + w[1] * (u[2] * v[0] - u[0] * v[2]) +
                  w[2] * (u[0] * v[1] - u[1] * v[0]);
  return det.Sign();
}

// The naive double determinant's sign, to show which cases it gets wrong.
int NaiveOrientation(const Vec &a, const Vec &b, const Vec &c, const Vec &d)
{
  const Vec u = DoubleVector::Sub(b, a), v = DoubleVector::Sub(c, a), w = DoubleVector::Sub(d, a);
  const double det = DoubleVector::Dot(DoubleVector::Cross(u, v), w);
  return det > 0 ? 1 : det < 0 ? -1 : 0;
}

double Ulps(double x, int k)
{
  for (; k > 0; --k) x = std::nextafter(x, HUGE_VAL);
  for (; k < 0; ++k) x = std::nextafter(x, -HUGE_VAL);
  return x;
}

std::string Show(const Vec &p)
{
  char text[128];
  std::snprintf(text, sizeof text, "(%a, %a, %a)", p[0], p[1], p[2]);
  return text;
}

constexpr double FloatMax = 3.4028234663852886e38;
constexpr double FloatTiny = 1.401298464324817e-45; // the smallest float denormal

// Each case with the sign it must give; the big-integer determinant agrees with every one.
TEST(ExactHull, OrientationSignOfTrickyCases)
{
  const double third = 1.0 / 3;
  struct Case
  {
    const char *what;
    Vec a, b, c, d;
    int sign;
  };
  const Case cases[] = {
    {"unit tetrahedron", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 1},
    {"below", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}, -1},
    {"lattice point in the plane", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {3, 7, 0}, 0},
    // d = a + 2 (b - a) + 3 (c - a)
    {"tilted lattice plane", {1, 2, 3}, {4, 6, 8}, {-2, 5, 1}, {-2, 19, 7}, 0},
    {"a repeated corner", {1, 2, 3}, {1, 2, 3}, {5, 6, 7}, {8, 9, 1}, 0},
    {"d on a corner", {1, 2, 3}, {4, 5, 7}, {5, 6, 7}, {5, 6, 7}, 0},
    // (1/3, 1/3, 1/3) rounded lies just below x + y + z = 1; a ulp up on z puts it
    // exactly on the plane, another across it
    {"a third, below the slanted plane", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {third, third, third}, -1},
    {"a third, a ulp up", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {third, third, Ulps(third, 1)}, 0},
    {"a third, two ulps up", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {third, third, Ulps(third, 2)}, 1},
    {"float max corners, origin", {FloatMax, 0, 0}, {0, FloatMax, 0}, {0, 0, FloatMax}, {0, 0, 0}, -1},
    {"float max plane, a denormal above it", {FloatMax, 0, FloatMax}, {-FloatMax, 0, FloatMax}, {0, FloatMax, FloatMax},
     {0, 0, FloatMax}, 0},
    {"float max wide, denormal high", {-FloatMax, -FloatMax, 0}, {FloatMax, -FloatMax, 0}, {0, FloatMax, 0},
     {FloatTiny, FloatTiny, FloatTiny}, 1},
    {"float max wide, denormal low", {-FloatMax, -FloatMax, 0}, {FloatMax, -FloatMax, 0}, {0, FloatMax, 0},
     {FloatTiny, FloatTiny, -FloatTiny}, -1},
    {"denormal tetrahedron", {0, 0, 0}, {FloatTiny, 0, 0}, {0, FloatTiny, 0}, {0, 0, FloatTiny}, 1},
    {"denormal plane, far point in it", {0, 0, 0}, {FloatTiny, 0, 0}, {0, FloatTiny, 0}, {FloatMax, -FloatMax, 0}, 0},
    // a huge offset shared by all four: the differences cancel it exactly
    {"far shifted lattice", {1e30, 1e30, 1e30}, {1e30 + 0x1p50, 1e30, 1e30}, {1e30, 1e30 + 0x1p50, 1e30},
     {1e30 + 0x1p51, 1e30 + 0x1p51, 1e30}, 0},
    {"far shift, tiny point above", {1e30, 0, 0}, {1e30 + 0x1p50, 0, 0}, {1e30, 1, 0}, {0, 0, FloatTiny}, 1},
  };
  for (const Case &t : cases)
  {
    EXPECT_EQ(ReferenceOrientation(t.a, t.b, t.c, t.d), t.sign) << t.what;
    EXPECT_EQ(OrientationSign(t.a, t.b, t.c, t.d), t.sign) << t.what;
    // swapping two corners turns the sign
    EXPECT_EQ(OrientationSign(t.b, t.a, t.c, t.d), -t.sign) << t.what;
    EXPECT_EQ(OrientationSign(t.a, t.c, t.b, t.d), -t.sign) << t.what;
  }
}

// Random quadruples of floats, d near the plane of a, b, c (moved a few ulps from where
// float arithmetic or an integer lattice puts it), at magnitudes from denormals to float max, mixed and
// alike: every sign is the big-integer determinant's; the plain double determinant gets
// some of them wrong.
TEST(ExactHull, OrientationSignMatchesBigIntegersOnNearCoplanarPoints)
{
  std::mt19937 random(2024);
  std::uniform_real_distribution<float> unit(-1, 1);
  std::uniform_int_distribution<int> exponent(-149, 127), ulps(-3, 3), pick(0, 5);
  auto scaled = [&](int e) { return double(std::ldexp(unit(random), e)); };
  int naiveWrong = 0;
  for (int round = 0; round < 3000; ++round)
  {
    const int kind = pick(random);
    // one magnitude for all, or each coordinate its own
    const int e = std::uniform_int_distribution<int>(-120, 120)(random);
    auto coordinate = [&] { return kind < 3 ? scaled(e) : scaled(exponent(random)); };
    Vec a, b, c, d;
    if (kind == 5)
    {
      // an integer lattice scaled by a power of two: d lies exactly in the plane
      std::uniform_int_distribution<int> small(-1000, 1000), step(-4, 4);
      for (Vec *p : {&a, &b, &c})
        for (double &x : *p) x = std::ldexp(double(small(random)), std::min(e, 100));
      const int i = step(random), j = step(random);
      for (int k = 0; k < 3; ++k) d[k] = a[k] + i * (b[k] - a[k]) + j * (c[k] - a[k]);
    }
    else
    {
      for (Vec *p : {&a, &b, &c})
        for (double &x : *p) x = coordinate();
      const float s = unit(random), t = unit(random);
      for (int k = 0; k < 3; ++k)
      {
        float x = float(a[k]) + s * (float(b[k]) - float(a[k])) + t * (float(c[k]) - float(a[k]));
        if (!std::isfinite(x)) x = float(a[k]);
        d[k] = x;
      }
    }
    const int k = round % 3;
    float moved = float(d[size_t(k)]);
    for (int step = ulps(random); step != 0; step += step > 0 ? -1 : 1)
      moved = std::nextafter(moved, step > 0 ? HUGE_VALF : -HUGE_VALF);
    d[size_t(k)] = moved;
    if (!std::isfinite(moved)) continue;
    const int expected = ReferenceOrientation(a, b, c, d);
    ASSERT_EQ(OrientationSign(a, b, c, d), expected) << round << " " << Show(a) << Show(b) << Show(c) << Show(d);
    // an even permutation of the four keeps the sign
    ASSERT_EQ(OrientationSign(d, c, b, a), expected) << round;
    naiveWrong += NaiveOrientation(a, b, c, d) != expected;
  }
  EXPECT_GT(naiveWrong, 0);
}


// ---------------------------------------------------------------------------------
// The hull.

using Triangles = std::vector<std::array<int, 3>>;

// The sign of (p - a) . (b - a), exactly.
int DotSign(const Vec &a, const Vec &b, const Vec &p)
{
  const int unit = LowestExponent({&a, &b, &p});
  Big sum;
  for (int k = 0; k < 3; ++k)
  {
    const Big ak = ToBig(a[k], unit);
    sum = sum + (ToBig(p[k], unit) - ak) * (ToBig(b[k], unit) - ak);
  }
  return sum.Sign();
}

// Points off the plane of a, b, c (not collinear): a moved along each axis; at least one
// leaves the plane.
Vec OffPlane(const Vec &a, const Vec &b, const Vec &c)
{
  for (int k = 0; k < 3; ++k)
  {
    Vec o = a;
    o[size_t(k)] += std::max(std::fabs(a[size_t(k)]), 1.0);
    if (OrientationSign(a, b, c, o) != 0) return o;
  }
  ADD_FAILURE() << "no point off the plane";
  return a;
}

bool Collinear3(const Vec &a, const Vec &b, const Vec &p)
{
  for (int k = 0; k < 3; ++k)
  {
    Vec o = a;
    o[size_t(k)] += std::max(std::fabs(a[size_t(k)]), 1.0);
    if (OrientationSign(a, b, p, o) != 0) return false;
  }
  return true;
}

// Whether p lies in the convex hull of the points others (distinct from p), by
// Caratheodory: on a segment, in a triangle or in a tetrahedron of them.
bool InHullOfOthers(const std::vector<Vec> &pts, const std::vector<int> &others, const Vec &p)
{
  const size_t m = others.size();
  for (size_t i = 0; i < m; ++i)
    for (size_t j = i + 1; j < m; ++j)
    {
      const Vec &a = pts[size_t(others[i])], &b = pts[size_t(others[j])];
      if (Collinear3(a, b, p) && DotSign(a, b, p) >= 0 && DotSign(b, a, p) >= 0) return true;
      for (size_t k = j + 1; k < m; ++k)
      {
        const Vec &c = pts[size_t(others[k])];
        if (Collinear3(a, b, c)) continue;
        if (OrientationSign(a, b, c, p) == 0)
        {
          const Vec o = OffPlane(a, b, c);
          const int side = OrientationSign(a, b, c, o);
          if (OrientationSign(a, b, p, o) * side >= 0 && OrientationSign(b, c, p, o) * side >= 0 &&
              OrientationSign(c, a, p, o) * side >= 0)
            return true;
        }
        for (size_t l = k + 1; l < m; ++l)
        {
          const Vec &d = pts[size_t(others[l])];
          const int side = OrientationSign(a, b, c, d);
          if (side == 0) continue;
          if (OrientationSign(p, b, c, d) * side >= 0 && OrientationSign(a, p, c, d) * side >= 0 &&
              OrientationSign(a, b, p, d) * side >= 0 && OrientationSign(a, b, c, p) * side >= 0)
            return true;
        }
      }
    }
  return false;
}

// The corners the hull must have: of each set of equal points the first, where it does
// not lie in the hull of the other distinct points.
std::set<int> BruteCorners(const std::vector<Vec> &pts)
{
  std::vector<int> distinct;
  for (size_t i = 0; i < pts.size(); ++i)
    if (std::find_if(distinct.begin(), distinct.end(), [&](int j) { return pts[size_t(j)] == pts[i]; }) ==
        distinct.end())
      distinct.push_back(int(i));
  std::set<int> corners;
  for (int i : distinct)
  {
    std::vector<int> others;
    for (int j : distinct)
      if (j != i) others.push_back(j);
    if (!InHullOfOthers(pts, others, pts[size_t(i)])) corners.insert(i);
  }
  return corners;
}

// The promises of ExactConvexHull for a hull it found: indices in range, a closed
// surface (each directed edge once, its reverse once), every point inside or on every
// triangle's plane, Euler's V - E + F = 2; for a solid hull, every corner where at
// least three planes of its triangles meet (not on a face or an edge of the hull).
void CheckHull(const std::vector<Vec> &pts, const Triangles &triangles, const std::string &what)
{
  ASSERT_FALSE(triangles.empty()) << what;
  std::map<std::pair<int, int>, int> edges;
  std::set<int> vertices;
  for (const auto &t : triangles)
  {
    for (int k = 0; k < 3; ++k)
    {
      ASSERT_TRUE(t[size_t(k)] >= 0 && size_t(t[size_t(k)]) < pts.size()) << what;
      vertices.insert(t[size_t(k)]);
      ++edges[{t[size_t(k)], t[size_t((k + 1) % 3)]}];
    }
    ASSERT_TRUE(t[0] != t[1] && t[1] != t[2] && t[0] != t[2]) << what;
  }
  for (const auto &[edge, count] : edges)
  {
    ASSERT_EQ(count, 1) << what << " edge " << edge.first << " " << edge.second;
    ASSERT_EQ(edges.count({edge.second, edge.first}), 1u) << what << " edge " << edge.first << " " << edge.second;
  }
  EXPECT_EQ(int(vertices.size()) - int(edges.size() / 2) + int(triangles.size()), 2) << what;
  bool flat = true;
  for (const auto &t : triangles)
    for (size_t p = 0; p < pts.size(); ++p)
    {
      const int side = OrientationSign(pts[size_t(t[0])], pts[size_t(t[1])], pts[size_t(t[2])], pts[p]);
      ASSERT_LE(side, 0) << what << " point " << p;
      flat = flat && side == 0;
    }
  if (flat) return;
  for (int v : vertices)
  {
    // the distinct planes of the triangles around v
    std::vector<std::array<int, 3>> planes;
    for (const auto &t : triangles)
    {
      if (t[0] != v && t[1] != v && t[2] != v) continue;
      bool known = false;
      for (const auto &q : planes)
        known = known || (OrientationSign(pts[size_t(q[0])], pts[size_t(q[1])], pts[size_t(q[2])], pts[size_t(t[0])]) == 0 &&
                          OrientationSign(pts[size_t(q[0])], pts[size_t(q[1])], pts[size_t(q[2])], pts[size_t(t[1])]) == 0 &&
                          OrientationSign(pts[size_t(q[0])], pts[size_t(q[1])], pts[size_t(q[2])], pts[size_t(t[2])]) == 0);
      if (!known) planes.push_back(t);
    }
    EXPECT_GE(planes.size(), 3u) << what << " corner " << v << " lies on a face or an edge of the hull";
  }
}

// Small clouds of floats made to be hard, by kind.
class Clouds
{
public:
  explicit Clouds(uint32_t seed) : _random(seed) {}

  std::vector<Vec> Make(int kind, int count)
  {
    std::vector<Vec> pts;
    std::uniform_int_distribution<int> pickOne(0, 1 << 20);
    auto pick = [&](int n) { return pickOne(_random) % n; };
    auto grid = [&](int n) { return double(pick(n)); };
    const Vec base = {Float(), Float(), Float()};
    const Vec u = {grid(5) - 2, grid(5) - 2, grid(5) - 2}, v = {grid(5) - 2, grid(5) - 2, grid(5) - 2};
    while (int(pts.size()) < count)
    {
      // duplicates and twins need a point before them
      int what = kind == 0 ? pick(8) : kind;
      if (pts.empty() && (what == 1 || what == 2)) what = 7;
      Vec p;
      switch (what)
      {
      case 1: // an exact duplicate
        p = pts[size_t(pick(int(pts.size())))];
        break;
      case 2: // a near twin: a coordinate a float ulp away
        p = pts[size_t(pick(int(pts.size())))];
        {
          const size_t k = size_t(pick(3));
          p[k] = std::nextafter(float(p[k]), pick(2) ? HUGE_VALF : -HUGE_VALF);
        }
        break;
      case 3: // in the plane through base along u and v (small integers: exact)
        for (int k = 0; k < 3; ++k) p[size_t(k)] = std::floor(base[size_t(k)]) + (grid(7) - 3) * u[size_t(k)];
        {
          const double t = grid(7) - 3;
          for (int k = 0; k < 3; ++k) p[size_t(k)] += t * v[size_t(k)];
        }
        break;
      case 4: // on the line through base along u
      {
        const double t = grid(9) - 4;
        for (int k = 0; k < 3; ++k) p[size_t(k)] = std::floor(base[size_t(k)]) + t * u[size_t(k)];
        break;
      }
      case 5: // a grid point
        p = {grid(3), grid(3), grid(3)};
        break;
      case 6: // a far point
      {
        const double scale = std::pow(10.0, 5 + pick(26));
        p = {double(float(Float() * scale)), double(float(Float() * scale)), double(float(Float() * scale))};
        break;
      }
      default: // anywhere near
        p = {Float(), Float(), Float()};
        break;
      }
      pts.push_back(p);
    }
    return pts;
  }

  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(_random); }

private:
  double Float() { return double(std::uniform_real_distribution<float>(-4, 4)(_random)); }
  std::mt19937 _random;
};

const char *const KindNames[] = {"mixed", "duplicates", "near twins", "coplanar", "collinear", "grid", "far", "near"};

// Small clouds of every kind, alone and mixed: the promises hold, the corners are
// exactly the points outside the hull of the others (the first of equal points), and a
// second run gives the same triangles. Only points on a line give no hull.
TEST(ExactHull, SmallCloudsKeepTheContractAndTheTrueCorners)
{
  Clouds clouds(77);
  for (int round = 0; round < 1200; ++round)
  {
    const int kind = round % 8;
    const int count = 4 + clouds.Pick(7);
    std::vector<Vec> pts = clouds.Make(kind, count);
    // a few mixed clouds get a far point or a point off a flat kind
    if (kind == 0 && round % 3 == 0) pts.push_back({1e30, -1e30, 3e29});
    const std::string what = std::string(KindNames[kind]) + " round " + std::to_string(round);
    Triangles triangles;
    const bool found = ExactConvexHull(pts, triangles);
    const std::set<int> corners = BruteCorners(pts);
    if (!found)
    {
      EXPECT_TRUE(triangles.empty()) << what;
      EXPECT_LE(corners.size(), 2u) << what;
      continue;
    }
    CheckHull(pts, triangles, what);
    std::set<int> used;
    for (const auto &t : triangles) used.insert(t.begin(), t.end());
    EXPECT_EQ(used, corners) << what;
    Triangles again;
    ASSERT_TRUE(ExactConvexHull(pts, again));
    EXPECT_EQ(again, triangles) << what;
  }
}

// Larger clouds (20 to 300 points) of mixed kinds, of a grid's massive coplanarity, and
// of a sphere with a few far points: the promises hold.
TEST(ExactHull, LargerCloudsKeepTheContract)
{
  Clouds clouds(4242);
  std::mt19937 random(5);
  std::normal_distribution<float> normal;
  for (int round = 0; round < 150; ++round)
  {
    const int kind = round % 3;
    std::vector<Vec> pts;
    if (kind < 2) pts = clouds.Make(kind == 0 ? 0 : 5, 20 + clouds.Pick(280));
    else
    {
      for (int i = 0; i < 200; ++i)
      {
        const float x = normal(random), y = normal(random), z = normal(random);
        const float length = std::sqrt(x * x + y * y + z * z);
        pts.push_back({double(x / length), double(y / length), double(z / length)});
      }
      pts.push_back({1e20, 0, 0});
      pts.push_back({-1e25, 1e5, 0});
    }
    Triangles triangles;
    ASSERT_TRUE(ExactConvexHull(pts, triangles)) << round;
    CheckHull(pts, triangles, "round " + std::to_string(round));
  }
}

// Flat and straight sets, by hand: a square with points on its edges, inside and
// repeated is its four first corners, fanned once each side; points on a line, two
// distinct points and fewer than three points are no hull.
TEST(ExactHull, FlatAndStraightSets)
{
  const std::vector<Vec> square = {{1, 1, 5}, {0, 0, 5}, {2, 0, 5}, {2, 2, 5}, {0, 2, 5}, {1, 0, 5}, {0, 0, 5}, {2, 1, 5}};
  Triangles triangles;
  ASSERT_TRUE(ExactConvexHull(square, triangles));
  CheckHull(square, triangles, "square");
  std::set<int> used;
  for (const auto &t : triangles) used.insert(t.begin(), t.end());
  EXPECT_EQ(used, (std::set<int>{1, 2, 3, 4}));
  EXPECT_EQ(triangles.size(), 4u);

  const std::vector<std::vector<Vec>> none = {
    {},
    {{1, 2, 3}},
    {{1, 2, 3}, {4, 5, 6}},
    {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}},
    {{1, 2, 3}, {4, 5, 6}, {1, 2, 3}, {4, 5, 6}},
    {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {-5, -5, -5}, {1e30, 1e30, 1e30}},
    {{0, 0, 0}, {1, 2, 3}, {NAN, 0, 0}, {0, 0, 1}},
  };
  for (size_t i = 0; i < none.size(); ++i)
  {
    triangles = {{0, 1, 2}};
    EXPECT_FALSE(ExactConvexHull(none[i], triangles)) << i;
    EXPECT_TRUE(triangles.empty()) << i;
  }
}

// A cube of 27 lattice points (every one on a face or an edge but the corners and the
// centre) and the same cube with its points repeated in reverse order: the eight first
// corners, two triangles on each side.
TEST(ExactHull, CubeLatticeHasOnlyItsCorners)
{
  std::vector<Vec> pts;
  for (int x = 0; x < 3; ++x)
    for (int y = 0; y < 3; ++y)
      for (int z = 0; z < 3; ++z) pts.push_back({double(x), double(y), double(z)});
  const size_t single = pts.size();
  for (size_t i = single; i-- > 0;) pts.push_back(pts[i]);
  Triangles triangles;
  ASSERT_TRUE(ExactConvexHull(pts, triangles));
  CheckHull(pts, triangles, "cube");
  EXPECT_EQ(triangles.size(), 12u);
  std::set<int> used;
  for (const auto &t : triangles) used.insert(t.begin(), t.end());
  EXPECT_EQ(used, (std::set<int>{0, 2, 6, 8, 18, 20, 24, 26}));
}

} // namespace
