// Localised texts: escapes, placeholders with their bound, dialogs, message boxes and
// the error-text helpers.

#include "El/QStream/QIStream.hpp"
#include "El/Stringtable/Stringtable.hpp"
#include "FakeServices.hpp"
#include "common/MessageCapture.hpp"
#include "setup/Localize.hpp"
#include "setup/SetupGlobals.hpp"
#include "setup/SetupLimits.hpp"
#include "setup/SetupObject.hpp"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Follows localised texts from the string table to what the user sees. A small table loaded for
// each test covers escapes, an empty text, nested names and names that refer to themselves.
// LocalizeText looks up one name, ExpandPlaceholders replaces names and the product name inside a
// text, and dialogs and message boxes are then checked through the windows and boxes that the
// recording services keep. The table, language, product name and title are global, so the fixture
// sets them before each test and clears them after it.
std::string Narrow(const WString &text) { return WideToUtf8(text); }

class LocalizeTest : public ::testing::Test
{
protected:
  MessageCapture messages;
  FakeInstallerServices services;

  void SetUp() override
  {
    GLanguage = "English";
    GProductName = u"Vexa";
    GAppTitle = u"Vexa Setup";
    // The doubled backslashes are for C++: the table itself holds a backslash and a letter, and
    // turning that pair into a character is what is tested. SELF contains its own name, and PING
    // and PONG name each other, so expanding them would never end without a limit.
    std::string csv = "LANGUAGE,English\n"
                      "TWO_LINES,one\\ntwo\n"
                      "BACKSLASH,a\\\\b\n"
                      "PERCENT,100\\% sure\n"
                      "QUOTES,\\\"q\\\" \\'s\\' \\ttab\\r\n"
                      "OTHER,\\x and \\\n"
                      "EMPTY,\n"
                      "CZECH,Dobrý den\n"
                      "SETUP_WIZARD_DIR_TITLE,Choose a folder for %0\n"
                      "OUTER,[$INNER]\n"
                      "INNER,inner\n"
                      "SELF,x$SELF\n"
                      "PING,$PONG\n"
                      "PONG,$PING\n"
                      "SETUP_STR_ERR_FILE_NOT_FOUND,File %1 not found (%1)\n"
                      "SETUP_STR_ERR_FILE_READ,Cannot read %1\n";
    QIStrStream in(csv.data(), int32_t(csv.size()));
    AddStringtable("global", in, 0, true, false);
  }
  // The product name goes back to its default rather than to an empty text.
  void TearDown() override
  {
    ClearStringtables();
    GLanguage = RString();
    GProductName = u"Application";
    GAppTitle.clear();
  }
};

TEST_F(LocalizeTest, LocalizeText)
{
  // Escapes that the reader does not know, such as a backslash before a percent sign or an x, keep
  // both characters. Names are found regardless of case, and a name with an empty text gives a
  // note containing the name.
  struct Case
  {
    const char16_t *id;
    const char *text;
  } const cases[] = {
    {u"TWO_LINES", "one\ntwo"},
    {u"BACKSLASH", "a\\b"},
    {u"PERCENT", "100\\% sure"},
    {u"QUOTES", "\"q\" 's' \ttab\r"},
    {u"OTHER", "\\x and \\"},
    {u"EMPTY", "EMPTY ... not localized!"},
    {u"czech", "Dobrý den"},
    {u"NOPE", "!!! MISSING STRING"},
    // The table's text beats the built-in one; a built-in one stands in for a missing
    // text (reported all the same).
    {u"SETUP_STR_ERR_FILE_NOT_FOUND", "File %1 not found (%1)"},
    {u"SETUP_STR_BIN_FILE_NOT_FOUND", "The data file setup01.bin was not found."},
  };
  for (const Case &c : cases) EXPECT_EQ(Narrow(LocalizeText(c.id)), c.text) << Narrow(c.id);
  // Only names absent from the table are reported. EMPTY is there without a text, so it shows its
  // note on screen but adds no message.
  EXPECT_EQ(messages.Joined(), "String NOPE not found\nString SETUP_STR_BIN_FILE_NOT_FOUND not found\n");
}

