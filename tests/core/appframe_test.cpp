/*
 * Checks the message functions, the line splitter for shown messages and the nested progress bars.
 * Two kinds of capture stand in for real output: DebugOutputCapture collects the text that reaches
 * the debugger output, while MessageCapture records each message as an entry with kind, text and
 * level, or a shown piece with its handle. A capture has to exist before the call it observes. The
 * progress test installs its own functions through a global pointer and resets that pointer at the
 * end.
 */
#include "support/base/AppFrame.hpp"
#include "support/base/ProgressBar.hpp"
#include "support/platform/Platform.hpp"

#include "common/DebugOutputCapture.hpp"
#include "common/MessageCapture.hpp"

#include <gtest/gtest.h>

#include <string>

namespace
{

// The default message object's bytes, as the debugger output gets them: each record is
// one call of the debugger output. On POSIX that output is a stream, so a record that
// lacks a line end gets one there.
TEST(Messages, DefaultObjectCutsAt511AndAddsNewlineOnlyWhenItFits)
{
  // 600 characters overrun the limit of 511, so the line end is lost with the tail. 510 leave room
  // for exactly one more character, the line end.
  std::string t600(600, 'a'), t510(510, 'b');
  DebugOutputCapture capture;
  LogMessage("%s", t600.c_str());
  LogMessage("%s", t510.c_str());
  std::string out = capture.Stop();
#if defined(_WIN32)
  EXPECT_EQ(out, std::string(511, 'a') + std::string(510, 'b') + "\n");
#else
  EXPECT_EQ(out, std::string(511, 'a') + "\n" + std::string(510, 'b') + "\n");
#endif
}

TEST(Messages, DebugOutputRecords)
{
  struct Case
  {
    const char *text;
    const char *windows; ///< what the debugger gets
    const char *posix;   ///< what the error output gets
  };
  // The empty text shows that the added line end depends on there being some output: it stays
  // empty on POSIX too.
  const Case cases[] = {
    {"abc", "abc", "abc\n"},
    {"abc\n", "abc\n", "abc\n"},
    {"a\nb", "a\nb", "a\nb\n"},
    {"a\r\n", "a\r\n", "a\r\n"},
    {"", "", ""},
  };
  for (const Case &c : cases)
  {
    DebugOutputCapture capture;
    Platform::DebugOutput(c.text);
#if defined(_WIN32)
    EXPECT_EQ(capture.Stop(), c.windows) << c.text;
#else
    EXPECT_EQ(capture.Stop(), c.posix) << c.text;
#endif
  }
}

TEST(Messages, EachFunctionReachesItsOperation)
{
  MessageCapture capture;
  LogMessage("log %d", 1);
  ErrorMessage("error %s", "x");
  FailureMessage("%s(%d) : %s", "file.cpp", 12, "broken");
  UserErrorMessage("user");
  WarningMessage("warn %g", 1e6);
  LevelErrorMessage(3, "'%s' is not a class ('%s' accessed)", "a", "b");
  // The checks below index into the list, so a wrong count has to stop the test here.
  ASSERT_EQ(capture.lines.size(), 6u);
  EXPECT_EQ(capture.lines[0].kind, "log");
  EXPECT_EQ(capture.lines[1].kind, "error");
  EXPECT_EQ(capture.lines[2].text, "file.cpp(12) : broken");
  EXPECT_EQ(capture.lines[3].kind, "user");
  // The exponent has three digits on every platform, where the C library of a POSIX system would
  // print 1e+06.
  EXPECT_EQ(capture.lines[4].text, "warn 1e+006");
  EXPECT_EQ(capture.lines[5].level, 3);
  EXPECT_EQ(capture.lines[5].text, "'a' is not a class ('b' accessed)");
}

TEST(Messages, LevelErrorDefaultIsLogMessage)
{
  // No MessageCapture is installed here, so the default operation runs. The level 3 leaves no
  // trace in the text.
  DebugOutputCapture capture;
  LevelErrorMessage(3, "'%s' is not a class ('%s' accessed)", "a", "b");
  EXPECT_EQ(capture.Stop(), "'a' is not a class ('b' accessed)\n");
}

TEST(Messages, AssertAndFailCarryTheSourcePosition)
{
  MessageCapture capture;
  // This line must stay directly above the Assert, because the expected position is computed as
  // the next line.
  int line = __LINE__ + 1;
  Assert(1 + 1 == 3);
  Assert(true);
  ASSERT_EQ(capture.lines.size(), 1u);
  EXPECT_EQ(capture.lines[0].kind, "failure");
  EXPECT_NE(capture.lines[0].text.find("(" + std::to_string(line) + ") : Assertion failed '1 + 1 == 3'"), std::string::npos);
}

TEST(Messages, DefaultsOfTheOtherOperations)
{
  AppFrameFunctions &def = DefaultAppFrameFunctions();
  EXPECT_EQ(GetTicks(), 0);
  EXPECT_TRUE(def.FlagTrue());
  EXPECT_TRUE(def.FlagTrueArg(7));
  EXPECT_EQ(def.QueryZero(), 0);
  EXPECT_EQ(def.GetAppText().GetRef(), nullptr);
  EXPECT_STREQ(CurrentLocalizeStringFunctions->Localize("$STR_X"), "$STR_X");
  EXPECT_NE(Platform::CurrentThreadId(), 0u);
}

struct LinesCase
{
  std::string text;
  int handles;
  std::vector<std::pair<int, std::string>> expect; // handle index, text
};

TEST(Messages, ShowMessageLinesBreaksAt80Columns)
{
  // 16 words of 5 characters fill 80 columns, so the blank at index 79 is the last possible break.
  // It is dropped: the first piece has 79 characters and the second starts at index 80.
  std::string words;
  for (int i = 0; i < 20; ++i) words += "word ";
  words += "end"; // 103 characters
  // Pieces take the handles in order, but the last piece goes to the last handle, so two pieces
  // with three handles use 0 and 2. Pieces beyond the number of handles share the last one.
  const LinesCase cases[] = {
    {"first\nsecond", 3, {{0, "first"}, {2, "second"}}},
    {std::string(100, 'x'), 2, {{0, std::string(80, 'x')}, {1, std::string(20, 'x')}}},
    {words, 2, {{0, words.substr(0, 79)}, {1, words.substr(80)}}},
    {"a\nb\nc\nd", 2, {{0, "a"}, {1, "b"}, {1, "c"}, {1, "d"}}},
    {"short", 1, {{0, "short"}}},
    {"", 2, {{1, ""}}},
  };
  for (const LinesCase &c : cases)
  {
    MessageCapture capture;
    int handles[4] = {0, 0, 0, 0};
    ShowMessageLines(5, c.text.c_str(), handles, c.handles);
    ASSERT_EQ(capture.shown.size(), c.expect.size()) << c.text;
    for (size_t i = 0; i < c.expect.size(); ++i)
    {
      EXPECT_EQ(capture.shown[i].handle, &handles[c.expect[i].first]) << c.text << " piece " << i;
      EXPECT_EQ(capture.shown[i].text, c.expect[i].second) << c.text << " piece " << i;
      EXPECT_EQ(capture.shown[i].duration, 5);
    }
  }
}

TEST(Messages, ShowMessageLinesWithoutHandlesDoesNothing)
{
  MessageCapture capture;
  ShowMessageLines(1, "text", nullptr, 0);
  int handle = 0;
  ShowMessageLines(1, "text", &handle, 0);
  EXPECT_TRUE(capture.shown.empty());
}

class CountingProgress final : public ProgressBarFunctions
{
public:
  void Delete(uint32_t) override { delete this; }
  int a = 0, b = 0, c = 0;
  bool show = true;
  void ProgressHookA() override { ++a; }
  void ProgressHookB() override { ++b; }
  bool ProgressQuery() override { return show; }
  void ProgressHookC() override { ++c; }
};

TEST(ProgressBar, NestedBarCompletesTheParentStep)
{
  CountingProgress functions;
  // Must be set before the first bar is built, since the bar registers itself in these functions
  // as _first.
  CurrentProgressBarFunctions = &functions;
  {
    ProgressBar<int> parent(10);
    EXPECT_EQ(functions._first, &parent);
    EXPECT_EQ(functions.c, 1);
    parent.SetPos(3);
    parent.SetNextPos(4);
    EXPECT_EQ(parent.GetCurrent(), 3);
    EXPECT_EQ(parent.GetStepEnd(), 4);
    {
      ProgressBar<int> child(2);
      EXPECT_EQ(parent.GetNext(), &child);
      child.SetPos(1);
      // The child is half done and stands for the parent's step from 3 to 4: (3 + 0.5) / 10 =
      // 0.35.
      EXPECT_FLOAT_EQ(parent.GetFraction(), 0.35f);
    }
    EXPECT_EQ(parent.GetNext(), nullptr);
    // The child's end moved the parent from 3 to its step end.
    EXPECT_EQ(parent.GetCurrent(), 4);
  }
  EXPECT_EQ(functions._first, nullptr);
  EXPECT_EQ(functions.a, functions.b);
  CurrentProgressBarFunctions = nullptr;
}

TEST(ProgressBar, Fractions)
{
  ProgressBar<int> bar(4);
  bar.SetPos(1);
  bar.SetNextPos(2);
  EXPECT_EQ(bar.GetCurrent(), 1);
  {
    ProgressBar<int> child(2);
    child.SetPos(1);
    EXPECT_FLOAT_EQ(bar.GetFraction(), 0.375f);
  }
  // Positions outside 0 to 4 give fractions held to 0 and 1.
  bar.SetPos(-3);
  EXPECT_EQ(bar.GetFraction(), 0.0f);
  bar.SetPos(9);
  EXPECT_EQ(bar.GetFraction(), 1.0f);
  ProgressBar<int> zero(0);
  EXPECT_EQ(zero.GetFraction(), 1.0f);
  EXPECT_FALSE(bar.IsShown()); // the default shows nothing
}

} // namespace

TEST(Messages, FailCarriesTheCallersPosition)
{
  MessageCapture capture;
  int line = __LINE__ + 1;
  Fail("Cannot return data");
  ASSERT_EQ(capture.lines.size(), 1u);
  EXPECT_EQ(capture.lines[0].kind, "failure");
  const std::string &text = capture.lines[0].text;
  // Searches instead of comparing, because the directory in front of the file name depends on the
  // build.
  EXPECT_NE(text.find("appframe_test.cpp(" + std::to_string(line) + ") : Cannot return data"), std::string::npos) << text;
}
