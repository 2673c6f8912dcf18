// Element-wise matrix arithmetic, rotations, scale estimates and projections.

#include "support/math/Math3D.hpp"

#include <algorithm>
#include <cmath>

namespace
{
/// Applies f to the nine elements of r, a and b in the same places.
template <class F>
void EachElement(Matrix3P &r, const Matrix3P &a, const Matrix3P &b, F f)
{
  // An element of r is written only after the same element of a and b has been read, so r may be a
  // or b itself; the compound operators rely on this.
  for (int j = 0; j < 3; j++)
    for (int i = 0; i < 3; i++) r.Set(i, j) = f(a.Get(i, j), b.Get(i, j));
}

// The nine orientation elements go through the 3x3 overload and the position follows with the same
// f, so the implied fourth row takes no part.
template <class F>
void EachElement(Matrix4P &r, const Matrix4P &a, const Matrix4P &b, F f)
{
  EachElement(r.Orientation(), a.Orientation(), b.Orientation(), f);
  for (int i = 0; i < 3; i++) r.Position()[i] = f(a.Position()[i], b.Position()[i]);
}

float Plus(float x, float y) { return x + y; }
float Minus(float x, float y) { return x - y; }

Vector3P RowOf(const Matrix3P &m, int i)
{
  return Vector3P(m.Get(i, 0), m.Get(i, 1), m.Get(i, 2));
}
} // namespace

// ---------------------------------------------------------------------------------------
// Matrix3P

Matrix3P Matrix3P::operator*(const Matrix3P &other) const
{
  Matrix3P r;
  r.SetMultiply(*this, other);
  return r;
}

Matrix3P Matrix3P::operator+(const Matrix3P &other) const
{
  Matrix3P r;
  r.SetAdd(*this, other);
  return r;
}

Matrix3P Matrix3P::operator-(const Matrix3P &other) const
{
  Matrix3P r;
  EachElement(r, *this, other, Minus);
  return r;
}

Matrix3P &Matrix3P::operator+=(const Matrix3P &other)
{
  EachElement(*this, *this, other, Plus);
  return *this;
}

Matrix3P &Matrix3P::operator-=(const Matrix3P &other)
{
  EachElement(*this, *this, other, Minus);
  return *this;
}

Matrix3P &Matrix3P::operator*=(float s)
{
  SetScaled(*this, s);
  return *this;
}

void Matrix3P::SetAdd(const Matrix3P &a, const Matrix3P &b)
{
  EachElement(*this, a, b, Plus);
}

void Matrix3P::SetScaled(const Matrix3P &m, float s)
{
  // The helper wants two sources, so m is passed twice and the second value is ignored.
  EachElement(*this, m, m, [s](float x, float) { return x * s; });
}

void Matrix3P::AddScaled(const Matrix3P &m, float s)
{
  EachElement(*this, *this, m, [s](float x, float y) { return x + y * s; });
}

bool Matrix3P::IsFinite() const
{
  for (int j = 0; j < 3; j++)
    for (int i = 0; i < 3; i++)
      if (!std::isfinite(Get(i, j))) return false;
  return true;
}

void Matrix3P::SetRotationX(float angle)
{
  float s, c;
  SinCos(angle, s, c);
  *this = M3Identity;
  // The vectors are columns: Y goes to (0, c, s) and Z to (0, -s, c), while X keeps its identity
  // value.
  _up = Vector3P(0, c, s);
  _direction = Vector3P(0, -s, c);
}

void Matrix3P::SetRotationY(float angle)
{
  float s, c;
  SinCos(angle, s, c);
  *this = M3Identity;
  // A positive angle turns X towards Z here: a quarter turn takes (1, 0, 0) to (0, 0, 1).
  _aside = Vector3P(c, 0, s);
  _direction = Vector3P(-s, 0, c);
}

void Matrix3P::SetRotationZ(float angle)
{
  float s, c;
  SinCos(angle, s, c);
  *this = M3Identity;
  _aside = Vector3P(c, s, 0);
  _up = Vector3P(-s, c, 0);
}

void Matrix3P::SetCrossProduct(const Vector3P &v)
{
  *this = Matrix3P(Vector3P(0, v.Z(), -v.Y()), Vector3P(-v.Z(), 0, v.X()), Vector3P(v.Y(), -v.X(), 0));
}

