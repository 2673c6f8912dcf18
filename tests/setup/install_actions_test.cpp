// Install actions over the recording services: registry macros, the DirectX and OpenAL
// run times, the program runner, shortcuts, registry entries and file types with their
// uninstall lines and rollback, Game Explorer and the firewall. The same actions with the
// real Windows calls and stand-in programs run in tests/setupwin.

#include "FakeServices.hpp"
#include "common/MessageCapture.hpp"
#include "common/TempFolder.hpp"
#include "El/QStream/QIStream.hpp"
#include "El/Stringtable/Stringtable.hpp"
#include "setup/RegistryMacros.hpp"
#include "setup/SetupGlobals.hpp"
#include "setup/SetupObject.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace
{

// Runs the install actions of a CSetupObject against FakeInstallerServices, which answers from
// values the test sets and records each request as text. A test fills in the setup's fields, calls
// an action, then compares the recorded requests, the result code and the lines added to the
// uninstall log. The fixture sets the language, product name and string table, which are global,
// and clears them afterwards. The runner tests start a real thread, so they poll or wait before
// they look at what it did.
std::string Narrow(const WString &text) { return WideToUtf8(text); }

// Reports that the thread could not be started, which a test cannot bring about with the real
// method.
class NoThreadSetup : public CSetupObject
{
protected:
  bool StartRunnerThread() override { return false; }
};

class InstallActionsTest : public ::testing::Test
{
protected:
  MessageCapture messages;
  FakeInstallerServices services;
  TempFolder dir;
  CSetupObject setup;

  // The product name becomes part of the temporary path and the table supplies the OpenAL
  // messages, so both must be set before an action runs. Of the three folders only the install
  // folder is created on disk.
  void SetUp() override
  {
    GLanguage = "English";
    GProductName = u"Demo";
    std::string csv = "LANGUAGE,English\n"
                      "SETUP_STR_OPEN_AL_ERROR,OpenAL failed\n"
                      "SETUP_STR_OPEN_AL_ERROR_PATH,OpenAL missing\n"
                      "SETUP_STR_OPEN_AL_REBOOT,Restart for OpenAL\n"
                      "SETUP_STR_OPEN_AL_ACCESS_DENIED,OpenAL denied\n";
    QIStrStream in(csv.data(), int32_t(csv.size()));
    AddStringtable("global", in, 0, true, false);
    services.temp = AnsiToWide(dir.Path("temp\\"));
    setup._sourceFolder = AnsiToWide(dir.Path("source\\"));
    setup._installFolder = AnsiToWide(dir.Path("install\\"));
    std::filesystem::create_directories(dir.Native("install"));
  }
  // Puts the product name back to its default and empties the table and language, because they
  // outlive the fixture.
  void TearDown() override
  {
    ClearStringtables();
    GLanguage = RString();
    GProductName = u"Application";
  }
  // The folder name "Demo - Installer" comes from the product name chosen in SetUp.
  WString Temp(const char *name) const { return AnsiToWide(dir.Path("temp\\Demo - Installer\\") + name); }
  WString Source(const char *name) const { return AnsiToWide(dir.Path("source\\") + name); }
  // Adds an uninstall log and lists its name among the main logs. Tests that compare log lines
  // call it first, since the setup starts without any log here.
  void AddLog(const char16_t *name)
  {
    auto log = std::make_unique<CSetupLogFileItem>();
    log->_logFileName = name;
    log->_parentLogs = {name, name};
    log->_keyName = u"DemoKey";
    log->_uninstaller = u"uninst.exe";
    log->_uninstallerInInstallFolder = true;
    log->_displayName = u"Demo Game";
    setup._logs.push_back(std::move(log));
    setup._mainLogs.push_back(name);
  }
  // Needs a log at that index; there is no bounds check.
  std::vector<std::string> Lines(size_t log = 0) const
  {
    std::vector<std::string> lines;
    for (const WString &line : setup._logs[log]->_lines) lines.push_back(Narrow(line));
    return lines;
  }
};

TEST_F(InstallActionsTest, ExpandMacros)
{
  // Keys in the recording services are written root:key:value, where 0 is the classes root, 1 the
  // current user and 2 the local machine.
  services.registry["2:Software\\Demo:Path"] = u"E:\\Data";
  struct Case
  {
    const char16_t *text;
    const char *expanded;
  } cases[] = {
      {u"%(INSTALL_PATH)\\x.ini", "C:\\Games\\Demo\\x.ini"},
      {u"%(install_path)", "C:\\Games\\Demo"},
      {u"100%%", "100%"},
      {u"%%(INSTALL_PATH)", "%(INSTALL_PATH)"},
      {u"[%(REG:hklm:Software\\Demo:Path)]", "[E:\\Data]"},
      {u"[%(reg:HKLM:Software\\Demo:Missing)]", "[]"},
      {u"[%(REG:hkxx:Software\\Demo:Path)]", "[]"},
      {u"[%(REG:hklm:NoValueName)]", "[]"},
      {u"a%(OTHER)b", "ab"},
      {u"a%(INSTALL_PATH\\x", "a"},
      {u"a%xb", "axb"},
      {u"end%", "end"},
  };
  // The install folder is passed with a trailing backslash and expands without it, so
  // "%(INSTALL_PATH)\x.ini" gets just one. Macro names and registry roots ignore case. Unknown
  // macros and unreadable values become nothing, an unclosed macro drops the rest of the text, and
  // a lone percent sign disappears.
  for (const Case &c : cases) EXPECT_EQ(ExpandMacros(c.text, u"C:\\Games\\Demo\\"), c.expanded) << Narrow(c.text);
  // The direct call takes the text without the "REG:" prefix that the macro form has.
  EXPECT_EQ(ReadRegistryText(u"HKLM:Software\\Demo:Path"), "E:\\Data");
}

TEST_F(InstallActionsTest, DirectXAnswers)
{
  std::string folder = dir.Path("source\\DirectX");
  // An answer of 0 leaves the result code alone. An answer of 1 gives -1, but only over a code of
  // 0: an earlier -2 or 3 stays. A negative answer, or no library in either folder, gives -2.
  struct Case
  {
    bool temp, source;
    int answer, resultBefore, result;
  } cases[] = {
      {true, false, 0, 0, 0},  {false, true, 0, 0, 0},   {false, false, 0, 0, -2}, {true, false, 1, 0, -1},
      {true, false, 1, -2, -2}, {true, false, 1, 3, 3},  {true, false, -9, 0, -2},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(std::to_string(c.answer) + " " + std::to_string(c.temp) + std::to_string(c.source));
    services.directXSetup.clear();
    services.directXCalls.clear();
    // A path that is not entered here stands for a library that is not there.
    if (c.temp) services.directXSetup[Temp("DirectX\\dsetup.dll")] = c.answer;
    if (c.source) services.directXSetup[Source("DirectX\\dsetup.dll")] = c.answer;
    setup._resultCode = c.resultBefore;
    setup.InstallDirectX();
    EXPECT_EQ(setup._resultCode, c.result);
    ASSERT_FALSE(services.directXCalls.empty());
    // The last call shows which copy was used: the temporary one if present, otherwise the one in
    // the source folder. The folder handed over is the source's DirectX folder in both cases.
    EXPECT_EQ(services.directXCalls.back(), Narrow(c.temp ? Temp("DirectX\\dsetup.dll") : Source("DirectX\\dsetup.dll")) +
                                                "|" + folder + "|65560");
  }
}

TEST_F(InstallActionsTest, OpenALAnswers)
{
  // A null box means that the installer must stay silent, which holds only for exit code 0.
  struct Case
  {
    bool present;
    int code;
    const char *box;
  } cases[] = {
      {true, 0, nullptr},
      {true, 3, "Unable to install OpenAL.\nReturned value was: 3"},
      {true, 1, "Restart for OpenAL"},
      {true, 2, "OpenAL denied"},
      {true, -7, "OpenAL failed"},
      {false, 0, "OpenAL missing"},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.code);
    services.boxes.clear();
    services.runs.clear();
    services.exitCodes.clear();
    // Without an exit code the recording services treat the program as one that cannot be started,
    // which gives the "missing" text.
    if (c.present) services.exitCodes[Source("OpenALwEAX.exe")] = c.code;
    setup._resultCode = 0;
    setup.InstallOpenAL();
    // Trouble with OpenAL is only a warning: whatever the program answers, the result code of the
    // installation stays 0.
    EXPECT_EQ(setup._resultCode, 0);
    ASSERT_EQ(services.runs.size(), 1u);
    EXPECT_EQ(services.runs[0], Narrow(Source("OpenALwEAX.exe")) + "|/s /r||shown");
    ASSERT_EQ(services.boxes.size(), c.box ? 1u : 0u);
    if (c.box)
    {
      EXPECT_EQ(Narrow(services.boxes[0].text), c.box);
      EXPECT_EQ(services.boxes[0].type, MessageBoxFlags::IconWarning);
    }
  }
}

