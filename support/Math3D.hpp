#pragma once
// Single-precision 3D math for model data: vectors, 3x3 orientations, affine 4x3
// transforms, the table-driven reciprocal square root that every normalisation, cosine
// and distance goes through, fast float-to-int rounding and bounding boxes.
//
// Every result is a 32-bit IEEE float computed with plain single-precision operations
// (SSE on every build, no fused multiply-add), so that all builds give the same bits.
// Sines and cosines come from the library's own routine, not from the C run-time, whose
// last bits differ from one run-time to another.

#include <bit>
#include <cstdint>

/// Bit pattern a default-constructed vector or matrix holds in each component: a
/// signalling NaN, so that a value nobody set shows up as soon as it is used.
constexpr uint32_t UnsetFloatBits = 0x7F887F88u;

/// 2^-126, the smallest normal float: a squared length at or below it counts as zero.
constexpr float SmallestNormalFloat = 1.17549435e-38f;

/// Fast 1/sqrt(x) for a positive normal float: one lookup in InvSqrtTable and one
/// Newton-Raphson step. Exact at 1, 4 and 0.25; elsewhere within about 1e-7 relative.
/// Zero, negative, denormal, infinite and NaN inputs give meaningless values.
float InvSqrt(float x);

/// The upper 16 mantissa bits of 1/sqrt(x), rounded, for x in [0.5, 2), indexed by the
/// lowest exponent bit and the top 12 mantissa bits of x (16 KB); built by the early
/// start-up initialisers, before ordinary static objects.
constexpr int InvSqrtTableSize = 8192;
struct InvSqrtTableData
{
  uint16_t _entry[InvSqrtTableSize];
  InvSqrtTableData();
};
extern const InvSqrtTableData InvSqrtTable;

/// Rounds with the processor's current rounding mode (to nearest, ties to even, by
/// default) without a conversion instruction; valid for |x| < 2^22.
inline int FastRoundToInt(float x)
{
  float sum = x + 12582912.0f; // 1.5 * 2^23: the integer part lands in the low mantissa bits
  return int(std::bit_cast<uint32_t>(sum) & 0x7FFFFF) - 0x400000;
}

class Vector3P
{
  float _e[3];

public:
  /// All three components hold the unset marker (UnsetFloatBits).
  constexpr Vector3P()
      : _e{std::bit_cast<float>(UnsetFloatBits), std::bit_cast<float>(UnsetFloatBits),
           std::bit_cast<float>(UnsetFloatBits)}
  {
  }
  constexpr Vector3P(float x, float y, float z) : _e{x, y, z} {}

  constexpr float X() const { return _e[0]; }
  constexpr float Y() const { return _e[1]; }
  constexpr float Z() const { return _e[2]; }
  constexpr float &X() { return _e[0]; }
  constexpr float &Y() { return _e[1]; }
  constexpr float &Z() { return _e[2]; }
  constexpr float operator[](int i) const { return _e[i]; }
  constexpr float &operator[](int i) { return _e[i]; }

  Vector3P operator+(const Vector3P &b) const { return Vector3P(_e[0] + b._e[0], _e[1] + b._e[1], _e[2] + b._e[2]); }
  Vector3P operator-(const Vector3P &b) const { return Vector3P(_e[0] - b._e[0], _e[1] - b._e[1], _e[2] - b._e[2]); }
  Vector3P operator-() const { return Vector3P(-_e[0], -_e[1], -_e[2]); }
  Vector3P operator*(float f) const { return Vector3P(_e[0] * f, _e[1] * f, _e[2] * f); }
  Vector3P &operator+=(const Vector3P &b)
  {
    _e[0] += b._e[0], _e[1] += b._e[1], _e[2] += b._e[2];
    return *this;
  }
  Vector3P &operator-=(const Vector3P &b)
  {
    _e[0] -= b._e[0], _e[1] -= b._e[1], _e[2] -= b._e[2];
    return *this;
  }
  Vector3P &operator*=(float f)
  {
    _e[0] *= f, _e[1] *= f, _e[2] *= f;
    return *this;
  }

  float DotProduct(const Vector3P &b) const { return _e[0] * b._e[0] + _e[1] * b._e[1] + _e[2] * b._e[2]; }
  Vector3P CrossProduct(const Vector3P &b) const
  {
    return Vector3P(_e[1] * b._e[2] - _e[2] * b._e[1], _e[2] * b._e[0] - _e[0] * b._e[2],
                    _e[0] * b._e[1] - _e[1] * b._e[0]);
  }
  float SquareSize() const { return DotProduct(*this); }
  float Distance2(const Vector3P &b) const { return (*this - b).SquareSize(); }

