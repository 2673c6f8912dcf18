// The scalar helpers, the element-wise and scale operations and the symmetric eigen
// decomposition. Exact cases where the rounding is the point; golden bits where every
// build must agree (the Windows builds run the same table under wine).

#include "support/math/Math3D.hpp"

#include "Es/Containers/Array.hpp"
#include "support/base/Random.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>

namespace
{

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

// Used where -0 and 0 must count as different results, which == would let pass.
uint32_t Bits(float f)
{
  return std::bit_cast<uint32_t>(f);
}

// Takes the upper triangle and mirrors it. The Matrix3P constructor takes columns, but in a
// symmetric matrix rows and columns are the same.
Matrix3P Symmetric(float m00, float m01, float m02, float m11, float m12, float m22)
{
  return Matrix3P(Vector3P(m00, m01, m02), Vector3P(m01, m11, m12), Vector3P(m02, m12, m22));
}

// Saturate() changes its argument in place; working on a by-value copy lets the result stand in a
// table of cases.
float Saturated(float value, float lo, float hi)
{
  Saturate(value, lo, hi);
  return value;
}

TEST(Math3DToolkit, ScalarEdgeCases)
{
  // Saturate applies the lower bound first and the upper one last: NaN with bounds 3 and 1 becomes
  // 3, then 1. FloatModulo can return m itself: 1.5 / 0.5 = 3 is odd and gives 0.5, while 2.0 /
  // 0.5 = 4 is even and gives 0. Callers must therefore expect the closed range from 0 to m.
  // AngleDifference keeps the sign at exactly half a turn, so both pi and -pi can come back.
  struct Case
  {
    const char *what;
    float got, expected;
  } cases[] = {
      {"Saturate lo > hi gives hi", Saturated(5, 3, 1), 1},
      {"Saturate NaN gives lo", Saturated(NaN, 0, 1), 0},
      {"Saturate NaN, lo > hi gives hi", Saturated(NaN, 3, 1), 1},
      {"Saturate inside", Saturated(0.25f, 0, 1), 0.25f},
      {"FloatMax NaN first", FloatMax(NaN, 2), 2},
      {"FloatMin NaN first", FloatMin(NaN, 2), 2},
      {"FloatModulo odd quotient gives m", FloatModulo(1.5f, 0.5f), 0.5f},
      {"FloatModulo even quotient gives 0", FloatModulo(2.0f, 0.5f), 0},
      {"FloatModulo negative", FloatModulo(-3, 2), 1},
      {"FloatModulo half way", FloatModulo(7, 2), 1},
      {"AngleDifference of exactly pi", AngleDifference(3.1415927f, 0), 3.1415927f},
      {"AngleDifference of exactly -pi", AngleDifference(0, 3.1415927f), -3.1415927f},
      {"AngleDifference inside", AngleDifference(1, 0.5f), 0.5f},
      {"InterpolateClamped at x0", InterpolateClamped(1, 1, 3, 10, 20), 10},
      {"InterpolateClamped at x1", InterpolateClamped(3, 1, 3, 10, 20), 20},
      {"InterpolateClamped below", InterpolateClamped(-5, 1, 3, 10, 20), 10},
      {"InterpolateClamped between", InterpolateClamped(2, 1, 3, 10, 20), 15},
      {"InvSquareSize", InvSquareSize(1, 2, 2), 1.0f / 9},
      {"Square", Square(-3), 9},
      {"Sqrt", Sqrt(2), 1.41421354f},
  };
  // The comparison is by bits, so a case that expects 0 fails on -0.
  for (const Case &c : cases) EXPECT_EQ(Bits(c.got), Bits(c.expected)) << c.what << ": " << c.got;
  // 6 - 2 pi, as the float modulo of 6 by 2 pi rounds it.
  EXPECT_NEAR(AngleDifference(3, -3), 6 - 6.28318531f, 1e-6f);
}

TEST(Math3DToolkit, FiniteChecks)
{
  EXPECT_TRUE(CheckFloat(1e38f));
  EXPECT_TRUE(CheckFloat(-0.0f));
  for (float bad : {Inf, -Inf, NaN}) EXPECT_FALSE(CheckFloat(bad)) << bad;
  EXPECT_TRUE(Vector3P(1, 2, 3).IsFinite());
  EXPECT_FALSE(Vector3P(1, Inf, 3).IsFinite());
  // A copy of the shared identity is spoiled in one position element, which shows that IsFinite()
  // looks at the fourth column too.
  Matrix4P m = MIdentity;
  EXPECT_TRUE(m.IsFinite());
  m.Position().Z() = NaN;
  EXPECT_FALSE(m.IsFinite());
  EXPECT_FALSE(Matrix4P().IsFinite()); // unset
  // IsUnitScale looks at each component, not at the length of the vector. A deviation of 9e-6
  // passes; 1.00001f is stored as about 1 + 1.0014e-5 and fails.
  EXPECT_TRUE(Vector3P(1.000009f, 0.999991f, 1).IsUnitScale());
  EXPECT_FALSE(Vector3P(1, 1.00001f, 1).IsUnitScale());
}

TEST(Math3DToolkit, VectorEdgeCases)
{
  Vector3P zero(0, 0, 0);
  // The return value is the length before normalizing. For the zero vector it is 0 and the vector
  // stays zero, with no NaN from a division.
  EXPECT_EQ(zero.NormalizeSize(), 0.0f);
  EXPECT_EQ(zero.SquareSize(), 0.0f);
  Vector3P v(3, 0, 4);
  EXPECT_EQ(v.NormalizeSize(), 5.0f);
  EXPECT_EQ(v.X(), 0.6f);

  // Parallel vectors: -1 and the vector untouched.
  Vector3P c(7, 8, 9);
  // A result of -1 means that nothing was written, so the caller must test it before using the
  // vector.
  EXPECT_EQ(c.SetCrossDominant(Vector3P(1, 2, 3), Vector3P(2, 4, 6)), -1.0f);
  EXPECT_EQ(c.X(), 7.0f);
  // x cross y = z: the dominant z becomes exactly -1.
  EXPECT_EQ(c.SetCrossDominant(Vector3P(2, 0, 0), Vector3P(0, 3, 0)), 6.0f);
  // The cross product is (0, 0, 6). Scaling it so that z becomes -1 flips the signs, and the zero
  // in x turns into -0.
  EXPECT_EQ(Bits(c.X()), Bits(-0.0f));
  EXPECT_EQ(c.Z(), -1.0f);

  // The last argument is the axis that decides the sign: x cross y points along +z, so the same
  // pair gives 1 about +z and -1 about -z.
  EXPECT_EQ(Vector3P(1, 0, 0).SinAngle(Vector3P(0, 1, 0), Vector3P(0, 0, 1)), 1.0f);
  EXPECT_EQ(Vector3P(1, 0, 0).SinAngle(Vector3P(0, 1, 0), Vector3P(0, 0, -1)), -1.0f);
  EXPECT_EQ(zero.SinAngle(Vector3P(0, 1, 0), Vector3P(0, 0, 1)), 0.0f);

  Vector3P p;
  // The target need not have unit length: the dot product 8 over the squared length 4 gives a
  // factor of 2, and 2 * (0, 2, 0) has y = 4.
  Vector3P(3, 4, 5).Project(Vector3P(0, 2, 0), p);
  EXPECT_EQ(p.Y(), 4.0f);

  // A NaN bound gives way to the other operand, so z becomes 2 in both; the other components are
  // ordinary minima and maxima.
  Vector3P lo(1, 5, NaN), hi(1, 5, NaN), out;
  SaturateMin(lo, Vector3P(0, 6, 2));
  SaturateMax(hi, Vector3P(0, 6, 2));
  VectorMin(out, Vector3P(1, 2, 3), Vector3P(3, 2, 1));
  EXPECT_TRUE(lo.X() == 0 && lo.Y() == 5 && lo.Z() == 2);
  EXPECT_TRUE(hi.X() == 1 && hi.Y() == 6 && hi.Z() == 2);
  EXPECT_TRUE(out.X() == 1 && out.Y() == 2 && out.Z() == 1);
}

TEST(Math3DToolkit, MatrixOperatorsFillAndCombine)
{
  Matrix3P a = Symmetric(1, 2, 3, 4, 5, 6), b;
  // Multiplying by this matrix must equal the cross product with (1, 2, 3) on the left; for w both
  // sides are (7, 10, -9).
  b.SetCrossProduct(Vector3P(1, 2, 3));
  Vector3P w(4, -1, 2), expected = Vector3P(1, 2, 3).CrossProduct(w);
  Vector3P got = b * w;
  EXPECT_TRUE(got.X() == expected.X() && got.Y() == expected.Y() && got.Z() == expected.Z());

  // The elements are small whole numbers, so sums and differences are exact and can be compared
  // without a tolerance.
  Matrix3P sum = a + b, diff = sum - b, scaled;
  scaled.SetScaled(a, 2);
  Matrix3P twice = a;
  twice += a;
  Matrix3P added = a;
  added.AddScaled(a, 1);
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++)
    {
      EXPECT_EQ(diff.Get(i, j), a.Get(i, j));
      EXPECT_EQ(twice.Get(i, j), scaled.Get(i, j));
      EXPECT_EQ(added.Get(i, j), scaled.Get(i, j));
    }
  EXPECT_EQ(a.Determinant(), -1.0f); // 1(24-25) - 2(12-15) + 3(10-12)

