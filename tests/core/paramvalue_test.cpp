// Config values: conversions between texts and numbers, localisation, evaluation through
// the file's evaluator, and what cannot be converted.

#include "ParamTestUtil.hpp"

#include "El/QStream/QIStream.hpp"
#include "El/QStream/SerializeBinStream.hpp"

#include "common/MessageCapture.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace
{

// Each row is read twice, once as a float and once as an int, and the messages of the two reads
// are kept apart. Halves round to the even neighbour: 12.5 gives 12, 13.5 gives 14 and -2.5 gives
// -2. A "db" text is a level, ten to the power of n/20, so db-20 gives 0.1 and db6 gives about
// 1.99526. Reading such a text as an int warns even when the result is whole, as db0 shows.
// Hexadecimal text fills 32 bits, so 0xFFFFFFFF is -1.
struct ConversionCase
{
  const char *text;
  float asFloat;
  int asInt;
  const char *floatMessages; ///< what reading the float reports
  const char *intMessages;   ///< what reading the int reports
};

// Texts read through a file with the default evaluator: what is no number evaluates to 0.
const ConversionCase Conversions[] = {
  {"12", 12.0f, 12, "", ""},
  {"12.5", 12.5f, 12, "", "Warning: rounding float value 12.5\n"},
  {"13.5", 13.5f, 14, "", "Warning: rounding float value 13.5\n"},
  {"-2.5", -2.5f, -2, "", "Warning: rounding float value -2.5\n"},
  {"0x1F", 31.0f, 31, "", ""},
  {"0X10", 16.0f, 16, "", ""},
  {"0xFFFFFFFF", -1.0f, -1, "", ""},
  {" 7", 7.0f, 7, "", ""},
  {"db0", 1.0f, 1, "", "Warning: rounding float value 1\n"},
  {"db-20", 0.1f, 0, "", "Warning: rounding float value 0.1\n"},
  {"db6", 1.9952623f, 2, "", "Warning: rounding float value 1.99526\n"},
  {"db6x", 1.9952623f, 2, "invalid db value db6x\n", "invalid db value db6x\nWarning: rounding float value 1.99526\n"},
  {"1e20", 1e20f, INT_MAX, "", "Warning: rounding float value 1e+020\n"},
  {"0x", 0.0f, 0, "", ""},
  {"0x1G", 0.0f, 0, "", ""},
  {"", 0.0f, 0, "", ""},
  {"abc", 0.0f, 0, "", ""},
};

TEST(ParamValue, TextConversionsThroughAFile)
{
  for (const ConversionCase &c : Conversions)
  {
    // A new file for each row keeps one text's value and messages out of the next row.
    ParamFile file;
    ParamPrepareFile(file, "cfg\\main.cfg");
    file.AddStringValue("v", c.text);
    file.SetContextClass(&file);
    ParamEntryRef v = file.FindEntry("v");
    {
      // Each read has its own capture in its own block, so a message from the float read cannot
      // count towards the int read.
      MessageCapture capture;
      EXPECT_FLOAT_EQ(v->GetFloat(), c.asFloat) << c.text;
      EXPECT_EQ(capture.Joined(), c.floatMessages) << c.text;
    }
    {
      MessageCapture capture;
      EXPECT_EQ(v->GetInt(), c.asInt) << c.text;
      EXPECT_EQ(capture.Joined(), c.intMessages) << c.text;
    }
  }
}

// These texts read as 0 without a message in the table above, where a file supplies the evaluator.
// Here no file stands behind the value, so the result is still 0 but each read reports an error.
TEST(ParamValue, TextThatIsNoNumberWithoutAFileIsReported)
{
  for (const char *text : {"0x", "0x1G", "", "abc"})
  {
    ParamTextValue v("v", text);
    MessageCapture capture;
    EXPECT_EQ(v.GetFloat(), 0.0f);
    EXPECT_EQ(v.GetInt(), 0);
    EXPECT_FALSE(v.GetBool());
    std::string expected = std::string("Cannot evaluate '") + text + "' - no file\n";
    // Three getters were called, and each reports on its own: the failure is not remembered after
    // the first read.
    EXPECT_EQ(capture.Joined(), expected + expected + expected);
    EXPECT_EQ(capture.lines[0].kind, "error");
  }
}

// Stands in for the text lookup: it gives a fixed answer and keeps the last key it was asked for,
// so a test can see both the result and whether a lookup took place.
class Localizer : public LocalizeStringFunctions
{
public:
  std::string asked;
  RString Localize(const char *text) override
  {
    asked = text;
    return RString("Hello");
  }
};

// Only the upper-case "$STR_" start triggers a lookup. The key is passed on without the dollar
// sign, while the raw getter returns the stored text unchanged.
TEST(ParamValue, StrTextsAreLocalisedWhenRead)
{
  ParamTextValue plain("v", "$STR_HELLO");
  EXPECT_STREQ(plain.GetString(), "STR_HELLO"); // the default lookup gives the key

  Localizer localizer;
  LocalizeStringFunctions *previous = CurrentLocalizeStringFunctions;
  // The lookup is a global pointer and now points at a local object, so it has to be put back
  // before the test returns or later tests would call a dead object.
  CurrentLocalizeStringFunctions = &localizer;
  ParamTextValue v("v", "$STR_A");
  EXPECT_STREQ(v.GetString(), "Hello");
  EXPECT_EQ(localizer.asked, "STR_A");
  EXPECT_STREQ(v.GetStringRaw(), "$STR_A");
  // Emptied so that the next check proves no lookup was made, rather than finding the key left by
  // the read before.
  localizer.asked.clear();
  ParamTextValue lower("v", "$str_a");
  EXPECT_STREQ(lower.GetString(), "$str_a");
  EXPECT_EQ(localizer.asked, "");
  CurrentLocalizeStringFunctions = previous;
}

// Numbers are stored in a text value as text: floats with six decimals, ints as plain digits.
TEST(ParamValue, SettingTextValuesFromNumbers)
{
  ParamTextValue v("v", "x");
  v.SetFloat(2.5f);
  EXPECT_STREQ(v.GetStringRaw(), "2.500000");
  v.SetInt(-7);
  EXPECT_STREQ(v.GetStringRaw(), "-7");
  v.SetString("y");
  EXPECT_STREQ(v.GetStringRaw(), "y");

  // Infinities and NaN have no usable number text, so "0" is stored instead and exactly one
  // failure is reported for each.
  for (float bad : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                    std::numeric_limits<float>::quiet_NaN()})
  {
    MessageCapture capture;
    v.SetFloat(bad);
    EXPECT_STREQ(v.GetStringRaw(), "0");
    ASSERT_EQ(capture.lines.size(), 1u);
    EXPECT_EQ(capture.lines[0].kind, "failure");
    EXPECT_NE(capture.lines[0].text.find(" : Setting invalid value "), std::string::npos);
  }
  MessageCapture capture;
  v.SetFloat(std::numeric_limits<float>::infinity());
  // The expected spelling of infinity, "1.#INF00", is the same on every platform, although C
  // libraries differ in how they print it.
  EXPECT_NE(capture.lines[0].text.find("Setting invalid value 1.#INF00"), std::string::npos);
}

