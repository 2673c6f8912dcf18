// Robustness of the preprocessor: random bytes and random soups of its own syntax,
// with files that include each other, never crash it (the test build runs under
// AddressSanitizer), always end with a known error code and leave every file closed.

#include "tests/common/MessageCapture.hpp"
#include "tests/common/TestPreproc.hpp"

#include <gtest/gtest.h>

#include <random>

namespace
{

// Pieces that reach every branch of the reader, the tokenizer and the directives.
const char *const Pieces[] = {
  "#define ", "#define F(a,b) ", "#define S(x) #x", "#define J(a,b) a##b", "#define R R", "#undef ",
  "#ifdef ",  "#ifndef ",         "#else",           "#endif",              "#include \"a\"", "#include <b>",
  "#include ", "# define",        "#",               "##",                  "(",             ")",
  ",",        "\"",               "\n",              "\r\n",                "\\\n",          "\\",
  "/*",       "*/",               "//",              "/",                   " ",             "\t",
  "F",        "S",                "J",               "R",                   "x",             "__FILE__",
  "__LINE__", "F(",               "S(abc)",          "J(x,y)",              "<",             ">",
  "1",        "\x01",             "\xff",            "include",             "define",        "endif",
};

std::string RandomText(std::mt19937 &rng, bool soup)
{
  std::string text;
  int n = int(rng() % 80);
  for (int i = 0; i < n; i++)
  {
    if (soup)
      text += Pieces[rng() % (sizeof(Pieces) / sizeof(Pieces[0]))];
    else
      text += char(rng() % 256);
  }
  return text;
}

TEST(PreprocFuzz, RandomInputNeverCrashes)
{
  MessageCapture messages; // "Cannot include file" and nesting reports stay quiet
  std::mt19937 rng(20261214);
  for (int round = 0; round < 3000; round++)
  {
    bool soup = round % 4 != 0;
    MemoryPreproc pp;
    pp.files["main"] = RandomText(rng, soup);
    pp.files["a"] = RandomText(rng, soup);
    if (round % 2) pp.files["b"] = RandomText(rng, soup) + "#include \"a\"";
    QOStrStream out;
    bool ok = pp.ProcessFile(out, "main");
    ASSERT_EQ(pp.open, 0) << "round " << round;
    if (ok)
      ASSERT_EQ(pp.GetError(), PreprocOk);
    else
      ASSERT_TRUE(pp.GetError() >= PreprocIncludeNotFound && pp.GetError() <= PreprocNestingTooDeep)
        << "round " << round << " error " << pp.GetError();
    // Definitions survive into a second run on the same object.
    pp.ProcessFile(out, "a");
    ASSERT_EQ(pp.open, 0);
  }
}

} // namespace
