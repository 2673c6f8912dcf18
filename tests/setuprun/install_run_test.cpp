// Whole installs by setup_demo.exe: the installer with the demo's texts, file list and
// data blocks as resources and its data volume appended. A run installs a file of the
// volume and a plain file of the source folder; what it leaves is read back: paths,
// CRCs, the uninstall log byte for byte, registry keys, and after a failure that nothing
// of the run is left.

#include "common/SetupFixtures.hpp"
#include "setup/Crc32.hpp"
#include "setuprun/SetupRun.hpp"

#include <gtest/gtest.h>

#include <shlobj.h>

#include <filesystem>

namespace
{

namespace fs = std::filesystem;

constexpr int Back = 12323, Next = 12324;
const char *const ProductKey = "Software\\VexaDemo";
const char *const UninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\VexaDemoKey";
const char *const Group = "Vexa Demo Group";

std::string Read(const fs::path &path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint32_t CrcOf(const std::string &bytes)
{
  Crc32 crc;
  crc.Add(bytes.data(), bytes.size());
  return crc.Result();
}

std::string Hex(uint32_t value)
{
  char text[16];
  snprintf(text, sizeof text, "%08x", unsigned(value));
  return text;
}

bool KeyExists(const char *path)
{
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

std::string ValueOf(const char *path, const char *name)
{
  char data[1024] = {};
  DWORD size = sizeof data - 1;
  if (RegGetValueA(HKEY_LOCAL_MACHINE, path, name, RRF_RT_REG_SZ, nullptr, data, &size) != ERROR_SUCCESS) return "";
  return data;
}

/// The Start-menu folders (the user's and everyone's) that a shortcut group would be in.
std::vector<fs::path> GroupFolders()
{
  std::vector<fs::path> folders;
  for (int kind : {CSIDL_PROGRAMS, CSIDL_COMMON_PROGRAMS})
  {
    wchar_t path[MAX_PATH];
    if (SUCCEEDED(SHGetFolderPathW(nullptr, kind, nullptr, 0, path))) folders.push_back(fs::path(path) / Group);
  }
  return folders;
}

class DemoInstall : public ::testing::Test
{
protected:
  void SetUp() override
  {
    Clean();
    install = folder.Path("Games\\Demo");
    SetupRun::Write(folder.Path("readme.txt"), "123456789");
    SetupRun::Write(folder.Path("setup.crc"), "data\\level.bin " + Hex(CrcOf(SetupFixtures::DemoLevel())) +
                                                  "\r\nreadme.txt 0xFC891918\r\n");
  }
  void TearDown() override { Clean(); }
  static void Clean()
  {
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, ProductKey);
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, UninstallKey);
    std::error_code ignored;
    for (const fs::path &group : GroupFolders()) fs::remove_all(group, ignored);
  }

  /// The demo's script with more lines at its end: the setup page alone, no DirectX,
  /// OpenAL or result dialog, two files into the install folder, one uninstall log.
  void WriteScript(const std::string &more = "")
  {
    std::string script = "U:D:uninstall.exe:VexaDemoKey:Demo Game\r\n"
                         "A:Demo\r\n"
                         "I:N:" +
                         install.substr(0, 1) + ":" + install.substr(2) +
                         "\r\n"
                         "R:Software\\VexaDemo\r\n"
                         "G:" +
                         Group +
                         "\r\n"
                         "Q:welcome:no\r\nQ:harddest:yes\r\nQ:directx:no\r\nQ:openAL:no\r\nQ:showresultok:no\r\n"
                         "L:3009\r\n"
                         "F:data\\level.bin:Data\\level.bin\r\n"
                         "F:readme.txt:readme.txt\r\n" +
                         more;
    SetupRun::Write(folder.Path("setup.dat"), script);
  }

  /// Nothing of the run is left: files, the run's folders, keys, shortcuts, the
  /// installer's temporary folder.
  void ExpectNothingLeft()
  {
    EXPECT_FALSE(fs::exists(folder.Path("Games\\Demo\\Data")));
    EXPECT_FALSE(fs::exists(folder.Path("Games\\Demo\\readme.txt")));
    EXPECT_FALSE(fs::exists(folder.Path("Games\\Demo\\uninstall.log")));
    EXPECT_FALSE(KeyExists(ProductKey));
    EXPECT_FALSE(KeyExists(UninstallKey));
    for (const fs::path &group : GroupFolders()) EXPECT_FALSE(fs::exists(group)) << group;
    EXPECT_FALSE(fs::exists(fs::temp_directory_path() / "Demo - Installer"));
  }

  TempFolder folder;
  std::string install;
};

TEST_F(DemoInstall, SetupPageAloneInstallsTheFilesAndTheLog)
{
  WriteScript();
  WindowDriver run(SetupRun::CommandLine(VEXA_SETUP_DEMO_EXE, ""), folder.Root());
  ASSERT_TRUE(run.Started());
  // The first window is the setup page, with Back and Next off; it finishes alone.
  HWND sheet = run.WaitForOtherWindow({}, 20000);
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(run.Text(sheet, 0), "Installing");
  EXPECT_TRUE(run.WaitEnabled(sheet, Back, false));
  EXPECT_TRUE(run.WaitEnabled(sheet, Next, false));
  EXPECT_TRUE(run.WaitExit());

  std::string level = Read(folder.Path("Games\\Demo\\Data\\level.bin"));
  EXPECT_TRUE(level == SetupFixtures::DemoLevel());
  EXPECT_EQ(Hex(CrcOf(level)), Hex(CrcOf(SetupFixtures::DemoLevel())));
  EXPECT_EQ(Hex(CrcOf(Read(folder.Path("Games\\Demo\\readme.txt")))), "fc891918");
  // The log: its key, every folder level of the paths made, the files, the keys and
  // the log itself.
  std::string root = folder.Root(), golden = "VexaDemoKey\r\n";
  for (size_t at = root.find('\\', 3); at != std::string::npos; at = root.find('\\', at + 1))
    golden += "D:" + root.substr(0, at) + "\r\n";
  golden += "D:" + root + "\r\nD:" + root + "\\Games\r\nD:" + install + "\r\nD:" + install + "\\Data\r\n" +
            "F:" + install + "\\Data\\level.bin\r\nF:" + install + "\\readme.txt\r\n" +
            "K:Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\VexaDemoKey\r\n" +
            "K:Software\\VexaDemo\r\nF:" + install + "\\uninstall.log\r\n";
  EXPECT_EQ(Read(folder.Path("Games\\Demo\\uninstall.log")), golden);
  EXPECT_EQ(ValueOf(ProductKey, "MAIN"), install);
  EXPECT_EQ(ValueOf(UninstallKey, "UninstallString"), install + "\\uninstall.exe");
  EXPECT_EQ(ValueOf(UninstallKey, "DisplayName"), "Demo Game");
  EXPECT_FALSE(fs::exists(fs::temp_directory_path() / "Demo - Installer"));
}

/// A failed run undoes itself; a folder of the user's inside the install folder stays.
class DemoRollback : public DemoInstall
{
protected:
  void SetUp() override
  {
    DemoInstall::SetUp();
    fs::create_directories(folder.Path("Games\\Demo\\Saves"));
    SetupRun::Write(folder.Path("Games\\Demo\\Saves\\user.sav"), "the user's");
  }
  /// Runs the installer, answering its boxes, and returns their texts.
  std::vector<std::string> Run()
  {
    WindowDriver run(SetupRun::CommandLine(VEXA_SETUP_DEMO_EXE, ""), folder.Root());
    std::vector<std::string> boxes;
    if (!run.Started()) return boxes;
    for (std::string text; !(text = SetupRun::Answer(run, "Install Demo", IDOK)).empty();)
    {
      boxes.push_back(text);
      if (text == "The installation failed.") break;
    }
    EXPECT_TRUE(run.WaitExit());
    return boxes;
  }
  void ExpectTheUsersFolderKept()
  {
    EXPECT_EQ(Read(folder.Path("Games\\Demo\\Saves\\user.sav")), "the user's");
  }
};

TEST_F(DemoRollback, DamagedByteOfAListedFile)
{
  WriteScript();
  SetupRun::Write(folder.Path("readme.txt"), "123456780");
  std::vector<std::string> expected = {"The file " + install + "\\readme.txt is damaged.", "The installation failed."};
  EXPECT_EQ(Run(), expected);
  ExpectNothingLeft();
  ExpectTheUsersFolderKept();
}

TEST_F(DemoRollback, NoGameExplorerLibraryAfterShortcutsAndKeys)
{
  // Steps 28 to 40 make a shortcut and the keys; the Game Explorer step then finds no
  // library in the install folder.
  WriteScript("S:Demo:readme.txt\r\nQ:gameexplorer:game.gdf\r\nQ:geplaytask:Play:readme.txt\r\n");
  std::vector<std::string> expected = {"The installation failed."};
  EXPECT_EQ(Run(), expected);
  ExpectNothingLeft();
  ExpectTheUsersFolderKept();
}

} // namespace
