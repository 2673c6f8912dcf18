#pragma once
// The one conversion of a script number to an index, used by every model command that
// takes a level, point, face, phase or bit number.

#include "support/math/FloatMath.hpp"

#include <cmath>

/// The nearest integer, halves to the even neighbour (1.5 and 2.5 both give 2, -0.4
/// gives 0). A negative result means out of range, and so does NaN; numbers beyond the
/// int range give its nearest end, which no count reaches.
inline int ScriptIndex(float value)
{
  if (std::isnan(value)) return -1;
  return RoundToIntSaturated(value);
}

/// ScriptIndex when it lies in 0..count-1, else -1.
inline int ScriptIndexBelow(float value, int count)
{
  int index = ScriptIndex(value);
  return index >= 0 && index < count ? index : -1;
}
