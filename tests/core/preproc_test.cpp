// The preprocessor, end to end: files in memory go in, text or an error with its place
// comes out. Most behaviour is in the golden table; the tests after it cover what a
// table row cannot show (limits, messages, files on disk, definitions kept between runs).

#include "tests/common/MessageCapture.hpp"
#include "tests/common/TestPreproc.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>

namespace
{

struct Golden
{
  const char *what;
  const char *input;            ///< the file "main"
  const char *output;           ///< expected text, or null when an error is expected
  int error = 0;                ///< expected code when output is null
  int line = 0;                 ///< and line
  const char *file = "main";    ///< and file
  const char *include = nullptr; ///< text of the file "inc.h", when the case needs it
};

const Golden Cases[] = {
  // Lines and blanks.
  {"two-line define and use", "#define A 1\nA\n", "\n1\n"},
  {"__LINE__ counts line ends from 0", "__LINE__\n\n__LINE__", "0\n\n2"},
  {"__FILE__ is quoted", "__FILE__", "\"main\""},
  {"leading blanks go, inner blanks stay", "  a  b\n\t c", "a  b\nc"},
  {"continued line keeps the line count", "a \\\nb\nc", "a b\n\nc"},
  {"continuation with carriage returns", "a\\\r\nb\r\nc", "ab\n\nc"},
  {"carriage returns are dropped", "x\r\ny\r\n", "x\ny\n"},
  {"line comment goes, its line end stays", "a // b\nc", "a \nc"},
  {"three-line block comment leaves two line ends", "a/* 1\n2\n3 */b\n", "a\n\nb\n"},
  {"unclosed block comment runs to the end", "a/* b\nc", "a\n"},
  {"strings are copied as they are", "#define A 1\n\"A // /* x\" A", "\n\"A // /* x\" 1"},
  {"slash before a letter is a character", "a/b", "a/b"},
  {"a lone # inside a line is text", "a # b ## c", "a # b ## c"},
  {"continuation joins an identifier", "a\\\n__LINE__", "a__LINE__"},
  {"__LINE__ after a continuation", "a \\\n__LINE__\n__LINE__", "a 0\n\n2"},

  // Directives.
  {"blank between # and the name", "# define A 1\n", nullptr, 7, 0},
  {"unknown directive", "\n#pragma once\n", nullptr, 7, 1},
  {"#endif outside a block", "a\n#endif\n", nullptr, 6, 1},
  {"#ifdef defined", "#define X\n#ifdef X\nyes\n#else\nno\n#endif\nend", "\n\nyes\n\nend"},
  {"#ifdef undefined", "#ifdef X\nyes\n#else\nno\n#endif\nend", "\nno\n\nend"},
  {"#ifndef", "#ifndef X\nyes\n#endif\n", "\nyes\n\n"},
  {"nested blocks taken", "#define A\n#define B\n#ifdef A\n#ifdef B\nab\n#endif\n#endif\n", "\n\n\n\nab\n\n\n"},
  {"#ifdef nested in skipped text", "#ifdef U\n#ifdef V\n#endif\n#endif\n", nullptr, 6, 3},
  {"directives in skipped text are ignored", "#ifdef U\n#define Z 1\n#include \"none\"\n#endif\nZ", "\nZ"},
  {"unknown directive in skipped text", "#ifdef U\n#pragma\n#endif\n", nullptr, 7, 1},
  {"missing #endif", "#define X\n#ifdef X\na\n", nullptr, 12, 3},
  {"missing #endif after #else", "#ifdef X\n#else\na", nullptr, 12, 2},
  {"second #else", "#ifdef X\n#else\n#else\n#endif\n", nullptr, 12, 2},
  {"#ifdef without a name", "#ifdef 1\n", nullptr, 11, 0},
  {"#undef without a name", "#undef (\n", nullptr, 11, 0},
  {"#undef", "#define A 1\n#undef A\nA", "\n\nA"},

  // Includes.
  {"include in quotes", "a\n#include \"inc.h\"\nb", "a\nI\nb", 0, 0, "main", "I"},
  {"include in angle brackets", "#include <inc.h>\n__LINE__", "I\n1", 0, 0, "main", "I"},
  {"line and file come back after an include", "#include \"inc.h\"\n__FILE__ __LINE__", "x\ny\n\"main\" 1", 0, 0,
   "main", "x\ny"},
  {"include of a missing file", "#include \"nope.h\"\n", nullptr, 1, 0, "nope.h"},
  {"include without a name", "#include inc.h\n", nullptr, 2, 0},
  {"include name not closed on its line", "#include \"inc.h\nx\"", nullptr, 2, 0},
  {"include name not closed at the end", "#include \"inc.h", nullptr, 2, 0},
  {"error inside an included file", "\n#include \"inc.h\"\n", nullptr, 7, 1, "inc.h", "\n#bad\n"},
  {"stray #endif inside an included block", "#define A\n#ifdef A\n#include \"inc.h\"\nb\n#endif\n", nullptr, 6, 1,
   "inc.h", "a\n#endif\nc"},
  {"macros of an included file", "#include \"inc.h\"\nM", "\n7", 0, 0, "main", "#define M 7"},

  // Macros.
  {"parameters", "#define F(a,b) [b a]\nF(1,2)", "\n[2 1]"},
  {"commas between parameters may be left out", "#define F(a b) b a\nF(1,2)", "\n2 1"},
  {"body is not expanded at definition", "#define A B\n#define B 2\nA", "\n\n2"},
  {"macro in an argument", "#define F(a) a\n#define G(x) F(x)\nG(q)", "\n\nq"},
  {"nested call keeps its comma", "#define F(a) <a>\n#define g(x,y) x+y\nF(g(1,2))", "\n\n<1+2>"},
  {"comma in parentheses or string is kept", "#define F(a) <a>\nF((1,2)) F(\"1,2\")", "\n<(1,2)> <\"1,2\">"},
  {"arguments keep leading blanks", "#define F(a,b) a|b\nF( 1, 2 )", "\n 1| 2 "},
  {"empty parentheses with no parameters", "#define F() x\nF()y", "\nxy"},
  {"macro with parameters used without (", "#define F(a) a\nF x\n", nullptr, 10, 1},
  {"blank before ( is not a call", "#define F(a) a\nF (x)\n", nullptr, 10, 1},
  {"too few arguments", "#define F(a,b) a\nF(1)", nullptr, 10, 1},
  {"F() for one parameter", "#define F(a) a\nF()", nullptr, 10, 1},
  {"too many arguments", "#define F(a) a\nF(1,2) \n", nullptr, 9, 1},
  {"end of input in arguments", "#define F(a) a\nF(1,\n", nullptr, 8, 2},
  {"parameter list not closed", "#define F(a\nF(1)", nullptr, 4, 1},
  {"self-referencing macro stays", "#define A A+1\nA\n", "\nA+1\n"},
  {"mutual references stop", "#define A B\n#define B A\nA B", "\n\nA B"},
  {"stringizing", "#define S(x) #x\nS(abc)", "\n\"abc\""},
  {"## joins without a blank", "#define J(a,b) a##b\nJ(x,y)", "\nxy"},
  {"## keeps blanks", "#define K(a,b) a ## b\nK(x,y)", "\nx  y"},
  {"redefinition drops the parameters", "#define F(a) a\n#define F 5\nF", "\n\n5"},
  {"blank after the name: no parameters", "#define F (a)\nF", "\n(a)"},
  {"continued definition", "#define A 1 \\\n2\nA", "\n\n1 2"},
  {"comments in a body", "#define A 1 /* x\ny */ 2 // z\nA", "\n\n1  2 "},
  {"__LINE__ in a body is the line of use", "#define L __LINE__\n\nL", "\n\n2"},
  {"strings in a body are kept", "#define Q \"A # x\"\n#define A 1\nQ", "\n\n\"A # x\""},
  {"parameters reach the macros a body calls", "#define IN p\n#define F(p) IN\nF(7)", "\n\n7"},
  {"the innermost call's argument comes first", "#define G(p) p\n#define F(p) G(2)p\nF(1)", "\n\n21"},
  {"a parameter named twice takes its last argument", "#define F(a,a) a\nF(1,2)", "\n2"},
  // "ar", "bQ" and "c0" share one value of h = h * 33 + byte.
  {"parameters of one simple hash", "#define F(ar, bQ, c0) c0 bQ ar\nF(1,2,3)", "\n3 2 1"},
  {"macro name that is a directive word is text", "include define", "include define"},
};

void PrintTo(const Golden &c, std::ostream *os) { *os << c.what; }

class PreprocGolden : public ::testing::TestWithParam<Golden>
{
};

TEST_P(PreprocGolden, Case)
{
  const Golden &c = GetParam();
  MessageCapture messages;
  MemoryPreproc pp;
  pp.files["main"] = c.input;
  if (c.include) pp.files["inc.h"] = c.include;
  QOStrStream out;
  bool ok = pp.ProcessFile(out, "main");
  std::string text(out.Str(), size_t(out.GetLength()));
  if (c.output)
  {
    EXPECT_TRUE(ok) << "error " << pp.GetError() << " at line " << pp.GetLine();
    EXPECT_EQ(text, c.output);
  }
  else
  {
    EXPECT_FALSE(ok) << "output: " << text;
    EXPECT_EQ(pp.GetError(), c.error);
    EXPECT_EQ(pp.GetLine(), c.line);
    EXPECT_STREQ(pp.GetFileName(), c.file);
  }
  EXPECT_EQ(pp.open, 0) << "every opened file is closed";
}

INSTANTIATE_TEST_SUITE_P(Table, PreprocGolden, ::testing::ValuesIn(Cases), [](const auto &info) {
  std::string name;
  for (const char *p = info.param.what; *p; p++) name += isalnum((unsigned char)*p) ? *p : '_';
  return name;
});

TEST(Preproc, MissingFileReportsItsName)
{
  MessageCapture messages;
  MemoryPreproc pp;
  EXPECT_FALSE(pp.ProcessFile(*std::make_unique<QOStrStream>(), "nothing.zqkvs"));
  EXPECT_EQ(pp.GetError(), PreprocIncludeNotFound);
  EXPECT_EQ(pp.GetLine(), 0);
  EXPECT_EQ(messages.Joined(), "Cannot include file nothing.zqkvs\n");
}

// The top file is not counted: twenty included files may be open below it.
TEST(Preproc, IncludeLimit)
{
  MessageCapture messages;
  MemoryPreproc pp;
  pp.files["self"] = "#include \"self\"\n";
  EXPECT_FALSE(pp.ProcessFile(*std::make_unique<QOStrStream>(), "self"));
  EXPECT_EQ(pp.GetError(), PreprocIncludeTooDeep);
  EXPECT_EQ(pp.GetLine(), 0);
  EXPECT_STREQ(pp.GetFileName(), "self");
  EXPECT_EQ(pp.deepest, PreprocIncludeLimit + 1);
  EXPECT_EQ(pp.open, 0);

  // A chain of exactly the limit works; one more fails.
  for (int i = 0; i <= PreprocIncludeLimit + 1; i++)
    pp.files["f" + std::to_string(i)] = "#include \"f" + std::to_string(i + 1) + "\"\n";
  pp.files["f" + std::to_string(PreprocIncludeLimit)] = "end";
  EXPECT_EQ(pp.Run("f0"), "end" + std::string(PreprocIncludeLimit, '\n'));
  pp.files["f" + std::to_string(PreprocIncludeLimit)] = "#include \"f21\"\n";
  pp.files["f21"] = "end";
  EXPECT_EQ(pp.Run("f0"), "");
  EXPECT_EQ(pp.GetError(), PreprocIncludeTooDeep);
  EXPECT_STREQ(pp.GetFileName(), "f20");
  EXPECT_TRUE(messages.lines.empty());
}

std::string Repeat(const std::string &s, int n)
{
  std::string all;
  for (int i = 0; i < n; i++) all += s;
  return all;
}

// Conditional blocks and macro calls recurse; past the bound the run fails cleanly.
TEST(Preproc, NestingBound)
{
  MessageCapture messages;
  MemoryPreproc pp;
  int n = PreprocMaxNesting;
  pp.files["main"] = "#define A\n" + Repeat("#ifdef A\n", n) + "x" + Repeat("\n#endif", n);
  EXPECT_EQ(pp.Run(), std::string(n + 1, '\n') + "x" + std::string(n, '\n'));
  pp.files["main"] = "#define A\n" + Repeat("#ifdef A\n", n + 1) + "x" + Repeat("\n#endif", n + 1);
  EXPECT_EQ(pp.Run(), "");
  EXPECT_EQ(pp.GetError(), PreprocNestingTooDeep);
  EXPECT_EQ(pp.GetLine(), n + 1);

  // Calls in arguments, far past the bound.
  pp.files["main"] = "#define F(a) a\n" + Repeat("F(", 100000) + "1" + Repeat(")", 100000);
  EXPECT_EQ(pp.Run(), "");
  EXPECT_EQ(pp.GetError(), PreprocNestingTooDeep);

  // A chain of macros, each calling the next.
  std::string chain;
  for (int i = 0; i < 2000; i++) chain += "#define M" + std::to_string(i) + " M" + std::to_string(i + 1) + "\n";
  pp.files["main"] = chain + "M0";
  EXPECT_EQ(pp.Run(), "");
  EXPECT_EQ(pp.GetError(), PreprocNestingTooDeep);
  EXPECT_EQ(messages.lines.size(), 3u);

  // Within the bound the same shapes work, and the object is usable again.
  pp.files["main"] = "#define F(a) a\n" + Repeat("F(", 100) + "1" + Repeat(")", 100);
  EXPECT_EQ(pp.Run(), "\n1");
  EXPECT_EQ(pp.GetError(), PreprocOk);
}

// Macros that double their text grow a file without bound; past the output limit the
// run fails, whether the growth is in the text, in macro arguments or in included files.
TEST(Preproc, OutputBound)
{
  struct Bounded : MemoryPreproc
  {
    explicit Bounded(int64_t limit) { _outputLimit = limit; }
  };
  auto doubling = [](int levels, const char *use) {
    std::string text = "#define A0 xxxxxxxx\n";
    for (int i = 1; i < levels; i++)
      text += "#define A" + std::to_string(i) + " A" + std::to_string(i - 1) + " A" + std::to_string(i - 1) + "\n";
    return text + use;
  };
  struct Case
  {
    const char *what;
    std::string main;
    std::string inc;
  };
  const Case cases[] = {
    {"doubling macros", doubling(16, "A15"), ""},
    {"doubling in arguments", "#define F(x) x x\n" + Repeat("F(", 15) + "xxxxxxxx" + Repeat(")", 15), ""},
    {"a file included again and again", Repeat("#include \"inc\"\n", 9), Repeat("#include \"leaf\"\n", 9)},
  };
  MessageCapture messages;
  for (const Case &c : cases)
  {
    Bounded pp(1 << 16);
    pp.files["main"] = c.main;
    pp.files["inc"] = c.inc;
    pp.files["leaf"] = std::string(1000, 'x');
    pp.Run();
    EXPECT_EQ(pp.GetError(), PreprocOutputTooLarge) << c.what;
    EXPECT_EQ(messages.lines.back().text.rfind("Preprocessor: the expanded text passes 65536 bytes (", 0), 0u)
      << c.what;

    // Within the limit the same shapes work, and the count starts again with each run.
    Bounded roomy(1 << 21);
    roomy.files = pp.files;
    std::string out = roomy.Run();
    EXPECT_EQ(roomy.GetError(), PreprocOk) << c.what;
    EXPECT_GT(out.size(), size_t(1) << 16) << c.what;
    roomy.Run();
    EXPECT_EQ(roomy.GetError(), PreprocOk) << c.what;
  }
  EXPECT_STREQ(Preproc::ErrorText(PreprocOutputTooLarge), "14 Preprocessed text too large");
}

// Macros that call macros and write nothing, bodies of tokens that write nothing, and
// names looked for under a chain of calls are stopped by no output limit; past the
// expansion, the token or the lookup limit the run fails.
TEST(Preproc, ExpansionTokenAndLookupBounds)
{
  struct Bounded : MemoryPreproc
  {
    Bounded(int64_t expansions, int64_t tokens, int64_t lookups)
    {
      _expansionLimit = expansions;
      _tokenLimit = tokens;
      _lookupLimit = lookups;
    }
  };
  // A0 is empty, each next one joins two of the one before: 2^levels calls.
  auto joining = [](int levels) {
    std::string text = "#define A0\n";
    for (int i = 1; i <= levels; i++)
      text += "#define A" + std::to_string(i) + " A" + std::to_string(i - 1) + "##A" + std::to_string(i - 1) + "\n";
    return text + "A" + std::to_string(levels);
  };
  // C0 gives its parameter y an empty argument, C1 to C20 pass theirs on, and C20 reads
  // y 101 times: each y is looked for in 21 argument lists, the outermost holding it.
  std::string chain = "#define E\n#define C0(y) C1(E)\n";
  for (int i = 1; i < 20; i++) chain += "#define C" + std::to_string(i) + "(x) C" + std::to_string(i + 1) + "(x)\n";
  chain += "#define C20(x) " + Repeat("y##", 100) + "y\nC0(E)";
  // L reads its parameter, a name of 127 characters, 32 times, given an empty argument:
  // 64 calls read some 4,300 tokens, but names that long count eight times each.
  const std::string longName(PreprocMaxToken, 'p');
  const std::string longNames = "#define E\n#define L(" + longName + ") " + Repeat(longName + "##", 31) + longName +
                                "\n" + Repeat("L(E)", 64);
  struct Case
  {
    const char *what;
    std::string main;
    int64_t expansions, tokens, lookups; ///< the limits that the run passes
    int32_t error;
    const char *message;
  };
  const Case cases[] = {
    {"macros that join empty macros", joining(13), 1 << 12, PreprocMaxTokens, PreprocMaxLookups,
     PreprocTooManyExpansions, "Preprocessor: more than 4096 macro expansions ("},
    {"bodies of marks", "#define E " + Repeat("##", 1000) + "\n#define D " + Repeat("E##", 100) + "\nD",
     PreprocMaxExpansions, 1 << 16, PreprocMaxLookups, PreprocTooManyTokens,
     "Preprocessor: more than 65536 tokens read ("},
    {"long names", longNames, PreprocMaxExpansions, 1 << 13, PreprocMaxLookups, PreprocTooManyTokens,
     "Preprocessor: more than 8192 tokens read ("},
    {"names under a chain of calls", chain, PreprocMaxExpansions, PreprocMaxTokens, 1 << 11, PreprocTooManyLookups,
     "Preprocessor: more than 2048 argument lists searched for names ("},
  };
  MessageCapture messages;
  for (const Case &c : cases)
  {
    Bounded pp(c.expansions, c.tokens, c.lookups);
    pp.files["main"] = c.main;
    EXPECT_EQ(pp.Run(), "") << c.what;
    EXPECT_EQ(pp.GetError(), c.error) << c.what;
    EXPECT_EQ(messages.lines.back().text.rfind(c.message, 0), 0u) << c.what << ": " << messages.lines.back().text;

    // Within the limits the same text works, and the counts start again with each run.
    Bounded roomy(c.expansions * 4, c.tokens * 4, c.lookups * 4);
    roomy.files = pp.files;
    roomy.Run();
    EXPECT_EQ(roomy.GetError(), PreprocOk) << c.what;
    roomy.Run();
    EXPECT_EQ(roomy.GetError(), PreprocOk) << c.what;
  }
  EXPECT_STREQ(Preproc::ErrorText(PreprocTooManyExpansions), "15 Too many macro expansions");
  EXPECT_STREQ(Preproc::ErrorText(PreprocTooManyTokens), "16 Too many tokens");
  EXPECT_STREQ(Preproc::ErrorText(PreprocTooManyLookups), "17 Too many argument lookups");
  EXPECT_STREQ(Preproc::ErrorText(20), "13 Unexcepted error (20)");
}

// Files that each include the next one twice read the last one 2^levels times while
// writing next to nothing: every byte read from a file counts (comments, blanks and line
// ends, skipped text too), and so does every file opened. Past either limit the run
// fails, wherever the reading had got to.
TEST(Preproc, InputAndIncludeBounds)
{
  struct Bounded : MemoryPreproc
  {
    Bounded(int64_t input, int64_t includes)
    {
      _inputLimit = input;
      _includeCountLimit = includes;
    }
  };
  // main includes t1 twice, each ti includes t(i+1) twice, t(levels) is the leaf.
  auto tree = [](int levels, const std::string &leaf) {
    std::map<std::string, std::string> files;
    for (int i = 0; i < levels; i++)
      files[i ? "t" + std::to_string(i) : "main"] = Repeat("#include \"t" + std::to_string(i + 1) + "\"\n", 2);
    files["t" + std::to_string(levels)] = leaf;
    return files;
  };
  struct Case
  {
    const char *what;
    std::map<std::string, std::string> files;
    int64_t input, includes; ///< the limits that the run passes
    int32_t error;
    const char *message;
  };
  const Case cases[] = {
    {"an empty leaf", tree(10, ""), PreprocMaxInput, 1 << 10, PreprocTooManyIncludes,
     "Preprocessor: more than 1024 included files opened ("},
    {"a leaf of one comment", tree(6, "/*" + std::string(10000, '*') + "*/"), 1 << 18, PreprocMaxIncludes,
     PreprocInputTooLarge, "Preprocessor: more than 262144 bytes read from the file and its includes ("},
    {"a leaf of a line comment", tree(6, "//" + std::string(10000, '/')), 1 << 18, PreprocMaxIncludes,
     PreprocInputTooLarge, "Preprocessor: more than 262144 bytes read from the file and its includes ("},
    {"a leaf of line ends in a skipped block", tree(6, "#ifdef X\n" + std::string(10000, '\n') + "#endif\n"), 1 << 18,
     PreprocMaxIncludes, PreprocInputTooLarge,
     "Preprocessor: more than 262144 bytes read from the file and its includes ("},
    {"a leaf of blanks", tree(6, std::string(10000, ' ') + "x"), 1 << 18, PreprocMaxIncludes, PreprocInputTooLarge,
     "Preprocessor: more than 262144 bytes read from the file and its includes ("},
    {"one long definition", {{"main", "#define A " + std::string(1 << 19, 'x') + "\nA"}}, 1 << 18,
     PreprocMaxIncludes, PreprocInputTooLarge,
     "Preprocessor: more than 262144 bytes read from the file and its includes ("},
  };
  MessageCapture messages;
  for (const Case &c : cases)
  {
    Bounded pp(c.input, c.includes);
    pp.files = c.files;
    EXPECT_EQ(pp.Run(), "") << c.what;
    EXPECT_EQ(pp.GetError(), c.error) << c.what;
    EXPECT_EQ(messages.lines.back().text.rfind(c.message, 0), 0u) << c.what << ": " << messages.lines.back().text;
    EXPECT_EQ(pp.open, 0) << c.what;
    EXPECT_FALSE(pp.IsDefined("A")) << c.what;

    // Within the limits the same files work, and the counts start again with each run.
    Bounded roomy(c.input * 4, c.includes * 4);
    roomy.files = c.files;
    roomy.Run();
    EXPECT_EQ(roomy.GetError(), PreprocOk) << c.what;
    roomy.Run();
    EXPECT_EQ(roomy.GetError(), PreprocOk) << c.what;
  }
  EXPECT_STREQ(Preproc::ErrorText(PreprocInputTooLarge), "18 Too much included text");
  EXPECT_STREQ(Preproc::ErrorText(PreprocTooManyIncludes), "19 Too many included files");
}

TEST(Preproc, DefinitionsLastBetweenFiles)
{
  MemoryPreproc pp;
  pp.files["defs"] = "#define V 3\n#define W(x) x x";
  pp.files["use"] = "V W(a)";
  EXPECT_EQ(pp.Run("defs"), "\n");
  EXPECT_EQ(pp.Run("use"), "3 a a");
  EXPECT_TRUE(pp.IsDefined("V"));
  EXPECT_FALSE(pp.IsDefined("U"));
}

// A definition that fails leaves its name undefined, not half made.
TEST(Preproc, FailedDefinitionLeavesNothing)
{
  MemoryPreproc pp;
  pp.files["main"] = "#define F 1\n#define F(a\n";
  EXPECT_EQ(pp.Run(), "");
  EXPECT_EQ(pp.GetError(), PreprocDefineSyntax);
  EXPECT_FALSE(pp.IsDefined("F"));
}

TEST(Preproc, LongIdentifierGoesOnAsANewToken)
{
  MemoryPreproc pp;
  std::string name(PreprocMaxToken, 'a');
  pp.files["main"] = "#define " + name + " X\n" + name + "b";
  EXPECT_EQ(pp.Run(), "\nXb");
}

TEST(Preproc, HookSeesFileStartsAndLineEnds)
{
  struct Hooked : MemoryPreproc
  {
    std::string calls;
    void PreprocHook(QOStream *output) override { calls += std::to_string(_line) + " "; }
  } pp;
  pp.files["main"] = "a\n#include \"i\"\nb";
  pp.files["i"] = "x\ny";
  EXPECT_EQ(pp.Run(), "a\nx\ny\nb");
  EXPECT_EQ(pp.calls, "0 1 0 1 2 ");
}

TEST(Preproc, ErrorTexts)
{
  EXPECT_STREQ(Preproc::ErrorText(0), "0 OK");
  EXPECT_STREQ(Preproc::ErrorText(3), "3 #include maximal recursion reached");
  EXPECT_STREQ(Preproc::ErrorText(12), "12 #EndIf excepted");
  EXPECT_STREQ(Preproc::ErrorText(13), "13 Conditional blocks and macro calls nested deeper than 256");
  EXPECT_STREQ(Preproc::ErrorText(20), "13 Unexcepted error (20)");
  EXPECT_STREQ(Preproc::ErrorText(-1), "13 Unexcepted error (-1)");
}

// The file preprocessor of the command-line tool finds includes beside the including
// file, not in the current folder.
TEST(Preproc, FilesOnDiskIncludeRelativeToTheirFolder)
{
  namespace fs = std::filesystem;
  fs::path root = fs::temp_directory_path() / ("preproc_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  fs::create_directories(root / "sub");
  auto write = [](const fs::path &p, const char *text) {
    FILE *f = fopen(p.string().c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fputs(text, f);
    fclose(f);
  };
  write(root / "main.zqkvs", "#include \"sub\\a.h\"\nA B");
  write(root / "sub" / "a.h", "#define A 1\n#include \"b.h\"\n");
  write(root / "sub" / "b.h", "#define B 2\n");
  write(root / "b.h", "#define B wrong\n");

  FilePreproc pp;
  QOStrStream out;
  EXPECT_TRUE(pp.ProcessFile(out, (root / "main.zqkvs").string().c_str())) << pp.GetError();
  EXPECT_EQ(std::string(out.Str(), size_t(out.GetLength())), "\n\n\n\n1 2");
  fs::remove_all(root);
}

} // namespace
