// UTF-8 / UTF-16 conversion and the per-unit case mapping of the platform layer.

#include "support/platform/TextCodec.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
std::vector<uint16_t> ToUnits(const std::string &text)
{
  int count = Platform::Utf8ToUtf16(text.data(), int(text.size()), nullptr, 0);
  std::vector<uint16_t> units(static_cast<size_t>(count));
  if (count > 0)
  {
    EXPECT_EQ(count, Platform::Utf8ToUtf16(text.data(), int(text.size()), units.data(), count));
  }
  return units;
}

std::string ToText(const std::vector<uint16_t> &units)
{
  int count = Platform::Utf16ToUtf8(units.data(), int(units.size()), nullptr, 0);
  std::string text(size_t(count), '\0');
  if (count > 0)
  {
    EXPECT_EQ(count, Platform::Utf16ToUtf8(units.data(), int(units.size()), text.data(), count));
  }
  return text;
}
} // namespace

TEST(TextCodec, UnitsOfEachUtf8Length)
{
  struct Case
  {
    const char *text;
    std::vector<uint16_t> units;
  };
  const Case cases[] = {
    {"", {}},
    {"abc", {97, 98, 99}},
    {"\xC3\xA9", {0xE9}},                        // e acute: two bytes
    {"\xE2\x82\xAC", {0x20AC}},                  // euro sign: three bytes
    {"\xF0\x9F\x98\x80", {0xD83D, 0xDE00}},      // outside the basic plane: a surrogate pair
  };
  for (const Case &c : cases)
  {
    EXPECT_EQ(c.units, ToUnits(c.text)) << c.text;
    EXPECT_EQ(c.text, ToText(c.units)) << c.text;
  }
  EXPECT_EQ((std::vector<uint16_t>{97, 0, 98}), ToUnits(std::string("a\0b", 3)));
}

TEST(TextCodec, MalformedInputBecomesReplacementCharacters)
{
  EXPECT_EQ((std::vector<uint16_t>{97, 0xFFFD, 98}), ToUnits("a\xFF" "b"));
  EXPECT_EQ("a\xEF\xBF\xBD" "b", ToText({97, 0xD800, 98}));
  EXPECT_EQ("\xEF\xBF\xBD", ToText({0xDC00}));
}

TEST(TextCodec, ResultThatDoesNotFitGivesZero)
{
  const uint16_t units[] = {0x20AC, 0x20AC};
  char small[4];
  EXPECT_EQ(0, Platform::Utf16ToUtf8(units, 2, small, int(sizeof(small))));
  // Three bytes a unit is always enough.
  char room[2 * Platform::MaxUtf8BytesPerUtf16Unit];
  EXPECT_EQ(6, Platform::Utf16ToUtf8(units, 2, room, int(sizeof(room))));
  EXPECT_EQ(0, std::memcmp(room, "\xE2\x82\xAC\xE2\x82\xAC", 6));
}

TEST(TextCodec, CaseMappingUnitByUnit)
{
  struct Case
  {
    std::vector<uint16_t> text, upper, lower;
  };
  const Case cases[] = {
    {{'a', 'B', '1', '_'}, {'A', 'B', '1', '_'}, {'a', 'b', '1', '_'}},
    {{0xE1}, {0xC1}, {0xE1}},                      // a with acute accent
    {{0x3C3, 0x391}, {0x3A3, 0x391}, {0x3C3, 0x3B1}}, // Greek sigma and alpha
    {{0xDF}, {0xDF}, {0xDF}},                      // sharp s: no one-unit capital
#ifndef _WIN32
    // Unit by unit, a surrogate pair stays (the Windows functions may map the pair).
    {{0xD801, 0xDC28}, {0xD801, 0xDC28}, {0xD801, 0xDC28}},
#endif
  };
  for (const Case &c : cases)
  {
    std::vector<uint16_t> upper = c.text, lower = c.text;
    Platform::UpperCaseUtf16(upper.data(), int(upper.size()));
    Platform::LowerCaseUtf16(lower.data(), int(lower.size()));
    EXPECT_EQ(c.upper, upper);
    EXPECT_EQ(c.lower, lower);
  }
}