  /// This vector times InvSqrt of its squared length; unchanged when the squared
  /// length is at most 2^-126.
  Vector3P Normalized() const;
  void Normalize();
  /// Cosine of the angle between the two vectors; 0 when either is zero.
  float CosAngle(const Vector3P &b) const;
  /// 0 when the squared distance is at most 2^-126.
  float Distance(const Vector3P &b) const;
};

/// Widens the box [min, max] to hold point, component by component. A bound that is NaN
/// (the unset marker) takes the point's value; a NaN point makes the bound NaN.
void UpdateMinMax(Vector3P &min, Vector3P &max, const Vector3P &point);

/// 3x3 orientation, stored as its three columns aside, up and direction. It applies to a
/// column vector v as M v; Get(i, j) is row i, column j.
class Matrix3P
{
  Vector3P _aside, _up, _direction;

public:
  /// Every element holds the unset marker.
  constexpr Matrix3P() = default;
  constexpr Matrix3P(const Vector3P &aside, const Vector3P &up, const Vector3P &direction)
      : _aside(aside), _up(up), _direction(direction)
  {
  }

  const Vector3P &Aside() const { return _aside; }
  const Vector3P &Up() const { return _up; }
  const Vector3P &Direction() const { return _direction; }
  Vector3P &Aside() { return _aside; }
  Vector3P &Up() { return _up; }
  Vector3P &Direction() { return _direction; }
  const Vector3P &Column(int j) const { return j == 0 ? _aside : j == 1 ? _up : _direction; }
  Vector3P &Column(int j) { return j == 0 ? _aside : j == 1 ? _up : _direction; }
  float Get(int i, int j) const { return Column(j)[i]; }
  float &Set(int i, int j) { return Column(j)[i]; }

  /// M v.
  Vector3P operator*(const Vector3P &v) const;

  void SetIdentity();
  void SetMultiply(const Matrix3P &a, const Matrix3P &b);
  void SetTranspose(const Matrix3P &m);
  /// Rotation by angle (radians) about axis, which need not be of unit length.
  void SetRotationAxis(const Vector3P &axis, float angle);
  void SetDirectionAndUp(const Vector3P &direction, const Vector3P &up);
  void SetDirectionAndAside(const Vector3P &direction, const Vector3P &aside);
  void SetUpAndDirection(const Vector3P &up, const Vector3P &direction);
  /// Inverse of a matrix whose rows are mutually orthogonal: the transpose with each
  /// column divided by the squared length of the matching row.
  void SetInverseScaled(const Matrix3P &m);
  /// Inverse of any matrix: the scaled transpose when the rows are orthogonal, else
  /// Gauss-Jordan elimination with partial pivoting. A singular matrix is not reported
  /// (a column without a pivot is skipped); the result is then not an inverse.
  void SetInverseGeneral(const Matrix3P &m);
};

/// The 3x3 identity.
extern const Matrix3P M3Identity;

/// Affine transform: an orientation and a position; maps p to orientation * p + position.
class Matrix4P
{
  Matrix3P _orientation;
  Vector3P _position;

public:
  /// Every element holds the unset marker.
  constexpr Matrix4P() = default;
  /// Twelve elements row by row; the fourth of each row is the position's component.
  constexpr Matrix4P(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13, float m20,
                     float m21, float m22, float m23)
      : _orientation(Vector3P(m00, m10, m20), Vector3P(m01, m11, m21), Vector3P(m02, m12, m22)),
        _position(m03, m13, m23)
  {
  }

  const Matrix3P &Orientation() const { return _orientation; }
  Matrix3P &Orientation() { return _orientation; }
  const Vector3P &Position() const { return _position; }
  Vector3P &Position() { return _position; }
  /// Row i, column j; column 3 is the position.
  float Get(int i, int j) const { return j == 3 ? _position[i] : _orientation.Get(i, j); }
  float &Set(int i, int j) { return j == 3 ? _position[i] : _orientation.Set(i, j); }

  void SetZero();
  void SetIdentity();
  void SetScale(float x, float y, float z);
  void SetTranslation(const Vector3P &v);
  void SetRotationX(float angle);
  void SetRotationY(float angle);
  void SetRotationZ(float angle);
  /// Inverse of a rigid transform (orthonormal orientation).
  void SetInverseRotation(const Matrix4P &m);
  /// Inverse of any affine transform (see Matrix3P::SetInverseGeneral).
  void SetInverseGeneral(const Matrix4P &m);
};

/// Element-wise difference of all twelve elements.
Matrix4P operator-(const Matrix4P &a, const Matrix4P &b);

/// All twelve elements 0.
extern const Matrix4P MZero;
/// Identity orientation, zero position.
extern const Matrix4P MIdentity;

static_assert(sizeof(Vector3P) == 12 && sizeof(Matrix3P) == 36 && sizeof(Matrix4P) == 48);
