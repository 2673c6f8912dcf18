// The install actions with the real Windows calls: the stand-ins of the DirectX setup
// library, the OpenAL installer, the Game Explorer library and a recorder program copied
// where the installer looks for them; message boxes read by the window driver; registry
// keys, shortcuts and firewall entries of this test's own names, removed afterwards.

#include "El/QStream/QIStream.hpp"
#include "El/Stringtable/Stringtable.hpp"
#include "common/WindowDriver.hpp"
#include "setup/RegistryMacros.hpp"
#include "setup/SetupGlobals.hpp"
#include "setup/SetupObject.hpp"

#include <gtest/gtest.h>

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace
{

namespace fs = std::filesystem;

fs::path ProgramFolder()
{
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  return fs::path(path).parent_path();
}

// A file that cannot be opened gives an empty string, so a missing log shows up as a failed
// comparison.
std::string ReadFile(const fs::path &path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Makes the missing folders first and replaces an existing file. The temporary stream is closed
// before the function returns, so a program started next reads the whole text.
void WriteFile(const fs::path &path, const std::string &bytes)
{
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// The cast relies on wchar_t being 16 bits wide, as on Windows. The temporary string lives until
// the end of the statement, long enough for WString to be built from it.
WString Wide(const fs::path &path) { return WString(reinterpret_cast<const char16_t *>(path.wstring().c_str())); }

std::wstring W(const std::string &utf8)
{
  WString wide = Utf8ToWide(utf8);
  return std::wstring(wide.begin(), wide.end());
}

// Returns "(none)" on any failure: no key, no value, a value that is not text, or one too long for
// the buffer. A null name reads the key's default value.
std::wstring RegistryText(HKEY root, const std::wstring &key, const wchar_t *name)
{
  wchar_t buffer[1024] = {};
  DWORD size = sizeof buffer;
  if (RegGetValueW(root, key.c_str(), name, RRF_RT_REG_SZ, nullptr, buffer, &size) != ERROR_SUCCESS) return L"(none)";
  return buffer;
}

class ActionsWin32 : public ::testing::Test
{
protected:
  // A random number goes into every name the tests leave in the system, such as folders, keys and
  // file types, so that two runs hardly ever meet.
  std::string tag = "VexaActions" + std::to_string(std::random_device()() % 1000000);
  fs::path work;
  CSetupObject setup;

  void SetUp() override
  {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    work = fs::path(temp) / W(tag);
    fs::create_directories(work / "source");
    // The space in the name matters: it shows whether paths are quoted when a program is started.
    fs::create_directories(work / "Demo Folder");
    GProductName = Utf8ToWide(tag);
    GAppTitle = u"Vexa Actions Test";
    GLanguage = "English";
    // Only the texts the tests look for. They differ from each other, so a box tells which message
    // was chosen.
    std::string csv = "LANGUAGE,English\n"
                      "SETUP_STR_OPEN_AL_ERROR,OpenAL failed\n"
                      "SETUP_STR_OPEN_AL_ERROR_PATH,OpenAL is missing\n"
                      "SETUP_STR_OPEN_AL_REBOOT,Restart for OpenAL\n"
                      "SETUP_STR_OPEN_AL_ACCESS_DENIED,OpenAL denied\n";
    QIStrStream in(csv.data(), int32_t(csv.size()));
    AddStringtable("global", in, 0, true, false);
    // Both folders end in a backslash; the expected paths are built on that.
    setup._sourceFolder = Wide(work / "source") + u"\\";
    setup._installFolder = Wide(work / "Demo Folder") + u"\\";
  }
  void TearDown() override
  {
    std::error_code ignored;
    // The form with an error code does not throw, so a file still in use cannot stop the rest of
    // the clean-up.
    fs::remove_all(work, ignored);
    ClearStringtables();
    // These are globals of the process, so the next test must find them without this test's names.
    GProductName = u"Application";
    GAppTitle.clear();
  }
  void CopyStandIn(const char *name, const fs::path &to)
  {
    fs::create_directories(to.parent_path());
    fs::copy_file(ProgramFolder() / name, to, fs::copy_options::overwrite_existing);
  }
  // Sets up the one log that the recording actions write to. Call it before the action, because
  // Lines reads the first log without checking that there is one.
  void AddLog()
  {
    auto log = std::make_unique<CSetupLogFileItem>();
    log->_logFileName = u"demo.log";
    // The log names itself as its parent at both places.
    log->_parentLogs = {u"demo.log", u"demo.log"};
    log->_keyName = Utf8ToWide(tag);
    log->_uninstaller = u"uninst.exe";
    log->_uninstallerInInstallFolder = true;
    log->_displayName = u"Demo Game";
    setup._logs.push_back(std::move(log));
    setup._mainLogs.push_back(u"demo.log");
  }
  std::vector<std::string> Lines()
  {
    std::vector<std::string> lines;
    for (const WString &line : setup._logs[0]->_lines) lines.push_back(WideToUtf8(line));
    return lines;
  }
  /// Runs an action while the driver reads (and closes) the one box it shows.
  template <class Action> std::vector<std::string> BoxTexts(Action action)
  {
    std::vector<std::string> texts;
    // The driver must be at work before the action starts, because a message box holds the action
    // until somebody closes it.
    WindowDriver driver([&](WindowDriver &d) {
      HWND box = d.WaitForWindow("Vexa Actions Test");
      // Without a box the texts stay empty, and the caller's check fails instead of hanging.
      if (!box) return;
      texts = d.Texts(box);
      // Closing the box is what lets the action return.
      d.Press(box, IDOK);
    });
    action();
    // The driver fills the texts declared above, so they may be read only after it has finished.
    driver.Join();
    return texts;
  }
};

// Compares whole texts; a part of a longer one does not count.
bool Holds(const std::vector<std::string> &texts, const std::string &text)
{
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

TEST_F(ActionsWin32, DirectXFromTheSourceFolder)
{
  fs::path library = work / "source" / "DirectX" / "dsetup.dll";
  CopyStandIn("dsetup.dll", library);
  fs::path answer = library.parent_path() / "dsetup.answer", log = library.parent_path() / "dsetup.log";
  setup.InstallDirectX();
  // There is no answer file yet, so this is the outcome of a plain success.
  EXPECT_EQ(setup._resultCode, 0);
  // The folder is handed over without a closing backslash, although the source folder has one.
  EXPECT_EQ(ReadFile(log), "DirectXSetupA " + WideToUtf8(Wide(library.parent_path())) + " 0x10018\n");
  WriteFile(answer, "1");
  setup.InstallDirectX();
  // A positive answer, here 1, turns into the result -1.
  EXPECT_EQ(setup._resultCode, -1);
  // The answer is still 1, but a result of -2 set earlier must not be softened to -1.
  setup._resultCode = -2;
  setup.InstallDirectX();
  EXPECT_EQ(setup._resultCode, -2);
  WriteFile(answer, "-3");
  // Reset first, so that the -2 below can only come from the answer -3.
  setup._resultCode = 0;
  setup.InstallDirectX();
  EXPECT_EQ(setup._resultCode, -2);

  // The version probe of loading.
  WriteFile(work / "source" / "setup.dat", "L:1\r\n");
  // A fresh object, so the version can only come from loading and not from the installs above.
  CSetupObject loaded;
  ASSERT_TRUE(loaded.LoadSetupFrom(setup._sourceFolder));
  EXPECT_EQ(loaded._directXVersion, 0x00040009u);
  EXPECT_EQ(loaded._directXRevision, 0x37eu);

  // Windows does not delete a library that is still loaded, so this also needs the steps above to
  // have let go of it.
  fs::remove(library);
  setup._resultCode = 0;
  setup.InstallDirectX();
  // A missing library gives the same result as a negative answer.
  EXPECT_EQ(setup._resultCode, -2);
}

TEST_F(ActionsWin32, OpenALAnswers)
{
  fs::path program = work / "source" / "OpenALwEAX.exe";
  // The program has not been copied yet, so this run must report it missing.
  std::vector<std::string> texts = BoxTexts([&] { setup.InstallOpenAL(); });
  EXPECT_TRUE(Holds(texts, "OpenAL is missing")) << testing::PrintToString(texts);
  CopyStandIn("OpenALwEAX.exe", program);
  // The two answers lead to different boxes: 3 is shown as a number in the text, while 1 asks for
  // a restart.
  for (auto [answer, text] : {std::pair<const char *, const char *>{"3", "Unable to install OpenAL.\nReturned value was: 3"},
                              {"1", "Restart for OpenAL"}})
  {
    WriteFile(work / "source" / "OpenALwEAX.answer", answer);
    texts = BoxTexts([&] { setup.InstallOpenAL(); });
    EXPECT_TRUE(Holds(texts, text)) << testing::PrintToString(texts);
  }
  // None of the three runs touches the result, not even the one with a missing program.
  EXPECT_EQ(setup._resultCode, 0);
  std::string log = ReadFile(work / "source" / "OpenALwEAX.log");
  // The path is quoted, so a space in it cannot split the command line; the switches stay outside
  // the quotes.
  EXPECT_NE(log.find("\"" + WideToUtf8(Wide(program)) + "\" /s /r"), std::string::npos) << log;
}

TEST_F(ActionsWin32, RunnerStartsTheQuotedProgramInTheInstallFolder)
{
  // A program named by the folder's first word must never run in its place.
  CopyStandIn("recorder.exe", work / "Demo Folder" / "recorder.exe");
  // With an unquoted "...\Demo Folder\recorder.exe", Windows tries "...\Demo.exe" first, so this
  // copy is what would be started.
  CopyStandIn("recorder.exe", work / "Demo.exe");
  setup._programsToRun = {{u"recorder.exe", u"one \"two three\""}};
  // The first step starts the program but does not wait for it, so it cannot report the end yet.
  EXPECT_FALSE(setup.RunProgramsStep());
  // The runner waits for the program it started, which may be slow to start on a busy machine.
  WaitUntil([&] { return setup.RunProgramsStep(); });
  setup.WaitForRunner();
  // The log shows the install folder as working folder, and the quoted "two three" arriving as one
  // argument.
  EXPECT_EQ(ReadFile(work / "Demo Folder" / "recorder.log"),
            "folder " + WideToUtf8(Wide(work / "Demo Folder")) + "\nargument one\nargument two three\n");
  // The runner removes the program once it has run.
  EXPECT_FALSE(fs::exists(work / "Demo Folder" / "recorder.exe"));
  // This is the folder of the decoy Demo.exe; a log here would mean that it ran.
  EXPECT_FALSE(fs::exists(work / "recorder.log"));
}

TEST_F(ActionsWin32, RegistryFileTypesAndShortcuts)
{
  AddLog();
  // A fixed path keeps the expected registry texts constant. Nothing has to exist there, because
  // these values are only written as text.
  setup._installFolder = u"C:\\Games\\Demo\\";
  std::wstring product = L"Software\\" + W(tag), type = W(tag) + L"File", extension = L"." + W(tag);
  setup._productKey = Wide(fs::path(product));
  // The parts are extension, type, program and icon index. With demo.exe and 0 they become the
  // open command "C:\Games\Demo\demo.exe" "%1" and the icon "C:\Games\Demo\demo.exe,0".
  setup._fileTypes = {Wide(fs::path(extension)) + u":" + Wide(fs::path(type)) + u":demo.exe:0"};
  // The macro gives the folder without its closing backslash, so "%(INSTALL_PATH)\x.ini" becomes
  // "C:\Games\Demo\x.ini" with a single one.
  setup._registryValues = {{RegistryRoot::CurrentUser, setup._productKey, u"Ini", 1, u"%(INSTALL_PATH)\\x.ini"}};
  setup.WriteRegistry();
  std::wstring uninstall = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + W(tag);
  EXPECT_EQ(RegistryText(HKEY_LOCAL_MACHINE, uninstall, L"UninstallString"), L"C:\\Games\\Demo\\uninst.exe");
  EXPECT_EQ(RegistryText(HKEY_LOCAL_MACHINE, uninstall, L"DisplayName"), L"Demo Game");
  EXPECT_EQ(RegistryText(HKEY_LOCAL_MACHINE, product, L"MAIN"), L"C:\\Games\\Demo");
  EXPECT_EQ(RegistryText(HKEY_CLASSES_ROOT, extension, nullptr), type);
  EXPECT_EQ(RegistryText(HKEY_CLASSES_ROOT, type + L"\\shell\\open\\command", nullptr),
            L"\"C:\\Games\\Demo\\demo.exe\" \"%1\"");
  EXPECT_EQ(RegistryText(HKEY_CLASSES_ROOT, type + L"\\DefaultIcon", nullptr), L"C:\\Games\\Demo\\demo.exe,0");
  EXPECT_EQ(RegistryText(HKEY_CURRENT_USER, product, L"Ini"), L"C:\\Games\\Demo\\x.ini");

  // From here on the real folder is used, since the shortcut part works with files on disk.
  setup._installFolder = Wide(work / "Demo Folder") + u"\\";
  setup._programGroup = Utf8ToWide(tag);
  auto item = std::make_unique<CSetupFileItem>(&setup._mainLogs);
  // A file name cannot hold a colon, so the link is called "Demo Game.lnk", while its description
  // keeps "Demo:Game".
  item->_sourceName = u"Demo:Game";
  item->_destinationName = u"demo.exe";
  setup._startMenuShortcuts.push_back(std::move(item));
  setup.CreateStartMenuShortcuts();
  std::vector<std::string> lines = Lines();
  ASSERT_FALSE(lines.empty());
  // The shortcut is made last, so its record is the last line; cutting the two characters of "F:"
  // leaves the path of the link.
  std::string link = lines.back().substr(2);
  EXPECT_EQ(lines.back().substr(0, 2), "F:");
  EXPECT_NE(link.find(tag + "\\Demo Game.lnk"), std::string::npos) << link;
  // Starts empty and stays so if any COM step below fails, which the comparison after them then
  // reports.
  wchar_t description[256] = {};
  CoInitialize(nullptr);
  IShellLinkW *shellLink = nullptr;
  IPersistFile *file = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                 reinterpret_cast<void **>(&shellLink))))
  {
    // The link object reads its file through a second interface, so both pointers need their own
    // release, before COM is closed.
    if (SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&file))))
    {
      if (SUCCEEDED(file->Load(W(link).c_str(), STGM_READ))) shellLink->GetDescription(description, 256);
      file->Release();
    }
    shellLink->Release();
  }
  CoUninitialize();
  EXPECT_EQ(std::wstring(description), L"Demo:Game");

  // The letter tells the root: K is the local machine, C the classes and U a single value of the
  // current user, whose name follows the last colon.
  std::vector<std::string> expected = {"K:" + WideToUtf8(Wide(fs::path(uninstall))), "K:Software\\" + tag,
                                       "C:." + tag, "C:" + tag + "File\\shell\\open\\command",
                                       "C:" + tag + "File\\DefaultIcon", "U:Software\\" + tag + ":Ini"};
  for (const std::string &line : expected) EXPECT_TRUE(Holds(lines, line)) << line;

  std::error_code ignored;
  // The folder that holds the link is this test's own program group, so it goes as a whole.
  fs::remove_all(fs::path(W(link)).parent_path(), ignored);
  // TearDown removes only the work folder, so the keys must be deleted here; the tree form takes
  // the subkeys along.
  RegDeleteTreeW(HKEY_LOCAL_MACHINE, uninstall.c_str());
  RegDeleteTreeW(HKEY_LOCAL_MACHINE, product.c_str());
  RegDeleteTreeW(HKEY_CURRENT_USER, product.c_str());
  RegDeleteTreeW(HKEY_CLASSES_ROOT, extension.c_str());
  RegDeleteTreeW(HKEY_CLASSES_ROOT, type.c_str());
}