TEST_F(InstallActionsTest, RunnerRunsFromTheInstallFolderAndDeletes)
{
  // A real file, so that its deletion after the run can be seen on disk.
  dir.Write("install\\tool.exe", "program");
  // The second program has no exit code and so cannot start; the runner must still have tried it
  // and come to its end.
  setup._programsToRun = {{u"tool.exe", u"-a \"b c\""}, {u"absent.exe", u""}};
  services.exitCodes[AnsiToWide(dir.Path("install\\tool.exe"))] = 0;
  // The first call starts the thread and returns false; later calls return true once the programs
  // are done.
  EXPECT_FALSE(setup.RunProgramsStep());
  int calls = 1;
  // The limit of 1000 polls, 2 ms or more apart, turns a runner that never finishes into a failed
  // test instead of a hang.
  while (!setup.RunProgramsStep() && calls < 1000)
  {
    calls++;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // The thread writes to the recorded runs, so it must have ended before they are read.
  setup.WaitForRunner();
  std::string folder = dir.Path("install\\");
  // Each run is recorded as program, arguments, working folder and visibility. These start hidden
  // from the install folder, unlike the OpenAL installer, which is shown and gets no folder.
  EXPECT_EQ(services.runs, (std::vector<std::string>{folder + "tool.exe|-a \"b c\"|" + folder + "|hidden",
                                                     folder + "absent.exe||" + folder + "|hidden"}));
  EXPECT_FALSE(dir.Exists("install\\tool.exe"));
}

TEST_F(InstallActionsTest, RunnerWithoutPrograms)
{
  // Even with nothing to run the first step starts the runner and asks to be called again.
  EXPECT_FALSE(setup.RunProgramsStep());
  for (int i = 0; i < 1000; i++)
  {
    {
      // The busy flag is shared with the runner thread and read under its lock. The inner block
      // releases the lock before the sleep, so the runner can take it to clear the flag.
      std::lock_guard<std::recursive_mutex> lock(setup._runnerLock);
      if (!setup._runnerBusy) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_TRUE(setup.RunProgramsStep());
  // The finishing step must have joined the thread, because destroying a std::thread that is still
  // joinable ends the program.
  EXPECT_FALSE(setup._runnerThread.joinable());
}

TEST_F(InstallActionsTest, NoRunnerThreadGoesOn)
{
  NoThreadSetup plain;
  // True tells the caller to go on: without a thread the programs are skipped after one message
  // box, and the installation is not held up.
  EXPECT_TRUE(plain.RunProgramsStep());
  ASSERT_EQ(services.boxes.size(), 1u);
  EXPECT_EQ(Narrow(services.boxes[0].text), "Cannot create Thread.");
  EXPECT_FALSE(plain._runnerBusy);
}

TEST_F(InstallActionsTest, RegistryEntriesAndTheirLines)
{
  AddLog(u"demo.log");
  // A fixed path replaces the temporary one, so the expected values can be written out in full.
  setup._installFolder = u"C:\\Games\\Demo\\";
  setup._productKey = u"Software\\Demo";
  // A file type reads extension:class:program:icon index. The empty entry and the one without a
  // colon must be passed over without a trace.
  setup._fileTypes = {u".dem:DemoFile:demo.exe:0", u"", u"nocolon"};
  RegistryValueItem machine{RegistryRoot::LocalMachine, u"Software\\Demo", u"Ini", 1, u"%(INSTALL_PATH)\\x.ini"};
  RegistryValueItem user{RegistryRoot::CurrentUser, u"Software\\Demo", u"Path", 1, u"C:\\x"};
  RegistryValueItem classes{RegistryRoot::ClassesRoot, u"DemoFile", u"Note", 1, u"%%"};
  setup._registryValues = {machine, user, classes};
  // These two keys count as present before the installation, which decides what the rollback below
  // may delete.
  services.existingKeys = {"0:.dem", "2:Software\\Demo"};
  setup.WriteRegistry();
  const char *uninstall = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\DemoKey";
  // The complete map is compared, so a value written in addition fails as well. The product key
  // gets the install folder under MAIN without its trailing backslash, and the icon index 0
  // follows the program after a comma.
  std::map<std::string, WString> expected = {
      {std::string("2:") + uninstall + ":UninstallString", u"C:\\Games\\Demo\\uninst.exe"},
      {std::string("2:") + uninstall + ":DisplayName", u"Demo Game"},
      {"2:Software\\Demo:MAIN", u"C:\\Games\\Demo"},
      {"0:.dem:", u"DemoFile"},
      {"0:DemoFile\\shell\\open\\command:", u"\"C:\\Games\\Demo\\demo.exe\" \"%1\""},
      {"0:DemoFile\\DefaultIcon:", u"C:\\Games\\Demo\\demo.exe,0"},
      {"2:Software\\Demo:Ini", u"C:\\Games\\Demo\\x.ini"},
      {"1:Software\\Demo:Path", u"C:\\x"},
      {"0:DemoFile:Note", u"%"},
  };
  EXPECT_EQ(services.written, expected);
  // K lines name machine keys, C lines class keys and U lines single user values. The machine
  // value Ini lies under a key that already has its line, so it adds none.
  EXPECT_EQ(Lines(), (std::vector<std::string>{std::string("K:") + uninstall, "K:Software\\Demo", "C:.dem",
                                               "C:DemoFile\\shell\\open\\command", "C:DemoFile\\DefaultIcon",
                                               "U:Software\\Demo:Path"}));
  // Rollback leaves the keys that were there before the run.
  setup.Rollback();
  // The order of deletion is not part of what is checked, so the keys are sorted before the
  // comparison.
  std::sort(services.deletedKeys.begin(), services.deletedKeys.end());
  // Of the five keys with K and C lines, Software\Demo and .dem existed before, so three are left
  // to delete.
  EXPECT_EQ(services.deletedKeys,
            (std::vector<std::string>{"0:DemoFile\\DefaultIcon", "0:DemoFile\\shell\\open\\command",
                                      std::string("2:") + uninstall}));
}

TEST_F(InstallActionsTest, Shortcuts)
{
  AddLog(u"demo.log");
  // The numbers are the Windows folder identifiers: 2 is the user's Programs menu, 23 the one
  // shared by all users and 9 the Send To folder. The desktop is not set, so that action finds no
  // folder.
  services.specialFolders[2] = AnsiToWide(dir.Path("menu"));
  services.specialFolders[23] = AnsiToWide(dir.Path("allmenu"));
  services.specialFolders[9] = AnsiToWide(dir.Path("sendto"));
  setup._programGroup = u"Demo Group";
  // This item is tied to the main logs, so its link must get an uninstall line; the Send To item
  // below has no logs and must get none.
  auto item = std::make_unique<CSetupFileItem>(&setup._mainLogs);
  // A colon is not allowed in a Windows file name, so the link becomes "Demo Game.lnk", while the
  // description keeps "Demo:Game".
  item->_sourceName = u"Demo:Game";
  item->_destinationName = u"bin\\demo.exe";
  item->_extraText = u"-w";
  setup._startMenuShortcuts.push_back(std::move(item));
  auto plain = std::make_unique<CSetupFileItem>();
  plain->_sourceName = u"Send";
  plain->_destinationName = u"demo.exe";
  setup._sendToShortcuts.push_back(std::move(plain));
  // Selects the shared menu, folder 23, over the user's own.
  setup._allUsers = 1;
  setup.CreateStartMenuShortcuts();
  setup.CreateSendToShortcuts();
  setup.CreateDesktopShortcuts(); // no desktop folder: nothing
  std::string link = dir.Path("allmenu\\Demo Group\\Demo Game.lnk");
  EXPECT_EQ(services.shortcuts,
            (std::vector<std::string>{link + "|" + dir.Path("install\\bin\\demo.exe") + "|Demo:Game|-w",
                                      dir.Path("sendto\\Send.lnk") + "|" + dir.Path("install\\demo.exe") + "|Send|"}));
  EXPECT_TRUE(dir.Exists("allmenu\\Demo Group"));
  std::vector<std::string> lines = Lines();
  ASSERT_FALSE(lines.empty());
  // The Send To link was made after this one, so finding the menu link last shows that the other
  // added no line.
  EXPECT_EQ(lines.back(), "F:" + link);
}

TEST_F(InstallActionsTest, GameExplorer)
{
  AddLog(u"demo.log");
  setup._gameDefinition = u"gdf.dll";
  // A task reads name:file, with optional arguments after a second colon. The entry without a
  // colon is skipped but keeps its place, so the third task is recorded with index 2.
  setup._playTasks = {u"Play:game.exe", u"nocolon", u"Play:game.exe:-w"};
  setup._supportTasks = {u"Site:help.url"};
  // The first three fields of a GUID are stored with the low byte first, so 34 12 00 00 reads as
  // 1234.
  const uint8_t guid[16] = {0x34, 0x12, 0, 0, 0x0A, 0, 0x0B, 0, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
  std::copy(std::begin(guid), std::end(guid), services.gameGuid);
  setup.AddToGameExplorer();
  std::string folder = dir.Path("install\\"), library = folder + "GameuxInstallHelper.dll";
  // The first record ends in 2 for the current user; with _allUsers set, further down, it ends in
  // 3. Task records start with 0 for play tasks and 1 for support tasks, then the index.
  EXPECT_EQ(services.games, (std::vector<std::string>{library + "|" + folder + "gdf.dll|" + folder + "|2",
                                                      "0|0|Play|" + folder + "game.exe|",
                                                      "0|2|Play|" + folder + "game.exe|-w",
                                                      "1|0|Site|" + folder + "help.url|"}));
  // The fields of the identifier are padded with spaces, not zeros: 0x1234 takes eight places and
  // 0x0A four. Code that reads these lines back must accept that form.
  EXPECT_EQ(Lines(), (std::vector<std::string>{"G:{    1234-   A-   B- 123-456789ABCDEF}:" + library}));
  EXPECT_EQ(setup._resultCode, 0);

  services.games.clear();
  // When the game cannot be added, no task is created, no second log line is written and the
  // result code becomes 3.
  services.gameAdds = false;
  setup._allUsers = 1;
  setup.AddToGameExplorer();
  EXPECT_EQ(services.games, (std::vector<std::string>{library + "|" + folder + "gdf.dll|" + folder + "|3"}));
  EXPECT_EQ(setup._resultCode, 3);
  EXPECT_EQ(Lines().size(), 1u);

  services.games.clear();
  // Without a game definition the action does nothing, not even a call to the helper library.
  setup._gameDefinition.clear();
  setup.AddToGameExplorer();
  EXPECT_TRUE(services.games.empty());
}

TEST_F(InstallActionsTest, FirewallEntries)
{
  AddLog(u"demo.log");
  // An entry reads name:file, the file being relative to the install folder; the one without a
  // colon is skipped.
  setup._firewallEntries = {u"Demo:game.exe", u"nocolon", u"Other:tool.exe"};
  services.firewallAllows = true;
  setup.AddFirewallExceptions();
  services.firewallAllows = false;
  setup._firewallEntries = {u"Refused:x.exe"};
  setup.AddFirewallExceptions();
  std::string folder = dir.Path("install\\");
  EXPECT_EQ(services.firewall, (std::vector<std::string>{folder + "game.exe|Demo", folder + "tool.exe|Other",
                                                         folder + "x.exe|Refused"}));
  // The refused program was asked for, as the recorded calls show, but it gets no line, so
  // uninstalling will not try to remove an exception that was never made.
  EXPECT_EQ(Lines(), (std::vector<std::string>{"W:" + folder + "game.exe", "W:" + folder + "tool.exe"}));
}

} // namespace
