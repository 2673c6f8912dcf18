// The part of a result-action line that the result dialog reads.

#include "setup/ResultActionLine.hpp"

#include <gtest/gtest.h>

namespace
{

TEST(ResultActionLine, CaptionAndTick)
{
  struct Case
  {
    const char *line;
    bool shown;
    const char *caption;
    bool ticked;
  } cases[] = {
      {"E:+:D:tool.exe -x|Run tool", true, "Run tool", true},
      {"O:-:D:readme.txt|$SETUP_README", true, "$SETUP_README", false},
      {"W:+:xy|", true, "", true},                    // "|" at position 6: an empty caption
      {"E:+:|a|Second", true, "Second", true},        // a "|" before position 6 is skipped
      {"E:-:D:a|b|c", true, "b|c", false},            // the first "|" at 6 or later counts
      {"E:+|:D:tool.exe", false, "", false},          // the only "|" lies before position 6
      {"E:+:D|", false, "", false},                   // 6 characters
      {"E:+:D:tool.exe", false, "", false},           // no "|"
      {"", false, "", false},
  };
  for (const Case &c : cases)
  {
    WString caption;
    bool ticked = false;
    EXPECT_EQ(ReadResultActionCaption(Utf8ToWide(c.line), caption, ticked), c.shown) << c.line;
    if (!c.shown) continue;
    EXPECT_EQ(WideToUtf8(caption), c.caption) << c.line;
    EXPECT_EQ(ticked, c.ticked) << c.line;
  }
}

} // namespace
