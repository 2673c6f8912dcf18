// Uninstall logs: recording, the folders of a path, the written log files, undoing
// lines, deleting folder trees and the roll-back.

#include "FakeServices.hpp"
#include "common/MessageCapture.hpp"
#include "common/TempFolder.hpp"
#include "setup/SetupLimits.hpp"
#include "setup/SetupObject.hpp"
#include "setup/UninstallLog.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace
{

// Runs the uninstall code on real files in a temporary folder and checks what it records and what
// it undoes. AddLog puts logs into the fixture's setup object, the calls under test append lines
// such as F:C:\x.txt, and Lines reads them back as UTF-8. Deleted keys and removed games go to the
// fake services, which list what was asked of them. Reports land in the captured messages, so a
// refusal is checked by its text or count.
std::string Narrow(const WString &text) { return WideToUtf8(text); }

class UninstallLogTest : public ::testing::Test
{
protected:
  MessageCapture messages;
  FakeInstallerServices services;
  TempFolder dir;
  CSetupObject setup;

  // The log lives on the heap, so the returned reference stays valid when a later AddLog makes
  // _logs grow.
  CSetupLogFileItem &AddLog(const char *name, std::vector<WString> parents = {})
  {
    auto log = std::make_unique<CSetupLogFileItem>();
    log->_logFileName = Utf8ToWide(name);
    log->_keyName = u"Key of " + log->_logFileName;
    // Each name is a log that gets an F: line for this log's file when the logs are written.
    log->_parentLogs = parents;
    setup._logs.push_back(std::move(log));
    return *setup._logs.back();
  }
  std::vector<std::string> Lines(size_t log) const
  {
    std::vector<std::string> out;
    for (const WString &line : setup._logs[log]->_lines) out.push_back(Narrow(line));
    return out;
  }
};

// Five calls leave three lines: duplicates are looked for within one log only, by exact text.
TEST_F(UninstallLogTest, RecordingKeepsOneCopyPerLog)
{
  AddLog("a.log");
  AddLog("b.log");
  setup.RecordUninstall(u"a.log", u'F', u"C:\\x.txt");
  setup.RecordUninstall(u"a.log", u'F', u"C:\\x.txt");
  setup.RecordUninstall(u"a.log", u'F', u"C:\\X.txt"); // case counts
  setup.RecordUninstall(u"b.log", u'F', u"C:\\x.txt");
  setup.RecordUninstall(u"A.log", u'F', u"C:\\y.txt"); // no log of that name
  EXPECT_EQ(Lines(0), (std::vector<std::string>{"F:C:\\x.txt", "F:C:\\X.txt"}));
  EXPECT_EQ(Lines(1), (std::vector<std::string>{"F:C:\\x.txt"}));
}

#ifndef _WIN32
TEST_F(UninstallLogTest, CreatePathForRecordsEveryLevel)
{
  // Maps drive C: to the test's folder, while the recorded lines keep the C: spelling. The
  // variable belongs to the whole process and must be unset at the end, or later tests would still
  // see it.
  setenv("VEXA_DRIVE_C", dir.Root().c_str(), 1);
  AddLog("a.log");
  std::filesystem::path before = std::filesystem::current_path();
  // True says that the path ends in a file name, so x.dat is left off; with false, as in the next
  // test, the last part becomes a folder too.
  EXPECT_TRUE(setup.CreatePathFor(u"a.log", u"C:\\Games\\Demo\\Data\\x.dat", true));
  // Outermost folder first, without the drive root, so that undoing from the end meets inner
  // folders before outer ones.
  EXPECT_EQ(Lines(0), (std::vector<std::string>{"D:C:\\Games", "D:C:\\Games\\Demo", "D:C:\\Games\\Demo\\Data"}));
  EXPECT_TRUE(std::filesystem::is_directory(dir.Native("Games\\Demo\\Data")));
  EXPECT_FALSE(dir.Exists("Games\\Demo\\Data\\x.dat"));
  EXPECT_EQ(std::filesystem::current_path(), before);
  unsetenv("VEXA_DRIVE_C");
}
#endif

TEST_F(UninstallLogTest, CreatePathForExistingAndOverlongPaths)
{
  AddLog("a.log");
  std::filesystem::create_directories(dir.Native("old"));
  WString folder = AnsiToWide(dir.Path("old\\new"));
  EXPECT_TRUE(setup.CreatePathFor(u"a.log", folder, false));
  EXPECT_TRUE(std::filesystem::is_directory(dir.Native("old\\new")));
  std::vector<std::string> lines = Lines(0);
  // Folders above these two may be recorded as well, so only the last two lines are compared. With
  // fewer than two, size() - 2 would wrap round to a huge index.
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "D:" + dir.Path("old")); // it existed: recorded too
  EXPECT_EQ(lines.back(), "D:" + dir.Path("old\\new"));

  // Longer than a path buffer: refused and reported, nothing made.
  WString deep = AnsiToWide(dir.Path(std::string(size_t(MaxSetupPathLength), 'x') + "\\f.txt"));
  // An unchanged count shows that not even the leading levels of the path were recorded before the
  // refusal.
  size_t before = setup._logs[0]->_lines.size();
  EXPECT_FALSE(setup.CreatePathFor(u"a.log", deep, true));
  EXPECT_EQ(setup._logs[0]->_lines.size(), before);
  EXPECT_NE(messages.Joined().find("longer than"), std::string::npos);
}

