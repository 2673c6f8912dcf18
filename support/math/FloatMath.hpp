#pragma once
// Single-precision helpers whose results have the same bits on every build: each is
// computed in double (exact for the absolute value, correctly rounded for the square
// root) and rounded to float once.

#include "support/math/Math3D.hpp"

#include <climits>
#include <cmath>
#include <limits>

inline float FloatAbs(float x)
{
  return std::fabs(x);
}

/// One fixed quiet NaN for negative numbers and NaN.
inline float FloatSqrt(float x)
{
  if (!(x >= 0.0f)) return std::numeric_limits<float>::quiet_NaN();
  return Sqrt(x);
}

/// The arc cosine in radians; one fixed quiet NaN outside [-1, 1] and for NaN, whatever
/// NaN the run-time's acos would give.
inline float FloatAcos(float x)
{
  if (!(x >= -1.0f && x <= 1.0f)) return std::numeric_limits<float>::quiet_NaN();
  return float(std::acos(double(x)));
}

/// The nearest integer, halves to the even neighbour (FastRoundToInt's rule, at every
/// magnitude); NaN gives 0 and numbers beyond the int range the nearest end of it.
inline int RoundToIntSaturated(float x)
{
  if (std::fabs(x) < 4194304.0f) return FastRoundToInt(x);
  if (std::isnan(x)) return 0;
  double rounded = std::nearbyint(double(x));
  if (rounded >= double(INT_MAX)) return INT_MAX;
  if (rounded <= double(INT_MIN)) return INT_MIN;
  return int(rounded);
}
