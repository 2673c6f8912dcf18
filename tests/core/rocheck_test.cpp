#include "support/scc/MsSccProject.hpp"
#include "support/scc/ROCheck.hpp"
#include "support/platform/Files.hpp"

#include "common/MessageCapture.hpp"
#include "common/TempFolder.hpp"
#include "scc/StandInProvider.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

constexpr int Touch = -1; // not a button: the file changes while the dialog is open

// Stands in for the user: presses the buttons of its script in order, then closes the
// dialog as "Ok" does when the script ends without closing it. Records what it saw.
class ScriptedHost : public ROCheckDialogHost
{
public:
  // Button ids or Touch, taken in order; what follows a press that closes the dialog is not used.
  std::vector<int> script;
  bool fail = false;
  // Grows with each run and is never cleared, so a test that compares a second run uses a new
  // host.
  std::string seen;

  Outcome Run(const char *path, int flags, SccFunctions *scc) override
  {
    if (fail) return Failed;
    ROCheckDialogModel model(path, flags, scc);
    // Notes the button states once, before any press: "[Save As... off]" is a disabled button, and
    // ", check out" appears only when that button is enabled.
    seen += std::string("[") + model.saveAsText + (model.saveAsEnabled ? "" : " off") +
            (model.exploreEnabled ? "" : ", explore off") + (model.checkOutEnabled ? ", check out" : "") + "]";
    for (int id : script)
    {
      if (id == Touch)
      {
        uint64_t fileTime = 0;
        Platform::PathWriteTime(path, fileTime);
        // The file time counts 100 ns steps from 1601. Dividing by 10000000 gives seconds,
        // subtracting 11644473600 moves the start to 1970, and 3600 puts the time one hour later,
        // a change that even a coarse file system clock keeps.
        Platform::SetFileWriteTime(path, fileTime / 10000000ull - 11644473600ull + 3600);
        continue;
      }
      // Only the three End steps leave the loop; after the others the dialog stays open and the
      // next button of the script is pressed.
      switch (model.Press(id, path))
      {
      case ROCheckStep::Stay: seen += " stay"; break;
      case ROCheckStep::EndSaveAs: return SaveAs;
      case ROCheckStep::EndOk: return Ok;
      case ROCheckStep::ShowFile: seen += " show"; break;
      case ROCheckStep::CheckOutFailed: seen += " failed " + std::to_string(model.error); break;
      }
    }
    return Ok;
  }
  void ReportFailure() override { seen += " creation failed"; }
};

class ReadOnlyCheck : public ::testing::Test
{
protected:
  void SetUp() override
  {
    StandInReset();
    ASSERT_EQ(provider.UseEntryPoints(StandInEntryPoints()), SccLoadOk);
    folder.Write("model.q3m", "data");
    file = folder.Path("model.q3m");
    Platform::SetFileReadOnly(file.c_str(), true);
  }

  /// A project that is open, with the file controlled and not deleted.
  MsSccProject &OpenProject()
  {
    project = std::make_unique<MsSccProject>(provider);
    EXPECT_EQ(project->OpenProject("$/p", folder.Root().c_str(), "", "u"), 0);
    // Set after the opening, so that the log then holds only the calls made by the check itself.
    StandInGetControl()->status = SccStatusControlled;
    StandInGetControl()->log[0] = 0;
    return *project;
  }

  TempFolder folder;
  std::string file;
  SccProvider provider;
  // Declared after the provider it is built with, so it is destroyed before it.
  std::unique_ptr<MsSccProject> project;
  ScriptedHost host;
};

TEST_F(ReadOnlyCheck, WritableOrMissingFilesPassWithoutADialog)
{
  Platform::SetFileReadOnly(file.c_str(), false);
  EXPECT_EQ(RunReadOnlyCheck(file.c_str(), 0, nullptr, host), ROCheckPassed);
  EXPECT_EQ(RunReadOnlyCheck(folder.Path("none.q3m").c_str(), 0, nullptr, host), ROCheckPassed);
  EXPECT_EQ(RunReadOnlyCheck(nullptr, 0, nullptr, host), ROCheckPassed);
  // An empty record proves that the host was not run for any of the three.
  EXPECT_EQ(host.seen, "");
}

