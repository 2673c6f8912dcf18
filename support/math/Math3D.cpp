#include "support/math/Math3D.hpp"

#include "support/base/EarlyInit.hpp"

#include <cmath>
#include <limits>
#include <utility>

// ---------------------------------------------------------------------------------------
// Reciprocal square root

constexpr InvSqrtTableData::InvSqrtTableData() : _entry()
{
  for (uint32_t i = 0; i < uint32_t(InvSqrtTableSize); i++)
  {
    // x spans [0.5, 2): entries 0-4095 cover [0.5, 1), entries 4096-8191 cover [1, 2)
    float x = std::bit_cast<float>((i | 0x7E000u) << 11);
    // A float square root is the double one rounded once more (the double result has
    // more than twice the bits); square roots and quotients are correctly rounded by
    // the compiler as by every run-time, so the bits are those a run-time would compute.
    float root = float(std::sqrt(double(x)));
    float y = 1.0f / root;
    _entry[i] = uint16_t((std::bit_cast<uint32_t>(y) + 32) >> 7);
  }
  // For x = 1 the exponent rule of InvSqrt gives exponent 126, so the entry must hold the
  // largest mantissa (just below 1.0) instead of the computed 0.
  _entry[4096] = 0xFFFF;
}

constinit const InvSqrtTableData InvSqrtTable;

float InvSqrt(float x)
{
  uint32_t bits = std::bit_cast<uint32_t>(x);
  uint32_t exponent = (bits >> 23) & 0xFF;
  uint32_t index = (bits >> 11) & 0x1FFF;
  uint32_t aBits = (((380 - exponent) / 2) << 23) | (uint32_t(InvSqrtTable._entry[index]) << 7);
  float a = std::bit_cast<float>(aBits);
  return a * (3.0f - x * a * a) * 0.5f; // one Newton-Raphson step
}

// ---------------------------------------------------------------------------------------
// Sine and cosine
//
// Computed in double with basic operations only (IEEE-exact on every build) and rounded
// to float once. Reduction by multiples of pi/2 split into three 33-bit parts (as in
// fdlibm), so q * part is exact for quadrant numbers below 2^20. Larger angles (where a
// float angle is coarser than 0.06 anyway) are first taken modulo 2 pi in double: fmod
// is exact on every run-time, so the result stays the same everywhere, only less
// accurate. Polynomials are the Taylor series,
// whose terms past the last one are below 1e-19 on [-pi/4, pi/4].

namespace
{
constexpr double TwoOverPi = 6.36619772367581382433e-01;
constexpr double TwoPi = 6.28318530717958647693;
constexpr double LargestReducedAngle = 1e6;
constexpr double PiOver2Part1 = 1.57079632673412561417e+00;
constexpr double PiOver2Part2 = 6.07710050630396597660e-11;
constexpr double PiOver2Part3 = 2.02226624871116645580e-21;

double SinKernel(double r)
{
  double r2 = r * r;
  double p = 1.0 / 121645100408832000.0; // 1/19!
  p = p * r2 - 1.0 / 355687428096000.0;  // 1/17!
  p = p * r2 + 1.0 / 1307674368000.0;    // 1/15!
  p = p * r2 - 1.0 / 6227020800.0;       // 1/13!
  p = p * r2 + 1.0 / 39916800.0;         // 1/11!
  p = p * r2 - 1.0 / 362880.0;           // 1/9!
  p = p * r2 + 1.0 / 5040.0;             // 1/7!
  p = p * r2 - 1.0 / 120.0;              // 1/5!
  p = p * r2 + 1.0 / 6.0;                // 1/3!
  return r - r * r2 * p;
}

double CosKernel(double r)
{
  double r2 = r * r;
  double p = -1.0 / 6402373705728000.0; // 1/18!
  p = p * r2 + 1.0 / 20922789888000.0;  // 1/16!
  p = p * r2 - 1.0 / 87178291200.0;     // 1/14!
  p = p * r2 + 1.0 / 479001600.0;       // 1/12!
  p = p * r2 - 1.0 / 3628800.0;         // 1/10!
  p = p * r2 + 1.0 / 40320.0;           // 1/8!
  p = p * r2 - 1.0 / 720.0;             // 1/6!
  p = p * r2 + 1.0 / 24.0;              // 1/4!
  p = p * r2 - 0.5;                     // 1/2!
  return 1.0 + r2 * p;
}

} // namespace

void SinCos(float angle, float &sinValue, float &cosValue)
{
  double x = angle;
  if (!std::isfinite(x))
  {
    sinValue = cosValue = std::numeric_limits<float>::quiet_NaN();
    return;
  }
  if (std::fabs(x) > LargestReducedAngle) x = std::fmod(x, TwoPi);
  double q = std::floor(x * TwoOverPi + 0.5);
  double r = ((x - q * PiOver2Part1) - q * PiOver2Part2) - q * PiOver2Part3;
  int quadrant = int(std::fmod(q, 4.0)); // exact; -3 to 3
  if (quadrant < 0) quadrant += 4;
  double s = SinKernel(r), c = CosKernel(r);
  switch (quadrant)
  {
  case 0: sinValue = float(s), cosValue = float(c); break;
  case 1: sinValue = float(c), cosValue = float(-s); break;
  case 2: sinValue = float(-s), cosValue = float(-c); break;
  default: sinValue = float(-c), cosValue = float(s); break;
  }
}

