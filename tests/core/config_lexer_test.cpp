#include "El/ParamFile/ConfigLexer.hpp"
#include "common/MessageCapture.hpp"
#include "core/ConfigTestUtil.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace ConfigLexer;

namespace
{

struct ValueCase
{
  const char *text;
  const char *terminators;
  const char *value;
  bool result;
  bool quoted;
  const char *rest;
  const char *message; ///< the one report expected, or null for none
};

const ValueCase ValueCases[] = {
  // a doubled quote is one quote
  {"\"ab\"\"c\";", ";}\n\r", "ab\"c", true, true, ";", nullptr},
  // pieces joined by the newline escape; a line break may stand among the spaces
  {"\"one\"  \\n \r\n \"two\";", ";}\n\r", "one\ntwo", true, true, ";", nullptr},
  {"\"\";", ";}\n\r", "", true, true, ";", nullptr},
  {"hello world;", ";}\n\r", "hello world", true, false, ";", nullptr},
  // trailing spaces go; the terminator after the line break stays in the stream
  {"hello   \n ;", ";}", "hello", true, false, ";", nullptr},
  {"hello   \n ;", ";}\n\r", "hello", true, false, "\n ;", nullptr},
  // a plain value never continues on the next line
  {"hello\nmass=2;", ";}", "hello", true, false, "ass=2;", "File , line 2: Config: 'm' after hello"},
  {";", ";}\n\r", "", false, false, ";", nullptr},
  {"  \n ", ";", "", false, false, "", nullptr},
  {"\"ab\ncd\";", ";", "ab\ncd", true, true, ";", "File , line 1: Config: End of line encountered after ab"},
  {"\"a\" \\x \"b\";", ";", "a\nb", true, true, ";", "File , line 1: Config: Unsupported escape sequence \\x after a"},
  {"\"a\" \\n b\";", ";", "a\n", true, true, ";", "File , line 1: Config: '\"' expected after a"},
  // input ending inside quotes or after an escape ends the value
  {"\"abc", ";", "abc", true, true, "", nullptr},
  {"\"abc\" \\", ";", "abc", true, true, "", "File , line 1: Config: Unsupported escape sequence \\ after abc"},
  {"\"abc\" \\n  ", ";", "abc", true, true, "", "File , line 1: Config: '\"' expected after abc"},
  {"abc", ";", "abc", true, false, "", nullptr},
  // a line directive between the value and its terminator
  {"12\n#line 7 \"x.h\"\n;", ";}", "12", true, false, ";", nullptr},
  {"12\n#pragma once\n;", ";}", "12", false, false, " once\n;", "File , line 2: Config: Wrong # directive"},
};

TEST(ConfigLexer, ReadValueCases)
{
  for (const ValueCase &c : ValueCases)
  {
    SCOPED_TRACE(c.text);
    MessageCapture messages;
    ConfigInput input(c.text);
    ConfigText value;
    bool quoted = !c.quoted;
    EXPECT_EQ(ReadValue(input.in, value, c.terminators, &quoted), c.result);
    EXPECT_STREQ(value.Data(), c.value);
    EXPECT_EQ(quoted, c.quoted);
    EXPECT_EQ(input.Rest(), c.rest);
    if (c.message)
    {
      ASSERT_EQ(messages.lines.size(), 1u);
      EXPECT_EQ(messages.lines[0].kind, "user");
      EXPECT_EQ(messages.lines[0].text, c.message);
    }
    else EXPECT_EQ(messages.Joined(), "");
  }
}

TEST(ConfigLexer, ReadWord)
{
  ConfigInput input("  \r\n\tclass_1:Base");
  ConfigText word;
  EXPECT_TRUE(ReadWord(input.in, word));
  EXPECT_STREQ(word.Data(), "class_1");
  EXPECT_EQ(input.Rest(), ":Base");

  // a word that ends at the end of the input leaves nothing to be read again
  ConfigInput last("  size");
  EXPECT_TRUE(ReadWord(last.in, word));
  EXPECT_STREQ(word.Data(), "size");
  EXPECT_EQ(last.in.Get(), -1);

  ConfigInput none("  =1");
  EXPECT_FALSE(ReadWord(none.in, word));
  EXPECT_STREQ(word.Data(), "");
  EXPECT_EQ(none.Rest(), "=1");
}

TEST(ConfigLexer, LineDirectiveSetsTheSourceLocation)
{
  ConfigInput input("#line 12 a.h\nx");
  ASSERT_EQ(input.in.Get(), '#');
  ASSERT_TRUE(ReadDirective(input.in));
  EXPECT_EQ(input.in.Get(), '\n');
  EXPECT_EQ(input.in.Get(), 'x');
  auto [name, line] = input.in.GetSourceLocation();
  EXPECT_STREQ(name.Data(), "a.h");
  EXPECT_EQ(line, 12);

  ConfigInput quoted("#line 0x10 \"sub dir\\b.h\"\r\ny");
  ASSERT_EQ(quoted.in.Get(), '#');
  ASSERT_TRUE(ReadDirective(quoted.in));
  // the quoted name took the line break with the white space after it
  EXPECT_EQ(quoted.Rest(), "y");
  EXPECT_STREQ(quoted.in.GetSourceLocation().first.Data(), "sub dir\\b.h");
  EXPECT_EQ(quoted.in.GetSourceLocation().second, 16);
}

TEST(ConfigLexer, OtherDirectivesAreRefused)
{
  for (const char *text : {"#include \"a.h\"\n", "#Line 3 a\n", "#line x a\n", "#line\n", "#"})
  {
    SCOPED_TRACE(text);
    ConfigInput input(text);
    ASSERT_EQ(input.in.Get(), '#');
    EXPECT_FALSE(ReadDirective(input.in));
  }
}

TEST(ConfigLexer, ReportsNameFileAndLine)
{
  MessageCapture messages;
  ConfigInput input("#line 40 \"cfg\\main.cfg\"\na\nb");
  ASSERT_EQ(input.in.Get(), '#');
  ASSERT_TRUE(ReadDirective(input.in));
  input.in.Get(); // the line break
  input.in.Get(); // a
  input.in.Get(); // the line break
  input.in.Get(); // b
  ReportError(input.in, "%s: Missing '}'", "x");
  ReportMissing(input.in, "'%s': Missing ';' at the end of line", "x.y");
  ASSERT_EQ(messages.lines.size(), 2u);
  EXPECT_EQ(messages.lines[0].kind, "user");
  EXPECT_EQ(messages.lines[0].text, "File cfg\\main.cfg, line 41: x: Missing '}'");
  EXPECT_EQ(messages.lines[1].kind, "error");
  EXPECT_EQ(messages.lines[1].text, "File cfg\\main.cfg, line 41: 'x.y': Missing ';' at the end of line");

  // the message part is cut at 511 characters
  messages.lines.clear();
  std::string longText(600, 'q');
  ReportError(input.in, "%s", longText.c_str());
  ASSERT_EQ(messages.lines.size(), 1u);
  EXPECT_EQ(messages.lines[0].text, "File cfg\\main.cfg, line 41: " + std::string(511, 'q'));
}

TEST(ConfigLexer, LongValuesMoveToTheHeap)
{
  std::string text = "\"" + std::string(5000, 'v') + "\";";
  ConfigInput input(text);
  ConfigText value;
  EXPECT_TRUE(ReadValue(input.in, value, ";"));
  EXPECT_EQ(value.Length(), 5000);
  EXPECT_EQ(std::string(value.Data()), std::string(5000, 'v'));
  // the buffer is reused for the next value
  ConfigInput again("short;");
  EXPECT_TRUE(ReadValue(again.in, value, ";"));
  EXPECT_STREQ(value.Data(), "short");
}

/// Drives the lexer over one text the way a parser would, taking at least one byte for
/// every call that took none; every call must come back.
void DriveLexer(const std::string &text, std::mt19937 &random)
{
  ConfigInput input(text);
  ConfigText text1;
  const char *terminators[] = {";}\n\r", ",;}", ")", " \n\r", "\n\r"};
  int calls = 0;
  while (!input.in.Eof() || input.in.TellG() < int64_t(text.size()))
  {
    int64_t before = input.in.TellG();
    switch (random() % 4)
    {
    case 0: ReadWord(input.in, text1); break;
    case 1: ReadValue(input.in, text1, terminators[random() % 5]); break;
    case 2: ReadDirective(input.in); break;
    default:
    {
      bool quoted;
      ReadValue(input.in, text1, ";}\n\r", &quoted);
    }
    }
    if (input.in.TellG() == before && input.in.Get() < 0) break;
    ASSERT_LE(++calls, int(text.size()) * 2 + 4) << "no progress on: " << text;
  }
}

TEST(ConfigLexer, DamagedAndCutTextsNeverLoop)
{
  MessageCapture quiet;
  std::mt19937 random(1234);
  const std::string samples[] = {
    "class Car : Base\n{\n\tname = \"a \"\" b\" \\n \"c\";\n\tlist[] = {1, 0x1F, {2, 3},};\n};\n",
    "#line 5 \"x.h\"\nv = db-6 ;\r\n#line 9 y\r\nw = \"q\" \\ \n",
    "x = \"\n\n\"\"\" \\n \\n \"",
  };
  for (const std::string &sample : samples)
  {
    for (size_t cut = 0; cut <= sample.size(); cut++) DriveLexer(sample.substr(0, cut), random);
  }
  const char alphabet[] = "\"\\n#line 12{},;=@ \r\n\tab0x_";
  for (int round = 0; round < 3000; round++)
  {
    std::string text(random() % 64, ' ');
    for (char &c : text) c = random() % 8 == 0 ? char(random()) : alphabet[random() % (sizeof(alphabet) - 1)];
    DriveLexer(text, random);
  }
}

} // namespace
