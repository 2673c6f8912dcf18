/*
 * Checks the vector, matrix and scalar routines of the math library against results worked out by
 * hand. Where the arithmetic has one right answer the tests ask for equal values or equal bits;
 * elsewhere they allow a small tolerance. The helpers at the top turn floats into bit patterns,
 * compare element by element and build a matrix from its rows. The last test gathers results of
 * many routines into one list of bit patterns, so a change in rounding shows even when it is too
 * small for the tolerances.
 */
#include "support/math/FloatMath.hpp"
#include "support/math/Math3D.hpp"

#include "common/MessageCapture.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <numbers>
#include <vector>

namespace
{

// As a float this is about 4.4e-8 more than pi/2, so a turn by it can leave tiny values where the
// ideal result is 0.
constexpr float HalfPi = float(std::numbers::pi / 2);

// Comparing bits tells -0 from 0 and lets a NaN match itself; == on floats does neither.
uint32_t Bits(float f)
{
  return std::bit_cast<uint32_t>(f);
}

// A tolerance of 0 asks for equal values, though -0 still passes for 0. A NaN component fails at
// any tolerance.
void ExpectNear(const Vector3P &v, float x, float y, float z, float tolerance = 1e-6f)
{
  EXPECT_NEAR(v.X(), x, tolerance);
  EXPECT_NEAR(v.Y(), y, tolerance);
  EXPECT_NEAR(v.Z(), z, tolerance);
}

void ExpectIdentity(const Matrix3P &m, float tolerance)
{
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) EXPECT_NEAR(m.Get(i, j), i == j ? 1.0f : 0.0f, tolerance) << i << "," << j;
}

// Takes the elements in reading order, row by row. The fourth column is a zero position, which
// Orientation() leaves out.
Matrix3P Rows(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21, float m22)
{
  return Matrix4P(m00, m01, m02, 0, m10, m11, m12, 0, m20, m21, m22, 0).Orientation();
}

TEST(Math3D, UnsetValuesHoldTheNaNMarker)
{
  Vector3P v;
  Matrix4P m;
  for (int i = 0; i < 3; i++) EXPECT_EQ(Bits(v[i]), UnsetFloatBits);
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 4; j++) EXPECT_EQ(Bits(m.Get(i, j)), UnsetFloatBits);
}

TEST(Math3D, InvSqrtIsExactAtPowersOfFour)
{
  EXPECT_EQ(InvSqrt(1.0f), 1.0f);
  EXPECT_EQ(InvSqrt(4.0f), 0.5f);
  EXPECT_EQ(InvSqrt(0.25f), 2.0f);
  // 1.0 maps to entry 4096, which must hold the largest mantissa: with the computed 0
  // the result would be 0.6875.
  EXPECT_EQ(InvSqrtTable._entry[4096], 0xFFFF);
}

TEST(Math3D, InvSqrtTableHoldsWhatTheRunTimeComputes)
{
  // The table is computed when the program is compiled: every entry must be the one the
  // run-time's square root and division give.
  for (uint32_t i = 0; i < uint32_t(InvSqrtTableSize); i++)
  {
    // Index 0 gives the bits 0x3F000000 (0.5) and index 4096 gives 0x3F800000 (1.0): the low 12
    // bits of the index are the top of the mantissa, the bit above them is the lowest exponent
    // bit. The volatile variables make the root and the division happen at run time, which is the
    // side being compared.
    volatile float x = std::bit_cast<float>((i | 0x7E000u) << 11);
    volatile float root = float(std::sqrt(double(x)));
    float y = 1.0f / root;
    // Adding 32 before the shift rounds up when the low 7 bits are 96 or more; the cast then keeps
    // the 16 mantissa bits above them. For 1.0 those bits are all 0, hence the separate value for
    // entry 4096.
    uint16_t expected = i == 4096 ? 0xFFFF : uint16_t((std::bit_cast<uint32_t>(y) + 32) >> 7);
    ASSERT_EQ(InvSqrtTable._entry[i], expected) << i;
  }
}

