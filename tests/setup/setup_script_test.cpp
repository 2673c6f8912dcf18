// Loading the setup script: bytes and lines, fields and placeholders, what makes loading
// fail, paths that leave the install folder, the CRC list, picture thresholds and the
// DirectX probe. The whole grammar is shown by setuptool script (tests/data/setup/full).

#include "FakeServices.hpp"
#include "common/MessageCapture.hpp"
#include "common/TempFolder.hpp"
#include "El/QStream/QIStream.hpp"
#include "El/Stringtable/Stringtable.hpp"
#include "setup/SetupGlobals.hpp"
#include "setup/SetupObject.hpp"
#include "setup/SetupScript.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>

namespace
{

// Feeds setup scripts to CSetupObject::LoadSetupFrom and checks the fields, result code and
// message boxes it leaves behind. A script is placed in services.ownResources under SETUP.DAT;
// loading decodes it, cuts it into lines and fields, fills in texts from the string table and
// stores the results in the object. A setup object keeps what it has loaded, so the table tests
// make a fresh one for each script. The string table, language, product name and volume label
// switch are global and are reset after each test.
std::string Narrow(const WString &text) { return WideToUtf8(text); }

class SetupScriptTest : public ::testing::Test
{
protected:
  MessageCapture messages;
  FakeInstallerServices services;
  TempFolder dir;
  CSetupObject setup;

  void SetUp() override
  {
    GLanguage = "English";
    // COLON_NAME stands for a text that itself holds a colon, to show whether filled-in text is
    // mistaken for a field separator.
    std::string csv = "LANGUAGE,English\n"
                      "SETUP_STR_ERR_FILE_READ,Cannot read %1\n"
                      "COLON_NAME,Demo:Game\n";
    QIStrStream in(csv.data(), int32_t(csv.size()));
    AddStringtable("global", in, 0, true, false);
    services.temp = AnsiToWide(dir.Path("temp\\"));
  }
  void TearDown() override
  {
    ClearStringtables();
    GLanguage = RString();
    GProductName = u"Application";
    GTestVolumeLabel = true;
  }

  /// Loads a script given as the installer's own resource, from the temporary folder.
  bool Load(const std::string &script)
  {
    services.ownResources[u"SETUP.DAT"] = script;
    return setup.LoadSetupFrom(AnsiToWide(dir.Path("")));
  }
  std::vector<std::string> Boxes() const
  {
    std::vector<std::string> texts;
    for (const FakeInstallerServices::Box &box : services.boxes) texts.push_back(Narrow(box.text));
    return texts;
  }
};

TEST_F(SetupScriptTest, EveryByteOrderMarkReadsAsWithout)
{
  // The text after the mark is UTF-8 in all four cases. A UTF-16 mark is therefore skipped and
  // does not change how the rest is decoded.
  for (const char *mark : {"", "\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"})
  {
    SCOPED_TRACE(testing::PrintToString(std::string(mark)));
    CSetupObject fresh;
    services.ownResources[u"SETUP.DAT"] = std::string(mark) + "G:Gr\xC3\xBCppe\r\nL:1";
    ASSERT_TRUE(fresh.LoadSetupFrom(AnsiToWide(dir.Path(""))));
    EXPECT_EQ(Narrow(fresh._programGroup), "Gr\xC3\xBCppe");
    // The second line has no CR LF behind it; the end of the data closes it too.
    EXPECT_EQ(fresh._scriptLines.size(), 2u);
  }
}

TEST_F(SetupScriptTest, LinesEndOnlyWithCrLf)
{
  // Bare LF and CR are characters of the line: here the L line never begins.
  EXPECT_FALSE(Load("G:Group\nL:1\rx\r\n\r\n"));
  // The empty line at the end is not kept. Loading fails with 3 because the size that an L line
  // gives is missing.
  ASSERT_EQ(setup._scriptLines.size(), 1u);
  EXPECT_EQ(Narrow(setup._programGroup), "Group\nL:1\rx");
  EXPECT_EQ(setup._resultCode, 3);
}

TEST_F(SetupScriptTest, LongLinesAreReadWhole)
{
  std::string group(5000, 'g');
  ASSERT_TRUE(Load("G:" + group + "\r\nL:1"));
  EXPECT_EQ(Narrow(setup._programGroup), group);
}

TEST_F(SetupScriptTest, WhatEndsLoading)
{
  // Result 3 marks a script that was read but cannot be used. An L line with a number above zero,
  // decimal or hexadecimal, is required. Paths are judged by where they lead: "sub\..\.." goes one
  // folder down and two up, so it ends above the install folder and is refused.
  struct Case
  {
    const char *script;
    bool loads;
    int result;
  } cases[] = {
      {"L:400", true, 0},
      {"L:0x10", true, 0},
      {"C:LABEL:marker\r\nL:1", false, 3}, // a disc needs three fields
      {"C:LABEL:marker:\r\nL:1", true, 0}, // an empty data folder is a field
      {"L:many", false, 3},
      {"G:no size", false, 3},
      {"L:0", false, 3},
      {"L:1\r\nF:a.txt:..\\a.txt", false, 3}, // paths that leave the install folder
      {"L:1\r\nX:a.txt:C:\\a.txt", false, 3},
      {"L:1\r\nD:data:\\data", false, 3},
      {"L:1\r\nD:data:", true, 0}, // the install folder itself
      {"L:1\r\nQ:runapp:..\\run.exe:-x", false, 3},
      {"L:1\r\nU:F:..\\..\\boot.ini", false, 3},
      {"L:1\r\nU:S:sub\\..\\..", false, 3},
      {"L:1\r\nU:D:..\\uninst.exe:Key:Name", false, 3},
      {"L:1\r\nU:D:uninst.exe:Key:Name", true, 0},
      // Shortcut names and the program group stay below the shortcut folders.
      {"L:1\r\nS:..\\..\\..\\Startup\\evil:game.exe", false, 3},
      {"L:1\r\nSD:..\\..\\evil:game.exe", false, 3},
      {"L:1\r\nSAT:x/../../evil:-a:game.exe", false, 3},
      {"L:1\r\nS:\\evil:game.exe", false, 3},
      {"L:1\r\nG:..\\..\\..\\Group", false, 3},
      {"L:1\r\nG:Games\\..\\..", false, 3},
      {"L:1\r\nG:/Group", false, 3},
      {"L:1\r\nS:Tools\\Editor:tool.exe\r\nSD:C\\x:game.exe", true, 0}, // folders below it
      {"L:1\r\nG:Games\\Demo: The Game", true, 0}, // a colon cannot lead out
      {"L:1\r\nG:", true, 0},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.script);
    CSetupObject fresh;
    services.ownResources[u"SETUP.DAT"] = c.script;
    EXPECT_EQ(fresh.LoadSetupFrom(AnsiToWide(dir.Path(""))), c.loads);
    EXPECT_EQ(fresh._resultCode, c.result);
  }
  EXPECT_TRUE(services.boxes.empty()); // not in debug mode
}

