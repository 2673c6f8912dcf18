// The stream, file and program commands through the interpreter, where a script case
// cannot look: the texts of their errors, read-only files, and the copy that keeps the
// old target whole.

#include "common/MessageCapture.hpp"
#include "common/TempFolder.hpp"
#include "engine/EngineTestSupport.hpp"
#include "scripthost/LibraryRun.hpp"
#include "support/platform/Files.hpp"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Each test runs script text through the interpreter and then checks what a script could not see
// for itself: the error text, the bytes on disk or the file attributes. Failed evaluations are
// read from the runner's error fields, while refused file operations show only in the returned
// value, an empty string or false, and in files left as they were. The file tests work in a
// temporary folder and clear the read-only marks at the end.
TEST(StreamCommands, ErrorTexts)
{
  // With this entry the localized message is the bare detail, so the texts below can be compared
  // from their first character.
  LocalizeTable table({{"STR_EVAL_FOREIGN", "%s"}});
  struct Case
  {
    const char *script;
    const char *text;
  };
  const Case cases[] = {
    {"1 inForm \"5d\"", "Invalid format specified"},
    {"1 inForm \"*\"", "Invalid format specified"},
    {"\"x\" inForm \"5%\"", "Invalid format specified"},
    {"\"x\" inForm \"1$5\"", "Invalid format specified"},
    {"1 inForm \"-\"", "Invalid format specified"},
    {"1 inForm \"200000\"", "Invalid format specified"},
    {"(openMemoryStream \"abc\") exploreFor \"a(b\"", "Error in regular expression \"a(b\": "},
    {"getXMLTag openMemoryStream \"x<a>\"", "XMLTag was not tested"},
    {"getXMLTag openMemoryStream \"<a b=c>\"", "XMLTag was not tested"},
    {"getXMLTag openMemoryStream \"<a b=\"\"c\"\"\"", "XMLTag was not tested"},
    {"getXMLTag openMemoryStream \"<a 1=\"\"c\"\">\"", "XMLTag was not tested"},
  };
  LibraryRun run;
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.script);
    MessageCapture messages;
    GameValue result = run.Run(c.script);
    EXPECT_EQ(EvalForeign, run._error);
    // Position 0 means the message starts with the expected text. The regular expression case
    // needs this, because the engine's own reason follows the colon.
    EXPECT_EQ(0u, run._errorText.find(c.text)) << run._errorText;
    EXPECT_TRUE(result.IsNil() || result.GetType() == GameBool);
  }
}

TEST(StreamCommands, ReadOnlyFilesAreNotBackedUp)
{
  TempFolder temp;
  temp.Write("ro.txt", "kept");
  temp.Write("ro.txt.bak", "older");
  ASSERT_TRUE(Platform::SetFileReadOnly(temp.Path("ro.txt").c_str(), true));
  LibraryRun run;
  EXPECT_EQ("\"\"", Text(run.Run("backupFile \"" + temp.Path("ro.txt") + "\"")));
  EXPECT_EQ("kept", temp.Read("ro.txt"));
  // The older backup must survive as well: a refusal that came after removing it would lose the
  // only earlier copy.
  EXPECT_EQ("older", temp.Read("ro.txt.bak"));
  // Windows refuses to delete a file while it is marked read-only.
  Platform::SetFileReadOnly(temp.Path("ro.txt").c_str(), false);
}

TEST(StreamCommands, CopiesKeepTheReadOnlyMarkAndNeverReplace)
{
  TempFolder temp;
  temp.Write("source.txt", "data");
  ASSERT_TRUE(Platform::SetFileReadOnly(temp.Path("source.txt").c_str(), true));
  LibraryRun run;
  std::string copy = "\"" + temp.Path("source.txt") + "\" copyFileTo \"" + temp.Path("copy.txt") + "\"";
  EXPECT_EQ("true", Text(run.Run(copy)));
  EXPECT_EQ("data", temp.Read("copy.txt"));
  EXPECT_NE(0u, Platform::FileAttributes(temp.Path("copy.txt").c_str()) & Platform::AttributeReadOnly);
  // The same command now finds its target in place, so it reports false instead of overwriting it.
  EXPECT_EQ("false", Text(run.Run(copy)));
  // Nothing but the two files: no temporary copy is left behind.
  EXPECT_EQ(2u, temp.Entries().size());
  Platform::SetFileReadOnly(temp.Path("source.txt").c_str(), false);
  Platform::SetFileReadOnly(temp.Path("copy.txt").c_str(), false);
}

} // namespace