  // A matrix made from a position alone has the identity as its orientation, so the elements add
  // up to 3 + 1 + 2 + 3 = 9.
  Matrix4P t(Vector3P(1, 2, 3));
  EXPECT_EQ(t.SumElements(), 9.0f);
  Matrix4P u = t + t;
  EXPECT_EQ(u.Position().Z(), 6.0f);
  u -= t;
  EXPECT_EQ(u.SumElements(), 9.0f);
}

TEST(Math3DToolkit, ScaleEstimates)
{
  Matrix3P m;
  m.SetRotationZ(0.3f);
  // A rotation has columns of length 1, so doubling it makes every squared scale 4 and the inverse
  // scale 0.5. Scale2(), the lengths from IsOrthogonal() and both estimates are squares;
  // SetScaleTo() takes the plain scale, so 3 reads back as 9.
  m *= 2;
  EXPECT_NEAR(m.Scale2(), 4, 1e-5f);
  EXPECT_NEAR(m.InvScale(), 0.5f, 1e-6f);
  Vector3P lengths;
  EXPECT_TRUE(m.IsOrthogonal(&lengths));
  EXPECT_NEAR(lengths.Z(), 4, 1e-5f);
  float mean2, bound2;
  m.ScaleEstimates(mean2, bound2);
  EXPECT_NEAR(mean2, 4, 1e-5f);
  EXPECT_NEAR(bound2, 4, 1e-5f);
  m.SetScaleTo(3);
  EXPECT_NEAR(m.Scale2(), 9, 1e-4f);

  Matrix3P zero(Vector3P(0, 0, 0), Vector3P(0, 0, 0), Vector3P(0, 0, 0));
  // The zero matrix has no inverse scale; 1 is returned so that a caller multiplying by it gets no
  // infinity.
  EXPECT_EQ(zero.InvScale(), 1.0f);
  EXPECT_FALSE(zero.IsOrthogonal());
  // The first two columns have a dot product of 0.2, which is enough to be refused.
  EXPECT_FALSE(Symmetric(1, 0.1f, 0, 1, 0, 1).IsOrthogonal());

  // Rows (2 0 0), (0 0 3), (0 1 0): orthogonal, so the scaled transpose inverts it.
  Matrix3P rows(Vector3P(2, 0, 0), Vector3P(0, 0, 1), Vector3P(0, 3, 0));
  Matrix3P inverseTransposed, product;
  // The routine delivers the transpose of the inverse, so it has to be transposed once more before
  // the product can be the identity.
  inverseTransposed.SetInverseTransposeScaled(rows);
  Matrix3P inverse;
  inverse.SetTranspose(inverseTransposed);
  product.SetMultiply(rows, inverse);
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) EXPECT_EQ(product.Get(i, j), i == j ? 1.0f : 0.0f);
}