TEST(Math3D, InvSqrtStaysWithinItsErrorOverEveryTableEntry)
{
  // A stride through [0.25, 4) touches every table entry with both exponent parities,
  // then a few far exponents.
  double worst = 0;
  // The error is relative because the results run from about 9e18 for the smallest normal float
  // down to 5e-20 for 3.4e38.
  auto check = [&](float x) {
    double exact = 1.0 / std::sqrt(double(x));
    worst = std::max(worst, std::fabs(InvSqrt(x) - exact) / exact);
  };
  // A table entry spans 2^11 = 2048 neighbouring bit patterns, so a step of 37 lands in each about
  // 55 times.
  for (uint32_t b = Bits(0.25f); b < Bits(4.0f); b += 37) check(std::bit_cast<float>(b));
  for (float x : {SmallestNormalFloat, 1e-30f, 3e-7f, 12345.678f, 1e30f, 3.4e38f}) check(x);
  EXPECT_LT(worst, 1.5e-7);
}

TEST(Math3D, NormalizeLeavesTinyVectorsAlone)
{
  struct Case
  {
    Vector3P in;
    Vector3P out;
  } cases[] = {
      {{0, 0, 0}, {0, 0, 0}},
      {{1e-20f, 0, 0}, {1e-20f, 0, 0}}, // squared length below 2^-126
      {{3, 0, 4}, {0.6f, 0, 0.8f}},
      {{0, -2, 0}, {0, -1, 0}},
  };
  for (const Case &c : cases)
  {
    // Normalize() changes the vector in place and Normalized() returns the result, so both forms
    // are held to the same expected vector.
    Vector3P v = c.in;
    v.Normalize();
    ExpectNear(v, c.out.X(), c.out.Y(), c.out.Z(), 1e-7f);
    ExpectNear(c.in.Normalized(), c.out.X(), c.out.Y(), c.out.Z(), 1e-7f);
  }
}

TEST(Math3D, CosAngleAndDistanceOfDegenerateVectors)
{
  Vector3P zero(0, 0, 0), a(1, 2, 3), x(2, 0, 0), y(0, 5, 0);
  // A zero vector has no direction, and dividing by its length would give NaN; the agreed answer
  // is 0, whichever operand is zero.
  EXPECT_EQ(zero.CosAngle(a), 0.0f);
  EXPECT_EQ(a.CosAngle(zero), 0.0f);
  EXPECT_EQ(a.Distance(a), 0.0f);
  EXPECT_EQ(x.CosAngle(y), 0.0f);
  EXPECT_NEAR(x.CosAngle(Vector3P(1, 1, 0)), std::sqrt(0.5f), 1e-6f);
  EXPECT_EQ(Vector3P(1, 0, 0).Distance(Vector3P(1, 4, 3)), 5.0f);
}

TEST(Math3D, UpdateMinMaxTakesThePointOverNaNBounds)
{
  Vector3P min, max; // NaN-marked
  // Bounds that start as NaN take the first point whole, so a caller needs no special first step.
  UpdateMinMax(min, max, Vector3P(1, 2, 3));
  UpdateMinMax(min, max, Vector3P(0, 5, 1));
  ExpectNear(min, 0, 2, 1, 0);
  ExpectNear(max, 1, 5, 3, 0);
  // A NaN coordinate also replaces both bounds of its own axis. The other axes are unaffected: y =
  // 3 lies within 2 to 5, so the minimum stays 2.
  UpdateMinMax(min, max, Vector3P(NAN, 3, 3));
  EXPECT_TRUE(std::isnan(min.X()) && std::isnan(max.X()));
  EXPECT_EQ(min.Y(), 2.0f);
}

TEST(Math3D, FastRoundToIntRoundsHalvesToEven)
{
  // A half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The largest magnitude tried
  // for the fast form is 2^22 - 1; from 2^22 on, the next test checks the saturating form alone.
  struct Case
  {
    float in;
    int out;
  } cases[] = {{2.5f, 2}, {3.5f, 4}, {-1.4f, -1}, {-2.5f, -2}, {0.5f, 0}, {1.5f, 2},
               {-0.6f, -1}, {4194303.0f, 4194303}, {-4194303.0f, -4194303}};
  for (const Case &c : cases)
  {
    EXPECT_EQ(FastRoundToInt(c.in), c.out) << c.in;
    EXPECT_EQ(RoundToIntSaturated(c.in), c.out) << c.in;
  }
}