// A float's text has the short form with an exponent of at least three digits, so 1e6 becomes
// "1e+006". Conversion to int rounds halves to even in the getter and in the int value's setter
// alike: 2.5 gives 2 and 3.5 gives 4.
TEST(ParamValue, FloatAndIntValues)
{
  ParamFloatValue f("f", 0.1f);
  EXPECT_STREQ(f.GetString(), "0.1");
  EXPECT_STREQ(f.GetStringRaw(), "0.1");
  EXPECT_TRUE(f.IsFloatValue());
  EXPECT_FALSE(f.IsIntValue());
  f.SetInt(3);
  EXPECT_EQ(f.GetFloat(), 3.0f);
  f.SetFloat(2.5f);
  EXPECT_EQ(f.GetInt(), 2);
  EXPECT_TRUE(f.GetBool());
  f.SetFloat(1e6f);
  EXPECT_STREQ(f.GetString(), "1e+006");

  ParamIntValue i("i", 5);
  EXPECT_STREQ(i.GetString(), "5");
  EXPECT_EQ(i.GetFloat(), 5.0f);
  i.SetFloat(2.5f);
  EXPECT_EQ(i.GetInt(), 2);
  i.SetFloat(3.5f);
  EXPECT_EQ(i.GetInt(), 4);

  // Setting a string on a number value is refused: the number stays as it was and two messages
  // follow for each attempt. The capture starts only here, so the four lines belong to these two
  // calls.
  MessageCapture capture;
  f.SetString("x");
  i.SetString("y");
  EXPECT_EQ(f.GetFloat(), 1e6f);
  EXPECT_EQ(i.GetInt(), 4);
  ASSERT_EQ(capture.lines.size(), 4u);
  EXPECT_EQ(capture.lines[0].kind + ":" + capture.lines[0].text, "log:Float value set as string x");
  EXPECT_NE(capture.lines[1].text.find(" : Float value set as string"), std::string::npos);
  EXPECT_EQ(capture.lines[2].kind + ":" + capture.lines[2].text, "error:Int value set as string y");
  EXPECT_NE(capture.lines[3].text.find(" : Int set as string"), std::string::npos);
}