// The buttons as the dialog starts and what the presses give, without source control.
TEST_F(ReadOnlyCheck, ButtonsAndResultsWithoutSourceControl)
{
  // One row: the flags, the buttons pressed, the record expected from the host and the result. A
  // press on a disabled button shows as " stay", and the script goes on. Closing with "Ok" does
  // not make the file writable, so the result is still ROCheckStillReadOnly.
  struct Case
  {
    int flags;
    std::vector<int> script;
    const char *seen;
    int result;
  };
  const Case cases[] = {
    {0, {ROCheckIdOk}, "[Save As...]", ROCheckStillReadOnly},
    {0, {}, "[Save As...]", ROCheckStillReadOnly},
    {0, {ROCheckIdSaveAs}, "[Save As...]", ROCheckSaveAsChosen},
    {ROCheckCompareTime, {ROCheckIdSaveAs}, "[Save As...]", ROCheckSaveAsChosen},
    {ROCheckNoSaveAs, {ROCheckIdSaveAs, ROCheckIdOk}, "[Save As... off] stay", ROCheckStillReadOnly},
    {ROCheckNoExplore, {ROCheckIdExplore}, "[Save As..., explore off] stay", ROCheckStillReadOnly},
    {0, {ROCheckIdExplore, ROCheckIdOk}, "[Save As...] show", ROCheckStillReadOnly},
    {0, {ROCheckIdCheckOut}, "[Save As...] stay", ROCheckStillReadOnly},
    // Get-latest mode needs a possible check-out, even without flag 1.
    {ROCheckGetLatest, {ROCheckIdSaveAs}, "[Get Latest off] stay", ROCheckStillReadOnly},
  };
  for (const Case &c : cases)
  {
    ScriptedHost h;
    h.script = c.script;
    EXPECT_EQ(RunReadOnlyCheck(file.c_str(), c.flags, nullptr, h), c.result) << c.seen;
    EXPECT_EQ(h.seen, c.seen);
  }
}

// Three things must hold together: the project is open, the status says controlled, and the
// deleted bit is not set. Each model reads the status when it is built, so the test changes it
// between models.
TEST_F(ReadOnlyCheck, CheckOutIsOfferedOnlyForAnOpenControlledFile)
{
  MsSccProject closed(provider);
  StandInGetControl()->status = SccStatusControlled;
  EXPECT_TRUE(ROCheckDialogModel(file.c_str(), 0, &closed).checkOutEnabled == false);

  MsSccProject &open = OpenProject();
  EXPECT_TRUE(ROCheckDialogModel(file.c_str(), 0, &open).checkOutEnabled);
  StandInGetControl()->status = SccStatusControlled | SccStatusDeleted;
  EXPECT_FALSE(ROCheckDialogModel(file.c_str(), 0, &open).checkOutEnabled);
  StandInGetControl()->status = SccStatusUnknown;
  EXPECT_FALSE(ROCheckDialogModel(file.c_str(), 0, &open).checkOutEnabled);
}

TEST_F(ReadOnlyCheck, ACheckOutThatMakesTheFileWritablePasses)
{
  MsSccProject &scc = OpenProject();
  StandInGetControl()->checkoutMakesWritable = 1;
  host.script = {ROCheckIdCheckOut};
  EXPECT_EQ(RunReadOnlyCheck(file.c_str(), 0, &scc, host), ROCheckPassed);
  EXPECT_EQ(host.seen, "[Save As..., check out]");
  // The log fixes the order: the status query when the dialog starts, then the get, and the
  // check-out last.
  EXPECT_EQ(std::string(StandInGetControl()->log),
            "QueryInfo n=1 \"" + file + "\"\nGet n=1 \"" + file + "\" flags=0\nCheckout n=1 \"" + file +
              "\" comment=\"\" flags=0\n");
}

TEST_F(ReadOnlyCheck, ACheckOutThatBringsANewerFileGives4WithFlag8)
{
  MsSccProject &scc = OpenProject();
  StandInGetControl()->checkoutMakesWritable = 1;
  // The get now also changes the file, so the flag for comparing times turns a plain pass into
  // ROCheckPassedChanged.
  StandInGetControl()->getTouchesFile = 1;
  host.script = {ROCheckIdCheckOut};
  EXPECT_EQ(RunReadOnlyCheck(file.c_str(), ROCheckCompareTime, &scc, host), ROCheckPassedChanged);
}

TEST_F(ReadOnlyCheck, AFailedCheckOutDisablesTheButtonAndTheDialogStays)
{
  MsSccProject &scc = OpenProject();
  StandInGetControl()->checkoutResult = -5;
  // The first press fails with -5 and disables the button, so the second gives only " stay" and
  // reaches no provider call.
  host.script = {ROCheckIdCheckOut, ROCheckIdCheckOut, ROCheckIdOk};
  EXPECT_EQ(RunReadOnlyCheck(file.c_str(), 0, &scc, host), ROCheckStillReadOnly);
  EXPECT_EQ(host.seen, "[Save As..., check out] failed -5 stay");

  // A failed get stops before the check-out.
  ScriptedHost again;
  again.script = {ROCheckIdCheckOut};
  // The check-out is still set to fail with -5, so the -8 in the record must come from the get.
  StandInGetControl()->getResult = -8;
  StandInGetControl()->log[0] = 0;
  EXPECT_EQ(RunReadOnlyCheck(file.c_str(), 0, &scc, again), ROCheckStillReadOnly);
  EXPECT_EQ(again.seen, "[Save As..., check out] failed -8");
  EXPECT_EQ(std::string(StandInGetControl()->log).find("Checkout"), std::string::npos);
}