TEST_F(SetupScriptTest, TheProductKeyIsLockedBeforeAnythingIsUnpacked)
{
  // The last "R" line names the product; without one the default key does.
  const char *const script = "R:Software\\First\r\nP:setup.bmp:1\r\nR:Software\\$COLON_NAME\r\nL:1";
  ASSERT_TRUE(Load(script));
  EXPECT_EQ(services.lockedProducts, std::vector<WString>{u"Software\\Demo:Game"});

  // Another installer of the product runs: loading ends before the data blocks are
  // looked for (they go to the temporary folder the other one uses).
  CSetupObject second;
  // The services still hold the records of the first load; cleared, they show only what the second
  // object asks for.
  services.lockedProducts.clear();
  services.lookups.clear();
  services.productFree = false;
  EXPECT_FALSE(second.LoadSetupFrom(AnsiToWide(dir.Path(""))));
  // This code differs from the 3 of an unusable script, so a caller can tell the two apart.
  EXPECT_EQ(second._resultCode, CSetupObject::ResultAlreadyRunning);
  EXPECT_EQ(services.lockedProducts, std::vector<WString>{u"Software\\Demo:Game"});
  EXPECT_EQ(std::count(services.lookups.begin(), services.lookups.end(), WString(u"SETUP_3RD_PARTY_AND_DATA")), 0);
  EXPECT_TRUE(services.boxes.empty());

  CSetupObject unnamed;
  services.lockedProducts.clear();
  services.productFree = true;
  services.ownResources[u"SETUP.DAT"] = "L:1";
  EXPECT_TRUE(unnamed.LoadSetupFrom(AnsiToWide(dir.Path(""))));
  EXPECT_EQ(services.lockedProducts, std::vector<WString>{u"Software\\Zaqaro Interactive"});
}

TEST_F(SetupScriptTest, MissingScriptIsAReadError)
{
  // No SETUP.DAT resource is given here and the folder does not exist. The result is 1, not 3, and
  // the box appears without debug mode, with %1 replaced by the full path that was tried.
  EXPECT_FALSE(setup.LoadSetupFrom(AnsiToWide(dir.Path("nowhere"))));
  EXPECT_EQ(setup._resultCode, 1);
  ASSERT_EQ(services.boxes.size(), 1u);
  EXPECT_EQ(Narrow(services.boxes[0].text), "Cannot read " + dir.Path("nowhere\\setup.dat"));
}