// A float beyond the int range becomes the nearest limit and NaN becomes 0. 2147483520 is the
// largest float below 2^31, so it must still convert exactly.
TEST(ParamValue, FloatToIntSaturatesOutOfRange)
{
  struct Case
  {
    float value;
    int expected;
  } cases[] = {
    {3e9f, INT_MAX},
    {-3e9f, INT_MIN},
    {std::numeric_limits<float>::infinity(), INT_MAX},
    {-std::numeric_limits<float>::infinity(), INT_MIN},
    {std::numeric_limits<float>::quiet_NaN(), 0},
    {2147483520.0f, 2147483520},
    {-2147483648.0f, INT_MIN},
    {0.5f, 0},
    {1.5f, 2},
  };
  // The same numbers go through three routes: the float value's getter, the int value's setter and
  // an array element. All must agree.
  for (const Case &c : cases)
  {
    ParamFloatValue f("f", c.value);
    EXPECT_EQ(f.GetInt(), c.expected) << c.value;
    ParamIntValue i("i", 0);
    i.SetFloat(c.value);
    EXPECT_EQ(i.GetInt(), c.expected) << c.value;
    ParamArray a("a");
    // The element starts as an int, so the line below puts a float over an existing int element.
    a.AppendInt(0);
    a.SetValue(0, c.value);
    EXPECT_EQ(a[0].GetInt(), c.expected) << c.value;
  }
}

// Writes every call into a text in the order it came and returns fixed results, so the test can
// check the exact sequence of calls.
class RecordingEvaluator : public Evaluator
{
public:
  // Not owned: the text belongs to the factory below, which must outlive the evaluators it
  // creates.
  std::string *log;
  explicit RecordingEvaluator(std::string *log) : log(log) {}
  void BeginContext() override { *log += "begin;"; }
  void EndContext() override { *log += "end;"; }
  float EvaluateFloat(const char *expression) override
  {
    *log += std::string("float ") + expression + ";";
    // A half, so that an int read must round it, to 4, and cannot be mistaken for the unrounded
    // result.
    return 3.5f;
  }
  void EvaluateString(RString &result, const char *expression) override
  {
    *log += std::string("string ") + expression + ";";
    result = "three";
  }
};