namespace
{

/// Component-wise: the bound takes the point unless the point lies beyond it (so a NaN
/// bound always takes the point and a NaN point always replaces the bound).
void TakeUnlessGreater(float &bound, float point)
{
  if (!(point > bound)) bound = point;
}
void TakeUnlessLess(float &bound, float point)
{
  if (!(point < bound)) bound = point;
}
} // namespace

// ---------------------------------------------------------------------------------------
// Vector3P

Vector3P Vector3P::Normalized() const
{
  float size2 = SquareSize();
  if (size2 <= SmallestNormalFloat) return *this;
  return *this * InvSqrt(size2);
}

void Vector3P::Normalize()
{
  *this = Normalized();
}

float Vector3P::CosAngle(const Vector3P &b) const
{
  float g = SquareSize() * b.SquareSize();
  if (g <= 0) return 0;
  return InvSqrt(g) * DotProduct(b);
}

float Vector3P::Distance(const Vector3P &b) const
{
  float s = Distance2(b);
  if (s <= SmallestNormalFloat) return 0;
  return s * InvSqrt(s);
}

void UpdateMinMax(Vector3P &min, Vector3P &max, const Vector3P &point)
{
  for (int i = 0; i < 3; i++)
  {
    TakeUnlessGreater(min[i], point[i]);
    TakeUnlessLess(max[i], point[i]);
  }
}

// ---------------------------------------------------------------------------------------
// Matrix3P

constinit const Matrix3P M3Identity(Vector3P(1, 0, 0), Vector3P(0, 1, 0), Vector3P(0, 0, 1));

Vector3P Matrix3P::operator*(const Vector3P &v) const
{
  return Vector3P(Get(0, 0) * v.X() + Get(0, 1) * v.Y() + Get(0, 2) * v.Z(),
                  Get(1, 0) * v.X() + Get(1, 1) * v.Y() + Get(1, 2) * v.Z(),
                  Get(2, 0) * v.X() + Get(2, 1) * v.Y() + Get(2, 2) * v.Z());
}

void Matrix3P::SetIdentity()
{
  *this = M3Identity;
}

void Matrix3P::SetMultiply(const Matrix3P &a, const Matrix3P &b)
{
  Matrix3P r;
  for (int j = 0; j < 3; j++) r.Column(j) = a * b.Column(j);
  *this = r;
}

void Matrix3P::SetTranspose(const Matrix3P &m)
{
  Matrix3P r;
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) r.Set(i, j) = m.Get(j, i);
  *this = r;
}

void Matrix3P::SetRotationAxis(const Vector3P &axis, float angle)
{
  Vector3P n = axis;
  n.Normalize();
  float s, c;
  SinCos(angle * 0.5f, s, c);
  float w = c, x = s * n.X(), y = s * n.Y(), z = s * n.Z();
  Set(0, 0) = 1 - 2 * y * y - 2 * z * z;
  Set(0, 1) = 2 * (x * y - w * z);
  Set(0, 2) = 2 * (x * z + w * y);
  Set(1, 0) = 2 * (x * y + w * z);
  Set(1, 1) = 1 - 2 * x * x - 2 * z * z;
  Set(1, 2) = 2 * (y * z - w * x);
  Set(2, 0) = 2 * (x * z - w * y);
  Set(2, 1) = 2 * (y * z + w * x);
  Set(2, 2) = 1 - 2 * x * x - 2 * y * y;
}

namespace
{
/// v with its part along the unit vector taken out, normalised.
Vector3P OrthoNormalized(const Vector3P &v, const Vector3P &unit)
{
  return (v - unit * unit.DotProduct(v)).Normalized();
}
} // namespace

// The inputs may be columns of this matrix: all is computed before anything is stored.

void Matrix3P::SetDirectionAndUp(const Vector3P &direction, const Vector3P &up)
{
  Vector3P d = direction.Normalized(), u = OrthoNormalized(up, d);
  *this = Matrix3P(u.CrossProduct(d), u, d);
}

void Matrix3P::SetDirectionAndAside(const Vector3P &direction, const Vector3P &aside)
{
  Vector3P d = direction.Normalized(), a = OrthoNormalized(aside, d);
  *this = Matrix3P(a, d.CrossProduct(a), d);
}

void Matrix3P::SetUpAndDirection(const Vector3P &up, const Vector3P &direction)
{
  Vector3P u = up.Normalized(), d = OrthoNormalized(direction, u);
  *this = Matrix3P(u.CrossProduct(d), u, d);
}

