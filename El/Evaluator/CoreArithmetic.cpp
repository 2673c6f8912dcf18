// Handlers of the core commands on numbers and truth values. Numbers are stored as
// 32-bit floats; every computation runs in double precision on the widened operands
// and is rounded to a 32-bit float once, at the end.

#include "El/Evaluator/CoreLibrary.hpp"
#include "El/Evaluator/CoreTypes.hpp"
#include "support/base/Random.hpp"

#include <cmath>

namespace
{
// The angle conversions use this decimal constant, not the exact 2 pi.
constexpr double TwoPi = 6.2831853072;

// The result is rounded to a float before the caller widens it again, and that shows in the
// trigonometric commands: 180 degrees becomes 3.14159274, whose sine is about -8.74e-8, not 0.
float RadiansOf(float degrees)
{
  return float(double(degrees) * TwoPi / 360.0);
}

// The second rounding hides the error of the first in common cases: the arcsine of 1 arrives as
// 1.57079637, converts to about 90.0000025 and rounds to exactly 90.
float DegreesOf(float radians)
{
  return float(double(radians) * 360.0 / TwoPi);
}

// Serves for either operand, despite its name. Widening a float to a double is exact.
double Left(const GameValue &a)
{
  return double(a.GetScalar());
}
} // namespace

