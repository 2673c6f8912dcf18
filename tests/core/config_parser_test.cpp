/*
 * Feeds config text to ParamFile, either from memory through ParseText or as files in a temporary
 * folder, and checks the resulting tree, the return code and the captured reports. The memory
 * tests cover grammar, number rules, error wording and nesting limits; the file tests add saving,
 * reading back and read or write failures. Evaluator tests swap the global
 * CurrentEvaluatorFunctions for a recorder, which has to be in place before the parse and outlive
 * the ParamFile. The last test feeds in cut and damaged text, where coming back at all is the
 * whole check.
 */
#include "El/ParamFile/ConfigLexer.hpp"
#include "El/ParamFile/ParamArray.hpp"
#include "El/ParamFile/ParamFile.hpp"
#include "common/FaultyFileServer.hpp"
#include "common/MessageCapture.hpp"
#include "common/TempFolder.hpp"
#include "core/ConfigTestUtil.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace
{

/// Parses a text as the file "test.cfg".
int ParseText(ParamFile &file, const std::string &text)
{
  ConfigInput input(text);
  file.SetName("test.cfg");
  return file.ParseStream(input.in);
}

// Binary mode keeps the CR LF pairs, so the result can be compared byte for byte with a saved
// file. A file that does not open records a test failure and gives an empty string; the calling
// test goes on.
std::string ReadDataFile(const std::string &name)
{
  std::ifstream in(std::string(VEXA_TEST_DATA) + "/config/" + name, std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ConfigParser, ValueKinds)
{
  MessageCapture messages;
  ParamFile file;
  // The form of the text decides the kind. 1x is not a number as a whole, so it stays a text, and
  // the quotes make "12" a text though it looks like an integer. The space in "-3 ;" is dropped
  // before the value is classified.
  ASSERT_EQ(ParseText(file, "a = 12;\nb = 0x1F;\nc = 1.5;\nd = db6;\ne = \"12\";\nf = @\"x+1\";\ng = 1x;\n"
                            "h = $STR_HELLO;\ni = -3 ;\nj = 1e3;\n"),
            0);
  EXPECT_EQ(messages.Joined(), "");
  ASSERT_EQ(file.GetEntryCount(), 10);
  auto entry = [&](const char *name) { return file.FindEntry(name); };
  EXPECT_TRUE(entry("a")->IsIntValue());
  EXPECT_EQ(entry("a")->GetInt(), 12);
  EXPECT_TRUE(entry("b")->IsIntValue());
  EXPECT_EQ(entry("b")->GetInt(), 31);
  EXPECT_TRUE(entry("c")->IsFloatValue());
  EXPECT_FLOAT_EQ(entry("c")->GetFloat(), 1.5f);
  EXPECT_TRUE(entry("d")->IsFloatValue());
  // The number after db is taken as decibels of amplitude: 10^(6/20) = 1.9953.
  EXPECT_NEAR(entry("d")->GetFloat(), 1.995f, 0.001f);
  EXPECT_TRUE(entry("e")->IsTextValue());
  EXPECT_FALSE(entry("e")->IsExpression());
  EXPECT_STREQ(entry("e")->GetStringRaw().Data(), "12");
  EXPECT_TRUE(entry("f")->IsExpression());
  EXPECT_STREQ(entry("f")->GetStringRaw().Data(), "x+1");
  EXPECT_TRUE(entry("g")->IsTextValue());
  EXPECT_STREQ(entry("g")->GetStringRaw().Data(), "1x");
  EXPECT_STREQ(entry("h")->GetStringRaw().Data(), "$STR_HELLO");
  EXPECT_EQ(entry("i")->GetInt(), -3);
  // The exponent makes this a float even though its value, 1000, is whole.
  EXPECT_TRUE(entry("j")->IsFloatValue());
}

// Integers at the limits of 32 bits are kept exactly (past them the parser refuses them:
// ErrorsAndWarnings); eight hexadecimal digits are a bit pattern.
TEST(ConfigParser, IntegersAtTheirLimits)
{
  MessageCapture messages;
  ParamFile file;
  // For hexadecimal, leading zeros do not count against the eight digits: d is written with
  // sixteen, but its value is 0x7FFFFFFF and fits.
  ASSERT_EQ(ParseText(file, "a = 2147483647;\nb = -2147483648;\nc = 0xFFFFFFFF;\nd = 0x000000007FFFFFFF;\n"
                            "e = \"4294967296\";\nf = 4294967296.0;\nlist[] = {0x80000000, -2147483648};\n"),
            0);
  EXPECT_EQ(messages.Joined(), "");
  auto entry = [&](const char *name) { return file.FindEntry(name); };
  EXPECT_EQ(entry("a")->GetInt(), 2147483647);
  EXPECT_EQ(entry("b")->GetInt(), INT32_MIN);
  // All 32 bits set reads as -1, since the bit pattern is kept in a signed integer.
  EXPECT_EQ(entry("c")->GetInt(), -1);
  EXPECT_EQ(entry("d")->GetInt(), 2147483647);
  EXPECT_STREQ(entry("e")->GetStringRaw().Data(), "4294967296");
  // The decimal point makes f a float, so the integer limit does not apply. 4294967296 is 2^32,
  // which a float holds exactly, so the next check can ask for equality.
  EXPECT_TRUE(entry("f")->IsFloatValue());
  EXPECT_EQ(entry("f")->GetFloat(), 4294967296.0f);
  // Array items follow the same number rules as plain values: 0x80000000 is the pattern of the
  // smallest integer.
  EXPECT_EQ((*entry("list"))[0].GetInt(), INT32_MIN);
  EXPECT_EQ((*entry("list"))[1].GetInt(), INT32_MIN);
}

TEST(ConfigParser, ArraysAndItems)
{
  MessageCapture messages;
  ParamFile file;
  // The comma after {2,3} adds no item, so list has three. In semi the items are parted by
  // semicolons, which work like commas here.
  ASSERT_EQ(ParseText(file, "list[]={1,\"x\",{2,3},};\ncomma[]={,};\nnone[]={};\nsemi[] = {1; 2 ;3};\n"), 0);
  EXPECT_EQ(messages.Joined(), "");
  ParamEntryRef list = file.FindEntry("list");
  ASSERT_TRUE(list->IsArray());
  ASSERT_EQ(list->Size(), 3);
  EXPECT_TRUE((*list)[0].IsIntValue());
  EXPECT_STREQ((*list)[1].GetStringRaw().Data(), "x");
  ASSERT_TRUE((*list)[2].IsArray());
  ASSERT_EQ((*list)[2].GetItemCount(), 2);
  EXPECT_EQ((*list)[2].GetItem(1)->GetInt(), 3);

  ParamEntryRef comma = file.FindEntry("comma");
  // The comma ends an empty value, and that counts as one item, an empty text. Nothing is added
  // for the gap between the comma and the closing brace; otherwise the size would be 2.
  ASSERT_EQ(comma->Size(), 1);
  EXPECT_TRUE((*comma)[0].IsTextValue());
  EXPECT_STREQ((*comma)[0].GetStringRaw().Data(), "");
  EXPECT_EQ(file.FindEntry("none")->Size(), 0);
  EXPECT_EQ(file.FindEntry("semi")->Size(), 3);
}

TEST(ConfigParser, ClassesBasesAndDeclarations)
{
  MessageCapture messages;
  ParamFile file;
  // Base is declared without a body, and spare semicolons after a class body are accepted. After a
  // plain value a second semicolon is an error: see "size = 1;;" in ErrorCases.
  ASSERT_EQ(ParseText(file, "class Base;\nclass Car : Base {};\nclass Outer { x = 1; class Inner : Car { }; };;;\n"
                            "delete Gone;\nclass Wheel { access = 2; class Rim {}; };\n"),
            0);
  EXPECT_EQ(messages.Joined(), "");
  ParamEntryRef car = file.FindEntry("Car");
  ASSERT_TRUE(car->IsClass());
  ASSERT_NE(car.GetClass()->GetBaseClass(), nullptr);
  // A declaration is enough to inherit from. The base pointer is set, but the class it leads to
  // still has no body.
  EXPECT_FALSE(car.GetClass()->GetBaseClass()->IsDefined());
  // bases are looked up outward from the enclosing class
  ParamEntryRef inner = file.FindEntryPath("Outer/Inner");
  ASSERT_TRUE(inner);
  // Inner stands in Outer while Car stands in the root, so the lookup had to go out one level to
  // find it.
  EXPECT_EQ(inner.GetClass()->GetBaseClass(), car.GetClass());
  EXPECT_EQ(inner.GetClass()->GetParentClass(), file.FindEntry("Outer").GetClass());
  // A delete statement leaves an entry of its own kind in the tree, even where no member of that
  // name came before it.
  EXPECT_TRUE(file.FindEntry("Gone")->IsDelete());
  EXPECT_EQ(file.FindEntry("Wheel")->GetAccessMode(), 2);
  // an unset level comes from the enclosing class when the body is complete
  EXPECT_EQ(file.FindEntryPath("Wheel/Rim")->GetAccessMode(), 2);
}

// One text with the outcome of parsing it into an empty file.
struct ErrorCase
{
  const char *text;
  // 0 if the text is accepted, with or without warnings, 3 if it is refused.
  int result;
  const char *messages; ///< every report, one a line
};

// Duplicate members and missing semicolons at a line end or before a brace are warnings, so the
// result stays 0. Names match without regard to case: Size after size is a duplicate. A refused
// text gets the extra "some input after EndOfFile" report when the parser stopped before running
// into the end. In "size = 1;;" the error context has already read the rest, so that report is
// absent; in the text starting with "// a comment" a second line remains, so it appears.
const ErrorCase ErrorCases[] = {
  // a single "}" ends the root body: accepted at the very end, not before more input
  {"x = 1;\n}\n", 0, ""},
  {"x = 1;\n}\ny = 2;\n", 3, "Config test.cfg: some input after EndOfFile.\n"},
  {"class A {\n x = 1;\n", 3, "File , line 3: test.cfg/A/: Missing '}'\n"},
  {"class Car : Missing {};", 3,
   "File , line 1: test.cfg.Car: Undefined base class 'Missing'\nConfig test.cfg: some input after EndOfFile.\n"},
  {"size = 1; class Car : size {};", 3,
   "File , line 1: test.cfg.Car: 'size' is not class\nConfig test.cfg: some input after EndOfFile.\n"},
  // members defined later are not visible to a base lookup
  {"class Car : Later {}; class Later {};", 3,
   "File , line 1: test.cfg.Car: Undefined base class 'Later'\nConfig test.cfg: some input after EndOfFile.\n"},
  {"class Wheel {}; class Wheel {};", 0, "File , line 1: test.cfg.Wheel: Member already defined.\n"},
  {"size = 1; Size = 2;", 0, "File , line 1: test.cfg.Size: Member already defined.\n"},
  {"size = 1\nmass = 2;", 0, "File , line 1: 'test.cfg.size': Missing ';' at the end of line\n"},
  {"class Wheel { size = 1 };", 0, "File , line 1: 'test.cfg/Wheel.size': Missing ';' prior '}'\n"},
  // after a quoted value the next byte starts the next statement
  {"name = \"x\" y;", 3,
   "File , line 1: 'test.cfg.name': Missing ';' at the end of line\nError context ;\n"
   "File , line 1: 'test.cfg.y': ';' encountered instead of '='\n"},
  {"size = 1", 3, "File , line 1: 'test.cfg.size': ' ' encountered instead of ';'\n"},
  {"size = 1;;", 3, "Error context ;\nFile , line 1: 'test.cfg.': ';' encountered instead of '='\n"},
  {"list []={1};", 3, "Error context []={1};\nFile , line 1: 'test.cfg.list': '[' encountered instead of '='\n"},
  {"// a comment\nx = 1;", 3,
   "Error context // a comment\nFile , line 1: 'test.cfg.': '/' encountered instead of '='\n"
   "Config test.cfg: some input after EndOfFile.\n"},
  {"list[] = {1, 2", 3, "File , line 1: EOF encountered.\n"},
  {"list[] = {\"a\" b};", 3,
   "File , line 1: Config: 'b' encountered instead of ','\nConfig test.cfg: some input after EndOfFile.\n"},
  {"list[] = 1;", 3, "File , line 1: Config: '1' encountered instead of '{'\nConfig test.cfg: some input after EndOfFile.\n"},
  {"list[ = {1};", 3,
   "File , line 1: Config: test.cfg.list: '=' encountered instead of ']'\nConfig test.cfg: some input after EndOfFile.\n"},
  {"list[] {1};", 3,
   "File , line 1: Config: test.cfg.list: '{' encountered instead of '='\nConfig test.cfg: some input after EndOfFile.\n"},
  {"list[] = {1} x", 3,
   "File , line 1: test.cfg.list: 'x' encountered instead of ';'\nConfig test.cfg: some input after EndOfFile.\n"},
  {"delete A x;", 3, "File , line 1: test.cfg/: 'x' encountered instead of ';'\nConfig test.cfg: some input after EndOfFile.\n"},
  {"class A x {};", 3, "File , line 1: test.cfg/: 'x' encountered instead of '{'\nConfig test.cfg: some input after EndOfFile.\n"},
  {"enum A B {};", 3, "File , line 1: test.cfg/: 'B' encountered instead of '{'\nConfig test.cfg: some input after EndOfFile.\n"},
  {"enum { A; };", 3, "File , line 1: test.cfg/: ';' encountered instead of '}'\nConfig test.cfg: some input after EndOfFile.\n"},
  {"__EXEC x;", 3, "File , line 1: test.cfg/: 'x' encountered instead of '('\nConfig test.cfg: some input after EndOfFile.\n"},
  {"__EXEC(abc", 3, "File , line 1: test.cfg/: ' ' encountered instead of ')'\n"},
  {"#pragma once\n", 3, "File , line 1: test.cfg/: Wrong # directive\nConfig test.cfg: some input after EndOfFile.\n"},
  // integers past 32 bits are refused, not saturated (decimal) nor cut (hexadecimal); at
  // the limits, and as texts or floats, they are kept
  {"a = 2147483648;", 3,
   "File , line 1: 'test.cfg.a': the integer 2147483648 does not fit in 32 bits (an integer is -2147483648 to "
   "2147483647, or 0x and at most 8 hexadecimal digits; in quotes it stays a text)\nConfig test.cfg: some input after EndOfFile.\n"},
  {"a = -2147483649;", 3,
   "File , line 1: 'test.cfg.a': the integer -2147483649 does not fit in 32 bits (an integer is -2147483648 to "
   "2147483647, or 0x and at most 8 hexadecimal digits; in quotes it stays a text)\nConfig test.cfg: some input after EndOfFile.\n"},
  {"a = 0x100000000;", 3,
   "File , line 1: 'test.cfg.a': the integer 0x100000000 does not fit in 32 bits (an integer is -2147483648 to "
   "2147483647, or 0x and at most 8 hexadecimal digits; in quotes it stays a text)\nConfig test.cfg: some input after EndOfFile.\n"},
  {"a = 99999999999999999999999999999999999999999999;", 3,
   "File , line 1: 'test.cfg.a': the integer 9999999999999999999999999999999999999999... does not fit in 32 bits (an "
   "integer is -2147483648 to 2147483647, or 0x and at most 8 hexadecimal digits; in quotes it stays a text)\nConfig test.cfg: some input after EndOfFile.\n"},
  {"list[] = {1, 4294967295, 2};", 3,
   "File , line 1: Config: the integer 4294967295 does not fit in 32 bits (an integer is -2147483648 to 2147483647, "
   "or 0x and at most 8 hexadecimal digits; in quotes it stays a text)\nConfig test.cfg: some input after EndOfFile.\n"},
  {"a = 2147483647; b = -2147483648; c = 0xFFFFFFFF; d = 0x00000000FFFFFFFF; e = \"4294967296\"; f = 4294967296.0;",
   0, ""},
  // the line directive names the file and line of later reports
  {"#line 20 \"cfg\\main.cfg\"\nx = 1;\ny = 2\nz = 3;\n", 0,
   "File cfg\\main.cfg, line 21: 'test.cfg.y': Missing ';' at the end of line\n"},
};

// Capture and file are made anew for every case, so neither reports nor members carry over to the
// next. Reports are compared as one string, which fixes their order and number as well as their
// wording.
TEST(ConfigParser, ErrorsAndWarnings)
{
  for (const ErrorCase &c : ErrorCases)
  {
    SCOPED_TRACE(c.text);
    MessageCapture messages;
    ParamFile file;
    EXPECT_EQ(ParseText(file, c.text), c.result);
    EXPECT_EQ(messages.Joined(), c.messages);
  }
}

TEST(ConfigParser, ReportChannels)
{
  MessageCapture messages;
  ParamFile file;
  // The first line gives the missing-semicolon warning and parsing goes on. The space before the
  // brackets in the second then stops it, with a context report followed by the error.
  ParseText(file, "size = 1\nlist []={1};");
  // A fatal check, because the lines below index three reports.
  ASSERT_EQ(messages.lines.size(), 3u);
  EXPECT_EQ(messages.lines[0].kind, "error"); // the missing-';' warning
  EXPECT_EQ(messages.lines[1].kind, "error"); // the error context
  EXPECT_EQ(messages.lines[2].kind, "user");  // the error itself
}

TEST(ConfigParser, ErrorsKeepWhatWasParsedBefore)
{
  MessageCapture quiet;
  ParamFile file;
  // An empty value, as in "d = ;", is accepted. What fails here is the last array, cut off after
  // its first item.
  EXPECT_EQ(ParseText(file, "a = 1;\nclass B { c = 2; d = ; };\nlist[] = {1,"), 3);
  // the class whose body failed is not added; the value before it stays
  EXPECT_EQ(file.GetEntryCount(), 2);
  EXPECT_TRUE(file.FindEntry("B")->IsClass());
  // Both c and d are there, d with its empty value.
  EXPECT_EQ(file.FindEntry("B")->GetEntryCount(), 2);
  // The unfinished array was not added, although its first item had been read.
  EXPECT_FALSE(file.FindEntryNoInheritance("list"));
}

// Writes all openings and then all closings: Nested("{", "}", 2) gives "{{}}". A depth of 0 gives
// an empty string.
std::string Nested(const char *open, const char *close, int depth)
{
  std::string text;
  for (int i = 0; i < depth; i++) text += open;
  for (int i = 0; i < depth; i++) text += close;
  return text;
}

TEST(ConfigParser, NestingDepthIsBounded)
{
  {
    ParamFile file;
    // ConfigMaxNesting - 1 levels is the deepest text the parser takes, for classes and for arrays
    // alike. The save test below relies on the same bound when it adds one level more.
    EXPECT_EQ(ParseText(file, Nested("class A {", "};", ConfigMaxNesting - 1)), 0);
    EXPECT_EQ(ParseText(file, "a[]=" + Nested("{", "}", ConfigMaxNesting - 1) + ";"), 0);
  }
  MessageCapture messages;
  ParamFile file;
  // Far past the limit on purpose: a parser that called itself for each level without a bound
  // could run out of stack here. The nesting has to be refused on the way down.
  EXPECT_EQ(ParseText(file, Nested("class A {", "};", 100000)), 3);
  ASSERT_GE(messages.lines.size(), 1u);
  // What stands before the colon is left out of this comparison. The array report further down has
  // the fixed word Config there and is compared whole.
  EXPECT_NE(messages.lines[0].text.find(": Classes and arrays nested deeper than 128 levels"), std::string::npos)
    << messages.lines[0].text;
  // Drops the class reports, so that index 0 below is the first report of the array parse.
  messages.lines.clear();
  EXPECT_EQ(ParseText(file, "a[]=" + Nested("{", "}", 100000) + ";"), 3);
  ASSERT_GE(messages.lines.size(), 1u);
  EXPECT_EQ(messages.lines[0].text, "File , line 1: Config: Classes and arrays nested deeper than 128 levels");
}

// The writer refuses a tree that the parser would refuse (built in memory one level
// deeper than any text the parser takes), and leaves the old file; at the limit the
// saved text parses back.
TEST(ConfigFile, SaveRefusesNestingThatTheParserRefuses)
{
  TempFolder dir;
  const std::string path = dir.Path("a.cfg");
  for (bool arrays : {false, true})
  {
    ParamFile file;
    std::string text = arrays ? "a[]=" + Nested("{", "}", ConfigMaxNesting - 1) + ";"
                              : Nested("class A {", "};", ConfigMaxNesting - 1);
    ASSERT_EQ(ParseText(file, text), 0);
    ASSERT_EQ(file.Save(path.c_str()), 0) << arrays;
    ParamFile back;
    EXPECT_EQ(back.Parse(path.c_str()), 0) << arrays;

    // One level more, below the deepest class or array.
    if (arrays)
    {
      // Follows the first item of each array down to the innermost one, which is empty. The entry
      // itself is the outermost array, so the walk starts one level in.
      const IParamArrayValue *item = &(*file.FindEntry("a"))[0];
      while (item->GetItemCount() > 0) item = item->GetItem(0);
      // Items are handed out as const, but they belong to the non-const file above. The new empty
      // array brings the depth from ConfigMaxNesting - 1 to ConfigMaxNesting.
      const_cast<IParamArrayValue *>(item)->AppendArray();
    }
    else
    {
      // The file is itself a class, so the walk starts at the root and ends at the innermost class
      // A, which has no members.
      ParamClass *cls = &file;
      while (cls->GetEntryCount() > 0) cls = cls->GetEntry(0)->GetClassInterface();
      cls->AddClass("B");
    }
    // Replaces the good save with known content. Finding "old" afterwards shows that the refused
    // save neither emptied nor rewrote the file.
    dir.Write("a.cfg", "old");
    MessageCapture messages;
    EXPECT_EQ(file.Save(path.c_str()), LSStructure) << arrays;
    EXPECT_EQ(dir.Read("a.cfg"), "old");
    EXPECT_EQ(messages.Joined(), "Config " + path +
                                   ": classes and arrays nested deeper than 128 levels cannot be read back; not saved\n")
      << arrays;
  }
}

/// An evaluator that records what the parser hands it.
class RecordingEvaluator : public Evaluator
{
public:
  // Refers to the log of the RecordingFunctions that created this evaluator, so creation and later
  // calls stand in one list in the order they happened. That object must outlive the evaluator.
  std::vector<std::string> &log;
  explicit RecordingEvaluator(std::vector<std::string> &l) : log(l) {}
  void BeginContext() override { log.push_back("begin"); }
  void EndContext() override { log.push_back("end"); }
  float EvaluateConstant(const char *expression) override
  {
    log.push_back(std::string("constant ") + expression);
    // Not a whole number, so that the enum test can tell rounding from truncation: B becomes 5,
    // where cutting off the fraction would give 4.
    return 4.6f;
  }
  void EvaluateString(RString &result, const char *expression) override
  {
    log.push_back(std::string("string ") + expression);
    // A hexadecimal text, so a caller that wants a number still has to classify it: it becomes the
    // integer 32 in EvaluatorStatements.
    result = "0x20";
  }
  float EvaluateFloat(const char *expression) override
  {
    log.push_back(std::string("float ") + expression);
    return 2.5f;
  }
  void Execute(const char *text) override { log.push_back(std::string("execute ") + text); }
  void SetVariable(const char *name, float value, bool a, bool b) override
  {
    // The log says "true" when both flags are set; one unset flag is enough for "false".
    log.push_back(std::string("set ") + name + " " + std::to_string(int(value)) + (a && b ? " true" : " false"));
  }
};

// Puts itself in place of the global evaluator functions for its lifetime. Declare it before the
// ParamFile in a test: locals are destroyed in reverse order, so the file goes first, while the
// log its evaluator writes to still exists.
class RecordingFunctions : public EvaluatorFunctions
{
public:
  std::vector<std::string> log;
  // Set before the constructor body runs, so it holds the functions that were current before this
  // object took over.
  EvaluatorFunctions *previous = CurrentEvaluatorFunctions;
  RecordingFunctions() { CurrentEvaluatorFunctions = this; }
  ~RecordingFunctions() override { CurrentEvaluatorFunctions = previous; }
  Evaluator *CreateEvaluator(void *a, void *b, bool flag) override
  {
    log.push_back(flag ? "create true" : "create false");
    return new RecordingEvaluator(log);
  }
};

TEST(ConfigParser, EvaluatorStatements)
{
  RecordingFunctions functions;
  MessageCapture messages;
  ParamFile file;
  ASSERT_EQ(ParseText(file, "enum Colors { A, B = 2 * 2, C };\n__EXEC(x = 1; y = 2);\nsize = __EVAL(16 * 2);\n"
                            "list[] = {__EVAL(1), 2};\n"),
            0);
  EXPECT_EQ(messages.Joined(), "");
  // An enum item without a value takes the previous one plus one, starting from 0: A is 0, B is
  // 4.6 rounded to 5, C is 6. __EXEC passes on the text inside its parentheses, semicolon
  // included, while __EVAL keeps the parentheses. One context spans the whole parse, hence begin
  // near the start and end as the last entry.
  std::vector<std::string> expected = {"create true",     "begin",
                                       "set A 0 true",    "constant 2 * 2",
                                       "set B 5 true",    "set C 6 true",
                                       "execute x = 1; y = 2", "string (16 * 2)",
                                       "string (1)",      "end"};
  EXPECT_EQ(functions.log, expected);
  // the evaluated text is classified by the number rules
  EXPECT_TRUE(file.FindEntry("size")->IsIntValue());
  EXPECT_EQ(file.FindEntry("size")->GetInt(), 32);
  EXPECT_TRUE((*file.FindEntry("list"))[0].IsIntValue());
}

TEST(ConfigParser, DefaultEvaluatorLeavesTexts)
{
  MessageCapture messages;
  ParamFile file;
  // No RecordingFunctions here, so the functions already installed are used.
  ASSERT_EQ(ParseText(file, "size = __EVAL(1+2);\nenum {A, B = 5, C};\nx = @\"1+2\";\n"), 0);
  EXPECT_STREQ(file.FindEntry("size")->GetStringRaw().Data(), "(1+2)");
  // The enum adds no entries to the tree; size and x are the two.
  EXPECT_EQ(file.GetEntryCount(), 2);
  // With this evaluator an expression read as a float gives 0, while reading it as a string gives
  // back its own text.
  EXPECT_EQ(file.FindEntry("x")->GetFloat(), 0.0f);
  EXPECT_STREQ(file.FindEntry("x")->GetString().Data(), "1+2");
}

TEST(ConfigFile, ValuesEvaluateThroughTheFileUntilItIsCleared)
{
  RecordingFunctions functions;
  MessageCapture messages;
  ParamFile file;
  // An expression and an unquoted word: neither is a number, so reading either as a float has to
  // go through the evaluator.
  ASSERT_EQ(ParseText(file, "x = @\"a + 1\";\nt = speed;\n"), 0);
  ParamEntryRef x = file.FindEntry("x");
  EXPECT_STREQ(x->GetString().Data(), "0x20"); // the recording evaluator's text
  EXPECT_EQ(x->GetFloat(), 2.5f);
  // a text that is no number evaluates too
  EXPECT_EQ(file.FindEntry("t")->GetFloat(), 2.5f);
  EXPECT_STREQ(file.EvaluateString("q").Data(), "0x20");
  file.Clear();
  EXPECT_EQ(file.GetEvaluator(), nullptr);
  // With the evaluator gone, evaluation gives an empty string instead of the recorder's "0x20".
  EXPECT_STREQ(file.EvaluateString("q").Data(), "");
  EXPECT_EQ(messages.Joined(), "");
}

TEST(ConfigFile, GoldenTextAndStableResave)
{
  TempFolder dir;
  // Works on a copy, so the paths in the reports and the saved files belong to the temporary
  // folder.
  dir.Write("input.cfg", ReadDataFile("golden_input.cfg"));
  MessageCapture messages;
  ParamFile file;
  ASSERT_EQ(file.Parse(dir.Path("input.cfg").c_str()), 0);
  const std::string input = dir.Path("input.cfg");
  // Both missing semicolons are warnings, so the parse above still returned 0. The path comes
  // twice in each report: once as the source location and once as the name of the root class in
  // the member path.
  EXPECT_EQ(messages.Joined(), "File " + input + ", line 20: '" + input + "/Vehicle/Wheel.size': Missing ';' prior '}'\n"
                               "File " + input + ", line 25: '" + input + "/Car.speed': Missing ';' at the end of line\n");
  EXPECT_STREQ(file.GetName().Data(), dir.Path("input.cfg").c_str());
  ASSERT_EQ(file.Save(dir.Path("saved.cfg").c_str()), 0);
  EXPECT_EQ(dir.Read("saved.cfg"), ReadDataFile("golden_saved.cfg"));

  ParamFile again;
  ASSERT_EQ(again.Parse(dir.Path("saved.cfg").c_str()), 0);
  ASSERT_EQ(again.Save(dir.Path("resaved.cfg").c_str()), 0);
  // Saved text must be a fixed point: parsing it and saving again may not change a byte.
  EXPECT_EQ(dir.Read("resaved.cfg"), dir.Read("saved.cfg"));
}

// Messages of a file parsed by name carry its name from the first line; a line
// directive names another place from where it stands.
TEST(ConfigFile, MessagesNameTheFileParsed)
{
  TempFolder dir;
  dir.Write("a.cfg", "x = 1\ny = 2;\n#line 7 \"other.h\"\nz = 3\n");
  MessageCapture messages;
  ParamFile file;
  ASSERT_EQ(file.Parse(dir.Path("a.cfg").c_str()), 0);
  const std::string a = dir.Path("a.cfg");
  EXPECT_EQ(messages.Joined(), "File " + a + ", line 1: '" + a + ".x': Missing ';' at the end of line\n"
                               "File other.h, line 7: '" + a + ".z': Missing ';' at the end of line\n");
}

// Floats outside the 32-bit range and NaNs are written in the run-time's own texts;
// reading those texts gives floats again, so a second save writes the same bytes.
TEST(ConfigFile, NonFiniteFloatsSurviveSaveAndParse)
{
  struct Case
  {
    const char *text;
    const char *saved;
  };
  // The largest float is about 3.4e38, so 1e39 becomes infinity and keeps its sign. The special
  // texts must match exactly: another character at the end or small letters leave a plain text,
  // which is saved in quotes.
  const Case cases[] = {
    {"x = 1e39;", "x=1.#INF;\r\n"},
    {"x = -1e39;", "x=-1.#INF;\r\n"},
    {"x = 1.#QNAN;", "x=1.#QNAN;\r\n"},
    {"x = -1.#QNAN;", "x=-1.#QNAN;\r\n"},
    {"x = -1.#IND;", "x=-1.#IND;\r\n"},
    {"x[] = {1e39, -1e40, 2};", "x[]=\r\n{\r\n\t1.#INF,\r\n\t-1.#INF,\r\n\t2\r\n};\r\n"},
    // Near the texts but not theirs: texts, as before.
    {"x = 1.#INF0;", "x=\"1.#INF0\";\r\n"},
    {"x = 1.#inf;", "x=\"1.#inf\";\r\n"},
  };
  TempFolder dir;
  MessageCapture messages;
  for (const Case &c : cases)
  {
    dir.Write("in.cfg", c.text);
    ParamFile file;
    ASSERT_EQ(file.Parse(dir.Path("in.cfg").c_str()), 0) << c.text;
    ASSERT_EQ(file.Save(dir.Path("saved.cfg").c_str()), 0);
    EXPECT_EQ(dir.Read("saved.cfg"), c.saved) << c.text;
    ParamFile again;
    ASSERT_EQ(again.Parse(dir.Path("saved.cfg").c_str()), 0);
    ASSERT_EQ(again.Save(dir.Path("resaved.cfg").c_str()), 0);
    EXPECT_EQ(dir.Read("resaved.cfg"), c.saved) << c.text;
    // Kinds are compared rather than values, because a NaN is not equal even to itself.
    ParamEntryRef first = file.FindEntry("x"), second = again.FindEntry("x");
    if (first->IsArray())
      for (int i = 0; i < first->Size(); i++) EXPECT_EQ((*first)[i].IsFloatValue(), (*second)[i].IsFloatValue()) << c.text;
    else
    {
      EXPECT_EQ(first->IsFloatValue(), second->IsFloatValue()) << c.text;
      EXPECT_EQ(first->IsTextValue(), second->IsTextValue()) << c.text;
    }
  }
  EXPECT_EQ(messages.Joined(), "");
}

TEST(ConfigFile, MissingFileIsEmpty)
{
  TempFolder dir;
  MessageCapture messages;
  ParamFile file;
  // A missing file counts as an empty one: no error and no report, yet the name is still taken
  // from the path.
  EXPECT_EQ(file.Parse(dir.Path("none.cfg").c_str()), 0);
  EXPECT_EQ(file.GetEntryCount(), 0);
  EXPECT_STREQ(file.GetName().Data(), dir.Path("none.cfg").c_str());
  EXPECT_EQ(messages.Joined(), "");

  // an earlier content stays
  dir.Write("a.cfg", "x = 1;");
  ASSERT_EQ(file.Parse(dir.Path("a.cfg").c_str()), 0);
  // Parsing a missing file does not clear the tree, so x from a.cfg is still counted below.
  EXPECT_EQ(file.Parse(dir.Path("none.cfg").c_str()), 0);
  EXPECT_EQ(file.GetEntryCount(), 1);
}

TEST(ConfigFile, FileThatCannotBeReadIsAnError)
{
  TempFolder dir;
  // The file exists and its text is valid, so the 3 expected below comes from the failing reads. A
  // missing file would give 0.
  dir.Write("a.cfg", "x = 1;\ny = 2;\n");
  FaultyServer server;
  server.failReadsFrom = 0;
  ServerScope scope(&server);
  MessageCapture messages;
  ParamFile file;
  EXPECT_EQ(file.Parse(dir.Path("a.cfg").c_str()), 3);
  EXPECT_EQ(file.GetEntryCount(), 0);
  EXPECT_FALSE(messages.lines.empty());
}

TEST(ConfigFile, ClearTakesNameMembersAndEvaluator)
{
  MessageCapture messages;
  ParamFile file;
  // B refers to A as its base, so Clear has to take down members that are linked to one another.
  ASSERT_EQ(ParseText(file, "class A {}; class B : A { x = 1; };"), 0);
  // Makes the null check after Clear mean something: the parse did leave an evaluator behind.
  ASSERT_NE(file.GetEvaluator(), nullptr);
  file.Clear();
  EXPECT_EQ(file.GetEntryCount(), 0);
  EXPECT_STREQ(file.GetName().Data(), "");
  EXPECT_EQ(file.GetEvaluator(), nullptr);
  EXPECT_EQ(messages.Joined(), "");
}

TEST(ConfigFile, SaveReportsAFileThatCannotBeWritten)
{
  TempFolder dir;
  ParamFile file;
  MessageCapture quiet;
  ASSERT_EQ(ParseText(file, "x = 1;"), 0);
  // The folder does not exist and the save is expected to fail rather than create it. Any code
  // other than 0 will do.
  EXPECT_NE(file.Save(dir.Path("no\\such\\folder\\a.cfg").c_str()), 0);
}

TEST(ConfigParser, DamagedAndCutTextsNeverLoopOrCrash)
{
  MessageCapture quiet;
  // A fixed seed gives the same texts on every run, so a failure can be repeated.
  std::mt19937 random(99);
  std::string golden = ReadDataFile("golden_input.cfg");
  // The bound is inclusive: the cuts run from the empty text to the whole one.
  for (size_t cut = 0; cut <= golden.size(); cut++)
  {
    ParamFile file;
    // The result is ignored, since a cut text may be valid or not. The test passes if each call
    // comes back.
    ParseText(file, golden.substr(0, cut));
  }
  for (int round = 0; round < 2000; round++)
  {
    std::string text = golden;
    // The literal has 16 characters, and index 16 is its terminating zero, so zero bytes get into
    // the text too. The four positions are drawn independently and may coincide.
    for (int n = 0; n < 4; n++) text[random() % text.size()] = "{}[];=,\"@#\\\n :x0"[random() % 17];
    ParamFile file;
    // The + 1 lets the cut fall at the very end, which keeps the damaged text whole.
    ParseText(file, text.substr(0, random() % (text.size() + 1)));
  }
}

} // namespace
