#include "support/scc/MsSccProject.hpp"
#include "support/scc/ROCheck.hpp"
#include "support/platform/Files.hpp"

#include "common/TempFolder.hpp"
#include "common/WindowDriver.hpp"
#include "windows/StandInRegistration.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

// What the driver saw of the dialog.
struct Seen
{
  bool shown = false;
  std::string title;
  std::vector<std::string> texts;
  std::string path, saveAs;
  bool saveAsEnabled = false, checkOutEnabled = false, exploreEnabled = false, okEnabled = false;
  // Holds the result of the last press only, as each press in `Check` overwrites it.
  bool pressed = false;
  std::string error;
  // Starts as true, so the test that expects false also fails when the driver never gets as far as
  // reading it.
  bool checkOutEnabledAfter = true;

  // Must run before any button is pressed, because the controls are gone once the dialog closes.
  void Read(WindowDriver &d, HWND dialog)
  {
    shown = true;
    // ID 0 stands for the window itself, so this is the caption.
    title = d.Text(dialog, 0);
    texts = d.Texts(dialog);
    path = d.Text(dialog, ROCheckIdPath);
    saveAs = d.Text(dialog, ROCheckIdSaveAs);
    saveAsEnabled = d.IsEnabled(dialog, ROCheckIdSaveAs);
    checkOutEnabled = d.IsEnabled(dialog, ROCheckIdCheckOut);
    exploreEnabled = d.IsEnabled(dialog, ROCheckIdExplore);
    okEnabled = d.IsEnabled(dialog, ROCheckIdOk);
  }
};

class ReadOnlyDialog : public ::testing::Test
{
protected:
  void SetUp() override
  {
    folder.Write("model.q3m", "data");
    file = folder.Path("model.q3m");
    // Set after the write, since a read-only file could not be written any more.
    Platform::SetFileReadOnly(file.c_str(), true);
  }

  /// Runs the check while the driver presses the given buttons in turn.
  int Check(int flags, std::vector<int> presses, const char *screenshot = nullptr)
  {
    // The driver has to exist before the check is called, because the check waits for a button. If
    // the window never appears, the function returns early and `seen.shown` stays false.
    WindowDriver driver([&](WindowDriver &d) {
      HWND dialog = d.WaitForWindow(ROCheckText::Title);
      if (!dialog) return;
      seen.Read(d, dialog);
      if (screenshot) d.SaveScreenshot(dialog, WindowDriver::ScreenshotPath(screenshot));
      for (int id : presses) seen.pressed = d.Press(dialog, id);
      if (seen.pressed) d.WaitClosed(dialog);
    });
    int result = check.CheckReadOnly(file.c_str(), flags);
    // Until the driver is joined it may still be writing to `seen`.
    driver.Join();
    return result;
  }

  TempFolder folder;
  std::string file;
  WinROCheck check;
  Seen seen;
};

TEST_F(ReadOnlyDialog, AWritableOrMissingFilePassesWithoutAWindow)
{
  Platform::SetFileReadOnly(file.c_str(), false);
  // Made before both calls, so a window from either one would be counted.
  WindowCreationCounter windows;
  EXPECT_EQ(check.CheckReadOnly(file.c_str(), 0), ROCheckPassed);
  EXPECT_EQ(check.CheckReadOnly(folder.Path("none.q3m").c_str(), ROCheckCompareTime), ROCheckPassed);
  EXPECT_EQ(windows.Count(), 0);
}

TEST_F(ReadOnlyDialog, AReadOnlyFileShowsTheWarningAndOkLeavesIt)
{
  EXPECT_EQ(Check(0, {ROCheckIdOk}, "rocheck_read_only"), ROCheckStillReadOnly);
  ASSERT_TRUE(seen.shown);
  EXPECT_EQ(seen.title, "Read only warning");
  const std::vector<std::string> texts = {"This file:", file, "Is marked as READ-ONLY and cannot be overwritten!",
                                          "Explore file...", "Check Out", "Save As...", "Ok"};
  EXPECT_EQ(seen.texts, texts);
  EXPECT_EQ(seen.path, file);
  EXPECT_TRUE(seen.saveAsEnabled);
  EXPECT_TRUE(seen.exploreEnabled);
  EXPECT_TRUE(seen.okEnabled);
  EXPECT_FALSE(seen.checkOutEnabled); // no source control
}

TEST_F(ReadOnlyDialog, SaveAsGives2)
{
  EXPECT_EQ(Check(0, {ROCheckIdSaveAs}), ROCheckSaveAsChosen);
  EXPECT_TRUE(seen.pressed);
}

TEST_F(ReadOnlyDialog, Flag1DisablesSaveAs)
{
  EXPECT_EQ(Check(ROCheckNoSaveAs | ROCheckNoExplore, {ROCheckIdSaveAs}), ROCheckStillReadOnly);
  EXPECT_FALSE(seen.saveAsEnabled);
  EXPECT_FALSE(seen.exploreEnabled);
  EXPECT_FALSE(seen.pressed); // closed by the driver, as "Ok" would
}

