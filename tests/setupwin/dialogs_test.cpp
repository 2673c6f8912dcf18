// The insert-disc and result dialogs, driven as a user would (wine labels M: DISC1 and
// N: DISC2).

#include "El/Stringtable/Stringtable.hpp"
#include "common/WindowDriver.hpp"
#include "common/WinePath.hpp"
#include "setup/SetupGlobals.hpp"
#include "setup/SetupObject.hpp"
#include "setup/ui/InsertDiscDialog.hpp"
#include "setup/ui/ResultDialog.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace
{

std::string DataPath(const char *relative)
{
  return WinePath(std::string(VEXA_TEST_DATA) + "/" + relative);
}

class SetupDialogs : public ::testing::Test
{
protected:
  void SetUp() override
  {
    GProductName = u"Demo";
    GAppTitle = u"Demo Setup";
    GLanguage = "English";
    // A fatal failure here makes gtest skip the test body, so no dialog opens without its texts.
    ASSERT_TRUE(LoadStringtable("global", DataPath("setup/dialogs.csv").c_str(), 0, true));
  }
  // These globals outlive the fixture; what one test sets would otherwise reach the next.
  void TearDown() override
  {
    ClearStringtables();
    GProductName = u"Application";
    GAppTitle.clear();
  }
};

constexpr const char *Marker = "N:\\vexa_dialog_marker.txt";

TEST_F(SetupDialogs, InsertDiscNamesTheDiscAndClosesWhenItAppears)
{
  // A marker left by an aborted run would close the dialog before the driver has looked at it.
  std::filesystem::remove(Marker);
  CSetupObject setup;
  CCdRom disc;
  disc._volumeLabel = u"DISC2";
  disc._markerFile = u"vexa_dialog_marker.txt";
  WString root;
  std::string request;
  bool stillOpen = false, closed = false;
  // DoModal blocks this thread until the dialog closes, so the driver has to exist before it. It
  // writes to locals captured by reference, which are read only after Join.
  WindowDriver driver([&](WindowDriver &d) {
    HWND dialog = d.WaitForWindow("");
    if (!dialog) return;
    request = d.Text(dialog, CInsertCdRomDlg::IdMessage);
    Sleep(2500); // one search without the marker
    stillOpen = IsWindowVisible(dialog);
    // The temporary stream closes at the end of the statement, so the marker is complete on disc
    // before the wait begins.
    std::ofstream(Marker) << "marker";
    closed = d.WaitClosed(dialog);
  });
  INT_PTR result = CInsertCdRomDlg(setup, disc, root).DoModal(nullptr);
  driver.Join();
  std::filesystem::remove(Marker);
  EXPECT_EQ(request, "Please insert the disc \"DISC2\".");
  EXPECT_TRUE(stillOpen);
  EXPECT_TRUE(closed);
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(WideToUtf8(root), "N:\\");
}

TEST_F(SetupDialogs, InsertDiscEscapeCancels)
{
  CSetupObject setup;
  CCdRom disc;
  disc._volumeLabel = u"DISC2";
  // No test creates this file, so the search cannot end the dialog and only Escape does.
  disc._markerFile = u"no_such_marker.txt";
  WString root;
  std::string cancel;
  WindowDriver driver([&](WindowDriver &d) {
    HWND dialog = d.WaitForWindow("");
    if (!dialog) return;
    cancel = d.Text(dialog, IDCANCEL);
    d.PressKey(dialog, VK_ESCAPE);
    d.WaitClosed(dialog);
  });
  INT_PTR result = CInsertCdRomDlg(setup, disc, root).DoModal(nullptr);
  driver.Join();
  EXPECT_EQ(cancel, "Cancel");
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_TRUE(root.empty());
}

void AddActions(CSetupObject &setup, std::initializer_list<const char *> lines)
{
  // The position in the list matters: line i belongs to the box ActionIds[i] and to
  // _chosenStates[i].
  for (const char *line : lines) setup._resultActions.push_back(std::make_unique<WString>(Utf8ToWide(line)));
}

/// What the driver saw of the result dialog.
struct ResultView
{
  std::string title, message;
  bool shown[10] = {};
  bool checked[10] = {};
  std::string captions[10];
  RECT ok = {}, last = {}, client = {};
};

// Opens the result dialog, reads it and closes it: VK_ESCAPE in "how" presses Escape, any other
// value presses OK. "tick" is the control id of a box to click first, 0 for none.
ResultView DriveResult(CSetupObject &setup, UINT how, int tick = 0)
{
  ResultView view;
  WindowDriver driver([&](WindowDriver &d) {
    HWND dialog = d.WaitForWindow("Demo is installed");
    if (!dialog) return;
    view.title = d.Text(dialog, 0);
    view.message = d.Text(dialog, CResultOK::IdMessage);
    for (int i = 0; i < 10; ++i)
    {
      int id = CResultOK::ActionIds[i];
      view.shown[i] = d.IsShown(dialog, id);
      view.captions[i] = d.Text(dialog, id);
      view.checked[i] = SendMessageA(GetDlgItem(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
    }
    view.ok = d.ItemRect(dialog, IDOK);
    size_t n = setup._resultActions.size();
    // The lowest control in use: the box of the last action, or the message when there are none.
    // ActionIds is read up to index 9, so a test may add at most ten actions.
    view.last = d.ItemRect(dialog, n ? CResultOK::ActionIds[n - 1] : CResultOK::IdMessage);
    GetClientRect(dialog, &view.client);
    // Clicked after the boxes were read: view.checked holds the initial states, and the click
    // shows only in _chosenStates.
    if (tick) d.Click(dialog, tick);
    if (how == VK_ESCAPE) d.PressKey(dialog, VK_ESCAPE);
    else d.Press(dialog, IDOK);
    d.WaitClosed(dialog);
  });
  CResultOK(setup).DoModal(nullptr);
  driver.Join();
  return view;
}

TEST_F(SetupDialogs, ResultThreeActionsOneHidden)
{
  CSetupObject setup;
  AddActions(setup, {"E:-:D:recorder.exe|$SETUP_RUN_RECORDER", "E:-:D:tool.exe -x|Run tool",
                     "O:+:D:readme.txt|Read me"});
  ResultView view = DriveResult(setup, 0, 1024);
  EXPECT_EQ(view.message, "Setup is complete.");
  for (int i = 0; i < 10; ++i) EXPECT_EQ(view.shown[i], i < 3) << i;
  EXPECT_EQ(view.captions[0], "Run the recorder");
  EXPECT_EQ(view.captions[1], "Run tool");
  EXPECT_EQ(view.captions[2], "Read me");
  // A hidden box still has a text, one that no action line gave it.
  EXPECT_EQ(view.captions[3], "Fin Action 3");
  EXPECT_FALSE(view.checked[0]);
  EXPECT_TRUE(view.checked[2]);
  // OK sits 7 below the last box in use and the client area ends 7 below OK, so the seven hidden
  // boxes leave no gap.
  EXPECT_EQ(view.ok.top, view.last.bottom + 7);
  EXPECT_EQ(view.client.bottom, view.ok.bottom + 7);
  // The signs -, -, + start the boxes at 0, 0, 1. The click on 1024 turns the second on, giving 0,
  // 1, 1; the fourth has no action and stays 0.
  EXPECT_EQ((std::array<int, 4>{setup._chosenStates[0], setup._chosenStates[1], setup._chosenStates[2],
                                setup._chosenStates[3]}),
            (std::array<int, 4>{0, 1, 1, 0}));
}

TEST_F(SetupDialogs, ResultEscapeLeavesTheChoices)
{
  CSetupObject setup;
  AddActions(setup, {"E:+:D:tool.exe -x|Run tool"});
  ResultView view = DriveResult(setup, VK_ESCAPE);
  EXPECT_TRUE(view.checked[0]);
  // The box was checked, yet its state is still 0: Escape does not store the choices.
  EXPECT_EQ(setup._chosenStates[0], 0);
}

TEST_F(SetupDialogs, ResultWithoutActionsShrinksAroundTheMessage)
{
  CSetupObject setup;
  ResultView view = DriveResult(setup, 0);
  for (bool shown : view.shown) EXPECT_FALSE(shown);
  // Without actions "last" is the message's rectangle, so OK moves up to 7 below the text.
  EXPECT_EQ(view.ok.top, view.last.bottom + 7);
  EXPECT_EQ(view.client.bottom, view.ok.bottom + 7);
}

TEST_F(SetupDialogs, ResultTenActionsAndBadLines)
{
  CSetupObject setup;
  // The second line has no colon before its bar. Its box is hidden but keeps its place: "A2" does
  // not move up, and "A9" is still in the tenth box.
  AddActions(setup, {"E:+:aa|A0", "E:+|bad", "E:+:cc|A2", "E:+:dd|A3", "E:+:ee|A4", "E:+:ff|A5", "E:+:gg|A6",
                     "E:+:hh|A7", "E:+:ii|A8", "E:+:jj|A9"});
  ResultView view = DriveResult(setup, 0);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(view.shown[i], i != 1) << i;
  EXPECT_EQ(view.captions[9], "A9"); // control 1031, the bottom box
  EXPECT_EQ(view.ok.top, view.last.bottom + 7);
  // The bad line's plus sign does not count: a hidden box is never stored as chosen.
  EXPECT_EQ(setup._chosenStates[1], 0);
  EXPECT_EQ(setup._chosenStates[9], 1);
}

} // namespace