TEST_F(UninstallLogTest, WrittenLogFilesAreGolden)
{
  setup._installFolder = AnsiToWide(dir.Root());
  CSetupLogFileItem &main = AddLog("main.log", {u"main.log"});
  CSetupLogFileItem &addon = AddLog("addon.log", {u"main.log", u"addon.log"});
  // The empty line must not reach the file. The last line checks the encoding: U+010C becomes C4
  // 8C and U+0161 becomes C5 A1.
  main._lines = {u"D:C:\\Games", u"", u"K:Software\\Vexa", u"protect:\u010Ce\u0161tina"};
  addon._keyName = u"Addon";
  setup.WriteUninstallLogs();
  std::string root = dir.Root();
  // Key name first, then the recorded lines, then the log files. Both logs name main.log as a
  // parent, so it lists both files. The literal is split after \x8C because the e that follows is
  // a hex digit and would join the escape.
  EXPECT_EQ(dir.Read("main.log"), "Key of main.log\r\n"
                                  "D:C:\\Games\r\n"
                                  "K:Software\\Vexa\r\n"
                                  "protect:\xC4\x8C" "e\xC5\xA1tina\r\n"
                                  "F:" + root + "\\main.log\r\n"
                                  "F:" + root + "\\addon.log\r\n");
  EXPECT_EQ(dir.Read("addon.log"), "Addon\r\nF:" + root + "\\addon.log\r\n");

  // A log that cannot be written is skipped and reported; the others are written.
  setup._installFolder = AnsiToWide(dir.Path("missing"));
  // Nothing makes the folder elsewhere, so this log cannot be opened while addon.log can.
  setup._logs[0]->_logFileName = u"elsewhere\\main.log";
  std::filesystem::create_directories(dir.Native("missing"));
  setup.WriteUninstallLogs();
  EXPECT_TRUE(dir.Exists("missing\\addon.log"));
  EXPECT_NE(messages.Joined().find("Cannot create the uninstall log"), std::string::npos);
}

TEST(UninstallLine, GameGuids)
{
  struct Case
  {
    const char *text;
    const char *bytes; ///< hex, "" when refused
  };
  // The first three fields are stored low byte first, the rest as written: 00001234 gives 34 12 00
  // 00, 000A gives 0A 00, but 0123 stays 01 23. Padding with spaces reads the same as padding with
  // zeros.
  const Case cases[] = {
    {"{    1234-   A-   B- 123-456789ABCDEF}", "341200000A000B000123456789ABCDEF"},
    {"{00001234-000a-000b-0123-456789abcdef}", "341200000A000B000123456789ABCDEF"},
    {"{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}", "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"},
    {"{00001234-000a-000b-0123-456789abcdef", ""},
    {"{0000x234-000a-000b-0123-456789abcdef}", ""},
    {"{00001234+000a-000b-0123-456789abcdef}", ""},
    {"", ""},
  };
  for (const Case &c : cases)
  {
    // Uninitialised, and read only after ParseGameGuid returned true; a refused text leaves hex
    // empty.
    uint8_t guid[16];
    std::string hex;
    if (ParseGameGuid(c.text, guid))
      for (uint8_t b : guid) hex += "0123456789ABCDEF"[b >> 4], hex += "0123456789ABCDEF"[b & 15];
    EXPECT_EQ(hex, c.bytes) << c.text;
  }
}