TEST(Math3D, RoundToIntSaturatedHoldsAtEveryMagnitude)
{
  const float inf = std::numeric_limits<float>::infinity();
  // 2147483520 is the largest float below 2^31 and must convert exactly. 2^31 itself does not fit
  // an int and gives INT_MAX, while -2^31 is exactly INT_MIN. NaN gives 0.
  struct Case
  {
    float in;
    int out;
  } cases[] = {{4194304.0f, 4194304},  {-4194305.0f, -4194305}, {8388609.0f, 8388609}, {16777216.0f, 16777216},
               {2147483520.0f, 2147483520}, {2147483648.0f, INT_MAX}, {-2147483648.0f, INT_MIN}, {3e9f, INT_MAX},
               {-1e30f, INT_MIN},  {inf, INT_MAX}, {-inf, INT_MIN}, {std::nanf(""), 0}};
  for (const Case &c : cases) EXPECT_EQ(RoundToIntSaturated(c.in), c.out) << c.in;
}

TEST(Math3D, ConstantsAndBuilders)
{
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 4; j++)
    {
      EXPECT_EQ(Bits(MZero.Get(i, j)), 0u);
      EXPECT_EQ(MIdentity.Get(i, j), i == j ? 1.0f : 0.0f);
    }
  Matrix4P m;
  m.SetScale(2, 3, 4);
  EXPECT_EQ(m.Get(0, 0), 2.0f);
  EXPECT_EQ(m.Get(1, 1), 3.0f);
  EXPECT_EQ(m.Get(2, 2), 4.0f);
  EXPECT_EQ(m.Get(0, 1), 0.0f);
  Matrix4P t;
  t.SetTranslation(Vector3P(5, 6, 7));
  // Taking the identity away leaves the translation alone, which shows that SetTranslation also
  // filled the orientation of a matrix that started unset.
  Matrix4P d = t - MIdentity;
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 4; j++) EXPECT_EQ(d.Get(i, j), j == 3 ? float(5 + i) : 0.0f);
  Matrix4P byRows(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12);
  EXPECT_EQ(byRows.Orientation().Up().X(), 2.0f); // m01
  EXPECT_EQ(byRows.Position().Y(), 8.0f);         // m13
}

TEST(Math3D, RotationsMapTheAxes)
{
  // The turn about y sends x to +z, while the pattern of the other two axes (y to z, x to y) would
  // send it to -z. Code that builds a y rotation by hand must keep this sign.
  struct Case
  {
    const char *name;
    Matrix3P m;
    Vector3P in, out;
  };
  Matrix4P rx, ry, rz;
  rx.SetRotationX(HalfPi);
  ry.SetRotationY(HalfPi);
  rz.SetRotationZ(HalfPi);
  Matrix3P axis;
  // The axis has length 2 on purpose: the result must be a pure rotation, not one scaled by the
  // axis.
  axis.SetRotationAxis(Vector3P(0, 0, 2), HalfPi);
  Case cases[] = {
      {"x", rx.Orientation(), {0, 1, 0}, {0, 0, 1}},
      {"y", ry.Orientation(), {1, 0, 0}, {0, 0, 1}},
      {"z", rz.Orientation(), {1, 0, 0}, {0, 1, 0}},
      {"axis z", axis, {1, 0, 0}, {0, 1, 0}},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    ExpectNear(c.m * c.in, c.out.X(), c.out.Y(), c.out.Z());
  }
}

TEST(Math3D, FramesFromTwoVectors)
{
  Matrix3P a, b, c, d;
  // The first vector keeps its direction and is only brought to unit length. The second gives up
  // its part along the first: (0, 1, 1) loses its z and becomes (0, 1, 0).
  a.SetDirectionAndUp(Vector3P(0, 0, 2), Vector3P(0, 1, 1));
  b.SetDirectionAndAside(Vector3P(0, 0, 2), Vector3P(1, 0, 1));
  c.SetUpAndDirection(Vector3P(0, 3, 0), Vector3P(0, 1, 1));
  d.SetUpAndAside(Vector3P(0, 3, 0), Vector3P(1, 1, 0));
  for (const Matrix3P *m : {&a, &b, &c, &d}) ExpectIdentity(*m, 0);
  d.SetUpAndAside(Vector3P(1, 0, 0), Vector3P(0, 0, 1)); // direction = aside x up
  ExpectNear(d.Direction(), 0, 1, 0, 0);
}