float Matrix3P::Determinant() const
{
  // Cofactor expansion along the first row. The result is negative when the columns form a
  // mirrored basis.
  return Get(0, 0) * (Get(1, 1) * Get(2, 2) - Get(1, 2) * Get(2, 1)) -
         Get(0, 1) * (Get(1, 0) * Get(2, 2) - Get(1, 2) * Get(2, 0)) +
         Get(0, 2) * (Get(1, 0) * Get(2, 1) - Get(1, 1) * Get(2, 0));
}

// Mean of the squared row lengths, which equals the mean over the columns because both add up the
// same nine squares. For a diagonal of 1, 2, 3 it is (1 + 4 + 9) / 3, about 4.67.
float Matrix3P::Scale2() const
{
  float sum = RowOf(*this, 0).SquareSize() + RowOf(*this, 1).SquareSize() + RowOf(*this, 2).SquareSize();
  return float(double(sum) * (1.0 / 3.0));
}

float Matrix3P::InvScale() const
{
  float s2 = Scale2();
  // A zero matrix yields the neutral factor 1 instead of an infinite one. A uniform scale of 2 has
  // a mean square of 4 and gives about 0.5.
  return s2 <= 0 ? 1.0f : InvSqrt(s2);
}

void Matrix3P::SetScaleTo(float x)
{
  float s2 = Scale2();
  float f = 1;
  if (s2 > 0) f = InvSqrt(s2);
  // Written as a negation so that a NaN from InvSqrt is caught as well as a zero; either way the
  // matrix becomes x times the identity.
  if (!(f > 0))
  {
    *this = Matrix3P(Vector3P(x, 0, 0), Vector3P(0, x, 0), Vector3P(0, 0, x));
    return;
  }
  SetScaled(*this, x * f);
}

// Upper bound of the squared stretch, taken from the products of the columns with each other: no
// eigenvalue of that symmetric matrix exceeds its largest diagonal element plus two off-diagonal
// ones. Columns (1, 0, 0), (1, 1, 0), (0, 0, 1) give 2 + 2 * 1 = 4, while the true maximum is
// about 2.62.
float Matrix3P::MaxScale2Bound() const
{
  float lengths = std::max({_aside.SquareSize(), _up.SquareSize(), _direction.SquareSize()});
  float dots = std::max({std::fabs(_aside.DotProduct(_up)), std::fabs(_aside.DotProduct(_direction)),
                         std::fabs(_up.DotProduct(_direction))});
  return lengths + 2 * dots;
}

void Matrix3P::ScaleEstimates(float &mean2, float &bound2) const
{
  // Same quantity as Scale2, summed over columns in single precision, so the last digits may
  // differ.
  mean2 = (_aside.SquareSize() + _direction.SquareSize() + _up.SquareSize()) * 0.33333334f;
  bound2 = MaxScale2Bound();
}

bool Matrix3P::IsOrthogonal(Vector3P *lengths2) const
{
  float a2 = _aside.SquareSize(), u2 = _up.SquareSize();
  // Both lengths are inverted below, so a zero aside or up is refused first. A zero direction is
  // not refused.
  if (a2 == 0 || u2 == 0) return false;
  float invA = InvSqrt(a2), invU = InvSqrt(u2);
  // Dividing by one length leaves the projection of the other column on this one, and that is what
  // must stay under 0.001. The negated comparison also rejects NaN.
  if (!(std::fabs(_aside.DotProduct(_up)) * invA < 0.001f)) return false;
  if (!(std::fabs(_aside.DotProduct(_direction)) * invA < 0.001f)) return false;
  if (!(std::fabs(_up.DotProduct(_direction)) * invU < 0.001f)) return false;
  // Written only on success; on a false return the caller's vector keeps its old contents.
  if (lengths2) *lengths2 = Vector3P(a2, u2, _direction.SquareSize());
  return true;
}

// Relies on m having non-zero rows at right angles to each other. The inverse transpose is then
// each row divided by its squared length: a row (0, 2, 0) becomes (0, 0.5, 0). The result is
// collected in r, so m may be this matrix.
void Matrix3P::SetInverseTransposeScaled(const Matrix3P &m)
{
  Matrix3P r;
  for (int i = 0; i < 3; i++)
  {
    float size2 = RowOf(m, i).SquareSize();
    for (int j = 0; j < 3; j++) r.Set(i, j) = m.Get(i, j) / size2;
  }
  *this = r;
}

