// The disc search over the drives the wine runner labels (M: DISC1, N: DISC2), and a
// roll-back that undoes files, folders and registry keys for real.

#include "setup/DiscSearch.hpp"
#include "setup/SetupGlobals.hpp"
#include "setup/SetupObject.hpp"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{

// Gives UTF-8, so expectations can compare with plain literals and a failure prints readable text.
std::string Narrow(const WString &text) { return WideToUtf8(text); }

/// A marker file on a drive for the life of the object.
class Marker
{
public:
  // The temporary stream closes at the end of the statement, so the file is complete on the drive
  // before the constructor returns.
  explicit Marker(const char *path) : _path(path) { std::ofstream(_path) << "marker"; }
  ~Marker() { std::filesystem::remove(_path); }

private:
  std::string _path;
};

TEST(DiscSearch, LabelAndMarker)
{
  CCdRom disc;
  // Lower case although the drive is labelled DISC2, so the label has to match without regard to
  // case.
  disc._volumeLabel = u"disc2";
  disc._markerFile = u"vexa_disc_marker.txt";
  WString root;
  {
    // Lives only in this block, so M: is clear of the marker again before the search that must
    // find N:.
    Marker onFirst("M:\\vexa_disc_marker.txt");
    EXPECT_FALSE(FindDisc(disc, root)) << "the marker on the drive of another label";
  }
  Marker onSecond("N:\\vexa_disc_marker.txt");
  ASSERT_TRUE(FindDisc(disc, root));
  EXPECT_EQ(Narrow(root), "N:\\");

  // The marker is still on N:, so only the label can make this search fail.
  disc._volumeLabel = u"OTHER";
  EXPECT_FALSE(FindDisc(disc, root));
  // This switch is global to the process, and the test turns it on again at its end so that later
  // searches compare labels.
  GTestVolumeLabel = false;
  // Emptied so that the root checked below must come from this search and not from the earlier
  // one.
  root.clear();
  EXPECT_TRUE(FindDisc(disc, root)); // by the marker alone
  EXPECT_EQ(Narrow(root), "N:\\");
  // Even with labels ignored, a drive without the marker file does not count.
  disc._markerFile = u"no_such_marker.txt";
  EXPECT_FALSE(FindDisc(disc, root));
  GTestVolumeLabel = true;
}

bool KeyExists(HKEY root, const wchar_t *path)
{
  HKEY key = nullptr;
  // Any failure to open counts as absent, a refused access as well as a missing key.
  if (RegOpenKeyExW(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

void MakeKey(HKEY root, const wchar_t *path)
{
  HKEY key = nullptr;
  // Creates the missing keys on the way too, so Parent\Child also makes Parent. A failed assertion
  // here leaves only this helper, not the test that called it.
  ASSERT_EQ(RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
  RegCloseKey(key);
}

TEST(Rollback, FilesFoldersAndKeys)
{
  std::filesystem::path base = std::filesystem::temp_directory_path() / "vexa_rollback";
  // Clears what an interrupted run may have left; otherwise the folders would not be new to this
  // test.
  std::filesystem::remove_all(base);
  std::string folder = base.string();
  CSetupObject setup;
  auto log = std::make_unique<CSetupLogFileItem>();
  log->_logFileName = u"main.log";
  setup._logs.push_back(std::move(log));
  WString game = AnsiToWide(folder) + u"\\Game";
  // Must come before the stream below, because a stream does not create the folders of its path.
  ASSERT_TRUE(setup.CreatePathFor(u"main.log", game + u"\\Data\\x.dat", true));
  std::ofstream(base / "Game" / "Data" / "x.dat") << "x";
  setup.RecordUninstall(u"main.log", u'F', game + u"\\Data\\x.dat");
  std::filesystem::create_directories(base / "Game" / "Saves");
  std::ofstream(base / "Game" / "Saves" / "user.sav") << "the user's";
  // The folder is recorded but user.sav is not, so at roll-back the folder is not empty and has to
  // stay.
  setup.RecordUninstall(u"main.log", u'D', game + u"\\Saves");

  MakeKey(HKEY_LOCAL_MACHINE, L"Software\\VexaRollback\\Leaf");
  MakeKey(HKEY_LOCAL_MACHINE, L"Software\\VexaRollback\\Parent\\Child");
  MakeKey(HKEY_CLASSES_ROOT, L".vexarollback");
  setup.RecordUninstall(u"main.log", u'K', u"Software\\VexaRollback\\Leaf");
  // Only Parent is recorded; its Child is not, so roll-back meets a key that still has a subkey.
  setup.RecordUninstall(u"main.log", u'K', u"Software\\VexaRollback\\Parent");
  setup.RecordUninstall(u"main.log", u'C', u".vexarollback");

  setup.Rollback();
  // The test recorded only x.dat, so this also covers the folder that CreatePathFor made for it.
  EXPECT_FALSE(std::filesystem::exists(base / "Game" / "Data"));
  EXPECT_TRUE(std::filesystem::exists(base / "Game" / "Saves" / "user.sav"));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, L"Software\\VexaRollback\\Leaf"));
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, L"Software\\VexaRollback\\Parent\\Child")); // has a subkey
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, L".vexarollback"));

  // RegDeleteKeyW refuses a key that has subkeys, so the deletion goes from the innermost key
  // outwards.
  RegDeleteKeyW(HKEY_LOCAL_MACHINE, L"Software\\VexaRollback\\Parent\\Child");
  RegDeleteKeyW(HKEY_LOCAL_MACHINE, L"Software\\VexaRollback\\Parent");
  RegDeleteKeyW(HKEY_LOCAL_MACHINE, L"Software\\VexaRollback");
  std::filesystem::remove_all(base);
}

} // namespace

namespace
{

// A plain source in a folder whose name the ANSI code page cannot hold.
TEST(CopyWorker, SourceFolderOutsideTheAnsiCodePage)
{
  std::filesystem::path base = std::filesystem::temp_directory_path() / "vexa_wide_copy";
  std::filesystem::remove_all(base);
  std::filesystem::path source = base / L"zdroj \u010C\u0159";
  std::filesystem::create_directories(source);
  std::ofstream(source / "data.bin", std::ios::binary) << "123456789";
  CSetupObject setup;
  std::wstring wide = source.wstring() + L"\\";
  // Copied unit by unit, which keeps the name whole because wchar_t is 16 bits wide on Windows.
  setup._sourceFolder = WString(wide.begin(), wide.end());
  // This path does go through the ANSI code page, so the unusual letters stay in the source path
  // alone.
  setup._installFolder = AnsiToWide((base / "install").string());
  CSetupFileItem item;
  // The item is passed by address and lives on this stack, so it must outlast the copy; the loop
  // and StopCopy below see to that.
  ASSERT_TRUE(setup.StartCopy({}, setup._installFolder + u"\\data.bin", u"data.bin", 0xFC891918, true, &item));
  while (setup.IsCopying()) Sleep(1);
  setup.StopCopy();
  WString error;
  // False means that no error was waiting; otherwise its text is printed with the failure.
  EXPECT_FALSE(setup.TakeCopyError(error)) << Narrow(error);
  {
    // The block closes the stream before remove_all, since Windows does not delete a file that is
    // held open this way.
    std::ifstream in(base / "install" / "data.bin", std::ios::binary);
    std::string copied((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(copied, "123456789");
  }
  std::filesystem::remove_all(base);
}

} // namespace
