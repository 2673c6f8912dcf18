#pragma once
// The demo installation of the whole-run tests: setup_demo.exe with a script written
// into a folder of the test, its source files and CRC list, and checks of what a run
// leaves: files and CRCs, keys, shortcuts, the installer's temporary folder.

#include "common/SetupFixtures.hpp"
#include "setup/Crc32.hpp"
#include "setup/SetupStart.hpp"
#include "setuprun/SetupRun.hpp"

#include <gtest/gtest.h>

#include <shlobj.h>

#include <filesystem>
#include <vector>

namespace DemoRun
{

namespace fs = std::filesystem;

inline constexpr int Back = 12323, Next = 12324;
inline const char *const ProductKey = "Software\\VexaDemo";
inline const char *const UninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\VexaDemoKey";
inline const char *const Group = "Vexa Demo Group";

inline std::string Read(const fs::path &path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline uint32_t CrcOf(const std::string &bytes)
{
  Crc32 crc;
  crc.Add(bytes.data(), bytes.size());
  return crc.Result();
}

inline std::string Hex(uint32_t value)
{
  char text[16];
  snprintf(text, sizeof text, "%08x", unsigned(value));
  return text;
}

inline bool KeyExists(const char *path)
{
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

inline std::string ValueOf(const char *path, const char *name)
{
  char data[1024] = {};
  DWORD size = sizeof data - 1;
  if (RegGetValueA(HKEY_LOCAL_MACHINE, path, name, RRF_RT_REG_SZ, nullptr, data, &size) != ERROR_SUCCESS) return "";
  return data;
}

/// The Start-menu folders (the user's and everyone's) that a shortcut group would be in.
inline std::vector<fs::path> GroupFolders()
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

  /// The demo's script with more lines at its end: by default the setup page alone
  /// and no result dialog; no DirectX or OpenAL, two files into the install folder, one
  /// uninstall log.
  void WriteScript(const std::string &more = "", const std::string &options = "Q:harddest:yes\r\nQ:showresultok:no\r\n")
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
                         "Q:welcome:no\r\nQ:directx:no\r\nQ:openAL:no\r\nL:3009\r\n" +
                         options +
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

} // namespace DemoRun