namespace CoreHandlers
{

// The sum is rounded to what a float can hold: 16777216 + 1 gives 16777216 again.
GameValue Add(GameState *, const GameValue &a, const GameValue &b)
{
  return GameValue(float(Left(a) + Left(b)));
}

GameValue Subtract(GameState *, const GameValue &a, const GameValue &b)
{
  return GameValue(float(Left(a) - Left(b)));
}

// The product of two floats fits a double exactly, so the conversion to float is the only
// rounding.
GameValue Multiply(GameState *, const GameValue &a, const GameValue &b)
{
  return GameValue(float(Left(a) * Left(b)));
}

GameValue Divide(GameState *state, const GameValue &a, const GameValue &b)
{
  // The test also catches -0, but a NaN divisor passes it and gives NaN.
  if (b.GetScalar() == 0.0f)
  {
    state->SetEvalError(EvalDivZero);
    return GameValue(0.0f);
  }
  return GameValue(float(Left(a) / Left(b)));
}

// The result takes the sign of the left operand: -7 and 3 give -1, while 7 and -3 give 1.
GameValue Remainder(GameState *state, const GameValue &a, const GameValue &b)
{
  if (b.GetScalar() == 0.0f)
  {
    state->SetEvalError(EvalDivZero);
    return GameValue(0.0f);
  }
  return GameValue(float(std::fmod(Left(a), Left(b))));
}

// No error is set for operands without a real result: a negative base with a fractional exponent
// gives NaN.
GameValue Power(GameState *, const GameValue &a, const GameValue &b)
{
  return GameValue(float(std::pow(Left(a), Left(b))));
}

// The left operand is the y coordinate and the right one x. Their signs choose the quadrant, so 1
// and -1 give 135 degrees where Atan of their quotient would give -45.
GameValue Atan2(GameState *, const GameValue &a, const GameValue &b)
{
  return GameValue(DegreesOf(float(std::atan2(Left(a), Left(b)))));
}

// Equal operands and NaNs give the right operand.
GameValue Min(GameState *, const GameValue &a, const GameValue &b)
{
  return GameValue(b.GetScalar() > a.GetScalar() ? a.GetScalar() : b.GetScalar());
}

GameValue Max(GameState *, const GameValue &a, const GameValue &b)
{
  // The strict comparison lets ties and NaNs fall through to the right operand: NaN and 3 give 3,
  // but 3 and NaN give NaN.
  return GameValue(a.GetScalar() > b.GetScalar() ? a.GetScalar() : b.GetScalar());
}

// Compares the stored floats exactly, with no tolerance. 0 equals -0, and a NaN does not equal
// even itself.
GameValue Equal(GameState *, const GameValue &a, const GameValue &b)
{
  return GameValue(a.GetScalar() == b.GetScalar());
}

GameValue NotEqual(GameState *, const GameValue &a, const GameValue &b)
{
  return GameValue(a.GetScalar() != b.GetScalar());
}

GameValue Less(GameState *, const GameValue &a, const GameValue &b)
{
  return GameValue(a.GetScalar() < b.GetScalar());
}

GameValue Greater(GameState *, const GameValue &a, const GameValue &b)
{
  return GameValue(a.GetScalar() > b.GetScalar());
}

// Not the negation of Greater: with a NaN operand both are false.
GameValue LessOrEqual(GameState *, const GameValue &a, const GameValue &b)
{
  return GameValue(a.GetScalar() <= b.GetScalar());
}

GameValue GreaterOrEqual(GameState *, const GameValue &a, const GameValue &b)
{
  return GameValue(a.GetScalar() >= b.GetScalar());
}

// Both operands have been evaluated already; there is no short circuit.
GameValue And(GameState *, const GameValue &a, const GameValue &b)
{
  return GameValue(a.GetBool() && b.GetBool());
}

GameValue Or(GameState *, const GameValue &a, const GameValue &b)
{
  return GameValue(a.GetBool() || b.GetBool());
}

GameValue Sin(GameState *, const GameValue &x)
{
  return GameValue(float(std::sin(double(RadiansOf(x.GetScalar())))));
}

GameValue Cos(GameState *, const GameValue &x)
{
  return GameValue(float(std::cos(double(RadiansOf(x.GetScalar())))));
}

// At 90 degrees the rounded angle lies just past the pole, so the result is about -22877332, not
// an infinity or an error.
GameValue Tan(GameState *, const GameValue &x)
{
  return GameValue(float(std::tan(double(RadiansOf(x.GetScalar())))));
}

// An operand outside -1 to 1 gives NaN, with no error set; the same holds for Acos.
GameValue Asin(GameState *, const GameValue &x)
{
  return GameValue(DegreesOf(float(std::asin(Left(x)))));
}

GameValue Acos(GameState *, const GameValue &x)
{
  return GameValue(DegreesOf(float(std::acos(Left(x)))));
}

GameValue Atan(GameState *, const GameValue &x)
{
  return GameValue(DegreesOf(float(std::atan(Left(x)))));
}

GameValue Deg(GameState *, const GameValue &x)
{
  return GameValue(DegreesOf(x.GetScalar()));
}

GameValue Rad(GameState *, const GameValue &x)
{
  return GameValue(RadiansOf(x.GetScalar()));
}

// Zero gives minus infinity and a negative operand NaN, without an evaluation error. Ln behaves
// alike.
GameValue Log10(GameState *, const GameValue &x)
{
  return GameValue(float(std::log10(Left(x))));
}

GameValue Ln(GameState *, const GameValue &x)
{
  return GameValue(float(std::log(Left(x))));
}

// The double result may lie beyond the float range: for 89 it is about 4.49e38, which becomes
// infinity as a float.
GameValue Exp(GameState *, const GameValue &x)
{
  return GameValue(float(std::exp(Left(x))));
}

GameValue Sqrt(GameState *, const GameValue &x)
{
  return GameValue(float(std::sqrt(Left(x))));
}

GameValue Abs(GameState *, const GameValue &x)
{
  return GameValue(std::fabs(x.GetScalar()));
}

// Rounds toward minus infinity, so -2.5 gives -3, where Ceil gives -2.
GameValue Floor(GameState *, const GameValue &x)
{
  return GameValue(float(std::floor(Left(x))));
}

GameValue Ceil(GameState *, const GameValue &x)
{
  return GameValue(float(std::ceil(Left(x))));
}

// Halves round toward plus infinity; the sum is rounded to a float before the floor,
// so 0.49999997 rounds to 1.
GameValue Round(GameState *, const GameValue &x)
{
  // For -2.5 the sum is -2, which the floor leaves alone; for 2.5 it is 3.
  float sum = float(Left(x) + 0.5);
  return GameValue(float(std::floor(double(sum))));
}

// False for both infinities and for NaN, so a script can test results that the other handlers
// return without an error.
GameValue Finite(GameState *, const GameValue &x)
{
  return GameValue(bool(std::isfinite(Left(x))));
}

// The generator is drawn before the operand is read, once per call.
GameValue Random(GameState *, const GameValue &x)
{
  // Drawn even when the operand is 0; skipping the draw would shift every later value of the
  // shared generator.
  double r = GRandGen.RandomValue();
  return GameValue(float(r * Left(x)));
}

// Duplicates the operand without reading it as a number, unlike Minus.
GameValue Plus(GameState *, const GameValue &x)
{
  GameValue copy;
  copy.Duplicate(x);
  return copy;
}

GameValue Minus(GameState *, const GameValue &x)
{
  return GameValue(-x.GetScalar());
}

GameValue Not(GameState *, const GameValue &x)
{
  return GameValue(!x.GetBool());
}

GameValue True(GameState *)
{
  return GameValue(true);
}

GameValue False(GameState *)
{
  return GameValue(false);
}

// Rounded to a float this is 3.14159274, the same value RadiansOf gives for 180, and Deg turns it
// back into exactly 180.
GameValue Pi(GameState *)
{
  return GameValue(3.14159265358979323846f);
}

} // namespace CoreHandlers
