// Splitting a command line into words by the Windows rules, the same on every platform.

#include "support/platform/Processes.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

TEST(CommandLine, WindowsSplitting)
{
  struct SplitCase
  {
    const char *line;
    std::vector<std::string> words;
  };
  const SplitCase cases[] = {
    {"prog a b", {"prog", "a", "b"}},
    {"  prog \t a  ", {"prog", "a"}},
    {"", {}},
    {"   ", {}},
    {"\"C:\\Program Files\\x.exe\" \"a b\"", {"C:\\Program Files\\x.exe", "a b"}},
    {"C:\\tools\\\"my x\"\\y.exe z", {"C:\\tools\\my x\\y.exe", "z"}}, // the program takes no escapes
    {"p a\\\\b", {"p", "a\\\\b"}},                                       // backslashes not before a quote
    {"p a\\\"b", {"p", "a\"b"}},                                         // 2n+1 before a quote
    {"p a\\\\\\\"b", {"p", "a\\\"b"}},
    {"p \"a\\\\\" b", {"p", "a\\", "b"}},                                // 2n before a quote
    {"p a\"b c\"d", {"p", "ab cd"}},
    {"p \"\" x", {"p", "", "x"}},
    {"p \"a\"\"b\"", {"p", "a\"b"}}, // two quotes inside quotes: one literal quote
    {"p \"open end", {"p", "open end"}},
  };
  for (const SplitCase &c : cases) EXPECT_EQ(Platform::SplitCommandLine(c.line), c.words) << c.line;
  EXPECT_TRUE(Platform::SplitCommandLine(nullptr).empty());
}

// The program goes to the system in quotes, so that a path with blanks names that one
// file; the arguments stay as they are.
TEST(CommandLine, ProgramInQuotes)
{
  struct QuoteCase
  {
    const char *line;
    const char *quoted;
  };
  const QuoteCase cases[] = {
    {"prog a b", "\"prog\" a b"},
    {"  prog", "\"prog\""},
    {"C:\\Program Files\\x.exe a", "\"C:\\Program\" Files\\x.exe a"},
    {"\"C:\\Program Files\\x.exe\" \"a b\"", "\"C:\\Program Files\\x.exe\" \"a b\""},
    {"C:\\tools\\\"my x\"\\y.exe \"z\" w", "\"C:\\tools\\my x\\y.exe\" \"z\" w"},
    {"\"\" x", "\"\" x"},
    {"", ""},
  };
  for (const QuoteCase &c : cases) EXPECT_EQ(Platform::QuoteProgram(c.line), c.quoted) << c.line;
  EXPECT_EQ(Platform::QuoteProgram(nullptr), "");
}

} // namespace