class RecordingEvaluatorFunctions : public EvaluatorFunctions
{
public:
  std::string log;
  Evaluator *CreateEvaluator(void *, void *, bool) override { return new RecordingEvaluator(&log); }
};

// The default evaluator does no arithmetic: "1+2" reads as 0, not 3, its string is the expression
// itself, and nothing is reported. An expression also counts as a text value.
TEST(ParamValue, ExpressionsWithTheDefaultEvaluator)
{
  ParamFile file;
  ParamPrepareFile(file, "main.cfg");
  file.AddEntry(new ParamExpressionValue("size", "1+2"));
  file.SetContextClass(&file);
  ParamEntryRef size = file.FindEntry("size");
  MessageCapture capture;
  EXPECT_EQ(size->GetFloat(), 0.0f);
  EXPECT_EQ(size->GetInt(), 0);
  EXPECT_STREQ(size->GetString(), "1+2");
  EXPECT_STREQ(size->GetStringRaw(), "1+2");
  EXPECT_TRUE(size->IsTextValue());
  EXPECT_TRUE(size->IsExpression());
  EXPECT_EQ(capture.Joined(), "");
}

TEST(ParamValue, ValuesEvaluateThroughTheFilesEvaluator)
{
  RecordingEvaluatorFunctions functions;
  EvaluatorFunctions *previous = CurrentEvaluatorFunctions;
  // Installed before the file is prepared, so that the file gets its evaluator from this factory.
  CurrentEvaluatorFunctions = &functions;
  {
    ParamFile file;
    ParamPrepareFile(file, "main.cfg");
    file.AddEntry(new ParamExpressionValue("e", "x*2"));
    file.AddStringValue("t", "y+1");
    file.SetContextClass(&file);
    ParamEntryRef e = file.FindEntry("e");
    ParamEntryRef t = file.FindEntry("t");
    EXPECT_EQ(e->GetFloat(), 3.5f);
    EXPECT_EQ(e->GetInt(), 4);
    EXPECT_STREQ(e->GetString(), "three");
    EXPECT_EQ(t->GetInt(), 4);
    EXPECT_STREQ(t->GetString(), "y+1");
    // Reading an int evaluates a float and rounds it, hence two identical float entries. Only
    // string evaluation is wrapped in a context. The plain text "y+1" is evaluated for its number
    // but not for its string, so the last GetString leaves no entry.
    EXPECT_EQ(functions.log, "float x*2;float x*2;begin;string x*2;end;float y+1;");

    // A clone has no file.
    ParamEntry *clone = t->CloneValue();
    MessageCapture capture;
    EXPECT_EQ(clone->GetFloat(), 0.0f);
    EXPECT_EQ(capture.Joined(), "Cannot evaluate 'y+1' - no file\n");
    EXPECT_STREQ(clone->GetName(), "t");
    // The caller owns the clone.
    delete clone;

    // A file without an evaluator evaluates nothing.
    file.SetEvaluator(nullptr);
    EXPECT_EQ(e->GetFloat(), 0.0f);
    // Without an evaluator the expression's string is empty, whereas the default evaluator returns
    // the expression's own text.
    EXPECT_STREQ(e->GetString(), "");
  }
  // Restored after the inner block, so the file is gone before the factory is taken out.
  CurrentEvaluatorFunctions = previous;
}