TEST_F(LocalizeTest, WithoutATableTheMissingFileIsStillNamed)
{
  // Without a table only the built-in texts are left, as when the table file itself is the one
  // that cannot be found.
  ClearStringtables();
  CSetupObject setup;
  setup.ReportFileNotFound(u"C:\\Demo\\setup.dat", true);
  setup.ReportReadError(u"C:\\Demo\\setup.dat", false);
  ASSERT_EQ(services.boxes.size(), 2u);
  EXPECT_EQ(Narrow(services.boxes[0].text), "The file C:\\Demo\\setup.dat was not found.");
  EXPECT_EQ(Narrow(services.boxes[1].text), "The file C:\\Demo\\setup.dat cannot be read.");
  // Names with a built-in text, each of which must be readable without any table.
  for (const char16_t *id : {u"SETUP_STR_APP_NAME", u"SETUP_STR_RESULT_INTERERR", u"SETUP_STR_RESULT_ERROR",
                             u"SETUP_STR_DIRECTORY_TOO_LONG", u"SETUP_STR_DIRECTORY_NOT_FULL_PATH",
                             u"SETUP_STR_DRIVE_NOT_FOUND"})
    EXPECT_EQ(Narrow(LocalizeText(id)).find("MISSING"), std::string::npos) << Narrow(id);
  // Not every name has a built-in text; this one shows the general placeholder.
  EXPECT_EQ(Narrow(LocalizeText(u"SETUP_STR_NOT_ENOUGH_SPACE")), "!!! MISSING STRING");
}

TEST_F(LocalizeTest, ExpandPlaceholders)
{
  // The result flag says whether anything was replaced. A lone "$" counts as an empty name, so "$
  // x" becomes the missing-text note, but a "$" or "%" at the very end stays. "%0" is replaced
  // only when the product name is asked for, and "%%" is no escape: "%%0" gives "%Vexa".
  struct Case
  {
    const char16_t *text;
    bool withProduct;
    const char *result;
    bool replaced;
  } const cases[] = {
    {u"Title: $SETUP_WIZARD_DIR_TITLE.", true, "Title: Choose a folder for Vexa.", true},
    {u"Title: $SETUP_WIZARD_DIR_TITLE.", false, "Title: Choose a folder for %0.", true},
    {u"$OUTER!", false, "[inner]!", true},
    {u"$ x", false, "!!! MISSING STRING x", true},
    {u"%0 and %1", true, "Vexa and %1", true},
    {u"%0 and %1", false, "%0 and %1", false},
    {u"ends in $", true, "ends in $", false},
    {u"ends in %", true, "ends in %", false},
    {u"%%0", true, "%Vexa", true},
    {u"", true, "", false},
  };
  for (const Case &c : cases)
  {
    // A copy, because the text is expanded in place.
    WString text = c.text;
    EXPECT_EQ(ExpandPlaceholders(text, c.withProduct), c.replaced) << Narrow(c.text);
    EXPECT_EQ(Narrow(text), c.result) << Narrow(c.text);
  }
}

TEST_F(LocalizeTest, SelfReferencingTextsStopAtTheLimit)
{
  // One text grows with each replacement, the other swaps two names and keeps its length, so a
  // limit on length alone would not stop the second.
  for (const char16_t *start : {u"$SELF", u"<$PING>"})
  {
    messages.lines.clear();
    WString text = start;
    EXPECT_TRUE(ExpandPlaceholders(text, true));
    // Reaching the limit is reported once per call, not once for each name left over.
    ASSERT_EQ(messages.lines.size(), 1u) << messages.Joined();
    EXPECT_NE(messages.lines[0].text.find("expand more than 256 times"), std::string::npos);
    // The names replaced so far stay replaced; the one left stays as written.
    EXPECT_NE(text.find(u'$'), WString::npos);
  }
  WString self = u"$SELF";
  ExpandPlaceholders(self, false);
  // Each replacement turns "$SELF" into "x$SELF", so the number of x characters is the number of
  // replacements made.
  EXPECT_EQ(self, WString(MaxPlaceholderExpansions, u'x') + u"$SELF");

  // Just under the limit: all of it expands, silently.
  messages.lines.clear();
  WString many;
  // As many names as replacements are allowed, one directly after the other: the next "$" ends the
  // name before it.
  for (int i = 0; i < MaxPlaceholderExpansions; i++) many += u"$INNER";
  EXPECT_TRUE(ExpandPlaceholders(many, false));
  EXPECT_EQ(many.find(u'$'), WString::npos);
  EXPECT_EQ(messages.Joined(), "");
}

