// Whole installs by setup_demo.exe: the installer with the demo's texts, file list and
// data blocks as resources and its data volume appended. A run installs a file of the
// volume and a plain file of the source folder; what it leaves is read back: paths,
// CRCs, the uninstall log byte for byte, registry keys, and after a failure that nothing
// of the run is left.

#include "setuprun/DemoInstall.hpp"

namespace
{

using namespace DemoRun;

TEST_F(DemoInstall, SetupPageAloneInstallsTheFilesAndTheLog)
{
  WriteScript();
  WindowDriver run(SetupRun::CommandLine(VEXA_SETUP_DEMO_EXE, ""), folder.Root());
  ASSERT_TRUE(run.Started()) << run.StartError();
  // The first window is the setup page, with Back and Next off; it finishes alone.
  HWND sheet = run.WaitForOtherWindow({});
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(run.Text(sheet, 0), "Installing");
  EXPECT_TRUE(run.WaitEnabled(sheet, Back, false));
  EXPECT_TRUE(run.WaitEnabled(sheet, Next, false));
  EXPECT_TRUE(run.WaitExit());
  EXPECT_EQ(run.ExitCode(), SetupExitCode::Success);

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
    if (!run.Started()) return {};
    std::vector<std::string> boxes = SetupRun::AnswerAll(run, "Install Demo", IDOK);
    EXPECT_TRUE(run.WaitExit());
    EXPECT_EQ(run.ExitCode(), SetupExitCode::Failed);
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

/// The product key is there before the run.
class DemoAgain : public DemoInstall
{
protected:
  void SetUp() override
  {
    DemoInstall::SetUp();
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, ProductKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }
};

TEST_F(DemoAgain, SilentSkipsTheWizard)
{
  // A wizard would stop at its licence page.
  WriteScript("", "Q:forceinstall:silent\r\nQ:license:yes\r\nQ:showresultok:no\r\n");
  WindowDriver run(SetupRun::CommandLine(VEXA_SETUP_DEMO_EXE, ""), folder.Root());
  ASSERT_TRUE(run.Started()) << run.StartError();
  EXPECT_TRUE(run.WaitExit());
  EXPECT_TRUE(Read(install + "\\Data\\level.bin") == SetupFixtures::DemoLevel());
  EXPECT_EQ(ValueOf(ProductKey, "MAIN"), install);
}

TEST_F(DemoAgain, NoToTheQuestionCancels)
{
  WriteScript();
  WindowDriver run(SetupRun::CommandLine(VEXA_SETUP_DEMO_EXE, ""), folder.Root());
  ASSERT_TRUE(run.Started()) << run.StartError();
  EXPECT_EQ(SetupRun::Answer(run, "Install Demo", IDNO), "Demo is installed already. Install it again?");
  EXPECT_EQ(SetupRun::Answer(run, "Install Demo", IDOK), "The installation was cancelled.");
  EXPECT_TRUE(run.WaitExit());
  EXPECT_EQ(run.ExitCode(), SetupExitCode::Cancelled);
  EXPECT_FALSE(fs::exists(install));
  EXPECT_TRUE(KeyExists(ProductKey)); // not the run's
}

} // namespace