TEST(Math3DToolkit, ProjectionAndShiftedOrientation)
{
  Matrix4P p, a(Vector3P(1, 2, 3)), r;
  p.SetPerspective(2, 4);
  r.SetMultiplyByPerspective(a, p);
  EXPECT_EQ(r.Get(0, 0), 0.5f);
  EXPECT_EQ(r.Get(1, 1), 0.25f);
  // The affine position enters through the direction column only.
  EXPECT_EQ(r.Get(0, 2), 1.0f);
  // The 1 of the identity orientation plus the position's z of 3 gives 4.
  EXPECT_EQ(r.Get(2, 2), 4.0f);
  EXPECT_EQ(r.Get(2, 3), -1.0f);
  EXPECT_EQ(r.Get(0, 3), 0.0f);

  Matrix4P s;
  // The first argument is the point that moves to the origin. Direction and up have lengths 2 and
  // 5 but add no scale: (2, 2, 4) lies (1, 0, 1) from that point and comes out as exactly that.
  s.SetShiftedOrientation(Vector3P(1, 2, 3), Vector3P(0, 0, 2), Vector3P(0, 5, 0));
  Vector3P moved;
  moved.SetFastTransform(s, Vector3P(1, 2, 3));
  EXPECT_TRUE(moved.X() == 0 && moved.Y() == 0 && moved.Z() == 0);
  moved.SetFastTransform(s, Vector3P(2, 2, 4));
  EXPECT_TRUE(moved.X() == 1 && moved.Y() == 0 && moved.Z() == 1);

  Matrix4P inverse, product;
  inverse.SetInverseScaled(s);
  Vector3P back;
  back.SetFastTransform(inverse, moved);
  EXPECT_TRUE(back.X() == 2 && back.Y() == 2 && back.Z() == 4);
  Vector3P left;
  // The vector stands on the left as a row. The matrix is the identity, so it comes back
  // unchanged.
  left.SetMultiplyLeft(Vector3P(1, 2, 3), Symmetric(1, 0, 0, 1, 0, 1));
  EXPECT_EQ(left.Z(), 3.0f);
}

