/*
 * Checks two three-way comparisons, one for floats and one for names, that return -1, 0 or 1,
 * using tables of pairs and a sort with the matching less-than.
 */
#include "modellib/TotalOrder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{

using namespace KorvaneLib;

TEST(TotalOrder, NumbersWithNaN)
{
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const struct
  {
    float a, b;
    int order;
  } cases[] = {{1, 2, -1}, {2, 1, 1}, {0.0f, -0.0f, 0}, {nan, 1, 1}, {1, nan, -1}, {nan, nan, 0}, {inf, nan, -1}, {-inf, 0, -1}};
  for (const auto &c : cases) EXPECT_EQ(CompareTotal(c.a, c.b), c.order) << c.a << " " << c.b;
  // std::sort needs a strict weak ordering, which plain < breaks once NaN is present. Here NaN
  // ranks after infinity and equals itself, so both end up last.
  std::vector<float> v = {3, nan, 1, nan, -inf, 2};
  std::sort(v.begin(), v.end(), LessTotal);
  EXPECT_EQ(v[0], -inf);
  EXPECT_EQ(v[3], 3.0f);
  EXPECT_TRUE(std::isnan(v[4]) && std::isnan(v[5]));
}

// Letters compare as lower case, which puts '_' and '[' before 'a'. Bytes above 127 rank after
// ASCII, and null equals the empty string.
TEST(TotalOrder, NamesWithoutCase)
{
  const struct
  {
    const char *a, *b;
    int order;
  } cases[] = {
    {"Wall.paa", "wall.PAA", 0}, {"a", "B", -1}, {"_x", "ax", -1}, {"9", "_", -1}, {"abc", "ab", 1},
    {nullptr, "", 0},           {"\xe9", "e", 1}, {"[", "a", -1}, // '[' after 'Z' but before 'a'
  };
  for (const auto &c : cases)
  {
    EXPECT_EQ(CompareNoCaseAscii(c.a, c.b), c.order) << (c.a ? c.a : "null") << " " << c.b;
    // Swapping the arguments must flip the sign.
    EXPECT_EQ(CompareNoCaseAscii(c.b, c.a), -c.order);
  }
}

} // namespace