TEST(Math3D, MultiplyAppliesTheRightOperandFirst)
{
  Matrix4P move, scale, moveThenScale, scaleThenMove;
  move.SetTranslation(Vector3P(1, 0, 0));
  scale.SetScale(2, 2, 2);
  moveThenScale.SetMultiply(scale, move);
  scaleThenMove.SetMultiply(move, scale);
  // Moving first gives (2, 1, 1), then doubling gives (4, 2, 2). Doubling first gives (2, 2, 2),
  // then moving gives (3, 2, 2).
  ExpectNear(moveThenScale.TransformPoint(Vector3P(1, 1, 1)), 4, 2, 2, 0);
  ExpectNear(scaleThenMove.TransformPoint(Vector3P(1, 1, 1)), 3, 2, 2, 0);

  // The result may be the right operand itself.
  Matrix4P rotation, product, inPlace;
  rotation.SetRotationZ(0.5f);
  rotation.Position() = Vector3P(1, 2, 3);
  inPlace = rotation;
  product.SetMultiply(moveThenScale, rotation);
  // Writing elements of the result before the operand is fully read would spoil the later ones, so
  // the product made in a separate matrix serves as the reference.
  inPlace.SetMultiply(moveThenScale, inPlace);
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 4; j++) EXPECT_EQ(Bits(inPlace.Get(i, j)), Bits(product.Get(i, j)));
}

TEST(Math3D, InverseGeneralTakesTheRightPath)
{
  Matrix3P inverse;
  inverse.SetInverseGeneral(Rows(2, 0, 0, 0, 4, 0, 0, 0, 8)); // orthogonal rows: exact
  // The diagonal holds powers of two, so the reciprocals are exact and no tolerance is needed.
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) EXPECT_EQ(inverse.Get(i, j), i != j ? 0.0f : i == 0 ? 0.5f : i == 1 ? 0.25f : 0.125f);

  Matrix3P shear = Rows(1, 2, 0, 0, 1, 3, 0, 0, 1), product; // elimination
  inverse.SetInverseGeneral(shear);
  product.SetMultiply(shear, inverse);
  ExpectIdentity(product, 1e-6f);

  Matrix3P rotated; // orthogonal rows of different lengths
  rotated.SetRotationAxis(Vector3P(1, 2, 3), 0.7f);
  for (int j = 0; j < 3; j++) rotated.Column(j) *= float(j + 2);
  inverse.SetInverseGeneral(rotated);
  // Here the inverse stands on the left, while the shear above was checked with it on the right.
  product.SetMultiply(inverse, rotated);
  ExpectIdentity(product, 1e-6f);

  MessageCapture messages; // a zero column: no pivot, no report, no NaN
  inverse.SetInverseGeneral(Rows(1, 2, 0, 3, 4, 0, 5, 6, 0));
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) EXPECT_TRUE(std::isfinite(inverse.Get(i, j)));
  EXPECT_TRUE(messages.lines.empty());
}

TEST(Math3D, InverseRotationUndoesARigidTransform)
{
  Matrix4P m, inverse;
  m.Orientation().SetRotationAxis(Vector3P(1, -2, 0.5f), 2.1f);
  m.Position() = Vector3P(3, -4, 5);
  inverse.SetInverseRotation(m);
  Matrix3P orientation;
  orientation.SetMultiply(inverse.Orientation(), m.Orientation());
  ExpectIdentity(orientation, 1e-6f);
  // The inverse must carry the position of m back to the origin. The position is about 7 units
  // long, so the tolerance is wider than for the orientation.
  ExpectNear(inverse.Orientation() * m.Position() + inverse.Position(), 0, 0, 0, 1e-5f);

  Matrix4P general;
  general.SetInverseGeneral(m);
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 4; j++) EXPECT_NEAR(general.Get(i, j), inverse.Get(i, j), 1e-5f);
}