TEST(Math3DToolkit, EigenOfTheIdentityTakesTheFallbacks)
{
  Matrix3P v;
  float values[3];
  EXPECT_TRUE(v.SetEigenSymmetric(M3Identity, values));
  for (float value : values) EXPECT_NEAR(value, 1, 0.001f);
  // With three equal eigenvalues every direction is an eigenvector, so only the fallbacks decide
  // the result. The table lists one column per line, hence the swapped indices in the comparison.
  const float expected[3][3] = {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}};
  for (int j = 0; j < 3; j++)
    for (int i = 0; i < 3; i++) EXPECT_EQ(v.Get(i, j), expected[j][i]) << i << "," << j;
}

TEST(Math3DToolkit, EigenOfMultiplesOfTheIdentity)
{
  // Rounding makes Q slightly negative for 0.001 I and 0.7 I; it must count as 0.
  for (float c : {0.001f, 0.7f, 2.0f, 1000.0f})
  {
    Matrix3P v, m = Symmetric(c, 0, 0, c, 0, c);
    float values[3];
    v.SetEigenSymmetric(m, values);
    for (float value : values) EXPECT_NEAR(value, c, 0.001f * c) << c;
  }
}

TEST(Math3DToolkit, RandomSymmetricMatricesRebuildFromEigenPairs)
{
  // The columns come in the order of the candidates' scores, not of the values: each
  // column is paired with the value it belongs to (its Rayleigh quotient), the pairs
  // must use the three values once each, and m = sum of value * column * column^T.
  RandomGenerator random(1234);
  auto value = [&] { return random.RandomValue() * 4 - 2; };
  for (int round = 0; round < 200; round++)
  {
    // The order in which the arguments are evaluated is left to the compiler, so the matrices may
    // differ between builds. The checks hold for any symmetric matrix and do not rely on
    // particular elements.
    Matrix3P m = Symmetric(value(), value(), value(), value(), value(), value()), v;
    float values[3];
    v.SetEigenSymmetric(m, values);
    float paired[3];
    bool used[3] = {};
    for (int k = 0; k < 3; k++)
    {
      const Vector3P &column = v.Column(k);
      // For a unit eigenvector, m * column is the value times the column, so the dot product with
      // the column gives the value back.
      paired[k] = column.DotProduct(m * column);
      int nearest = 0;
      for (int i = 1; i < 3; i++)
        if (std::fabs(values[i] - paired[k]) < std::fabs(values[nearest] - paired[k])) nearest = i;
      EXPECT_NEAR(paired[k], values[nearest], 2e-3f) << "round " << round;
      // Without this check, two columns could claim the same value while another value belonged to
      // none.
      EXPECT_FALSE(used[nearest]) << "round " << round << ": value " << nearest << " twice";
      used[nearest] = true;
    }
    for (int i = 0; i < 3; i++)
      for (int j = 0; j < 3; j++)
      {
        float rebuilt = 0, dot = 0;
        // Uses the paired values, since values[k] need not belong to column k. The second sum
        // checks that the columns are perpendicular and of unit length.
        for (int k = 0; k < 3; k++) rebuilt += v.Get(i, k) * paired[k] * v.Get(j, k);
        for (int k = 0; k < 3; k++) dot += v.Get(k, i) * v.Get(k, j);
        EXPECT_NEAR(rebuilt, m.Get(i, j), 2e-3f) << "round " << round << " at " << i << "," << j;
        EXPECT_NEAR(dot, i == j ? 1.0f : 0.0f, 1e-4f) << "round " << round;
      }
  }
}

