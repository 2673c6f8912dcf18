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
// x + y = a * b exactly (while the product stays in the normal range).
inline void TwoProduct(double a, double b, double &x, double &y)
{
  x = a * b;
  y = std::fma(a, b, -x);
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

} // namespace

int OrientationSign(const Vec &a, const Vec &b, const Vec &c, const Vec &d)
{
  const double ux = b[0] - a[0], uy = b[1] - a[1], uz = b[2] - a[2];
  const double vx = c[0] - a[0], vy = c[1] - a[1], vz = c[2] - a[2];
  const double wx = d[0] - a[0], wy = d[1] - a[1], wz = d[2] - a[2];
  const double p0 = uy * vz, q0 = uz * vy;
  const double p1 = uz * vx, q1 = ux * vz;
  const double p2 = ux * vy, q2 = uy * vx;
  const double det = wx * (p0 - q0) + wy * (p1 - q1) + wz * (p2 - q2);
  const double permanent = std::fabs(wx) * (std::fabs(p0) + std::fabs(q0)) +
                           std::fabs(wy) * (std::fabs(p1) + std::fabs(q1)) +
                           std::fabs(wz) * (std::fabs(p2) + std::fabs(q2));
  const double bound = Orient3Bound * permanent;
  if (det > bound) return 1;
  if (det < -bound) return -1;
  return ExactOrientation(a, b, c, d);
}

} // namespace KorvaneLib