// ---------------------------------------------------------------------------------------
// Matrix4P

Matrix4P::Matrix4P(const Vector3P &translation)
{
  SetTranslation(translation);
}

Matrix4P::Matrix4P(const Vector3P &direction, const Vector3P &up)
{
  SetDirectionAndUpAtOrigin(direction, up);
}

Matrix4P Matrix4P::operator+(const Matrix4P &other) const
{
  Matrix4P r;
  r.SetAdd(*this, other);
  return r;
}

Matrix4P &Matrix4P::operator+=(const Matrix4P &other)
{
  EachElement(*this, *this, other, Plus);
  return *this;
}

Matrix4P &Matrix4P::operator-=(const Matrix4P &other)
{
  EachElement(*this, *this, other, Minus);
  return *this;
}

void Matrix4P::SetAdd(const Matrix4P &a, const Matrix4P &b)
{
  EachElement(*this, a, b, Plus);
}

void Matrix4P::SetScaled(const Matrix4P &m, float s)
{
  EachElement(*this, m, m, [s](float x, float) { return x * s; });
}

void Matrix4P::AddScaled(const Matrix4P &m, float s)
{
  EachElement(*this, *this, m, [s](float x, float y) { return x + y * s; });
}

bool Matrix4P::IsFinite() const
{
  // Tests the position with std::isfinite directly, because Vector3P::IsFinite would also trace a
  // failure.
  return _orientation.IsFinite() && std::isfinite(_position.X()) && std::isfinite(_position.Y()) &&
         std::isfinite(_position.Z());
}

// Adds the twelve stored elements, position included; a NaN in one of them makes the sum NaN.
float Matrix4P::SumElements() const
{
  float sum = 0;
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 4; j++) sum += Get(i, j);
  return sum;
}

// Stores the upper three rows of a projection whose implied fourth row is (0, 0, 1, 0), so w
// equals z. Depth becomes (z - 1) / z after the division: 0 at z = 1, 0.5 at z = 2, nearing 1 far
// away. Both a and b must be non-zero.
void Matrix4P::SetPerspective(float a, float b)
{
  SetScale(1.0f / a, 1.0f / b, 1);
  _position = Vector3P(0, 0, -1);
}

void Matrix4P::SetMultiplyByPerspective(const Matrix4P &a, const Matrix4P &p)
{
  const Matrix3P &o = a._orientation;
  Matrix4P r;
  r._orientation.Aside() = o * p._orientation.Aside();
  r._orientation.Up() = o * p._orientation.Up();
  // The implied fourth row of p is (0, 0, 1, 0), not (0, 0, 0, 1). The translation of a is
  // therefore added to the direction column and left out of the position, the reverse of an
  // ordinary product.
  r._orientation.Direction() = o * p._orientation.Direction() + a._position;
  r._position = o * p._position;
  *this = r;
}

void Matrix4P::SetDirectionAndUp(const Vector3P &direction, const Vector3P &up)
{
  _orientation.SetDirectionAndUp(direction, up);
}

void Matrix4P::SetDirectionAndUpAtOrigin(const Vector3P &direction, const Vector3P &up)
{
  _orientation.SetDirectionAndUp(direction, up);
  _position = Vector3P(0, 0, 0);
}

void Matrix4P::Orthonormalize()
{
  // Aside is not passed on: the basis is rebuilt from direction and up alone, and the position
  // stays as it was.
  _orientation.SetDirectionAndUp(_orientation.Direction(), _orientation.Up());
}

// Same columns as Matrix3P::SetRotationY, for a caller that already has the sine and cosine.
// Nothing checks that s * s + c * c is 1, and the position is reset.
void Matrix4P::SetRotationYSinCos(float s, float c)
{
  *this = MIdentity;
  _orientation.Aside() = Vector3P(c, 0, s);
  _orientation.Direction() = Vector3P(-s, 0, c);
}

void Matrix4P::SetInverseScaled(const Matrix4P &m)
{
  Matrix3P inverse;
  inverse.SetInverseScaled(m._orientation);
  SetInverseOf(inverse, m);
}

void Matrix4P::SetShiftedOrientation(const Vector3P &point, const Vector3P &direction, const Vector3P &up)
{
  // The shift stands on the right and so acts first: point moves to the origin, then the rotation
  // turns the space around it.
  Matrix4P rotation(direction, up), shift(-point);
  SetMultiply(rotation, shift);
}
