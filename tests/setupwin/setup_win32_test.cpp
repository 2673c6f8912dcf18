// The installer's Win32 side: the data module mapped as a data file and its blocks
// unpacked, named texts, dialogs localised, and message boxes as the user sees them.

#include "El/Stringtable/Stringtable.hpp"
#include "common/WindowDriver.hpp"
#include "common/WinePath.hpp"
#include "setup/Localize.hpp"
#include "setup/SetupGlobals.hpp"
#include "setup/SetupObject.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace
{

// A missing file reads as empty, so comparing two files means little unless one is known to have
// content.
std::string ReadFile(const std::filesystem::path &path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Keeps the closing backslash, so "C:\t\a.exe" gives "C:\t\" and a file name can be added
// directly. The length returned by Windows sets the end of the text.
WString ProgramFolder()
{
  wchar_t path[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  WString folder(reinterpret_cast<const char16_t *>(path), n);
  return folder.substr(0, folder.rfind(u'\\') + 1);
}

/// A file of the test data as a Windows path (wine shows the whole POSIX tree as Z:).
std::string DataPath(const char *relative)
{
  return WinePath(std::string(VEXA_TEST_DATA) + "/" + relative);
}

// Goes through a wide string, so no character is lost to the ANSI code page.
std::filesystem::path Native(const WString &path)
{
  return std::filesystem::path(std::wstring(path.begin(), path.end()));
}

class SetupWin32 : public ::testing::Test
{
protected:
  void SetUp() override
  {
    std::random_device random;
    // The colon is there because a folder name cannot hold one, and the random number keeps the
    // temporary folder apart from other runs.
    GProductName = u"Vexa: Test " + Utf8ToWide(std::to_string(random() % 100000));
    GAppTitle = u"Vexa Setup Test";
    GLanguage = "English";
    // Without the table no text could be localised, so a failure here keeps the test body from
    // running.
    ASSERT_TRUE(LoadStringtable("global", DataPath("setup/basic.csv").c_str(), 0, true));
  }
  void TearDown() override
  {
    std::error_code ignored;
    // The folder is derived from the product name, so this must come before the name is reset
    // below.
    std::filesystem::remove_all(Native(InstallerTempFolder(GProductName)), ignored);
    ClearStringtables();
    GProductName = u"Application";
    GAppTitle.clear();
    // The next test must start without a module, as the first one did.
    GDataModule = nullptr;
  }
};

TEST_F(SetupWin32, DataModuleBlocksUnpackByteForByte)
{
  CSetupObject setup;
  setup._dataModulePath = ProgramFolder() + u"setupdata.dll";
  setup.ExtractDataBlocks();
  ASSERT_NE(GDataModule, nullptr);
  // Mapped as a data file: the module's own code never ran.
  EXPECT_EQ(GetEnvironmentVariableA("VEXA_SETUPDATA_CODE_RAN", nullptr, 0), 0u);

  WString folder = InstallerTempFolder(GProductName);
  // The colon of "Vexa: Test" became a blank, which together with the one after it makes two.
  EXPECT_NE(folder.find(u"Vexa  Test "), WString::npos);
  std::string bitmap = ReadFile(Native(folder + u"\\data\\setupWelcome.bmp"));
  // Checked apart from the content, because two files that cannot be read would compare as equal.
  EXPECT_EQ(bitmap.size(), 246u);
  // Comparing inside EXPECT_TRUE keeps the raw bytes out of the failure message.
  EXPECT_TRUE(bitmap == ReadFile(VEXA_TEST_DATA "/setup/setupWelcome.bmp"));
  setup.ExtractDirectXInstaller();
  EXPECT_TRUE(std::filesystem::exists(Native(folder + u"\\dxsetup.exe")));

  // The module's other resources: the table and the file list.
  EXPECT_EQ(setup.LoadNamedText(u"setup.csv", false), ReadFile(VEXA_TEST_DATA "/setup/basic.csv"));
  // The text comes back raw: the byte order mark is still in front and %0 is not yet replaced by
  // the product.
  EXPECT_EQ(setup.LoadNamedText(u"eula.txt", false), "\xEF\xBB\xBFThe licence of %0.\r\n");
  EXPECT_EQ(setup.FindFileVolume(u"ADDONS\\b.pbo.gz"), 2);
  EXPECT_TRUE(setup.HasExternalVolumes());
}

TEST_F(SetupWin32, MissingNamedTextShowsNoBox)
{
  CSetupObject setup;
  bool boxShown = false;
  // The wait has a limit because here the good outcome is that no window comes; without one the
  // test would not end.
  WindowDriver driver([&](WindowDriver &d) { boxShown = d.WaitForWindow("Vexa Setup Test", 2000) != nullptr; });
  EXPECT_EQ(setup.LoadNamedText(u"no such text.txt", false), "");
  // The flag is written by the driver, so it may be read only after this.
  driver.Join();
  EXPECT_FALSE(boxShown);
  EXPECT_EQ(setup._resultCode, 0);
}

TEST_F(SetupWin32, LocalizeDialogLocalisesTheChildren)
{
  // None of these windows is made visible; their texts can be set and read all the same.
  HWND parent = CreateWindowExW(0, L"STATIC", L"$HELLO", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr,
                                nullptr, nullptr);
  ASSERT_NE(parent, nullptr);
  // Only the name after the dollar sign is replaced; " for now" must stay as it is.
  HWND first = CreateWindowExW(0, L"STATIC", L"$BYE for now", WS_CHILD, 0, 0, 100, 20, parent, nullptr, nullptr,
                               nullptr);
  HWND second = CreateWindowExW(0, L"BUTTON", L"%0: $HELLO", WS_CHILD, 0, 30, 100, 20, parent, nullptr, nullptr,
                                nullptr);
  // A child of the button and not of the parent, with nothing to replace: its text must come
  // through unchanged.
  HWND inner = CreateWindowExW(0, L"STATIC", L"plain", WS_CHILD, 0, 0, 50, 20, second, nullptr, nullptr, nullptr);
  LocalizeDialog(parent);
  auto text = [](HWND w) {
    wchar_t buffer[256];
    int n = GetWindowTextW(w, buffer, 256);
    return WideToUtf8(WString(reinterpret_cast<const char16_t *>(buffer), size_t(n)));
  };
  EXPECT_EQ(text(parent), "Hello, world");
  EXPECT_EQ(text(first), "Goodbye for now");
  EXPECT_EQ(text(second), WideToUtf8(GProductName) + ": Hello, world");
  EXPECT_EQ(text(inner), "plain");
  // Destroys the child windows along with the parent.
  DestroyWindow(parent);
}

TEST_F(SetupWin32, MessageBoxShowsTheTitleAndTheProduct)
{
  CSetupObject setup;
  std::vector<std::string> texts;
  std::string caption;
  WindowDriver driver([&](WindowDriver &d) {
    HWND box = d.WaitForWindow("Vexa Setup Test");
    // If no box appears the caption stays empty, and the checks below fail.
    if (!box) return;
    caption = d.Text(box, 0);
    texts = d.Texts(box);
    d.Press(box, IDOK);
  });
  // Returns only after the driver has pressed the button, so the driver has to be started first.
  int pressed = setup.ShowMessage("Install %0 now?", MB_OK | MB_ICONINFORMATION);
  driver.Join();
  // The button pressed by the driver comes back as the result of the call.
  EXPECT_EQ(pressed, IDOK);
  EXPECT_EQ(caption, "Vexa Setup Test");
  std::string expected = "Install " + WideToUtf8(GProductName) + " now?";
  // Searched for among all the texts of the box, since the button has a text as well.
  EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end()) << testing::PrintToString(texts);
}

} // namespace
