// Scalar helpers and the vector members that go with them.

#include "support/math/Math3D.hpp"

#include "support/base/Trace.hpp"

#include <cmath>

float Sin(float angle)
{
  float s, c;
  SinCos(angle, s, c);
  return s;
}

float Cos(float angle)
{
  float s, c;
  SinCos(angle, s, c);
  return c;
}

float Sqrt(float x)
{
  return std::sqrt(x);
}

float FloatModulo(float x, float m)
{
  float c = Inv(m) * x;
  // Rounding c - 0.5 acts as a floor, so negative x also lands in the range of a positive m: x =
  // -1, m = 4 gives c = -0.25, r = -1 and 3. On an exact multiple the tie may give 0 or m. The
  // quotient must fit an int.
  int r = FastRoundToInt(c - 0.5f);
  return m * (c - float(r));
}

float AngleDifference(float a, float b)
{
  constexpr float Pi = 3.1415927f, TwoPi = 6.2831855f;
  float d = a - b;
  if (std::fabs(d) <= Pi) return d;
  float r = FloatModulo(d, TwoPi);
  // Folds the upper half turn to negative values: 3 and -3 differ by 6, which becomes about
  // -0.283.
  return r > Pi ? r - TwoPi : r;
}

float InterpolateClamped(float x, float x0, float x1, float y0, float y1)
{
  // These two exits also keep the division from meeting x0 == x1, where the result steps from y0
  // to y1.
  if (x <= x0) return y0;
  if (x >= x1) return y1;
  return y0 + (x - x0) / (x1 - x0) * (y1 - y0);
}

bool CheckFloat(float x)
{
  if (std::isfinite(x)) return true;
  TraceFailure("Non-finite number %g", double(x));
  return false;
}

// ---------------------------------------------------------------------------------------
// Vector3P

namespace
{
/// s * InvSqrt(s) of a squared length s; 0 when s is at most 2^-126.
float FastLength(float s)
{
  return s <= SmallestNormalFloat ? 0.0f : s * InvSqrt(s);
}
} // namespace

float Vector3P::NormalizeSize()
{
  float s = SquareSize();
  // Too short to normalize: the vector stays unchanged and 0 tells the caller so.
  if (s <= SmallestNormalFloat) return 0;
  float length = std::sqrt(s);
  *this *= 1.0f / length;
  return length;
}

float Vector3P::SinAngle(const Vector3P &other, const Vector3P &reference) const
{
  float p = SquareSize() * other.SquareSize();
  if (p <= 0) return 0;
  Vector3P c = CrossProduct(other);
  // The cross product's length over the product of both lengths is the sine without its sign; the
  // side on which reference lies supplies that.
  float result = InvSqrt(p) * FastLength(c.SquareSize());
  return c.DotProduct(reference) < 0 ? -result : result;
}

void Vector3P::Project(const Vector3P &onto, Vector3P &out) const
{
  // Dividing by the squared length means onto needn't be a unit vector, but it must not be zero.
  // (3, 4, 0) onto (2, 0, 0) gives 6 / 4 * 2 = 3 along X.
  out = onto * (DotProduct(onto) * (1.0f / onto.SquareSize()));
}

bool Vector3P::IsFinite() const
{
  // Stops at the first bad component, so one call traces at most one failure.
  return CheckFloat(_e[0]) && CheckFloat(_e[1]) && CheckFloat(_e[2]);
}

// Tests the components as three scale factors, not the length: (1, 1, 1) passes and (1, 0, 0)
// fails.
bool Vector3P::IsUnitScale() const
{
  for (float f : _e)
    if (!(f > 0.99999f && f < 1.00001f)) return false;
  return true;
}

void Vector3P::SetRotate(const Matrix4P &m, const Vector3P &v)
{
  *this = m.Orientation() * v;
}

Vector3P &Vector3P::Rotate(const Matrix4P &m, const Vector3P &v, Vector3P &out)
{
  out = m.Orientation() * v;
  return out;
}

void Vector3P::SetFastTransform(const Matrix4P &m, const Vector3P &v)
{
  *this = m.Orientation() * v + m.Position();
}

// Row vector times matrix, which equals the transpose times v; for a pure rotation that undoes it.
void Vector3P::SetMultiplyLeft(const Vector3P &v, const Matrix3P &m)
{
  *this = Vector3P(m.Aside().DotProduct(v), m.Up().DotProduct(v), m.Direction().DotProduct(v));
}

void SaturateMin(Vector3P &v, const Vector3P &w)
{
  for (int i = 0; i < 3; i++) SaturateMin(v[i], w[i]);
}

void SaturateMax(Vector3P &v, const Vector3P &w)
{
  for (int i = 0; i < 3; i++) SaturateMax(v[i], w[i]);
}

void VectorMin(Vector3P &out, const Vector3P &a, const Vector3P &b)
{
  out = Vector3P(FloatMin(a.X(), b.X()), FloatMin(a.Y(), b.Y()), FloatMin(a.Z(), b.Z()));
}

void VectorMax(Vector3P &out, const Vector3P &a, const Vector3P &b)
{
  out = Vector3P(FloatMax(a.X(), b.X()), FloatMax(a.Y(), b.Y()), FloatMax(a.Z(), b.Z()));
}
