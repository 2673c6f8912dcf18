// Config text output: the exact characters every kind of entry and item writes.

#include "ParamTestUtil.hpp"

#include "common/MessageCapture.hpp"

#include <gtest/gtest.h>

namespace
{

TEST(ParamText, ClassWithBaseFloatAndArray)
{
  ParamFile file;
  file.AddClass("Vehicle");
  ParamClassRef car = file.AddClass("Car");
  car->SetBaseByName("Vehicle");
  car->AddFloatValue("speed", 1.5f);
  ParamEntryRef wheels = car->AddArray("wheels");
  // Items that are all numbers go on one line.
  for (int i = 1; i <= 4; i++) wheels->AppendInt(i);
  EXPECT_EQ(ParamSaveText(*car), "class Car: Vehicle\r\n{\r\n\tspeed=1.5;\r\n\twheels[]={1,2,3,4};\r\n};\r\n");
}

TEST(ParamText, FileWritesMembersOnlyAndNestedClassesIndent)
{
  // A file has no class line or braces of its own, so its members start without indentation.
  ParamFile file;
  file.AddIntValue("version", 3);
  ParamClassRef outer = file.AddClass("Outer");
  ParamClassRef inner = outer->AddClass("Inner");
  inner->AddStringValue("name", "x");
  outer->AddClass("Empty");
  // A declaration is written as one line without braces, which keeps it apart from Empty, a
  // defined class with no members.
  file.AddClass("Declared", false, true);
  file.AddEntry(new ParamClassDelete("Gone"));
  EXPECT_EQ(ParamSaveText(file), "version=3;\r\n"
                                 "class Outer\r\n{\r\n"
                                 "\tclass Inner\r\n\t{\r\n\t\tname=\"x\";\r\n\t};\r\n"
                                 "\tclass Empty\r\n\t{\r\n\t};\r\n"
                                 "};\r\n"
                                 "class Declared;\r\n"
                                 "delete Gone;\r\n");
}

// A line feed cannot stand inside the quotes: the text is closed, \n is written outside, and a new
// quoted part opens. So "a\r\nb" becomes two parts, and a lone line feed is written between two
// empty ones.
TEST(ParamText, QuotingDoublesQuotesDropsCarriageReturnsAndEscapesLineFeeds)
{
  struct Case
  {
    const char *text, *written;
  } cases[] = {
    {"plain", "t=\"plain\";\r\n"},
    {"", "t=\"\";\r\n"},
    {"say \"hi\"", "t=\"say \"\"hi\"\"\";\r\n"},
    {"a\r\nb", "t=\"a\" \\n \"b\";\r\n"},
    {"\n", "t=\"\" \\n \"\";\r\n"},
  };
  for (const Case &c : cases)
  {
    ParamTextValue value("t", c.text);
    EXPECT_EQ(ParamSaveText(value), c.written) << c.text;
  }
  // Expressions get an @ before the quotes and follow the same doubling.
  ParamExpressionValue expression("e", "1+\"a\"");
  EXPECT_EQ(ParamSaveText(expression), "e=@\"1+\"\"a\"\"\";\r\n");
}

// 1e8 needs nine digits, one too many for plain form, so it gets an exponent, padded to three
// digits. Negative zero keeps its sign.
TEST(ParamText, NumbersUseEightSignificantDigits)
{
  struct Case
  {
    float value;
    const char *written;
  } cases[] = {{0.1f, "f=0.1;"}, {2.5f, "f=2.5;"}, {1e8f, "f=1e+008;"}, {-0.0f, "f=-0;"}, {123456789.0f, "f=1.2345679e+008;"}};
  for (const Case &c : cases)
  {
    ParamFloatValue value("f", c.value);
    EXPECT_EQ(ParamSaveText(value), std::string(c.written) + "\r\n");
  }
  ParamIntValue negative("i", -7);
  EXPECT_EQ(ParamSaveText(negative), "i=-7;\r\n");
}

TEST(ParamText, ArrayBodiesOneLineOrOneItemALine)
{
  ParamArray numbers("a");
  // A text that reads as a number keeps its quotes but does not force one item a line, unlike "ab"
  // below.
  numbers.AppendString("12");
  numbers.AppendFloat(0.5f);
  EXPECT_EQ(ParamSaveText(numbers), "a[]={\"12\",0.5};\r\n");

  ParamArray empty("e");
  EXPECT_EQ(ParamSaveText(empty), "e[]={};\r\n");

  ParamArray texts("t");
  texts.AppendString("ab");
  texts.AppendInt(1);
  // At level 1 the braces are indented once and the items twice; the last item has no comma.
  EXPECT_EQ(ParamSaveText(texts, 1), "\tt[]=\r\n\t{\r\n\t\t\"ab\",\r\n\t\t1\r\n\t};\r\n");

  // The inner array also splits the outer one over lines, and its indentation is written before
  // the line break, which leaves a line holding a single tab.
  ParamArray nested("n");
  nested.AppendInt(1);
  IParamArrayValue *inner = nested.AppendArray();
  inner->AppendInt(2);
  inner->AppendString("x");
  // The nested body is one level deeper than the items of its parent.
  EXPECT_EQ(ParamSaveText(nested), "n[]=\r\n{\r\n\t1,\r\n\t\r\n\t{\r\n\t\t2,\r\n\t\t\"x\"\r\n\t}\r\n};\r\n");
}

TEST(ParamText, LineEndIsTheCallersText)
{
  ParamClass cls("C");
  cls.AddIntValue("a", 1);
  QOStrStream out;
  cls.SaveText(out, 0, "\n");
  // The length is passed explicitly, so the check does not rely on a terminating zero in the
  // stream.
  EXPECT_EQ(std::string(out.Str(), size_t(out.GetLength())), "class C\n{\n\ta=1;\n};\n");
}

} // namespace
