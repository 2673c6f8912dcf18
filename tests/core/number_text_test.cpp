/*
 * Fixes the exact texts and values that the number formatter and parsers must give, following the
 * Windows run time where the C libraries differ. Tables of cases go through small helpers, and
 * each row compares the whole text, or the value together with the number of characters read. The
 * formatting functions take a character count and may leave the buffer without a terminator, so
 * the checks on cut text look at raw bytes.
 */
#include "support/base/NumberText.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{

// Calls through the va_list form, which also keeps the compiler's format checks away
// from deliberate null texts.
int VFormatTestImpl(char *buf, size_t n, const char *format, ...)
{
  va_list args;
  va_start(args, format);
  int r = NumText::VFormat(buf, n, format, args);
  va_end(args);
  return r;
}

std::string F(const char *format, double v)
{
  char buf[256];
  // The count is one below the buffer's size, and the check that follows catches a cut text, which
  // would return a negative number.
  int n = NumText::Format(buf, sizeof(buf) - 1, format, v);
  EXPECT_GE(n, 0);
  return buf;
}

struct FloatCase
{
  const char *format;
  double value;
  const char *text;
};

TEST(NumberText, FloatTextsAreThoseOfTheWindowsRunTime)
{
  const double inf = std::numeric_limits<double>::infinity();
  // The indefinite value is a quiet NaN with its sign bit set. It is built from its bits because
  // arithmetic does not promise the sign of a NaN, and the sign decides between 1.#QNAN and
  // -1.#IND.
  double indefinite = 0.0;
  uint64_t indBits = 0xFFF8000000000000ull;
  memcpy(&indefinite, &indBits, sizeof indefinite);
  // Exact halves round away from zero (2.5 gives 3), while 2.675 is stored slightly below its
  // decimal text and gives 2.67. With %g, 999999.5 rounds to seven digits, one more than the
  // precision, and so changes to an exponent. Infinity is treated as if #INF were its decimals:
  // six places pad it to #INF00, and two places keep #I, whose last character is rounded up to J.
  const FloatCase cases[] = {
    {"%g", 1e6, "1e+006"},
    {"%g", 1.0 / 3, "0.333333"},
    {"%g", 1234.5678, "1234.57"},
    {"%g", 0.0001, "0.0001"},
    {"%g", 1e-5, "1e-005"},
    {"%g", 0.0, "0"},
    {"%g", -0.0, "-0"},
    {"%g", 100000.0, "100000"},
    {"%g", 123456789.0, "1.23457e+008"},
    {"%g", 1e100, "1e+100"},
    {"%g", 1.5e-300, "1.5e-300"},
    {"%g", 999999.5, "1e+006"},
    {"%.8g", 0.1, "0.1"},
    {"%.8g", 3.14159265358979, "3.1415927"},
    {"%.8g", 16777216.0, "16777216"},
    {"%G", 1e-10, "1E-010"},
    {"%#g", 1.0, "1.00000"},
    {"%f", 2.5, "2.500000"},
    {"%.0f", 0.5, "1"},
    {"%.0f", 2.5, "3"},
    {"%.2f", 0.125, "0.13"},
    {"%.2f", 2.675, "2.67"},
    {"%.1f", 0.05, "0.1"},
    {"%.3f", -0.0004, "-0.000"},
    {"%.20f", 0.1, "0.10000000000000001000"}, // 17 digits, then zeros
    {"%f", 1e20, "100000000000000000000.000000"},
    {"%e", 12345.678, "1.234568e+004"},
    {"%.0e", 5.5, "6e+000"},
    {"%10.3f", 3.14159, "     3.142"},
    {"%-8.2f|", 1.5, "1.50    |"},
    {"%010.2f", -1.5, "-000001.50"},
    {"%+g", 2.0, "+2"},
    {"%g", inf, "1.#INF"},
    {"%g", -inf, "-1.#INF"},
    {"%g", std::nan(""), "1.#QNAN"},
    {"%g", indefinite, "-1.#IND"},
    {"%f", inf, "1.#INF00"},
    {"%.2f", inf, "1.#J"},
    {"%.0f", inf, "1"},
    {"%e", inf, "1.#INF00e+000"},
    {"%.8g", -inf, "-1.#INF"},
  };
  for (const FloatCase &c : cases) EXPECT_EQ(F(c.format, c.value), c.text) << c.format << " " << c.value;
}