TEST_F(SetupScriptTest, DebugModeNamesUnknownLinesAndForeignPaths)
{
  setup._debug = true;
  // Lines starting with "//" or ";" pass silently, while a single "/" is reported. An unknown line
  // only warns and loading goes on; the path outside the folder ends it, so "G:never" is not
  // applied and the group keeps its default.
  EXPECT_FALSE(Load("// comment\r\n;comment\r\n/ single\r\nK:what\r\nL:1\r\nF:a:..\\a\r\nG:never"));
  EXPECT_EQ(Boxes(), (std::vector<std::string>{
                         "Warning: The following setup.dat line was not recognized as command\n\n/ single",
                         "Warning: The following setup.dat line was not recognized as command\n\nK:what",
                         "Error: The following setup.dat line names a path outside the installation folder\n\nF:a:..\\a"}));
  struct Case
  {
    const char *line, *box;
  } const leaving[] = {
      {"SD:..\\Desktop\\x:game.exe", "Error: The following setup.dat line names a shortcut outside its folder\n\nSD:..\\Desktop\\x:game.exe"},
      {"G:..\\..\\Group", "Error: The following setup.dat line names a program group outside the Start menu\n\nG:..\\..\\Group"},
  };
  for (const Case &c : leaving)
  {
    CSetupObject fresh;
    fresh._debug = true;
    services.boxes.clear();
    services.ownResources[u"SETUP.DAT"] = std::string("L:1\r\n") + c.line;
    EXPECT_FALSE(fresh.LoadSetupFrom(AnsiToWide(dir.Path(""))));
    EXPECT_EQ(Boxes(), std::vector<std::string>{c.box});
  }
  EXPECT_EQ(Narrow(setup._programGroup), "Zaqaro Interactive");
}

TEST_F(SetupScriptTest, PlaceholdersNeverSplitFields)
{
  // Fields are separated before placeholders are filled in. The other way round,
  // "S:Demo:Game:game.exe" would give the shortcut the name "Demo" and the target "Game:game.exe".
  ASSERT_TRUE(Load("L:1\r\nS:$COLON_NAME:game.exe\r\nE:run:$COLON_NAME"));
  ASSERT_EQ(setup._startMenuShortcuts.size(), 1u);
  EXPECT_EQ(Narrow(setup._startMenuShortcuts[0]->_sourceName), "Demo:Game");
  EXPECT_EQ(Narrow(setup._startMenuShortcuts[0]->_destinationName), "game.exe");
  // A result action is kept as one line with its fields joined again, so the filled-in colon looks
  // like any other in it.
  EXPECT_EQ(Narrow(*setup._resultActions[0]), "E:run:Demo:Game");
}

TEST_F(SetupScriptTest, AtMostTenResultActions)
{
  std::string script = "L:1";
  // The letters E, O and W take turns. Eleven lines are written, numbered 0 to 10; the tenth is
  // "E:9", as 9 % 3 is 0, and the eleventh is dropped without making loading fail.
  for (int i = 0; i < 11; i++) script += "\r\n" + std::string(1, "EOW"[i % 3]) + ":" + std::to_string(i);
  ASSERT_TRUE(Load(script));
  ASSERT_EQ(setup._resultActions.size(), 10u);
  EXPECT_EQ(Narrow(*setup._resultActions[9]), "E:9");
}

TEST_F(SetupScriptTest, PictureThresholds)
{
  // A picture starts once the shares before it are used up: total times their sum, divided by the
  // sum of all shares. For 1,1,2 and 400 that is 0, 400 * 1 / 4 = 100 and 400 * 2 / 4 = 200.
  // Results are rounded to the nearest number, so 66.7 becomes 67.
  struct Case
  {
    const char *shares;
    const char *total;
    std::vector<int64_t> thresholds;
  } cases[] = {
      {"1,1,2", "400", {0, 100, 200}},
      {"0,0", "400", {0, 0}},   // nothing to share: every picture from the start
      {"x,1", "100", {0, 0}},   // a share that is no number counts 0
      {"1,1,1", "100", {0, 33, 67}},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.shares);
    CSetupObject fresh;
    std::string script = std::string("L:") + c.total;
    std::string shares = c.shares;
    // Writes one P line per share. After the last comma, find returns npos, which min turns into
    // the length; at then becomes length + 1 and ends the loop. For "1,1,2", at runs 0, 2, 4, 6.
    for (size_t at = 0; at <= shares.size();)
    {
      size_t comma = std::min(shares.find(',', at), shares.size());
      script += "\r\nP:p.bmp:" + shares.substr(at, comma - at);
      at = comma + 1;
    }
    services.ownResources[u"SETUP.DAT"] = script;
    ASSERT_TRUE(fresh.LoadSetupFrom(AnsiToWide(dir.Path(""))));
    std::vector<int64_t> got;
    for (const auto &picture : fresh._pictures) got.push_back(picture->_threshold);
    EXPECT_EQ(got, c.thresholds);
  }
  // The bitmap is looked for in the temporary installer folder, then in the source.
  ASSERT_GE(services.bitmapsAsked.size(), 2u);
  EXPECT_EQ(Narrow(services.bitmapsAsked[1]), dir.Path("p.bmp"));
}