TEST_F(ActionsWin32, RegistryMacroReadsValuesWithoutTerminator)
{
  std::wstring key = L"Software\\" + W(tag);
  HKEY created = nullptr;
  ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, key.c_str(), &created), ERROR_SUCCESS);
  // Stored without their zeros: a short text, and one that with a zero fills the buffer.
  RegSetValueExW(created, L"Bare", 0, REG_SZ, reinterpret_cast<const BYTE *>(L"D:\\DataXYZ"), 2 * 7);
  // 1023 characters and a closing zero make 1024, so the reader has room for the zero but for
  // nothing more.
  std::wstring full(1023, L'w');
  RegSetValueExW(created, L"Full", 0, REG_SZ, reinterpret_cast<const BYTE *>(full.c_str()), DWORD(2 * full.size()));
  RegCloseKey(created);
  // An unfinished macro: each use adds the value's name and the closing bracket.
  WString spec = u"%(REG:hkcu:" + Utf8ToWide(WideToUtf8(Wide(fs::path(key)))) + u":";
  // The 2 * 7 bytes stored are exactly "D:\Data"; XYZ was never written, so the text must end
  // there before "\x" is added.
  EXPECT_EQ(ExpandMacros(spec + u"Bare)\\x", u"C:\\"), "D:\\Data\\x");
  EXPECT_EQ(ExpandMacros(spec + u"Full)", u"C:\\"), std::string(1023, 'w'));
  RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
}