// The same bits on every build: native, Windows x86_64 and i686 each check this table.
// It covers the table lookup, the Newton step, the own sine and cosine, and both paths
// of the general inverse.
TEST(Math3D, SameBitsOnEveryBuild)
{
  uint32_t tableHash = 2166136261u; // FNV-1a over the whole table
  // Each 16-bit entry is mixed in as one number, not as two bytes, so byte order plays no part.
  // The unsigned product wraps modulo 2^32.
  for (uint16_t entry : InvSqrtTable._entry) tableHash = (tableHash ^ entry) * 16777619u;
  EXPECT_EQ(tableHash, 0x656a5420u);

  // The order of insertion is the order of the expected table: 8 inverse roots, 5 vector results,
  // then six matrices of 9 elements row by row, 67 values in all.
  std::vector<float> values;
  for (float x : {2.0f, 3.0f, 0.1f, 7.5e-12f, 123456.7f, 0.999f, 1.001f, 3.3e38f}) values.push_back(InvSqrt(x));
  Vector3P n = Vector3P(1, 2, 3).Normalized();
  values.insert(values.end(), {n.X(), n.Y(), n.Z(), Vector3P(1, 2, 3).CosAngle(Vector3P(-2, 0.5f, 7)),
                               Vector3P(1, 2, 3).Distance(Vector3P(-2, 0.5f, 7))});
  Matrix4P rx, ry;
  rx.SetRotationX(0.3f);
  ry.SetRotationY(-1234.5f);
  Matrix4P rz;
  rz.SetRotationZ(3e9f); // beyond the reduction by multiples of pi/2
  Matrix3P axis, general, scaled;
  axis.SetRotationAxis(Vector3P(1, 2, 3), 0.7f);
  // The determinant is 1 and the exact inverse starts with -24, 18, 5. The table holds 0xC1C0000D
  // for the first, 13 float steps beyond -24: the rounding of the elimination is part of what is
  // fixed here.
  general.SetInverseGeneral(Rows(1, 2, 3, 0, 1, 4, 5, 6, 0));
  scaled.SetInverseGeneral(Rows(3, 0, 0, 0, 0, 7, 0, 0.5f, 0));
  for (const Matrix3P *m : {&rx.Orientation(), &ry.Orientation(), &rz.Orientation(), &axis, &general, &scaled})
    for (int i = 0; i < 3; i++)
      for (int j = 0; j < 3; j++) values.push_back(m->Get(i, j));

  std::vector<uint32_t> bits;
  for (float v : values) bits.push_back(Bits(v));
  const std::vector<uint32_t> expected = {
      0x3F3504F3, 0x3F13CD3A, 0x404A62C1, 0x48B24B8C, 0x3B3A84D0, 0x3F801065, 0x3F7FDF41, 0x1F81FA96,
      0x3E88D677, 0x3F08D677, 0x3F4D41B2, 0x3F3B84F6, 0x40A70B7E, 0x3F800000, 0x00000000, 0x00000000,
      0x00000000, 0x3F7490EF, 0xBE974E6D, 0x00000000, 0x3E974E6D, 0x3F7490EF, 0xBF7D4796, 0x00000000,
      0x3E14E299, 0x00000000, 0x3F800000, 0x00000000, 0xBE14E299, 0x00000000, 0xBF7D4796, 0xBE248C03,
      0xBF7CAC5A, 0x00000000, 0x3F7CAC5A, 0xBE248C03, 0x00000000, 0x00000000, 0x00000000, 0x3F800000,
      0x3F481982, 0xBEF7427F, 0x3ECA1B55, 0x3F0CD47A, 0x3F54FFEE, 0xBD92363C, 0xBE9681A5, 0x3E8BC0EE,
      0x3F6A7FF6, 0xC1C0000D, 0x41900008, 0x40A0000A, 0x41A0000A, 0xC170000E, 0xC0800008, 0xC0A0000A,
      0x40800007, 0x3F800008, 0x3EAAAAAB, 0x00000000, 0x00000000, 0x00000000, 0x00000000, 0x40000000,
      0x00000000, 0x3E124925, 0x00000000,
  };
  EXPECT_EQ(bits, expected);
}

} // namespace
