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
/// signalling NaN, so that a value nobody set shows up as soon as it is used. The
/// operators that build a new matrix fill it with this pattern before writing it.
constexpr uint32_t UnsetFloatBits = 0x7F887F88u;

/// 2^-126, the smallest normal float: a squared length at or below it counts as zero.
constexpr float SmallestNormalFloat = 1.17549435e-38f;

/// Fast 1/sqrt(x) for a positive normal float: one lookup in InvSqrtTable and one
/// Newton-Raphson step. Exact at 1, 4 and 0.25; elsewhere within about 1e-7 relative.
/// Zero, negative, denormal, infinite and NaN inputs give meaningless values.
float InvSqrt(float x);

/// The upper 16 mantissa bits of 1/sqrt(x), rounded, for x in [0.5, 2), indexed by the
/// lowest exponent bit and the top 12 mantissa bits of x (16 KB); computed when the
/// program is compiled, so that it is constant data ready before any code runs.
constexpr int InvSqrtTableSize = 8192;
struct InvSqrtTableData
{
  uint16_t _entry[InvSqrtTableSize];
  constexpr InvSqrtTableData();
};
extern const InvSqrtTableData InvSqrtTable;

/// Rounds with the processor's current rounding mode (to nearest, ties to even, by
/// default) without a conversion instruction; valid for |x| < 2^22.
inline int FastRoundToInt(float x)
{
  float sum = x + 12582912.0f; // 1.5 * 2^23: the integer part lands in the low mantissa bits
  return int(std::bit_cast<uint32_t>(sum) & 0x7FFFFF) - 0x400000;
}

/// Sine and cosine of an angle in radians, computed in double precision by the library's
/// own routine and rounded to float; NaN for infinite and NaN angles.
void SinCos(float angle, float &sinValue, float &cosValue);
float Sin(float angle);
float Cos(float angle);
/// The square root, rounded to float (exact: IEEE square roots are correctly rounded).
float Sqrt(float x);

// Scalar helpers. The comparisons are written so that a NaN first argument yields the
// second one: FloatMax(NaN, b) and FloatMin(NaN, b) give b.
inline float FloatMax(float a, float b) { return b < a ? a : b; }
inline float FloatMin(float a, float b) { return b > a ? a : b; }
inline void SaturateMin(float &value, float x) { value = FloatMin(value, x); }
inline void SaturateMax(float &value, float x) { value = FloatMax(value, x); }
/// Raised to lo, then lowered to hi: hi wins when lo > hi; a NaN value becomes lo (or hi).
inline void Saturate(float &value, float lo, float hi)
{
  SaturateMax(value, lo);
  SaturateMin(value, hi);
}
inline float Inv(float x) { return 1.0f / x; }
inline float Square(float x) { return x * x; }
inline float InvSquareSize(float x, float y, float z) { return 1.0f / (x * x + y * y + z * z); }
/// x - m * round(x / m - 0.5): for m > 0 the result lies in [0, m]; when x / m is an
/// exact odd integer the result is m, for an exact even integer 0 (ties to even).
float FloatModulo(float x, float m);
/// a - b wrapped into [-pi, pi]; a difference of at most pi (as a float) is returned as is.
float AngleDifference(float a, float b);
/// y0 at and below x0, y1 at and above x1, linear between.
float InterpolateClamped(float x, float x0, float x1, float y0, float y1);
/// True for a finite number; a NaN or an infinity is sent to TraceFailure
/// ("Non-finite number %g") and gives false.
bool CheckFloat(float x);

