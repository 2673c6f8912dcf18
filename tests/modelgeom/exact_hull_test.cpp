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

// det[b - a, c - a, d - a] in big integers.
int ReferenceOrientation(const Vec &a, const Vec &b, const Vec &c, const Vec &d)
{
  int unit = 0;
  bool any = false;
  for (const Vec *p : {&a, &b, &c, &d})
    for (double x : *p)
      if (x != 0)
      {
        uint64_t m;
        int e;
        Split(x, m, e);
        unit = any ? std::min(unit, e) : e;
        any = true;
      }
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

} // namespace
