/*
 * Tests how RString stores, shares and changes text, and how StrFormat255 cuts its output. An
 * RString without a block gives null from GetRef, yet still reads and compares as "". Copies point
 * at one counted block, and a change of case gives the changed text its own block while another
 * copy holds the old one. The tests therefore compare GetRef addresses as well as characters, to
 * tell sharing, copying and change in place apart.
 */
#include "support/base/RString.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

struct ConstructCase
{
  const char *text;
  int n;
  bool null;
  const char *expect;
  int capacity;
};

TEST(RString, ConstructorTable)
{
  // Capacity follows the asked count, not the text: n plus one for the terminator, so "ab" with n
  // = 5 gives 6. A null text with a positive n reserves room, whereas "" with the same n gets no
  // block.
  const ConstructCase cases[] = {
    {"abcdef", 3, false, "abc", 4},
    {"ab", 5, false, "ab", 6},   // stops at the terminator
    {nullptr, 5, false, "", 6},  // empty text with room for 5
    {"abc", 0, true, "", 0},
    {nullptr, 0, true, "", 0},
    {"", 5, true, "", 0},
    {"abc", -1, true, "", 0},
  };
  for (const ConstructCase &c : cases)
  {
    RString s(c.text, c.n);
    EXPECT_EQ(s.GetRef() == nullptr, c.null) << (c.text ? c.text : "null") << "," << c.n;
    EXPECT_STREQ(s, c.expect);
    EXPECT_EQ(s.Capacity(), c.capacity);
  }
  EXPECT_EQ(RString("").GetRef(), nullptr);
  EXPECT_EQ(RString(nullptr).GetRef(), nullptr);
  EXPECT_EQ(RString(nullptr).GetLength(), 0);
  EXPECT_STREQ(RString(nullptr), "");
  EXPECT_EQ(RString("", "").GetRef(), nullptr);
  EXPECT_STREQ(RString("ab", ""), "ab");
  EXPECT_EQ(RString("ab", "cd").Capacity(), 5);
}

TEST(RString, CopiesShareAndSelfAssignmentIsSafe)
{
  RString a("text");
  RString b(a);
  EXPECT_EQ(a.GetRef(), b.GetRef());
  EXPECT_EQ(a.RefCounter(), 2);
  RString &alias = a;
  a = alias;
  EXPECT_EQ(a.RefCounter(), 2);
  EXPECT_STREQ(a, "text");
  b = RString();
  EXPECT_EQ(a.RefCounter(), 1);
}

TEST(RString, ComparisonAndConcatenation)
{
  RString empty;
  EXPECT_TRUE(empty == "");
  EXPECT_TRUE(empty == RString(""));
  EXPECT_TRUE(RString("ab") == "ab");
  EXPECT_TRUE(RString("ab") != RString("aB"));
  EXPECT_STREQ(RString("ab") + "cd", "abcd");
  EXPECT_STREQ(RString("ab") + RString(), "ab");
  EXPECT_EQ((RString() + "").GetRef(), nullptr);
}

TEST(RString, Format)
{
  // The exponent must have three digits, 1e+006, where standard C formatting gives 1e+06.
  EXPECT_STREQ(RString::Format("%d-%s-%g", 7, "x", 1e6), "7-x-1e+006");
  std::string big(2000, 'q');
  RString cut = RString::Format("%s", big.c_str());
  EXPECT_EQ(cut.GetLength(), 1023);
}