TEST_F(ReadOnlyDialog, GetLatestModeWithoutSourceControlIsDisabled)
{
  EXPECT_EQ(Check(ROCheckGetLatest, {ROCheckIdOk}), ROCheckStillReadOnly);
  // This mode reuses the Save As button, so the other caption is found under the same ID.
  EXPECT_EQ(seen.saveAs, "Get Latest");
  EXPECT_FALSE(seen.saveAsEnabled);
}

// With the stand-in provider loaded through the registry and a project open on it.
class ReadOnlyDialogWithProvider : public ReadOnlyDialog
{
protected:
  void SetUp() override
  {
    ReadOnlyDialog::SetUp();
    // Loads without a name, so the path comes from the registry keys that `registered` wrote when
    // the fixture was constructed.
    ASSERT_EQ(provider.Load(), SccLoadOk);
    project = std::make_unique<MsSccProject>(provider);
    ASSERT_EQ(project->OpenProject("$/game", folder.Root().c_str(), "", "tester"), 0);
    control = registered.Control();
    ASSERT_NE(control, nullptr);
    *control = StandInControl();
    // The block was reset just above, after the project was opened, so each test starts from these
    // two settings and not from what opening left behind.
    control->status = SccStatusControlled;
    control->checkoutMakesWritable = 1;
    check._scc = project.get();
  }
  void TearDown() override
  {
    // Closes the project while the provider and the folder still exist. `check` keeps the plain
    // pointer, so no check may run after this.
    project.reset();
  }

  // The order of these members matters: the registration is made before the provider and project,
  // and is removed only after both have been destroyed.
  RegisteredStandIn registered;
  SccProvider provider;
  std::unique_ptr<MsSccProject> project;
  StandInControl *control = nullptr;
};

TEST_F(ReadOnlyDialogWithProvider, CheckOutMakesTheFileWritableAndGives0)
{
  control->log[0] = 0;
  EXPECT_EQ(Check(0, {ROCheckIdCheckOut}, "rocheck_with_provider"), ROCheckPassed);
  EXPECT_TRUE(seen.checkOutEnabled);
  EXPECT_TRUE(seen.pressed);
  const std::string quoted = "\"" + file + "\"";
  // One press makes three calls in this order: the status query, the get, then the check out, each
  // for the one quoted path.
  EXPECT_EQ(std::string(control->log), "QueryInfo n=1 " + quoted + "\nGet n=1 " + quoted + " flags=0\nCheckout n=1 " +
                                         quoted + " comment=\"\" flags=0\n");
}

TEST_F(ReadOnlyDialogWithProvider, ACheckOutThatBringsANewerFileGives4WithFlag8)
{
  control->getTouchesFile = 1;
  EXPECT_EQ(Check(ROCheckCompareTime, {ROCheckIdCheckOut}), ROCheckPassedChanged);
  // Without flag 8 the change is not looked at.
  Platform::SetFileReadOnly(file.c_str(), true);
  // The first check out cleared the read-only attribute, hence the reset above. `getTouchesFile`
  // is still 1, so the flag is the only difference between the two calls.
  EXPECT_EQ(Check(0, {ROCheckIdCheckOut}), ROCheckPassed);
}

TEST_F(ReadOnlyDialogWithProvider, GetLatestModeIsOfferedWithSourceControl)
{
  // ROCheckNoSaveAs does not disable the button here, as in this mode it no longer means Save As.
  EXPECT_EQ(Check(ROCheckGetLatest | ROCheckNoSaveAs, {ROCheckIdSaveAs}), ROCheckGetLatestChosen);
  EXPECT_EQ(seen.saveAs, "Get Latest");
  EXPECT_TRUE(seen.saveAsEnabled);
}

TEST_F(ReadOnlyDialogWithProvider, AFailedCheckOutIsReportedAndTheDialogStays)
{
  control->checkoutResult = -5;
  // `Check` cannot be used, because a second window has to be handled between the two presses.
  WindowDriver driver([&](WindowDriver &d) {
    HWND dialog = d.WaitForWindow(ROCheckText::Title);
    if (!dialog || !d.Press(dialog, ROCheckIdCheckOut)) return;
    // The report has the system's default caption.
    if (HWND box = d.WaitForWindow("Error"))
    {
      for (const std::string &text : d.Texts(box))
        if (text.find("Source Safe") == 0) seen.error = text;
      d.SaveScreenshot(box, WindowDriver::ScreenshotPath("rocheck_check_out_failed"));
      d.Press(box, IDOK);
      d.WaitClosed(box);
    }
    seen.checkOutEnabledAfter = d.IsEnabled(dialog, ROCheckIdCheckOut);
    // The failed check out left the dialog open, so without this press the check below would not
    // return.
    seen.pressed = d.Press(dialog, ROCheckIdOk);
    d.WaitClosed(dialog);
  });
  EXPECT_EQ(check.CheckReadOnly(file.c_str(), 0), ROCheckStillReadOnly);
  driver.Join();
  EXPECT_EQ(seen.error, "Source Safe: operation failed (err: -5)");
  EXPECT_FALSE(seen.checkOutEnabledAfter);
  EXPECT_TRUE(seen.pressed);
}

} // namespace