TEST_F(LocalizeTest, LocalizeDialogWalksEveryWindowBelow)
{
  // The second number is the parent. Window 4 lies below window 3, so it is reached only if the
  // walk goes deeper than the direct children.
  services.AddWindow(1, 0, u"$SETUP_WIZARD_DIR_TITLE");
  services.AddWindow(2, 1, u"plain");
  services.AddWindow(3, 1, u"$INNER button");
  services.AddWindow(4, 3, u"%0 inside");
  services.AddWindow(5, 1, u"last: $OUTER");
  LocalizeDialog(FakeInstallerServices::Handle(1));
  EXPECT_EQ(Narrow(services.windows[1].text), "Choose a folder for Vexa");
  EXPECT_EQ(Narrow(services.windows[2].text), "plain");
  EXPECT_EQ(services.windows[2].setCount, 0); // unchanged texts are not set again
  EXPECT_EQ(Narrow(services.windows[3].text), "inner button");
  EXPECT_EQ(Narrow(services.windows[4].text), "Vexa inside");
  EXPECT_EQ(Narrow(services.windows[5].text), "last: [inner]");

  SetLabelText(FakeInstallerServices::Handle(2), u"data\\a.txt");
  // The label text gets a space in front.
  EXPECT_EQ(Narrow(services.windows[2].text), " data\\a.txt");
}

TEST_F(LocalizeTest, MessageBoxesAndErrorTexts)
{
  CSetupObject setup;
  services.answer = MessageBoxFlags::ResultNo;
  // The product name is filled in, and the percent sign at the end stays as it is.
  EXPECT_EQ(setup.ShowMessage("Install %0 now? 100%", MessageBoxFlags::YesNo), MessageBoxFlags::ResultNo);
  // Message texts get only the product name: "$INNER" is shown as written, unlike in a dialog.
  EXPECT_EQ(setup.ShowMessage(u"%0: $INNER", MessageBoxFlags::Ok), MessageBoxFlags::ResultNo);
  // With false as the second argument the error is shown but the result code stays 0.
  setup.ReportReadError(u"a.bin", false);
  EXPECT_EQ(setup._resultCode, 0);
  EXPECT_FALSE(setup.CheckFileExists(u"missing.bin", false));
  // Two messages and one read error make three boxes, so the check for a missing file with false
  // added none.
  EXPECT_EQ(services.boxes.size(), 3u);
  // With true the same check shows a box and sets the result code to an internal error.
  EXPECT_FALSE(setup.CheckFileExists(u"missing.bin", true));
  EXPECT_EQ(setup._resultCode, CSetupObject::ResultInternalError);
  ASSERT_EQ(services.boxes.size(), 4u);
  const char *texts[] = {"Install Vexa now? 100%", "Vexa: $INNER", "Cannot read a.bin",
                         "File missing.bin not found (missing.bin)"};
  const uint32_t types[] = {MessageBoxFlags::YesNo, MessageBoxFlags::Ok, MessageBoxFlags::IconError,
                            MessageBoxFlags::IconError};
  for (int i = 0; i < 4; i++)
  {
    EXPECT_EQ(Narrow(services.boxes[size_t(i)].text), texts[i]);
    EXPECT_EQ(Narrow(services.boxes[size_t(i)].caption), "Vexa Setup");
    EXPECT_EQ(services.boxes[size_t(i)].type, types[i]);
  }

  // Each "%1" is replaced, while other numbers and a lone percent sign stay.
  EXPECT_EQ(Narrow(FormatErrorText(u"%1%1 and %2 %", u"x")), "xx and %2 %");
  EXPECT_EQ(Narrow(FormatErrorText(u"none", u"x")), "none");
}

TEST(Bom, Lengths)
{
  // A two-byte mark with nothing behind it counts as no mark, but the three-byte UTF-8 mark counts
  // even when it is the whole text. An incomplete UTF-8 mark gives 0.
  struct Case
  {
    std::string text;
    int length;
  } const cases[] = {
    {"\xFF\xFE", 0}, {"\xFF\xFEx", 2}, {"\xFE\xFFx", 2}, {"\xEF\xBB\xBFx", 3},
    {"\xEF\xBB\xBF", 3}, {"\xEF\xBBx", 0}, {"abc", 0}, {"", 0},
  };
  // A failure prints the length of the text, since the marks themselves are not readable
  // characters.
  for (const Case &c : cases) EXPECT_EQ(BomLength(c.text), c.length) << c.text.size();
}

} // namespace
