#pragma once
// Total orders for sorting: a comparison that is not consistent leaves a sort undefined.
// NaN values sort after every number (and compare equal to each other); names compare
// without regard to the case of ASCII letters, folded to lower case (so '_' sorts
// before letters and digits before '_').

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

/// -1, 0 or 1 for two texts compared byte by byte with A-Z folded to a-z; a null text
/// counts as "".
inline int CompareNoCaseAscii(const char *a, const char *b)
{
  if (!a) a = "";
  if (!b) b = "";
  for (;; ++a, ++b)
  {
    unsigned char ca = static_cast<unsigned char>(*a >= 'A' && *a <= 'Z' ? *a + ('a' - 'A') : *a);
    unsigned char cb = static_cast<unsigned char>(*b >= 'A' && *b <= 'Z' ? *b + ('a' - 'A') : *b);
    if (ca != cb) return ca < cb ? -1 : 1;
    if (!ca) return 0;
  }
}

} // namespace KorvaneLib