class Matrix3P;
class Matrix4P;
template <class T>
class Array;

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

  // Math3D.cpp: normalisation, cosine and distance through InvSqrt.
  /// This vector times InvSqrt of its squared length; unchanged when the squared
  /// length is at most 2^-126.
  Vector3P Normalized() const;
  void Normalize();
  /// Cosine of the angle between the two vectors; 0 when either is zero.
  float CosAngle(const Vector3P &b) const;
  /// 0 when the squared distance is at most 2^-126.
  float Distance(const Vector3P &b) const;

  // Math3DScalar.cpp: exact lengths, sines, projections, checks and transforms.
  float InvSquareSize() const { return 1.0f / SquareSize(); }
  /// Normalises in place (by the exact square root) and returns the former length; a
  /// vector whose squared length is at most 2^-126 stays as it is and gives 0.
  float NormalizeSize();
  /// Sine of the angle to other, negative when (this x other) points away from reference;
  /// 0 when either vector is zero.
  float SinAngle(const Vector3P &other, const Vector3P &reference) const;
  /// out = the projection of this vector onto `onto`, which must not be zero.
  void Project(const Vector3P &onto, Vector3P &out) const;
  /// CheckFloat of x, y and z in turn, stopping at the first failure.
  bool IsFinite() const;
  /// Every component strictly between 0.99999 and 1.00001.
  bool IsUnitScale() const;
  /// this = orientation of m times v (v may be this vector).
  void SetRotate(const Matrix4P &m, const Vector3P &v);
  /// out = orientation of m times v; returns out.
  static Vector3P &Rotate(const Matrix4P &m, const Vector3P &v, Vector3P &out);
  /// this = m v (orientation and position).
  void SetFastTransform(const Matrix4P &m, const Vector3P &v);
  /// this = transpose(m) v: component i is column i of m dotted with v.
  void SetMultiplyLeft(const Vector3P &v, const Matrix3P &m);

  // Math3DEigen.cpp: null directions.
  /// The direction of u x v scaled so that its largest component (ties to z, then y) is
  /// exactly -1; returns that component's magnitude. Below 0.001 the vector is left as
  /// it is and the result is -1.
  float SetCrossDominant(const Vector3P &u, const Vector3P &v);
  /// A null direction of the symmetric matrix with rows (a b c), (b d e), (c e f): from
  /// rows 0 and 1, else rows 1 and 2; the score of SetCrossDominant.
  float SetSymmetricNullVector(float a, float b, float c, float d, float e, float f);
};

/// Component-wise v = min(v, w) and v = max(v, w).
void SaturateMin(Vector3P &v, const Vector3P &w);
void SaturateMax(Vector3P &v, const Vector3P &w);
/// Component-wise minimum and maximum of a and b into out.
void VectorMin(Vector3P &out, const Vector3P &a, const Vector3P &b);
void VectorMax(Vector3P &out, const Vector3P &a, const Vector3P &b);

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

  // Math3D.cpp: products, transpose, rotation about an axis, orientations from two
  // vectors, inverses.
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
  /// up = normalised up, aside = the given aside made orthogonal to it and normalised,
  /// direction = aside x up.
  void SetUpAndAside(const Vector3P &up, const Vector3P &aside);
  /// Inverse of a matrix whose rows are mutually orthogonal: the transpose with each
  /// column divided by the squared length of the matching row.
  void SetInverseScaled(const Matrix3P &m);
  /// Inverse of any matrix: the scaled transpose when the rows are orthogonal, else
  /// Gauss-Jordan elimination with partial pivoting. A singular matrix is not reported
  /// (a column without a pivot is skipped); the result is then not an inverse.
  void SetInverseGeneral(const Matrix3P &m);

  // Math3DMatrix.cpp: element-wise arithmetic, rotations about the axes, scale
  // estimates.
  void SetUp(const Vector3P &v) { _up = v; }
  void SetDirection(const Vector3P &v) { _direction = v; }
  /// this x other into a new matrix.
  Matrix3P operator*(const Matrix3P &other) const;
  Matrix3P operator+(const Matrix3P &other) const;
  Matrix3P operator-(const Matrix3P &other) const;
  Matrix3P &operator+=(const Matrix3P &other);
  Matrix3P &operator-=(const Matrix3P &other);
  Matrix3P &operator*=(float s);
  void SetAdd(const Matrix3P &a, const Matrix3P &b);
  void SetScaled(const Matrix3P &m, float s);
  void AddScaled(const Matrix3P &m, float s);
  /// Every element finite (no trace).
  bool IsFinite() const;
  /// Rotations about the axes by an angle in radians.
  void SetRotationX(float angle);
  void SetRotationY(float angle);
  void SetRotationZ(float angle);
  /// The matrix M with M w = v x w.
  void SetCrossProduct(const Vector3P &v);
  float Determinant() const;
  /// The mean squared scale: the sum of the squares of all nine elements over 3.
  float Scale2() const;
  /// 1 / sqrt(Scale2()), 1 when Scale2() is not positive.
  float InvScale() const;
  /// Rescales so that Scale2() becomes x^2; a matrix whose scale cannot be inverted
  /// becomes the diagonal (x, x, x).
  void SetScaleTo(float x);
  /// An upper bound of the largest squared scale: the largest squared column length plus
  /// twice the largest magnitude of a dot product of two columns.
  float MaxScale2Bound() const;
  void ScaleEstimates(float &mean2, float &bound2) const;
  /// Whether the columns are orthogonal within 0.001 (cosines scaled by the first
  /// column's length); lengths2 (when given) gets the squared column lengths.
  bool IsOrthogonal(Vector3P *lengths2 = nullptr) const;
  /// Every element of m divided by the squared length of its row: the transposed inverse
  /// of a matrix whose rows are mutually orthogonal.
  void SetInverseTransposeScaled(const Matrix3P &m);

  // Math3DEigen.cpp: the symmetric eigen decomposition and the covariance.
  /// Eigenvectors (orthonormal columns) and eigenvalues (into values when given) of a
  /// symmetric matrix; only the upper triangle of m is read. Always true.
  bool SetEigenSymmetric(const Matrix3P &m, float *values = nullptr);
  /// Covariance of a point set, each point first taken through transform when given;
  /// the identity for fewer than 3 points.
  void SetCovariance(const Array<Vector3P> &points, const Matrix4P *transform = nullptr);
};