TEST_F(SetupScriptTest, CrcListBesideTheScript)
{
  // Unlike the script, this list also accepts lines ending in a bare LF. The value is hexadecimal
  // with or without "0x", and a line without a blank is dropped, which leaves two entries.
  dir.Write("setup.crc", "a.txt 0x0000ABCD\r\nb.dat.gz ff\nnoblank\n");
  ASSERT_TRUE(Load("L:1\r\nF:a.txt.gz:a.txt\r\nF:b.dat:b.dat\r\nF:c.txt:c.txt"));
  // A ".gz" may stand on either side: item "a.txt.gz" matches the line "a.txt", and item "b.dat"
  // the line "b.dat.gz".
  ASSERT_EQ(setup._fileItems.size(), 3u);
  EXPECT_TRUE(setup._fileItems[0]->_hasCrc);
  EXPECT_EQ(setup._fileItems[0]->_expectedCrc, 0xABCDu);
  EXPECT_TRUE(setup._fileItems[1]->_hasCrc);
  EXPECT_EQ(setup._fileItems[1]->_expectedCrc, 0xFFu);
  EXPECT_FALSE(setup._fileItems[2]->_hasCrc);
  EXPECT_EQ(setup._crcList.size(), 2u);
}

TEST_F(SetupScriptTest, InstallFolderKinds)
{
  services.environment = {{u"ProgramFiles", u"C:\\PF"}, {u"temp", u"C:\\T\\"}, {u"userprofile", u"C:\\U"}};
  // The fake registry is keyed by root number, key path and value name, joined with colons.
  services.registry["2:Software\\Known:Path"] = u"E:\\Known";
  services.registry["1:Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders:Personal"] = u"C:\\Docs";
  // The second field picks the base folder and the third is the path below it; for N the path
  // stands alone and keeps its drive colon. A registry key and value name may follow: if the value
  // exists, it replaces the folder and the last field is added to it. If it is missing, the folder
  // stays as it was and that last field is ignored, as in the last case.
  struct Case
  {
    const char *line;
    const char *folder;
  } cases[] = {
      {"I:N:D:\\Games", "D:\\Games"},
      {"I:N:D:\\%temp%Demo", "D:\\C:\\T\\Demo"},
      {"I:plain:Games\\Demo", "Games\\Demo"},
      {"I:S:Demo\\", "C:\\PF\\Demo"},
      {"I:programfiles(x86):Demo", "C:\\PF\\Demo"}, // no x86 folder here
      {"I:TMP:Demo", "C:\\T\\\\Demo"},
      {"I:documents:Demo", "C:\\Docs\\Demo"},
      {"I:desktop:Demo", "C:\\U\\Desktop\\Demo"},
      {"I:S:Demo:Software\\Known:Path:Sub", "E:\\Known\\Sub"},
      {"I:N:D:\\Games:Software\\Known:Path", "E:\\Known"},
      {"I:S:Demo:Software\\Known:Missing:Sub", "C:\\PF\\Demo"},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.line);
    CSetupObject fresh;
    services.ownResources[u"SETUP.DAT"] = std::string(c.line) + "\r\nL:1";
    ASSERT_TRUE(fresh.LoadSetupFrom(AnsiToWide(dir.Path(""))));
    EXPECT_EQ(Narrow(fresh._installFolder), c.folder);
  }
}

