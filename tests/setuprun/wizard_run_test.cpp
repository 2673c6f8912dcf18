// The wizard in whole runs of setup_demo.exe with the licence and folder pages: the
// licence choice switches Next, the close box asks on every page, Cancel before the
// setup page asks nothing, an empty folder is refused and a typed one is used.

#include "setuprun/DemoInstall.hpp"

#include <prsht.h>

namespace
{

using namespace DemoRun;

const char *const WizardOptions = "Q:license:yes\r\nQ:showresultok:no\r\n";

HWND Page(HWND sheet) { return HWND(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)); }

/// Clicks the close box; the text of the question it asks, answered No ("" when none).
std::string CloseAnsweringNo(WindowDriver &run, HWND sheet)
{
  PostMessageW(sheet, WM_SYSCOMMAND, SC_CLOSE, 0);
  return SetupRun::Answer(run, "Install Demo", IDNO, 3000);
}

TEST_F(DemoInstall, WizardLicenceCloseBoxAndTypedFolder)
{
  WriteScript("", WizardOptions);
  WindowDriver run(SetupRun::CommandLine(VEXA_SETUP_DEMO_EXE, ""), folder.Root());
  ASSERT_TRUE(run.Started()) << run.StartError();
  HWND sheet = run.WaitForOtherWindow({});
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(run.Text(sheet, 0), "Licence");
  // Next is off until the licence is accepted, and off again when it is refused.
  EXPECT_TRUE(run.WaitEnabled(sheet, Next, false));
  EXPECT_TRUE(run.Click(Page(sheet), 1047));
  EXPECT_TRUE(run.WaitEnabled(sheet, Next, true));
  EXPECT_TRUE(run.Click(Page(sheet), 1048));
  EXPECT_TRUE(run.WaitEnabled(sheet, Next, false));
  EXPECT_EQ(CloseAnsweringNo(run, sheet), "Really cancel?");
  EXPECT_TRUE(IsWindowVisible(sheet));
  run.Click(Page(sheet), 1047);
  run.WaitEnabled(sheet, Next, true);
  run.Press(sheet, Next);

  // The folder page: the close box asks here too; no folder is refused.
  ASSERT_TRUE(run.WaitForWindow("Folder"));
  EXPECT_EQ(CloseAnsweringNo(run, sheet), "Really cancel?");
  HWND page = Page(sheet);
  EXPECT_EQ(run.Text(page, 1011), install);
  run.Type(page, 1011, "");
  run.Press(sheet, Next);
  EXPECT_EQ(SetupRun::Answer(run, "Install Demo", IDOK, 3000), "Please select a folder");
  std::string typed = folder.Path("Typed\\Demo");
  run.Type(page, 1011, typed);
  run.Press(sheet, Next);
  EXPECT_TRUE(run.WaitExit());

  EXPECT_TRUE(Read(typed + "\\Data\\level.bin") == SetupFixtures::DemoLevel());
  EXPECT_EQ(Read(typed + "\\readme.txt"), "123456789");
  EXPECT_EQ(ValueOf(ProductKey, "MAIN"), typed);
  EXPECT_FALSE(fs::exists(install));
}

TEST_F(DemoInstall, WizardCancelBeforeTheSetupPageAsksNothing)
{
  WriteScript("", WizardOptions);
  WindowDriver run(SetupRun::CommandLine(VEXA_SETUP_DEMO_EXE, ""), folder.Root());
  ASSERT_TRUE(run.Started()) << run.StartError();
  HWND sheet = run.WaitForWindow("Licence");
  ASSERT_NE(sheet, nullptr);
  run.Press(sheet, IDCANCEL);
  // The first box is the report of the cancelled run: no question came before it.
  EXPECT_EQ(SetupRun::Answer(run, "Install Demo", IDOK), "The installation was cancelled.");
  EXPECT_TRUE(run.WaitExit());
  EXPECT_EQ(run.ExitCode(), SetupExitCode::Cancelled);
  ExpectNothingLeft();
  EXPECT_FALSE(fs::exists(install));
}

/// A folder the folder page refuses and the message it gives, in English and German.
struct RefusedFolder
{
  std::string typed;
  const char *english;
  const char *german;
};

/// Types each folder on the folder page and presses Next; the boxes' texts (each box
/// must be the wizard's). The wizard is cancelled at the end.
std::vector<std::string> RefusedFolderMessages(const std::string &folder, const char *title, const char *caption,
                                               const std::vector<RefusedFolder> &cases)
{
  WindowDriver run(SetupRun::CommandLine(VEXA_SETUP_DEMO_EXE, ""), folder);
  std::vector<std::string> texts;
  HWND sheet = run.WaitForWindow(title);
  EXPECT_NE(sheet, nullptr);
  if (!sheet) return texts;
  for (const RefusedFolder &c : cases)
  {
    run.Type(Page(sheet), 1011, c.typed);
    run.Press(sheet, Next);
    HWND box = run.WaitForWindow(caption);
    if (!box) break;
    EXPECT_EQ(GetWindow(box, GW_OWNER), sheet) << "the box belongs to the wizard";
    texts.push_back(run.MessageText(box));
    run.Press(box, IDOK);
    run.WaitClosed(box);
  }
  // Cancel before the setup page ends at once.
  run.Press(sheet, IDCANCEL);
  SetupRun::AnswerAll(run, caption, IDOK);
  EXPECT_TRUE(run.WaitExit());
  EXPECT_EQ(run.ExitCode(), SetupExitCode::Cancelled);
  return texts;
}

std::vector<RefusedFolder> RefusedFolders()
{
  return {
      {"C:\\" + std::string(297, 'x'), "Please enter a folder of at most 260 characters.",
       "Bitte geben Sie einen Ordner mit h\xC3\xB6" "chstens 260 Zeichen an."},
      {"Q:\\Games\\X", "The drive Q: does not exist.", "Das Laufwerk Q: gibt es nicht."},
      {"Games\\X", "Please enter the full path of the folder, beginning with its drive (such as C:\\).",
       "Bitte geben Sie den vollst\xC3\xA4ndigen Pfad des Ordners an, beginnend mit dem Laufwerk (etwa C:\\)."},
      {"", "Please select a folder", "Bitte einen Ordner w\xC3\xA4hlen"},
  };
}

TEST_F(DemoInstall, FolderPageSaysWhyAFolderIsRefused)
{
  WriteScript("", "Q:showresultok:no\r\n");
  std::vector<std::string> expected;
  for (const RefusedFolder &c : RefusedFolders()) expected.push_back(c.english);
  EXPECT_EQ(RefusedFolderMessages(folder.Root(), "Folder", "Install Demo", RefusedFolders()), expected);
  EXPECT_FALSE(fs::exists(install));
}

/// The same in German (a ctest entry of its own, with a German user language).
class SetupRunGermanWizard : public DemoInstall
{
};

TEST_F(SetupRunGermanWizard, FolderPageSaysWhyAFolderIsRefused)
{
  WriteScript("", "Q:showresultok:no\r\n");
  std::vector<std::string> expected;
  for (const RefusedFolder &c : RefusedFolders()) expected.push_back(c.german);
  EXPECT_EQ(RefusedFolderMessages(folder.Root(), "Ordner", "Demo installieren", RefusedFolders()), expected);
}

} // namespace