TEST(RString, CaseChangesCopyASharedBlockOnly)
{
  struct Case
  {
    bool upper;
    const char *text;
    const char *changed;
  };
  // The texts hold the characters just outside 'A' to 'Z' and 'a' to 'z', so a range test that is
  // off by one shows here. Bytes above 127, such as \xe9, must stay as they are.
  const Case cases[] = {
    {false, "MiXed 1_Z@[", "mixed 1_z@["}, {true, "MiXed 1_z`{", "MIXED 1_Z`{"}, {false, "abc", "abc"},
    {true, "ABC", "ABC"},                   {true, "\xe9t\xe9", "\xe9T\xe9"},  {true, "", ""},
  };
  for (const Case &c : cases)
  {
    RString a(c.text), shared(a);
    RStringData *before = a.GetRef();
    bool changes = strcmp(c.text, c.changed) != 0;
    if (c.upper) a.ToUpper();
    else a.Lower();
    EXPECT_STREQ(a, c.changed) << c.text;
    EXPECT_STREQ(shared, c.text) << c.text;
    EXPECT_EQ(a.GetRef() == before, !changes) << c.text;

    RString alone(c.text);
    before = alone.GetRef();
    if (c.upper) alone.ToUpper();
    else alone.Lower();
    EXPECT_STREQ(alone, c.changed) << c.text;
    EXPECT_EQ(alone.GetRef(), before) << c.text; // unshared: in place
  }
  RString d("UP");
  d.Lower();
  EXPECT_TRUE(d.IsLowerCase());
}

TEST(RString, CreateBuffer)
{
  RString s("old");
  EXPECT_EQ(s.CreateBuffer(0), nullptr);
  EXPECT_EQ(s.GetRef(), nullptr);
  char *w = s.CreateBuffer(4);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w[0], 0);
  EXPECT_EQ(w[4], 0);
  // No terminator is copied: the zero already at w[4] ends the text.
  memcpy(w, "abcd", 4);
  EXPECT_STREQ(s, "abcd");
  EXPECT_EQ(s.Capacity(), 5);
}

// A size past the limit is never cut to 32 bits (a join of two 1 GB texts once wrapped
// into a 1-byte block): the program ends before a block is made, as memory running out
// ends it, with a report that names the limit rather than memory.
TEST(RStringDeathTest, TextPastTheLimitEndsNamingTheLimit)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The limit is INT32_MAX - 1, so a length plus its terminator still fits in 32 bits. The second
  // length is 2 * 2147483647 + 3 = 4294967297, which cut to 32 bits would be 1.
  const struct
  {
    int64_t length;
    const char *report;
  } cases[] = {
    {RStringMaxLength + 1, "^Text too long: 2147483647 characters, more than the 2147483646 that a text may hold\n$"},
    {int64_t(INT32_MAX) * 2 + 3, "^Text too long: 4294967297 characters, more than the 2147483646 that a text may hold\n$"},
    {INT64_MAX - 1, "^Text too long: 9223372036854775806 characters, more than the 2147483646 that a text may hold\n$"},
  };
  for (const auto &c : cases)
    EXPECT_EXIT(RString().CreateBuffer(c.length), testing::ExitedWithCode(3), c.report) << c.length;
}

TEST(RString, Substring)
{
  // The second argument is a count: -1 takes the rest, and a count past the end is cut. A negative
  // start, or one at or past the end, gives an empty text.
  RString s("abcdef");
  EXPECT_STREQ(s.Substring(1, 3), "bcd");
  EXPECT_STREQ(s.Substring(2, -1), "cdef");
  EXPECT_STREQ(s.Substring(4, 10), "ef");
  EXPECT_STREQ(s.Substring(6, 1), "");
  EXPECT_STREQ(s.Substring(-1, 2), "");
  EXPECT_STREQ(s.Substring(0, 0), "");
  EXPECT_STREQ(RString().Substring(0, 1), "");
  RString name("onclick");
  EXPECT_STREQ(name.Substring(0, 2), "on");
  EXPECT_STREQ(name.Substring(5, 10), "ck");
  EXPECT_STREQ(name.Substring(8, 1), "");
}

TEST(StrFormat255, CutsAt255)
{
  char buf[256];
  // With no zero left in the buffer, a length of 255 proves that the terminator was written even
  // when the output is cut.
  memset(buf, 'x', sizeof buf);
  std::string big(300, 'a');
  EXPECT_LT(StrFormat255(buf, "%s", big.c_str()), 0);
  EXPECT_EQ(strlen(buf), 255u);
  EXPECT_EQ(StrFormat255(buf, "%.8g", 0.1), 3);
  EXPECT_STREQ(buf, "0.1");
}

} // namespace