TEST_F(SetupScriptTest, OptionValues)
{
  // Option values are read without regard to case, and "maybe" leaves the welcome page wanted. Of
  // the three registry lines only the first is stored: the second lacks fields and the third names
  // an unknown root. Neither makes loading fail.
  ASSERT_TRUE(Load("L:1\r\nQ:forceinstall:SILENT\r\nQ:info:Yes\r\nQ:DirectX:No\r\nQ:welcome:maybe\r\nQ:allusers:"
                   "yes\r\nQ:registry:V:string:hklm:Software\\Demo:C:\\x\r\nQ:registry:V:string:hklm:NoData\r\n"
                   "Q:registry:V:string:hkey:K:1"));
  EXPECT_EQ(setup._forceInstall, 2);
  EXPECT_FALSE(setup._infoPageWanted);
  EXPECT_EQ(setup._directXMode, 2);
  EXPECT_TRUE(setup._welcomePageWanted);
  EXPECT_TRUE(setup._allUsersOffered);
  ASSERT_EQ(setup._registryValues.size(), 1u);
  // The data is everything after the key path, so the colon of a drive stays in it.
  EXPECT_EQ(Narrow(setup._registryValues[0]._data), "C:\\x");
  EXPECT_EQ(Narrow(setup._registryValues[0]._keyPath), "Software\\Demo");
}

TEST_F(SetupScriptTest, DirectXProbeOfTheSourceFolder)
{
  // The library is looked for in the DirectX folder beside the script. Finding it is enough to set
  // the version, revision and install flag; no script line asks for it.
  services.directX[AnsiToWide(dir.Path("DirectX\\dsetup.dll"))] = {0x00040009, 3};
  ASSERT_TRUE(Load("L:1"));
  EXPECT_EQ(setup._directXVersion, 0x00040009u);
  EXPECT_EQ(setup._directXRevision, 3u);
  EXPECT_EQ(setup._directXInstall, 1);
}

TEST_F(SetupScriptTest, UninstallLines)
{
  // D and R each open a log, and N closes the one opened last; the first N finds none open and
  // does no harm. The log is named after the uninstaller with only its last extension replaced, so
  // "sub.x.exe" gives "sub.x.log".
  ASSERT_TRUE(Load("U:N\r\nU:D:main.exe:MainKey:Main\r\nA:Demo\r\nU:R:sub.x.exe:SubKey:Sub:Name\r\nU:protect\r\n"
                   "U:P:Pkg:list.txt\r\nU:N\r\nU:F:a.txt\r\nL:1"));
  ASSERT_EQ(setup._logs.size(), 2u);
  EXPECT_EQ(Narrow(setup._logs[1]->_logFileName), "sub.x.log");
  EXPECT_EQ(Narrow(setup._logs[1]->_displayName), "Sub:Name");
  EXPECT_FALSE(setup._logs[1]->_uninstallerInInstallFolder);
  EXPECT_TRUE(setup._logs[0]->_uninstallerInInstallFolder);
  EXPECT_EQ(setup._logs[1]->_parentLogs, (WStringList{u"main.log", u"sub.x.log", u"sub.x.log"}));
  // The protect line goes to both open logs, but the P line only to the main one, although the
  // second log is still open at that point.
  EXPECT_EQ(setup._logs[1]->_lines, (WStringList{u"Q:protect"}));
  EXPECT_EQ(setup._logs[0]->_lines,
            (WStringList{u"Q:protect", u"P:Pkg:list.txt", u"P:M:C:\\Program Files\\Zaqaro Interactive"}));
  // The final N has closed the second log, so the main log alone is still active.
  EXPECT_EQ(setup._activeLogs, (WStringList{u"main.log"}));
  EXPECT_EQ(setup._mainLogs, (WStringList{u"main.log"}));
}

TEST(SetupScriptFields, SplitJoinAndLanguage)
{
  WString head, rest;
  // Without a colon there is nothing to split, and the result is false. Otherwise the first colon
  // separates, even at the very start: ":a:b" gives an empty head and leaves "a:b" for the next
  // call.
  EXPECT_FALSE(SplitAtColon(u"", head, rest));
  EXPECT_FALSE(SplitAtColon(u"none", head, rest));
  ASSERT_TRUE(SplitAtColon(u":a:b", head, rest));
  EXPECT_EQ(head, u"");
  EXPECT_EQ(rest, u"a:b");
  // Empty fields keep their colon when joined, so a value holding "::" survives being split and
  // joined again.
  EXPECT_EQ(JoinFields({u"a", u"b", u"", u"c"}, 1), u"b::c");
  // An index past the last field gives an empty text, so a line with too few fields can be read
  // without checking its length first.
  EXPECT_EQ(JoinFields({u"a"}, 3), u"");
  EXPECT_EQ(FieldAt({u"a"}, 1), u"");
  EXPECT_EQ(LanguageSuffixFor(0x0407), u".german");
  EXPECT_EQ(LanguageSuffixFor(0x0C0A), u".spanish");
  EXPECT_EQ(LanguageSuffixFor(0x0409), u"");
}

} // namespace
