// The wizard under wine, driven as a user would: which pages and buttons show, the
// licence choice, cancel and close, the folder page, and the setup page stepping the
// setup object until it finishes by itself.

#include "El/Stringtable/Stringtable.hpp"
#include "common/WindowDriver.hpp"
#include "common/WinePath.hpp"
#include "setup/SetupApp.hpp"
#include "setup/SetupGlobals.hpp"
#include "setup/SetupObject.hpp"
#include "setup/SetupSteps.hpp"
#include "setup/ui/QelSetupApp.hpp"
#include "setup/ui/Wizard.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <prsht.h>

namespace
{

std::string DataPath(const char *relative)
{
  return WinePath(std::string(VEXA_TEST_DATA) + "/" + relative);
}

/// Install actions that do nothing; the program runner holds step 48 until released.
class QuietSteps : public ISetupSteps
{
public:
  std::atomic<bool> runnerDone{true};
  bool HasInstallRights() override { return true; }
  bool LoadSetup() override { return true; }
  bool ProductKeyExists() override { return false; }
  bool RunWizard() override { return false; }
  bool AskForDisc(const CCdRom &, WString &) override { return false; }
  void ShowResultDialog() override {}
  void InstallDirectX() override {}
  void InstallOpenAL() override {}
  void AddFirewallExceptions() override {}
  void CreateStartMenuShortcuts() override {}
  void WriteRegistry() override {}
  void AddToGameExplorer() override {}
  bool RunProgramsStep() override { return runnerDone; }
  void WaitForRunner() override {}
  void CreateDesktopShortcuts() override {}
  void CreateSendToShortcuts() override {}
  void StartProgram(const WString &, const WString &, const WString &) override {}
  void OpenDocument(const WString &, const WString &) override {}
  bool RunAndWait(const WString &) override { return false; }
  bool FileExists(const WString &) override { return false; }
  void RemoveFile(const WString &) override {}
  void RemoveEmptyFolder(const WString &) override {}
  void Restart() override {}
  int HookStep(int) override { return 100; }
};

constexpr int Back = 12323, Next = 12324;

/// The state of a button once the sheet has handled its posted button requests: the
/// state expected, or the one it keeps for PeerWaitMs (a busy machine may take a while to
/// handle them).
bool NextEnabled(WindowDriver &d, HWND sheet, bool expected)
{
  d.WaitEnabled(sheet, Next, expected);
  return d.IsEnabled(sheet, Next);
}

/// Whether a button can be pressed (enabled and shown), in the same way.
bool Usable(WindowDriver &d, HWND sheet, int id, bool expected)
{
  auto usable = [&] { return d.IsEnabled(sheet, id) && d.IsShown(sheet, id); };
  WaitUntil([&] { return usable() == expected; });
  return usable();
}

HWND Page(HWND sheet) { return HWND(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)); }

class Wizard : public ::testing::Test
{
protected:
  void SetUp() override
  {
    GProductName = u"Demo";
    GAppTitle = u"Demo Setup";
    GLanguage = "English";
    ASSERT_TRUE(LoadStringtable("global", DataPath("setup/dialogs.csv").c_str(), 0, true));
    setup._steps = &steps;
    setup._welcomePageWanted = false;
    setup._fixedDestination = true;
    setup._directXMode = 1;
    setup._installFolder = u"C:\\Games\\Demo\\";
  }
  void TearDown() override
  {
    ClearStringtables();
    GProductName = u"Application";
    GAppTitle.clear();
  }
  QuietSteps steps;
  CSetupObject setup;
};

TEST_F(Wizard, TheSetupPageAloneFinishesByItself)
{
  steps.runnerDone = false;
  bool back = true, next = true, finished = false;
  std::string title;
  WindowDriver driver([&](WindowDriver &d) {
    HWND sheet = d.WaitForWindow("Installing");
    if (!sheet) return;
    title = d.Text(sheet, 0);
    back = Usable(d, sheet, Back, false);
    next = Usable(d, sheet, Next, false);
    steps.runnerDone = true;
    finished = d.WaitClosed(sheet);
  });
  bool result = RunWizard(setup);
  driver.Join();
  EXPECT_EQ(title, "Installing");
  EXPECT_FALSE(back);
  EXPECT_FALSE(next);
  EXPECT_TRUE(finished);
  EXPECT_TRUE(result);
  EXPECT_EQ(setup._stepCode, 100);
}

TEST_F(Wizard, OwnedByTheApplicationsMainWindow)
{
  HWND main = CreateWindowExW(0, L"STATIC", L"Main", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr, nullptr,
                              nullptr);
  ASSERT_NE(main, nullptr);
  for (HWND window : {HWND(nullptr), main})
  {
    CSetupApp application;
    application.SetMainWindow(window);
    setup._application = &application;
    setup._stepCode = 0;
    HWND owner = HWND(-1);
    WindowDriver driver([&](WindowDriver &d) {
      HWND sheet = d.WaitForWindow("Installing");
      if (sheet) owner = GetWindow(sheet, GW_OWNER);
      d.WaitClosed(sheet);
    });
    EXPECT_TRUE(RunWizard(setup));
    driver.Join();
    EXPECT_EQ(owner, window);
    setup._application = nullptr;
  }
  DestroyWindow(main);
}