// Types 0, 1, 2 and 4 give text, float, int and expression. Other numbers, here 3 and 9, fall back
// to a text value and report one message, so the factory still returns an object. The caller
// deletes it.
TEST(ParamValue, ValueFactoryByTypeByte)
{
  struct Case
  {
    int type;
    bool text, isFloat, isInt, expression;
  } cases[] = {{0, true, false, false, false},
               {1, false, true, false, false},
               {2, false, false, true, false},
               {4, true, false, false, true},
               {3, true, false, false, false},
               {9, true, false, false, false}};
  for (const Case &c : cases)
  {
    MessageCapture capture;
    ParamEntry *v = CreateParamValue(c.type);
    EXPECT_EQ(v->IsTextValue(), c.text);
    EXPECT_EQ(v->IsFloatValue(), c.isFloat);
    EXPECT_EQ(v->IsIntValue(), c.isInt);
    EXPECT_EQ(v->IsExpression(), c.expression);
    EXPECT_STREQ(v->GetName(), "");
    bool unknown = c.type == 3 || c.type == 9;
    EXPECT_EQ(capture.lines.size(), unknown ? 1u : 0u);
    if (unknown)
    {
      EXPECT_NE(capture.lines[0].text.find(" : Unknown value type " + std::to_string(c.type)), std::string::npos);
    }
    delete v;
  }
}

// The flag is true only if the whole text was used, so a trailing space fails. Hexadecimal input
// longer than 32 bits keeps its low digits: 0x123456789 gives 0x23456789.
TEST(ParamValue, NumberTextReaders)
{
  bool ok;
  EXPECT_EQ(ReadNumberInt("", ok), 0);
  EXPECT_FALSE(ok);
  EXPECT_EQ(ReadHexInt("0x123456789", ok), 0x23456789);
  EXPECT_TRUE(ok);
  ReadHexInt("0x12 ", ok);
  EXPECT_FALSE(ok);
  ReadDecimalInt("12 ", ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(ReadDecimalInt("-12", ok), -12);
  EXPECT_TRUE(ok);
  ReadFloatText("inf", ok);
  EXPECT_FALSE(ok);
  ReadFloatText("0x1p3", ok);
  EXPECT_FALSE(ok);
  // "db" with no number counts as level 0, which is a factor of 1. The prefix must be in lower
  // case, as the last check shows.
  EXPECT_EQ(ReadNumberFloat("db", ok), 1.0f);
  EXPECT_TRUE(ok);
  ReadNumberFloat("DB6", ok);
  EXPECT_FALSE(ok);
}

} // namespace


namespace
{

// The same calls write or read depending on how the stream was opened, so one routine can serve
// both saving and loading. The value 0x04030201 is stored lowest byte first.
TEST(ParamEvaluator, DefaultBinaryValuesFollowTheStreamsDirection)
{
  Evaluator evaluator;
  QOStrStream out;
  {
    SerializeBinStream f(&out);
    evaluator.WriteBinaryValue(f, 0x04030201);
    evaluator.WriteBinaryZero(f);
  }
  ASSERT_EQ(out.GetLength(), 8);
  // The length is given explicitly because the expected text contains zero bytes, which would
  // otherwise end it early.
  EXPECT_EQ(std::string(out.Str(), 8), std::string("\x01\x02\x03\x04\0\0\0\0", 8));

  QIStrStream in(out.Str(), 8);
  SerializeBinStream f(&in);
  evaluator.WriteBinaryValue(f, 99); // reads the 4 bytes and drops them
  evaluator.WriteBinaryZero(f);
  // Both calls moved the read position by 4 bytes, so data that follows them stays aligned.
  EXPECT_EQ(f.TellG(), 8);
  EXPECT_EQ(f.GetError(), 0);
}

// Even the constant "5" evaluates to 0 here. Execute and SetVariable are called only to show that
// they can be; no effect is expected.
TEST(ParamEvaluator, DefaultsEvaluateNothing)
{
  Evaluator *evaluator = CurrentEvaluatorFunctions->CreateEvaluator(nullptr, nullptr, true);
  RString text;
  evaluator->EvaluateString(text, "1+2");
  EXPECT_STREQ(text, "1+2");
  EXPECT_EQ(evaluator->EvaluateFloat("1+2"), 0.0f);
  EXPECT_EQ(evaluator->EvaluateConstant("5"), 0.0f);
  evaluator->Execute("x = 1");
  evaluator->SetVariable("x", 1, true, true);
  delete evaluator;
}

} // namespace
