#pragma once
// Total orders for sorting numbers that may be NaN: a comparison that NaN makes
// inconsistent leaves a sort undefined, so NaN values sort after every number (and
// compare equal to each other).

#include <cmath>

namespace KorvaneLib
{

/// -1, 0 or 1: a before, equal to or after b; NaN after all numbers.
inline int CompareTotal(float a, float b)
{
  bool na = std::isnan(a), nb = std::isnan(b);
  if (na || nb) return na == nb ? 0 : na ? 1 : -1;
  return a < b ? -1 : a > b ? 1 : 0;
}

inline bool LessTotal(float a, float b)
{
  return CompareTotal(a, b) < 0;
}

} // namespace KorvaneLib