TEST_F(ActionsWin32, GameExplorer)
{
  AddLog();
  fs::path folder = work / "Demo Folder";
  setup._gameDefinition = u"game.gdf";
  // The second task has a third part, the arguments, which appear at the end of its CreateTaskA
  // lines.
  setup._playTasks = {u"Play:game.exe", u"Play:game.exe:-w"};
  setup.AddToGameExplorer();
  EXPECT_EQ(setup._resultCode, 3); // no library yet
  // Cleared so that the 0 expected after the next two calls is not hidden by the 3 of this one.
  setup._resultCode = 0;
  CopyStandIn("GameuxInstallHelper.dll", folder / "GameuxInstallHelper.dll");
  setup.AddToGameExplorer();
  // Changes the scope handed to the library: the first run logs 2, the one after this logs 3.
  setup._allUsers = 1;
  setup.AddToGameExplorer();
  EXPECT_EQ(setup._resultCode, 0);
  std::string f = WideToUtf8(Wide(folder)) + "\\";
  // Each run adds the game first and then its tasks, numbered from 0 in the order of the list.
  EXPECT_EQ(ReadFile(folder / "GameuxInstallHelper.log"),
            "AddToGameExplorerA " + f + "game.gdf|" + f + "|2\n"
            "CreateTaskA 2|00001234-000a-000b|0|0|Play|" + f + "game.exe|\n"
            "CreateTaskA 2|00001234-000a-000b|0|1|Play|" + f + "game.exe|-w\n"
            "AddToGameExplorerA " + f + "game.gdf|" + f + "|3\n"
            "CreateTaskA 3|00001234-000a-000b|0|0|Play|" + f + "game.exe|\n"
            "CreateTaskA 3|00001234-000a-000b|0|1|Play|" + f + "game.exe|-w\n");
  // Three calls leave a single line. The identifier is padded with blanks and not zeros, so
  // 00001234 is written as four blanks and 1234.
  EXPECT_EQ(Lines(), (std::vector<std::string>{"G:{    1234-   A-   B- 123-456789ABCDEF}:" + f +
                                               "GameuxInstallHelper.dll"}));
}

TEST_F(ActionsWin32, FirewallEntryRecorded)
{
  AddLog();
  setup._firewallEntries = {u"Demo:game.exe"};
  setup.AddFirewallExceptions();
  // Only the full path of the program is recorded; the display name before the colon is dropped.
  EXPECT_EQ(Lines(), (std::vector<std::string>{"W:" + WideToUtf8(setup._installFolder) + "game.exe"}));
}

} // namespace

namespace
{

// Wine grants every right: the check runs its whole way (token, Program Files, the
// SOFTWARE key) and says yes. Its refusal is the dispatcher's to show.
TEST(InstallRights, GrantedUnderWine) { EXPECT_TRUE(GInstallerServices->HasInstallRights()); }

} // namespace