TEST_F(ReadOnlyCheck, GetLatestGives3Or5WhenTheFileChanged)
{
  MsSccProject &scc = OpenProject();
  // In get-latest mode the button with the Save As id carries the text "Get Latest", so the same
  // id gives a different result.
  host.script = {ROCheckIdSaveAs};
  EXPECT_EQ(RunReadOnlyCheck(file.c_str(), ROCheckGetLatest | ROCheckCompareTime, &scc, host), ROCheckGetLatestChosen);
  EXPECT_EQ(host.seen, "[Get Latest, check out]");

  ScriptedHost changed;
  // Touch moves the file time while the dialog is open, which is the change the check compares
  // for.
  changed.script = {Touch, ROCheckIdSaveAs};
  EXPECT_EQ(RunReadOnlyCheck(file.c_str(), ROCheckGetLatest | ROCheckCompareTime, &scc, changed),
            ROCheckGetLatestChanged);
  // Without flag 8 a change is not looked at.
  ScriptedHost unasked;
  unasked.script = {Touch, ROCheckIdSaveAs};
  EXPECT_EQ(RunReadOnlyCheck(file.c_str(), ROCheckGetLatest, &scc, unasked), ROCheckGetLatestChosen);
}

TEST_F(ReadOnlyCheck, ADialogThatCannotBeShownGives1AndIsReported)
{
  // The host returns Failed before it builds a model, so the record holds only the text from
  // ReportFailure.
  host.fail = true;
  EXPECT_EQ(RunReadOnlyCheck(file.c_str(), 0, nullptr, host), ROCheckStillReadOnly);
  EXPECT_EQ(host.seen, " creation failed");
}

TEST(ExplorerCommandLine, TheExplorerOfTheWindowsFolderByItsFullPath)
{
  char program[64], command[128];
  ASSERT_TRUE(ExplorerCommand("C:\\WINDOWS", "C:\\my work\\a.q3m", program, sizeof(program), command,
                              sizeof(command)));
  EXPECT_STREQ(program, "C:\\WINDOWS\\explorer.exe");
  EXPECT_STREQ(command, "\"C:\\WINDOWS\\explorer.exe\" /select,\"C:\\my work\\a.q3m\"");
  // The folder already ends in a backslash, and no second one is added.
  ASSERT_TRUE(ExplorerCommand("C:\\", "f", program, sizeof(program), command, sizeof(command)));
  EXPECT_STREQ(program, "C:\\explorer.exe");
  // The full program path has 23 characters and cannot fit in 10 bytes. The next call gives a file
  // name of 200 characters, too long for the 128 bytes of the command. Both fail instead of
  // cutting the text.
  EXPECT_FALSE(ExplorerCommand("C:\\WINDOWS", "f", program, 10, command, sizeof(command)));
  EXPECT_FALSE(ExplorerCommand("C:\\WINDOWS", std::string(200, 'x').c_str(), program, sizeof(program), command,
                               sizeof(command)));
  EXPECT_FALSE(ExplorerCommand("", "f", program, sizeof(program), command, sizeof(command)));
}

#ifndef _WIN32
// Without windows the check tells the user through the messages and answers as "Ok".
TEST_F(ReadOnlyCheck, WithoutWindowsTheCheckReportsAndTheFileStaysReadOnly)
{
  WinROCheck check;
  check._scc = &OpenProject();
  MessageCapture capture;
  EXPECT_EQ(check.CheckReadOnly(file.c_str(), 0), ROCheckStillReadOnly);
  ASSERT_EQ(capture.lines.size(), 1u);
  EXPECT_EQ(capture.lines[0].kind, "warning");
  EXPECT_EQ(capture.lines[0].text, "Read only warning: " + file + " Is marked as READ-ONLY and cannot be overwritten!");
  EXPECT_EQ(ROCheckSourceControl(), nullptr);
  Platform::SetFileReadOnly(file.c_str(), false);
  EXPECT_EQ(check.CheckReadOnly(file.c_str(), 0), ROCheckPassed);
  // The second check found a writable file and added no message, so the count is still 1.
  EXPECT_EQ(capture.lines.size(), 1u);
}
#endif

} // namespace