// The installer's application object is the one its setup object points back to; it has
// no main window.
TEST(SetupApplication, TheSetupObjectPointsBack)
{
  CQelSetupApp application;
  EXPECT_EQ(application.Setup()._application, &application);
  EXPECT_EQ(application.MainWindow(), nullptr);
}

TEST_F(Wizard, LicenceChoiceAndCancelBeforeTheSetupPage)
{
  setup._licencePageWanted = true;
  std::vector<int> nextStates;
  bool asked = true, closed = false;
  WindowDriver driver([&](WindowDriver &d) {
    HWND sheet = d.WaitForWindow("Licence");
    if (!sheet) return;
    HWND page = Page(sheet);
    nextStates.push_back(NextEnabled(d, sheet, false));
    d.Click(page, 1047);
    nextStates.push_back(NextEnabled(d, sheet, true));
    d.Click(page, 1048);
    nextStates.push_back(NextEnabled(d, sheet, false));
    d.Press(sheet, IDCANCEL);
    asked = d.WaitForWindow("Demo Setup", 1000) != nullptr;
    closed = d.WaitClosed(sheet);
  });
  bool result = RunWizard(setup);
  driver.Join();
  EXPECT_EQ(nextStates, (std::vector<int>{0, 1, 0}));
  EXPECT_FALSE(asked);
  EXPECT_TRUE(closed);
  EXPECT_FALSE(result);
  EXPECT_TRUE(setup._licenceRefused);
  EXPECT_EQ(setup._licencePageIndex, 0);
}

TEST_F(Wizard, CloseBoxAsksOnEveryPageAndCancelOnTheSetupPage)
{
  setup._licencePageWanted = true;
  steps.runnerDone = false;
  std::string question;
  bool stayedAfterNo = false, cancelAsked = false, finished = false;
  WindowDriver driver([&](WindowDriver &d) {
    HWND sheet = d.WaitForWindow("Licence");
    if (!sheet) return;
    PostMessageA(sheet, WM_SYSCOMMAND, SC_CLOSE, 0);
    HWND box = d.WaitForWindow("Demo Setup");
    if (!box) return;
    std::vector<std::string> texts = d.Texts(box);
    question = texts.empty() ? "" : texts.back();
    for (const std::string &t : texts)
      if (t == "Really cancel?") question = t;
    d.Press(box, IDNO);
    d.WaitClosed(box);
    stayedAfterNo = IsWindowVisible(sheet);
    d.Click(Page(sheet), 1047);
    NextEnabled(d, sheet, true);
    d.Press(sheet, Next);
    d.Press(sheet, IDCANCEL);
    HWND second = d.WaitForWindow("Demo Setup");
    cancelAsked = second != nullptr;
    if (second) d.Press(second, IDNO);
    steps.runnerDone = true;
    finished = d.WaitClosed(sheet);
  });
  bool result = RunWizard(setup);
  driver.Join();
  EXPECT_EQ(question, "Really cancel?");
  EXPECT_TRUE(stayedAfterNo);
  EXPECT_TRUE(cancelAsked);
  EXPECT_TRUE(finished);
  EXPECT_TRUE(result);
}

TEST_F(Wizard, FolderPageTakesTheTypedFolder)
{
  setup._fixedDestination = false;
  std::vector<std::string> refusals;
  std::string space;
  WindowDriver driver([&](WindowDriver &d) {
    HWND sheet = d.WaitForWindow("Folder");
    if (!sheet) return;
    HWND page = Page(sheet);
    space = d.Text(page, 1050);
    // No folder, a folder on a drive that does not exist (the table has no text for it:
    // the built-in one says so), and one on a drive without room for the total size.
    for (const char *typed : {"", "Q:\\Games\\Demo", "C:\\Games\\Demo"})
    {
      // The window thread reads the size when the Next that follows is handled.
      setup._totalSize = typed[0] == 'C' ? int64_t(1) << 60 : 0;
      d.Type(page, 1011, typed);
      d.Press(sheet, Next);
      HWND box = d.WaitForWindow("Demo Setup");
      if (!box) continue;
      for (const std::string &t : d.Texts(box))
        if (t.find("folder") != std::string::npos || t.find("drive") != std::string::npos ||
            t.find("space") != std::string::npos)
          refusals.push_back(t);
      d.Press(box, IDOK);
      d.WaitClosed(box);
    }
    setup._totalSize = 0;
    d.Type(page, 1011, "C:\\Games\\Typed");
    d.Press(sheet, Next);
    d.WaitClosed(sheet);
  });
  bool result = RunWizard(setup);
  driver.Join();
  EXPECT_EQ(refusals,
            (std::vector<std::string>{"Please select a folder", "The drive Q: does not exist.", "Not enough space"}));
  EXPECT_EQ(space.rfind("Free ", 0), 0u) << space;
  EXPECT_NE(space.find(" %s needed 0.0 GB"), std::string::npos) << space;
  EXPECT_TRUE(result);
  EXPECT_EQ(WideToUtf8(setup._installFolder), "C:\\Games\\Typed\\");
}

} // namespace