TEST_F(UninstallLogTest, UndoingLines)
{
  dir.Write("file.txt", "x");
  std::filesystem::create_directories(dir.Native("empty"));
  std::filesystem::create_directories(dir.Native("full"));
  dir.Write("full\\keep.txt", "x");
  for (std::string line : {"F:" + dir.Path("file.txt"), "D:" + dir.Path("empty"), "d:" + dir.Path("full"),
                           std::string("K:Software\\Vexa"), std::string("c:.vexa"),
                           std::string("G:{    1234-   A-   B- 123-456789ABCDEF}:C:\\Games\\gx.dll"),
                           std::string("U:Software\\Vexa:Value"), std::string("W:C:\\Games\\game.exe"),
                           std::string("F:"), std::string("F"), std::string("FX" + dir.Path("full\\keep.txt")),
                           std::string("G:no guid here")})
    UndoUninstallLine(line);
  EXPECT_FALSE(dir.Exists("file.txt"));
  EXPECT_FALSE(dir.Exists("empty"));
  EXPECT_TRUE(dir.Exists("full\\keep.txt"));
  EXPECT_EQ(services.deletedKeys, (std::vector<std::string>{"2:Software\\Vexa", "0:.vexa"}));
  // The library path has a colon of its own, so the line must be split at the colon after the
  // GUID, not at the last one.
  EXPECT_EQ(services.removedGames, (std::vector<std::string>{"C:\\Games\\gx.dll:341200000A000B000123456789ABCDEF"}));

  // Past the buffers: reported, not undone.
  messages.lines.clear();
  dir.Write("long.txt", "x");
  UndoUninstallLine("K:" + std::string(size_t(MaxUndoTextLength) + 1, 'k'));
  UndoUninstallLine("G:" + std::string(size_t(MaxUndoGuidLength) + 1, '{') + ":lib.dll");
  // Both counts still stand where the first half of the test left them.
  EXPECT_EQ(services.deletedKeys.size(), 2u);
  EXPECT_EQ(services.removedGames.size(), 1u);
  EXPECT_EQ(messages.lines.size(), 2u);
}

TEST_F(UninstallLogTest, DeleteFolderTree)
{
  dir.Write("tree\\a.txt", "a");
  std::filesystem::create_directories(dir.Native("tree\\sub\\deeper"));
  dir.Write("tree\\sub\\deeper\\b.txt", "b");
  dir.Write("tree\\sub\\ro.txt", "r");
  // On Windows this sets the read-only attribute, with which a plain delete fails.
  std::filesystem::permissions(dir.Native("tree\\sub\\ro.txt"), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  DeleteFolderTree(dir.Path("tree"), false);
  EXPECT_TRUE(dir.Exists("tree"));
  EXPECT_TRUE(std::filesystem::is_empty(dir.Native("tree")));
  DeleteFolderTree(dir.Path("tree"), true);
  EXPECT_FALSE(dir.Exists("tree"));
  DeleteFolderTree("", true);
  EXPECT_TRUE(dir.Exists(""));
  DeleteFolderTree(dir.Path(std::string(size_t(MaxSetupPathLength), 'y')), true);
  EXPECT_NE(messages.Joined().find("not deleted"), std::string::npos);
}

TEST_F(UninstallLogTest, DeleteFolderTreeStopsAtItsDepth)
{
  std::string deep = "tree";
  // Makes MaxDeleteFolderDepth + 2 levels below tree, since i starts at 0 and includes the bound
  // plus one; a bound of 3 would give five.
  for (int i = 0; i <= MaxDeleteFolderDepth + 1; i++) deep += "\\d";
  std::filesystem::create_directories(dir.Native(deep));
  dir.Write(deep + "\\f.txt", "f");
  DeleteFolderTree(dir.Path("tree"), true);
  EXPECT_TRUE(dir.Exists(deep + "\\f.txt")); // below the bound: left in place, reported
  EXPECT_NE(messages.Joined().find("nested too deeply"), std::string::npos);
}

TEST_F(UninstallLogTest, RollbackUndoesNewestFirst)
{
  AddLog("a.log");
  AddLog("b.log");
  WString folder = AnsiToWide(dir.Path("game"));
  ASSERT_TRUE(setup.CreatePathFor(u"a.log", folder + u"\\data\\x.dat", true));
  dir.Write("game\\data\\x.dat", "x");
  // Recorded after its folders, so undoing from the end deletes x.dat before data is tried. In the
  // other order data would not be empty yet and would stay.
  setup.RecordUninstall(u"a.log", u'F', folder + u"\\data\\x.dat");
  setup.RecordUninstall(u"a.log", u'K', u"Software\\Vexa");
  std::filesystem::create_directories(dir.Native("game\\keep"));
  dir.Write("game\\keep\\user.cfg", "the user's");
  setup.RecordUninstall(u"b.log", u'D', folder + u"\\keep");
  setup.Rollback();
  EXPECT_FALSE(dir.Exists("game\\data"));
  EXPECT_TRUE(dir.Exists("game\\keep\\user.cfg")); // not empty: it stays, and so does game
  EXPECT_EQ(services.deletedKeys, (std::vector<std::string>{"2:Software\\Vexa"}));
}

} // namespace
