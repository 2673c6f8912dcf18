#pragma once
// Names that share one value of h = h * 33 + byte: "az" and "c8" add the same
// (97 * 33 + 122 = 99 * 33 + 56), so after one prefix every text of k such blocks has
// the same hash, and 2^k of them share one bucket of any table of that hash. They are
// lower case, letters and digits, so folding A-Z changes none of them.

#include <cstdint>
#include <string>

namespace CollidingNames
{

/// Name number i (below 2^blocks): the prefix, then a block per bit of i, lowest first.
inline std::string Name(const std::string &prefix, uint64_t i, int blocks)
{
  std::string name = prefix;
  for (int bit = 0; bit < blocks; bit++) name += (i >> bit & 1) ? "c8" : "az";
  return name;
}

/// Blocks enough for count names.
inline int BlocksFor(uint64_t count)
{
  int blocks = 1;
  while ((uint64_t(1) << blocks) < count) blocks++;
  return blocks;
}

} // namespace CollidingNames
