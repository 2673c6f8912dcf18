// The file name Lumaret takes from its command line.

#include "materialhost/CommandLineName.hpp"

#include <gtest/gtest.h>

TEST(CommandLineFileName, FirstArgumentWithItsQuotesDropped)
{
  struct Case
  {
    const char *line;
    const char *name;
  };
  const Case cases[] = {
      {"", ""},
      {"   ", ""},
      {"C:\\m\\a.mat", "C:\\m\\a.mat"},
      {"\"C:\\m\\a b.mat\"", "C:\\m\\a b.mat"},
      {"  \"C:\\m\\a b.mat\"  second third", "C:\\m\\a b.mat"},
      {"C:\\m\\a.mat C:\\m\\b.mat", "C:\\m\\a.mat"},
      {"\tC:\\m\\a.mat\tother", "C:\\m\\a.mat"},
      {"\"C:\\m\\a b.mat", "C:\\m\\a b.ma"}, // no closing quote: the last character goes
      {"\"\"", ""},
      {"\"", ""}, // a lone quote: nothing is left
      {"\"C:\\dir\\\" x", "C:\\dir\\"},
      {"C:\\a\"b c\"d e", "C:\\a\"b c\"d"}, // quotes inside keep blanks, the name stays raw
  };
  for (const Case &c : cases) EXPECT_EQ(CommandLineFileName(c.line), c.name) << "[" << c.line << "]";
  EXPECT_EQ(CommandLineFileName(nullptr), "");
}