void Matrix3P::SetUpAndAside(const Vector3P &up, const Vector3P &aside)
{
  Vector3P u = up.Normalized(), a = OrthoNormalized(aside, u);
  *this = Matrix3P(a, u, a.CrossProduct(u));
}

namespace
{
Vector3P Row(const Matrix3P &m, int i)
{
  return Vector3P(m.Get(i, 0), m.Get(i, 1), m.Get(i, 2));
}
} // namespace

void Matrix3P::SetInverseScaled(const Matrix3P &m)
{
  Matrix3P r;
  for (int j = 0; j < 3; j++)
  {
    float size2 = Row(m, j).SquareSize();
    for (int i = 0; i < 3; i++) r.Set(i, j) = m.Get(j, i) / size2;
  }
  *this = r;
}

void Matrix3P::SetInverseGeneral(const Matrix3P &m)
{
  Matrix3P t, p;
  t.SetTranspose(m);
  p.SetMultiply(m, t);
  bool orthogonal = true;
  for (int i = 0; i < 3 && orthogonal; i++)
  {
    float limit = 1e-6f * std::fabs(p.Get(i, i));
    for (int j = 0; j < 3; j++)
      if (j != i && !(std::fabs(p.Get(i, j)) < limit)) orthogonal = false;
  }
  if (orthogonal)
  {
    SetInverseScaled(m);
    return;
  }

  // Gauss-Jordan elimination on rows, W = m reduced towards the identity while the same
  // row operations turn R = identity into the inverse.
  float w[3][3], r[3][3];
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) w[i][j] = m.Get(i, j), r[i][j] = M3Identity.Get(i, j);
  for (int c = 0; c < 3; c++)
  {
    int pivot = c;
    float largest = std::fabs(w[c][c]);
    for (int row = c + 1; row < 3; row++)
      if (std::fabs(w[row][c]) > largest) largest = std::fabs(w[row][c]), pivot = row;
    if (largest == 0) continue; // no pivot in this column: skip it
    for (int j = 0; j < 3; j++)
    {
      std::swap(w[c][j], w[pivot][j]);
      std::swap(r[c][j], r[pivot][j]);
    }
    float scale = 1.0f / w[c][c];
    for (int j = 0; j < 3; j++) w[c][j] *= scale, r[c][j] *= scale;
    for (int row = 0; row < 3; row++)
    {
      if (row == c) continue;
      float f = w[row][c];
      for (int j = 0; j < 3; j++) w[row][j] -= f * w[c][j], r[row][j] -= f * r[c][j];
    }
  }
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) Set(i, j) = r[i][j];
}

// ---------------------------------------------------------------------------------------
// Matrix4P

constinit const Matrix4P MZero(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
constinit const Matrix4P MIdentity(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0);

void Matrix4P::SetZero()
{
  *this = MZero;
}

void Matrix4P::SetIdentity()
{
  *this = MIdentity;
}

void Matrix4P::SetScale(float x, float y, float z)
{
  *this = MZero;
  Set(0, 0) = x;
  Set(1, 1) = y;
  Set(2, 2) = z;
}

void Matrix4P::SetTranslation(const Vector3P &v)
{
  *this = MIdentity;
  _position = v;
}

void Matrix4P::SetRotationX(float angle)
{
  float s, c;
  SinCos(angle, s, c);
  *this = MIdentity;
  _orientation.Up() = Vector3P(0, c, s);
  _orientation.Direction() = Vector3P(0, -s, c);
}

void Matrix4P::SetRotationY(float angle)
{
  float s, c;
  SinCos(angle, s, c);
  SetRotationYSinCos(s, c);
}

void Matrix4P::SetRotationZ(float angle)
{
  float s, c;
  SinCos(angle, s, c);
  *this = MIdentity;
  _orientation.Aside() = Vector3P(c, s, 0);
  _orientation.Up() = Vector3P(-s, c, 0);
}

void Matrix4P::SetInverseOf(const Matrix3P &inverse, const Matrix4P &m)
{
  Vector3P position = -(inverse * m._position); // before m, which may be this, changes
  _orientation = inverse;
  _position = position;
}

void Matrix4P::SetInverseRotation(const Matrix4P &m)
{
  Matrix3P inverse;
  inverse.SetTranspose(m._orientation);
  SetInverseOf(inverse, m);
}

void Matrix4P::SetInverseGeneral(const Matrix4P &m)
{
  Matrix3P inverse;
  inverse.SetInverseGeneral(m._orientation);
  SetInverseOf(inverse, m);
}

void Matrix4P::SetMultiply(const Matrix4P &a, const Matrix4P &b)
{
  for (int j = 0; j < 3; j++) _orientation.Column(j) = a._orientation * b._orientation.Column(j);
  _position = a._orientation * b._position + a._position;
}

Vector3P Matrix4P::TransformPoint(const Vector3P &p) const
{
  return _orientation * p + _position;
}

Matrix4P operator-(const Matrix4P &a, const Matrix4P &b)
{
  Matrix4P r;
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 4; j++) r.Set(i, j) = a.Get(i, j) - b.Get(i, j);
  return r;
}