/// The 3x3 identity.
extern const Matrix3P M3Identity;

/// Affine transform: an orientation and a position; maps p to orientation * p + position.
class Matrix4P
{
  Matrix3P _orientation;
  Vector3P _position;

  /// orientation = inverse (of m's orientation), position = -(inverse m's position).
  void SetInverseOf(const Matrix3P &inverse, const Matrix4P &m);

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

  // Math3D.cpp: the basic transforms, inverses, products.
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
  /// The transform that applies b first and a second. Each column of b is read before
  /// the same column of the result is written, so b may be this matrix; a may not.
  void SetMultiply(const Matrix4P &a, const Matrix4P &b);
  /// p.x * aside + p.y * up + p.z * direction + position.
  Vector3P TransformPoint(const Vector3P &p) const;

  // Math3DMatrix.cpp: construction with a meaning, element-wise arithmetic and
  // projections.
  /// A translation (the unset marker first, then SetTranslation).
  explicit Matrix4P(const Vector3P &translation);
  /// SetDirectionAndUpAtOrigin.
  Matrix4P(const Vector3P &direction, const Vector3P &up);
  void SetPosition(const Vector3P &v) { _position = v; }
  Matrix4P operator+(const Matrix4P &other) const;
  Matrix4P &operator+=(const Matrix4P &other);
  Matrix4P &operator-=(const Matrix4P &other);
  void SetAdd(const Matrix4P &a, const Matrix4P &b);
  void SetScaled(const Matrix4P &m, float s);
  void AddScaled(const Matrix4P &m, float s);
  bool IsFinite() const;
  float SumElements() const;
  /// The projection with diagonal (1/a, 1/b, 1) and position (0, 0, -1); its implied
  /// fourth row is (0, 0, 1, 0).
  void SetPerspective(float a, float b);
  /// this = a p, a affine and p a projection (see SetPerspective).
  void SetMultiplyByPerspective(const Matrix4P &a, const Matrix4P &p);
  /// The orientation from a direction and an up vector; the position stays.
  void SetDirectionAndUp(const Vector3P &direction, const Vector3P &up);
  void SetDirectionAndUpAtOrigin(const Vector3P &direction, const Vector3P &up);
  /// The orientation rebuilt from its own direction and up columns.
  void Orthonormalize();
  /// A rotation about y given by its sine and cosine.
  void SetRotationYSinCos(float s, float c);
  /// Inverse of a transform whose orientation rows are mutually orthogonal.
  void SetInverseScaled(const Matrix4P &m);
  /// The transform x -> R (x - point), R the orientation of (direction, up).
  void SetShiftedOrientation(const Vector3P &point, const Vector3P &direction, const Vector3P &up);
};

/// Element-wise difference of all twelve elements.
Matrix4P operator-(const Matrix4P &a, const Matrix4P &b);

/// All twelve elements 0.
extern const Matrix4P MZero;
/// Identity orientation, zero position.
extern const Matrix4P MIdentity;

static_assert(sizeof(Vector3P) == 12 && sizeof(Matrix3P) == 36 && sizeof(Matrix4P) == 48);
