// Regular expressions, matched the way the stream commands match them: anchored at the
// read position of a memory stream (GdIOStream::MatchPattern), and unanchored through the
// engine itself where the search matters.

#include "scripthost/streams/GdIOStream.hpp"

#include <gtest/gtest.h>

#include <string>

namespace
{

// A whole text as a character source, 0 past its end.
class TextSource : public RegExpSource
{
  std::string _text;

public:
  explicit TextSource(std::string text) : _text(std::move(text)) {}
  char CharAt(int index) override
  {
    return index >= 0 && size_t(index) < _text.size() ? _text[size_t(index)] : 0;
  }
};

struct MatchCase
{
  const char *pattern;
  std::string input;
  int length; ///< the match's length; -1: no match
  int group1Start = -1, group1End = -1;
};

TEST(RegExpMatch, AnchoredAtTheReadPosition)
{
  const MatchCase cases[] = {
    {"a*b", "aaab", 4},
    {"a*", "bbb", 0},
    {"a+", "bbb", -1},
    {"(ab)+", "ababx", 4, 2, 4}, // a repeated group keeps its last repetition
    {"(a|b)*c", "ababc", 5, 3, 4},
    {"[a-c]+", "abcd", 3},
    {"[^a-c]", "a", -1},
    {"[^a-c]", "d", 1},
    {"[]a]+", "]a]x", 3},
    {"[a-]+", "a-a-b", 4},
    {"[-a]+", "-a-b", 3},
    {"\\.", ".", 1},
    {"\\.", "x", -1},
    {"\\n", "n", 1},         // outside a class: the letter n
    {"[\\n]", "\n", 1},      // inside: the line feed
    {"[\\n]", "n", -1},
    {"[\\t\\r]+", "\t\r\t ", 3},
    {"[\\\\]+", "\\\\x", 2},
    {"[\\]]", "\\]", 2}, // a backslash before "]" is a member, and that "]" ends the class
    {"[\\c]+", "\x01\x1e\x1f", 2},
    {"_+", " \t\v\r x", 5},
    {"_+", " \t\nx", 2},     // the blank atom stops at a line feed
    {"[\\S]+", " \t\n x", 4},
    {"[\\_]+", " \t\n", 2},
    {"x$", "x", 1},
    {"x$", "xy", -1},
    {"a?b", "b", 1},
    {"a?b", "ab", 2},
    {"ab*c", "abbbc", 5},
    {"abc+", "abccc", 5},     // the "+" takes the last character of the run
    {"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)(l)", "abcdefghijklm", 12, 0, 1},
    {"a|b", "xb", 1},         // only the first alternative carries the "^"
    {"a|b", "xx", -1},
    {"", "abc", 0},
  };
  for (const MatchCase &c : cases)
  {
    Ref<GdIOStream> stream = new GdIOStream;
    OpenMemoryStreams(*stream, c.input.c_str());
    RString error;
    bool matched = stream->MatchPattern(c.pattern, &error);
    EXPECT_EQ(matched, c.length >= 0) << c.pattern << " on " << c.input;
    EXPECT_STREQ(error, "") << c.pattern;
    if (matched) { EXPECT_EQ(stream->_tested, c.length) << c.pattern << " on " << c.input; }
  }
}

TEST(RegExpMatch, Groups)
{
  for (const MatchCase &c : {MatchCase{"(ab)+", "ababx", 4, 2, 4}, MatchCase{"(a|b)*c", "ababc", 5, 3, 4},
                             MatchCase{"x(y)?z", "xz", 2, -1, -1}})
  {
    TextSource source(c.input);
    RegExp expression;
    expression.Compile(c.pattern);
    ASSERT_TRUE(expression.Exec(0, &source)) << c.pattern;
    EXPECT_EQ(expression._groupEnd[0]._position - expression._groupStart[0]._position, c.length);
    EXPECT_EQ(expression._groupStart[1].IsSet(), c.group1Start >= 0) << c.pattern;
    if (c.group1Start >= 0)
    {
      EXPECT_EQ(expression._groupStart[1]._position, c.group1Start) << c.pattern;
      EXPECT_EQ(expression._groupEnd[1]._position, c.group1End) << c.pattern;
    }
  }
  // Groups 10 to 19 have node kinds of their own and record their positions.
  TextSource source("abcdefghijklmnopqrs");
  RegExp expression;
  expression.Compile("(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)(l)(m)(n)(o)(p)(q)(r)(s)");
  ASSERT_EQ(expression._error, 0);
  ASSERT_TRUE(expression.Exec(0, &source));
  for (int g = 1; g <= 19; g++)
  {
    EXPECT_EQ(expression._groupStart[g]._position, g - 1) << g;
    EXPECT_EQ(expression._groupEnd[g]._position, g) << g;
  }
}

TEST(RegExpMatch, SearchFromTheStart)
{
  struct SearchCase
  {
    const char *pattern;
    const char *input;
    int start, length; ///< start -1: not found
  };
  const SearchCase cases[] = {
    {"x*abc", "zzabc", 2, 3},  // the longest literal must appear
    {"x*abd", "zzabc", -1, 0},
    {"b+", "aabbbc", 2, 3},    // the first character leads the search
    {"[0-9]+", "ab12", 2, 2},
    {"c$", "abc", 2, 1},
    {"$", "ab", 2, 0},         // the end of input is tried too
    {"^b", "ab", -1, 0},
  };
  for (const SearchCase &c : cases)
  {
    TextSource source(c.input);
    RegExp expression;
    expression.Compile(c.pattern);
    bool found = expression.Exec(0, &source);
    EXPECT_EQ(found, c.start >= 0) << c.pattern;
    if (!found) continue;
    EXPECT_EQ(expression._groupStart[0]._position, c.start) << c.pattern;
    EXPECT_EQ(expression._groupEnd[0]._position - expression._groupStart[0]._position, c.length) << c.pattern;
  }
}

TEST(RegExpCompile, ErrorsWithTheirCodes)
{
  struct ErrorCase
  {
    const char *pattern;
    int code;
    const char *text;
  };
  const ErrorCase cases[] = {
    {"*a", 9, "Illegal ?, +, or * usage"},
    {"a|+", 9, "Illegal ?, +, or * usage"},
    {"a**", 7, "Illegal nesting"},
    {"a+?", 7, "Illegal nesting"},
    {"(", 4, "Mismatched () or []"},
    {")", 4, "Mismatched () or []"},
    {"(a", 4, "Mismatched () or []"},
    {"a)", 4, "Mismatched () or []"},
    {"[abc", 4, "Mismatched () or []"},
    {"((((((((((((((((((((a))))))))))))))))))))", 4, "Mismatched () or []"}, // 20 groups
    {"[z-a]", 8, "Illegal [] range"},
    {"a\\", 10, "Illegal backslashes"},
    {"(a|)*", 6, "Illegal use of * or +"},
    {"$+", 6, "Illegal use of * or +"},
  };
  for (const ErrorCase &c : cases)
  {
    RegExp expression;
    expression.Compile(c.pattern);
    EXPECT_EQ(expression._error, c.code) << c.pattern;
    EXPECT_STREQ(expression._errorText, c.text) << c.pattern;
    // No program was left: a match on it fails with "Parse overload".
    TextSource source("a");
    EXPECT_FALSE(expression.Exec(0, &source));
    EXPECT_EQ(expression._error, 3) << c.pattern;
  }
  RegExp expression;
  expression.Compile(nullptr);
  EXPECT_EQ(expression._error, 1);
  EXPECT_STREQ(expression._errorText, "Invalid argument");
  expression.Compile("a");
  EXPECT_FALSE(expression.Exec(0, nullptr));
  EXPECT_EQ(expression._error, 1);
}

TEST(RegExpCompile, StreamTestReportsTheSpecificError)
{
  Ref<GdIOStream> stream = new GdIOStream;
  OpenMemoryStreams(*stream, "aaa");
  RString error;
  EXPECT_FALSE(stream->MatchPattern("a**", &error));
  EXPECT_STREQ(error, "Illegal nesting");
  EXPECT_EQ(stream->_tested, 0);
  // Nothing was consumed.
  EXPECT_TRUE(stream->MatchPattern("a+"));
  EXPECT_EQ(stream->_tested, 3);
}

TEST(RegExpLimits, ProgramSize)
{
  // A run of n literal characters takes 3 + n + 1 bytes; the magic byte, BRANCH and END
  // 7 more.
  std::string fits(StreamLimits::RegExpProgramSize - 11, 'a');
  RegExp expression;
  expression.Compile(fits.c_str());
  EXPECT_EQ(expression._error, 0);
  EXPECT_EQ(expression.ProgramSize(), StreamLimits::RegExpProgramSize);
  TextSource source(fits);
  EXPECT_TRUE(expression.Exec(0, &source));

  std::string tooLong = fits + "a";
  expression.Compile(tooLong.c_str());
  EXPECT_EQ(expression._error, 3);
  EXPECT_FALSE(expression.Exec(0, &source));

  // A long alternation of groups: counted, refused, nothing written past the program.
  std::string groups;
  for (int i = 0; i < 2000; i++) groups += "[abcdefghijklmnopqrstuvwxyz]|";
  groups += "z";
  expression.Compile(groups.c_str());
  EXPECT_EQ(expression._error, 3);
}

TEST(RegExpLimits, DeepRecursionFailsCleanly)
{
  // Each repetition of a group goes one recursion deeper.
  auto repeated = [](int n) {
    std::string text;
    for (int i = 0; i < n; i++) text += "ab";
    return text + "c";
  };
  Ref<GdIOStream> shallow = new GdIOStream;
  OpenMemoryStreams(*shallow, repeated(100).c_str());
  EXPECT_TRUE(shallow->MatchPattern("(ab)*c"));
  EXPECT_EQ(shallow->_tested, 201);

  Ref<GdIOStream> deep = new GdIOStream;
  OpenMemoryStreams(*deep, repeated(StreamLimits::RegExpMaxMatchDepth * 4).c_str());
  RString error;
  EXPECT_FALSE(deep->MatchPattern("(ab)*c", &error));
  EXPECT_STREQ(error, "Parse overload");
}

TEST(RegExpLimits, EndlessBacktrackingIsCut)
{
  // Every split of the run into "a" and "aa" is tried before the match fails.
  Ref<GdIOStream> stream = new GdIOStream;
  OpenMemoryStreams(*stream, std::string(60, 'a').c_str());
  RString error;
  EXPECT_FALSE(stream->MatchPattern("(a|aa)*b", &error));
  EXPECT_STREQ(error, "Parse overload");
}

} // namespace
