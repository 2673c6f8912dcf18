// Whole runs of setup_demo.exe that end other than by a plain success: an install folder
// in which nothing can be created, a restart that DirectX asks for, a second installer of
// the same product, a script whose shortcut leaves its folder, and the installer without
// any table of texts. Each run's boxes and exit code are read.

#include "setuprun/DemoInstall.hpp"

#include <prsht.h>

namespace
{

using namespace DemoRun;

TEST_F(DemoInstall, AnInstallFolderThatTakesNoFileIsReportedAndRolledBack)
{
  // The kernel's sysfs: nothing can be created in it, whoever runs the test. The first
  // file comes from the data volume with a CRC listed: the create error must not turn
  // into a CRC error.
  install = "Z:\\sys\\kernel";
  WriteScript();
  WindowDriver run(SetupRun::CommandLine(VEXA_SETUP_DEMO_EXE, ""), folder.Root());
  ASSERT_TRUE(run.Started()) << run.StartError();
  std::vector<std::string> expected = {"The file Z:\\sys\\kernel\\Data\\level.bin cannot be created.",
                                       "The installation failed."};
  EXPECT_EQ(SetupRun::AnswerAll(run, "Install Demo", IDOK), expected);
  EXPECT_TRUE(run.WaitExit());
  EXPECT_EQ(run.ExitCode(), SetupExitCode::Failed);
  ExpectNothingLeft();
}

TEST_F(DemoInstall, ARestartThatDirectXAsksForIsTheExitCode)
{
  // The DirectX setup library of the source folder answers 1: installed, restart needed.
  fs::create_directories(folder.Path("DirectX"));
  fs::copy_file(WinePath(VEXA_DSETUP_DLL), folder.Path("DirectX\\dsetup.dll"));
  SetupRun::Write(folder.Path("DirectX\\dsetup.answer"), "1");
  WriteScript("Q:directx:silent\r\n");
  WindowDriver run(SetupRun::CommandLine(VEXA_SETUP_DEMO_EXE, ""), folder.Root());
  ASSERT_TRUE(run.Started()) << run.StartError();
  std::vector<std::string> expected = {"Windows must restart to finish the installation. Restart now?"};
  EXPECT_EQ(SetupRun::AnswerAll(run, "Install Demo", IDNO), expected);
  EXPECT_TRUE(run.WaitExit());
  EXPECT_EQ(run.ExitCode(), SetupExitCode::RestartNeeded);
  EXPECT_EQ(Read(install + "\\readme.txt"), "123456789");
}

TEST_F(DemoInstall, ASecondStartBringsTheFirstToTheFrontAndEnds)
{
  WriteScript("", "Q:license:yes\r\nQ:harddest:yes\r\nQ:showresultok:no\r\n");
  std::string command = SetupRun::CommandLine(VEXA_SETUP_DEMO_EXE, "");
  WindowDriver first(command, folder.Root());
  ASSERT_TRUE(first.Started()) << first.StartError();
  HWND sheet = first.WaitForWindow("Licence");
  ASSERT_NE(sheet, nullptr);

  // A window of the test is in front when the second installer starts.
  HWND other = CreateWindowExW(WS_EX_TOPMOST, L"STATIC", L"in front", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                               nullptr, nullptr, nullptr);
  ASSERT_NE(other, nullptr);
  SetForegroundWindow(other);
  for (int i = 0; i < 100 && GetForegroundWindow() != other; i++) Sleep(20);
  ASSERT_EQ(GetForegroundWindow(), other);

  WindowDriver second(command, folder.Root());
  ASSERT_TRUE(second.Started()) << second.StartError();
  EXPECT_TRUE(second.WaitExit());
  EXPECT_EQ(second.ExitCode(), SetupExitCode::AlreadyRunning);
  EXPECT_EQ(second.WaitForOtherWindow({}, 0), nullptr);
  // (Under wine the foreground moves once the X server's focus events arrive, which may
  // be after the second installer has ended.)
  EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == sheet; })) << GetForegroundWindow() << " " << sheet;
  DestroyWindow(other);
  // The first installer's temporary folder is still there, and it goes on to the end.
  EXPECT_TRUE(fs::exists(fs::temp_directory_path() / "Demo - Installer"));
  HWND page = HWND(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
  first.Click(page, 1047);
  first.WaitEnabled(sheet, Next, true);
  first.Press(sheet, Next);
  EXPECT_TRUE(first.WaitExit());
  EXPECT_EQ(first.ExitCode(), SetupExitCode::Success);
  EXPECT_EQ(Read(install + "\\readme.txt"), "123456789");
}

TEST_F(DemoInstall, AShortcutNameThatLeavesItsFolderStopsLoading)
{
  WriteScript("S:..\\..\\..\\Startup\\evil:readme.txt\r\n");
  WindowDriver run(SetupRun::CommandLine(VEXA_SETUP_DEMO_EXE, "-debug"), folder.Root());
  ASSERT_TRUE(run.Started()) << run.StartError();
  std::vector<std::string> expected = {
      "Error: The following setup.dat line names a shortcut outside its folder\n\nS:..\\..\\..\\Startup\\evil:readme.txt",
      "The installation failed."};
  EXPECT_EQ(SetupRun::AnswerAll(run, "Install Demo", IDOK), expected);
  EXPECT_TRUE(run.WaitExit());
  EXPECT_EQ(run.ExitCode(), SetupExitCode::Failed);
  EXPECT_FALSE(fs::exists(install));
  // Where the link would have gone: three folders above the group's.
  for (const fs::path &group : GroupFolders())
  {
    fs::path escaped = (group / ".." / ".." / ".." / "Startup" / "evil.lnk").lexically_normal();
    EXPECT_FALSE(fs::exists(escaped)) << escaped;
    std::error_code ignored;
    fs::remove(escaped, ignored);
  }
}

TEST(SetupRunWithoutTexts, TheMissingScriptIsStillNamed)
{
  // The plain installer carries no table, and the folder has none: the built-in
  // English texts name the file it misses.
  TempFolder folder;
  WindowDriver run(SetupRun::CommandLine(VEXA_SETUP_EXE, ""), folder.Root());
  ASSERT_TRUE(run.Started()) << run.StartError();
  std::vector<std::string> expected = {"The file " + folder.Path("setup.dat") + " cannot be read.",
                                       "The installation stopped because of an internal error."};
  EXPECT_EQ(SetupRun::AnswerAll(run, "Setup", IDOK), expected);
  EXPECT_TRUE(run.WaitExit());
  EXPECT_EQ(run.ExitCode(), SetupExitCode::Failed);
}

} // namespace