TEST(NumberText, IntegerAndTextConversions)
{
  char buf[128];
  NumText::Format(buf, sizeof buf, "%d|%5d|%-5d|%05d|%+d|%x|%X|%#x|%o|%u", 42, -7, 3, -12, 5, 255, 255, 255, 8, 3000000000u);
  EXPECT_STREQ(buf, "42|   -7|3    |-0012|+5|ff|FF|0xff|10|3000000000");
  const char *null = nullptr;
  // The null text has to pass through the va_list helper. It prints as (null).
  VFormatTestImpl(buf, sizeof buf, "%s|%.2s|%5s|%-3s|%c|%%|%s", "abc", "abc", "ab", "a", 'z', null);
  EXPECT_STREQ(buf, "abc|ab|   ab|a  |z|%|(null)");
  // "l" reads a long but writes 32 bits of it, as on Windows
  long wide = long(-1);
  // A precision on an integer is a least number of digits: 7 becomes 007, and 0 with precision 0
  // prints nothing, hence the two bars at the end.
  NumText::Format(buf, sizeof buf, "%ld|%lu|%lld|%.3d|%.0d|", wide, (unsigned long)wide, -5LL, 7, 0);
  EXPECT_STREQ(buf, "-1|4294967295|-5|007||");
  // Each star takes an int argument placed before the value it formats: 4 is the width for 1, and
  // the later 1 is the precision for 0.25.
  NumText::Format(buf, sizeof buf, "%*d|%-*d|%.*f", 4, 1, 3, 2, 1, 0.25);
  EXPECT_STREQ(buf, "   1|2  |0.3");
}

TEST(NumberText, CutTextReturnsNegativeCount)
{
  // The filling of x shows any write beyond the count.
  char buf[8] = "xxxxxxx";
  EXPECT_EQ(NumText::Format(buf, 4, "%s", "abcdef"), -1);
  // The length is given because a cut text has no terminator.
  EXPECT_EQ(std::string(buf, 4), "abcd");
  EXPECT_EQ(buf[4], 'x'); // nothing written past the count
  // a text of exactly the count fits, without a terminator
  EXPECT_EQ(NumText::Format(buf, 4, "%d", 1234), 4);
  // Shorter than the count, so a terminator is written over the 3 left from 1234.
  EXPECT_EQ(NumText::Format(buf, 4, "%d", 12), 2);
  EXPECT_STREQ(buf, "12");
}

struct ReadCase
{
  const char *text;
  double value;
  // Characters read from the start of the text, leading spaces included; 0 means no number was
  // found.
  int consumed;
};

TEST(NumberText, StrtodReadsDecimalNumbersOnly)
{
  // An exponent without digits is given back, so 1e+ reads one character. Overflow still consumes
  // the whole text and yields a signed HUGE_VAL.
  const ReadCase cases[] = {
    {"1.5", 1.5, 3},
    {"  -2e3x", -2000.0, 6},
    {"+.5", 0.5, 3},
    {"5.", 5.0, 2},
    {"1e", 1.0, 1},
    {"1e+", 1.0, 1},
    {"0x1F", 0.0, 1},
    {"inf", 0.0, 0},
    {"nan", 0.0, 0},
    {"-infinity", 0.0, 0},
    {".", 0.0, 0},
    {"", 0.0, 0},
    {"1e999", HUGE_VAL, 5},
    {"-1e999", -HUGE_VAL, 6},
    {"1e-999", 0.0, 6},
    {"0.1", 0.1, 3},
  };
  for (const ReadCase &c : cases)
  {
    char *end = nullptr;
    double v = NumText::Strtod(c.text, &end);
    EXPECT_EQ(v, c.value) << c.text;
    EXPECT_EQ(end - c.text, c.consumed) << c.text;
  }
}

TEST(NumberText, StrtolIs32Bit)
{
  char *end;
  EXPECT_EQ(NumText::Strtol("0x1F", &end, 0), 31);
  EXPECT_EQ(NumText::Strtol("0x1F", &end, 10), 0);
  EXPECT_EQ(*end, 'x');
  // Base 0 chooses by prefix: a leading 0 means octal, so 017 is 8 + 7 = 15.
  EXPECT_EQ(NumText::Strtol("017", nullptr, 0), 15);
  EXPECT_EQ(NumText::Strtol(" -42z", &end, 10), -42);
  EXPECT_EQ(*end, 'z');
  // Values out of range stop at the 32-bit limits, even where long has 64 bits.
  EXPECT_EQ(NumText::Strtol("99999999999", nullptr, 10), INT32_MAX);
  EXPECT_EQ(NumText::Strtol("-99999999999", nullptr, 10), INT32_MIN);
  EXPECT_EQ(NumText::Strtol("-2147483648", nullptr, 10), INT32_MIN);
  EXPECT_EQ(NumText::Strtoul("4294967295", nullptr, 10), 4294967295u);
  EXPECT_EQ(NumText::Strtoul("4294967296", nullptr, 10), UINT32_MAX);
  EXPECT_EQ(NumText::Strtoul("-1", nullptr, 10), UINT32_MAX);
  const char *none = "abc";
  EXPECT_EQ(NumText::Strtol(none, &end, 10), 0);
  // An end pointer still at the start tells a text without a number from one that reads as 0.
  EXPECT_EQ(end, none);
}

} // namespace
