// Whole runs of setup_demo.exe with a file on a second disc (wine labels N: "DISC2") and
// with result actions: the insert-disc dialog names the disc, paints itself centred over
// the wizard that owns it, and closes itself once the disc's marker appears; Cancel on
// the setup page behind it asks first, Escape in the dialog fails the run and rolls it
// back; the result dialog shows three actions, and a ticked one starts the recorder
// stand-in once.

#include "setup/ui/InsertDiscDialog.hpp"
#include "setup/ui/ResultDialog.hpp"
#include "setuprun/DemoInstall.hpp"

#include <prsht.h>

namespace
{

using namespace DemoRun;

const char *const DiscMarker = "N:\\vexa_demo_disc.txt";
// The disc's data folder is joined to the drive root and the names as written.
const char *const DiscLines = "C:DISC2:vexa_demo_disc.txt:demo\\\r\nF:disc.bin:disc.bin\r\n";

class DemoDisc : public DemoInstall
{
protected:
  void SetUp() override
  {
    DemoInstall::SetUp();
    RemoveDisc();
    fs::create_directories("N:\\demo");
    SetupRun::Write("N:\\demo\\disc.bin", "on the second disc");
  }
  void TearDown() override
  {
    RemoveDisc();
    DemoInstall::TearDown();
  }
  /// Waits until the run asks for the disc: the dialog and the wizard behind it (null
  /// when they did not come).
  static std::pair<HWND, HWND> WaitForTheQuestion(WindowDriver &run)
  {
    HWND dialog = run.WaitForWindow("");
    HWND sheet = dialog ? run.WaitForWindow("Installing") : nullptr;
    return {dialog, sheet};
  }
  static void RemoveDisc()
  {
    std::error_code ignored;
    fs::remove(DiscMarker, ignored);
    fs::remove_all("N:\\demo", ignored);
  }
};

TEST_F(DemoDisc, TheDialogClosesItselfOnceTheDiscIsThere)
{
  WriteScript(DiscLines);
  WindowDriver run(SetupRun::CommandLine(VEXA_SETUP_DEMO_EXE, ""), folder.Root());
  ASSERT_TRUE(run.Started()) << run.StartError();
  HWND dialog = run.WaitForWindow("");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(run.Text(dialog, CInsertCdRomDlg::IdMessage), "Please insert the disc \"DISC2\".");
  SetupRun::Write(DiscMarker, "marker");
  EXPECT_TRUE(run.WaitClosed(dialog));
  EXPECT_TRUE(run.WaitExit());
  EXPECT_EQ(Read(install + "\\disc.bin"), "on the second disc");
  EXPECT_EQ(Read(install + "\\readme.txt"), "123456789");
}

TEST_F(DemoDisc, TheDialogPaintsOverTheWizardWhileItWaits)
{
  // The file of the data volume is copied last before the disc is asked for: the setup
  // page still names where it came from.
  WriteScript(std::string("F:data\\level.bin:Data\\copy.bin\r\n") + DiscLines);
  WindowDriver run(SetupRun::CommandLine(VEXA_SETUP_DEMO_EXE, ""), folder.Root());
  ASSERT_TRUE(run.Started()) << run.StartError();
  auto [dialog, sheet] = WaitForTheQuestion(run);
  ASSERT_NE(sheet, nullptr);
  // It shows its pixels by itself, owned by the wizard, over the wizard's middle.
  EXPECT_TRUE(run.WaitPainted(dialog)) << "the dialog shows one colour only";
  EXPECT_EQ(GetWindow(dialog, GW_OWNER), sheet);
  RECT d, w;
  GetWindowRect(dialog, &d);
  GetWindowRect(sheet, &w);
  EXPECT_NEAR((d.left + d.right) / 2, (w.left + w.right) / 2, 2);
  EXPECT_NEAR((d.top + d.bottom) / 2, (w.top + w.bottom) / 2, 2);
  HWND page = HWND(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
  EXPECT_EQ(run.Text(page, 1009), " " + WinePath(VEXA_SETUP_DEMO_EXE) + "\\setup01.bin\\data\\level.bin");
  run.SaveScreenshot(dialog, WindowDriver::ScreenshotPath("insert_disc"));
  SetupRun::Write(DiscMarker, "marker");
  EXPECT_TRUE(run.WaitExit());
  EXPECT_EQ(run.ExitCode(), SetupExitCode::Success);
  EXPECT_TRUE(Read(install + "\\Data\\copy.bin") == SetupFixtures::DemoLevel());
}

TEST_F(DemoDisc, CancelOnTheSetupPageAsks)
{
  WriteScript(DiscLines);
  WindowDriver run(SetupRun::CommandLine(VEXA_SETUP_DEMO_EXE, ""), folder.Root());
  ASSERT_TRUE(run.Started()) << run.StartError();
  // The setup page waits for the disc. The dialog disables the wizard, but a Cancel that
  // reaches the page all the same (here as a message) asks, and No goes on.
  HWND sheet = WaitForTheQuestion(run).second;
  ASSERT_NE(sheet, nullptr);
  EXPECT_TRUE(run.Press(sheet, IDCANCEL));
  EXPECT_EQ(SetupRun::Answer(run, "Install Demo", IDNO, 3000), "Really cancel?");
  SetupRun::Write(DiscMarker, "marker");
  EXPECT_TRUE(run.WaitExit());
  EXPECT_EQ(Read(install + "\\disc.bin"), "on the second disc");
}

TEST_F(DemoDisc, EscapeFailsTheRunAndRollsItBack)
{
  WriteScript(DiscLines);
  WindowDriver run(SetupRun::CommandLine(VEXA_SETUP_DEMO_EXE, ""), folder.Root());
  ASSERT_TRUE(run.Started()) << run.StartError();
  HWND dialog = run.WaitForWindow("");
  ASSERT_NE(dialog, nullptr);
  run.PressKey(dialog, VK_ESCAPE);
  EXPECT_EQ(SetupRun::Answer(run, "Install Demo", IDOK), "The installation failed.");
  EXPECT_TRUE(run.WaitExit());
  EXPECT_EQ(run.ExitCode(), SetupExitCode::Failed);
  ExpectNothingLeft();
  EXPECT_FALSE(fs::exists(install));
}

/// Three actions: a document, the recorder with an argument, a built-in action that
/// does nothing; none chosen by default.
class DemoResult : public DemoInstall
{
protected:
  void SetUp() override
  {
    DemoInstall::SetUp();
    fs::copy_file(WinePath(VEXA_RECORDER_EXE), folder.Path("recorder.exe"));
    WriteScript("F:recorder.exe:recorder.exe\r\n"
                "O:-:D:readme.txt|Show the readme\r\n"
                "E:-:D:recorder.exe first|Run the recorder\r\n"
                "E:-:A:nothing|Nothing\r\n",
                "Q:harddest:yes\r\n");
  }
  /// Runs to the result dialog, ticks the recorder's box and leaves with the key.
  void Run(UINT key)
  {
    WindowDriver run(SetupRun::CommandLine(VEXA_SETUP_DEMO_EXE, ""), folder.Root());
    ASSERT_TRUE(run.Started()) << run.StartError();
    HWND dialog = run.WaitForWindow("Demo is installed");
    ASSERT_NE(dialog, nullptr);
    const int *ids = CResultOK::ActionIds;
    for (int i = 0; i < 4; i++) EXPECT_EQ(run.IsShown(dialog, ids[i]), i < 3) << ids[i];
    EXPECT_EQ(run.Text(dialog, ids[1]), "Run the recorder");
    EXPECT_EQ(run.ItemRect(dialog, IDOK).top, run.ItemRect(dialog, ids[2]).bottom + 7);
    run.Click(dialog, ids[1]);
    if (key == VK_ESCAPE) run.PressKey(dialog, VK_ESCAPE);
    else run.Press(dialog, IDOK);
    EXPECT_TRUE(run.WaitExit());
  }
  std::string RecorderLog() { return Read(install + "\\recorder.log"); }
};

TEST_F(DemoResult, TheTickedActionRunsOnce)
{
  Run(VK_RETURN);
  // The recorder is started, not waited for.
  std::string expected = "folder " + install + "\nargument first\n";
  WaitUntil([&] { return RecorderLog() == expected; });
  EXPECT_EQ(RecorderLog(), expected);
}

TEST_F(DemoResult, EscapeRunsNone)
{
  Run(VK_ESCAPE);
  Sleep(1000); // time the recorder would have had to log
  EXPECT_FALSE(fs::exists(install + "\\recorder.log"));
}

} // namespace