TEST(Math3DToolkit, CovarianceOfPointSets)
{
  AutoArray<Vector3P> points;
  points.Add(Vector3P(1, 2, 3));
  points.Add(Vector3P(4, 5, 6));
  Matrix3P m;
  // Two points are too few for a covariance here: the result is the identity, not the spread of
  // the points.
  m.SetCovariance(points);
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) EXPECT_EQ(m.Get(i, j), i == j ? 1.0f : 0.0f);

  // (0 0 0), (2 0 0), (0 2 0), (2 2 0): variance 1 in x and y, nothing else; a shift
  // by the transform changes nothing.
  points.Clear();
  for (Vector3P p : {Vector3P(0, 0, 0), Vector3P(2, 0, 0), Vector3P(0, 2, 0), Vector3P(2, 2, 0)}) points.Add(p);
  Matrix4P shift(Vector3P(10, -7, 3));
  m.SetCovariance(points, &shift);
  // The x values 0, 2, 0, 2 lie 1 from their mean, so the squares add up to 4. The expected 1
  // means division by the number of points, not by one less.
  const float expected[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 0}};
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) EXPECT_EQ(m.Get(i, j), expected[i][j]) << i << "," << j;
}

// Every build must give these bits: sines and cosines come from the library's own
// routine, the rest is plain single precision. A change here is a change of results.
TEST(Math3DToolkit, GoldenBits)
{
  Matrix3P eigen;
  float values[3];
  // The values come back unsorted, about 3.62, 0.60 and 1.78. Their sum matches the trace 2 + 3 +
  // 1 = 6.
  eigen.SetEigenSymmetric(Symmetric(2, -1, 0.5f, 3, 0.25f, 1), values);
  Matrix3P rotation;
  rotation.SetRotationX(0.7f);
  Matrix3P scaled = Symmetric(1, 0.5f, 0, 2, 0.1f, 3);
  scaled.SetScaleTo(1.5f);
  Vector3P normalized(1, 2, 3);
  // Normalizes in place, so this must run before the table below reads normalized.Y().
  float length = normalized.NormalizeSize();
  // The bits record the rounding as well as the value: FloatModulo(10, 3) is 0x3f800004, four
  // float steps above 1. InvScale is read after SetScaleTo(1.5f) and must be 1 / 1.5, which is
  // 0x3f2aaaab.
  struct Case
  {
    const char *what;
    float got;
    uint32_t bits;
  } cases[] = {
      {"Sin(1)", Sin(1), 0x3f576aa4},
      {"Cos(1)", Cos(1), 0x3f0a5140},
      {"Cos(1e7)", Cos(1e7f), 0xbf6842df},
      {"AngleDifference(3, -3)", AngleDifference(3, -3), 0xbe90fdc0},
      {"AngleDifference(100, 0)", AngleDifference(100, 0), 0xbf07ed78},
      {"FloatModulo(10, 3)", FloatModulo(10, 3), 0x3f800004},
      {"SinAngle", Vector3P(1, 2, 3).SinAngle(Vector3P(-2, 0.5f, 1), Vector3P(0, 0, 1)), 0x3f78efc3},
      {"NormalizeSize length", length, 0x406f7751},
      {"NormalizeSize y", normalized.Y(), 0x3f08d677},
      {"eigenvalue 0", values[0], 0x40679e84},
      {"eigenvalue 1", values[1], 0x3f1a1144},
      {"eigenvalue 2", values[2], 0x3fe3ba56},
      {"eigen aside.x", eigen.Get(0, 0), 0x3f00501e},
      {"eigen up.y", eigen.Get(1, 1), 0x3f590a9f},
      {"eigen direction.z", eigen.Get(2, 2), 0x3f14a5d7},
      {"rotation up.z", rotation.Get(2, 1), 0x3f24eb73},
      {"SetScaleTo m11", scaled.Get(1, 1), 0x3fae8ba2},
      {"InvScale", scaled.InvScale(), 0x3f2aaaab},
  };
  // A failure prints the bits it got in hexadecimal, the form the table uses, so the two can be
  // compared digit by digit.
  for (const Case &c : cases)
    EXPECT_EQ(Bits(c.got), c.bits) << c.what << " = " << c.got << " (0x" << std::hex << Bits(c.got) << ")";
}

} // namespace
