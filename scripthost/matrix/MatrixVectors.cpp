// Vector arithmetic on plain script arrays of numbers. Numbers are floats and every
// result is computed in single precision, in index order.

#include "scripthost/matrix/MatrixLibrary.hpp"

#include "El/Evaluator/GameState.hpp"
#include "support/math/FloatMath.hpp"

namespace MatrixHandlers
{

namespace
{
// An empty array gives 0. Elements are added from the first to the last, and since float sums
// round at each step, another order could change the last digits.
float SquareSum(const GameArrayType &v)
{
  float sum = 0;
  for (int i = 0; i < v.Size(); i++) sum += v[i].GetScalar() * v[i].GetScalar();
  return sum;
}

// Stops at the end of the shorter array, which equals treating its absent elements as zeros: [1,
// 2, 3] with [4, 5] gives 4 + 10 = 14.
float Dot(const GameArrayType &a, const GameArrayType &b)
{
  int n = a.Size() < b.Size() ? a.Size() : b.Size();
  float sum = 0;
  for (int i = 0; i < n; i++) sum += a[i].GetScalar() * b[i].GetScalar();
  return sum;
}

// The square sums run over the full arrays, including the elements that Dot leaves out, so unequal
// lengths still act as if padded with zeros. One root of the product serves for both lengths: [1,
// 0] and [1, 1] give 1 / sqrt(1 * 2), about 0.707.
float Cosine(const GameArrayType &a, const GameArrayType &b)
{
  return Dot(a, b) / FloatSqrt(SquareSum(a) * SquareSum(b));
}

GameValue Scaled(const GameArrayType &v, float factor)
{
  GameArrayType result;
  result.Realloc(v.Size());
  for (int i = 0; i < v.Size(); i++) result.Add(GameValue(v[i].GetScalar() * factor));
  return GameValue(result);
}
} // namespace

// Only the common part is added; the tail of the longer array is copied without being read as
// numbers. [1, 2, 3] and [10, 20] give [11, 22, 3].
GameValue VectorAdd(GameState *, const GameValue &v1, const GameValue &v2)
{
  const GameArrayType &a = v1.GetArray(), &b = v2.GetArray();
  const GameArrayType &longer = a.Size() >= b.Size() ? a : b;
  int common = a.Size() < b.Size() ? a.Size() : b.Size();
  GameArrayType result;
  result.Realloc(longer.Size());
  for (int i = 0; i < common; i++) result.Add(GameValue(a[i].GetScalar() + b[i].GetScalar()));
  for (int i = common; i < longer.Size(); i++) result.Add(longer[i]); // as it is
  return GameValue(result);
}

// At most one of the two tail loops runs. A tail of the second array is negated, as if subtracted
// from zero: [1, 2] minus [5, 5, 5] gives [-4, -3, -5].
GameValue VectorSubtract(GameState *, const GameValue &v1, const GameValue &v2)
{
  const GameArrayType &a = v1.GetArray(), &b = v2.GetArray();
  int common = a.Size() < b.Size() ? a.Size() : b.Size();
  GameArrayType result;
  result.Realloc(a.Size() > b.Size() ? a.Size() : b.Size());
  for (int i = 0; i < common; i++) result.Add(GameValue(a[i].GetScalar() - b[i].GetScalar()));
  for (int i = common; i < a.Size(); i++) result.Add(a[i]); // as it is
  for (int i = common; i < b.Size(); i++) result.Add(GameValue(-b[i].GetScalar()));
  return GameValue(result);
}

GameValue VectorTimesScalar(GameState *, const GameValue &v, const GameValue &val)
{
  return Scaled(v.GetArray(), val.GetScalar());
}

GameValue ScalarTimesVector(GameState *, const GameValue &val, const GameValue &v)
{
  return Scaled(v.GetArray(), val.GetScalar());
}

// Unlike the other operations here, this one takes only what ReadVector3 accepts. When either read
// fails, the result is an empty GameValue, and a failure on the first vector leaves the second
// unread.
GameValue CrossProduct(GameState *state, const GameValue &v1, const GameValue &v2)
{
  Vector3P a, b;
  if (!ReadVector3(state, v1.GetArray(), a) || !ReadVector3(state, v2.GetArray(), b)) return GameValue();
  Vector3P c = a.CrossProduct(b);
  GameArrayType result;
  for (int i = 0; i < 3; i++) result.Add(GameValue(c[i]));
  return GameValue(result);
}

GameValue DotProduct(GameState *, const GameValue &v1, const GameValue &v2)
{
  return GameValue(Dot(v1.GetArray(), v2.GetArray()));
}

GameValue CosAngle(GameState *, const GameValue &v1, const GameValue &v2)
{
  return GameValue(Cosine(v1.GetArray(), v2.GetArray()));
}

// The conversion to degrees runs in double and is rounded to float once, at the end. A cosine of 0
// gives about 90.
GameValue Angle(GameState *, const GameValue &v1, const GameValue &v2)
{
  float radians = FloatAcos(Cosine(v1.GetArray(), v2.GetArray()));
  return GameValue(float(double(radians) * 180.0 / SinglePrecisionPi));
}

// Runs to the longer length with 0 for absent elements: [3] and [0, 4] differ by 3 and -4, so the
// distance is 5.
GameValue DistanceFrom(GameState *, const GameValue &v1, const GameValue &v2)
{
  const GameArrayType &a = v1.GetArray(), &b = v2.GetArray();
  int n = a.Size() > b.Size() ? a.Size() : b.Size();
  float sum = 0;
  for (int i = 0; i < n; i++)
  {
    float d = (i < a.Size() ? a[i].GetScalar() : 0.0f) - (i < b.Size() ? b[i].GetScalar() : 0.0f);
    sum += d * d;
  }
  return GameValue(FloatSqrt(sum));
}

GameValue VectorSize(GameState *, const GameValue &v)
{
  return GameValue(FloatSqrt(SquareSum(v.GetArray())));
}

} // namespace MatrixHandlers
