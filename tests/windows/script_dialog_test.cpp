// Script dialogs on real windows: scripts run "dialogBox" through the interpreter with
// the host's libraries while the window driver types into the dialog and presses its
// buttons, or while the dialog's own init and timer code drives it.

#include "common/WindowDriver.hpp"
#include "scripthost/program/ScriptLibraries.hpp"

#include "El/Evaluator/GameState.hpp"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>

namespace
{

// Runs script text against a state that has the host's libraries registered, and compares the text
// form of the result, in which strings are quoted and arrays stand in brackets. In the dialogs,
// controls such as text lines and lists get IDs from 1000 upwards in the order they are listed.
// Breaks and event items take no ID, and the ok and cancel buttons answer to IDOK and IDCANCEL.
class ScriptDialog : public testing::Test
{
protected:
  UnlGameState state;
  GameVarSpace space;

  ScriptDialog() { RegisterScriptLibraries(state); }

  /// The text form of the script's result.
  std::string Run(const std::string &text)
  {
    // Every Run of a test uses the same variable space. BeginContext and EndContext must stay
    // paired around the evaluation.
    state.BeginContext(&space);
    GameValue result = state.EvaluateText(text.c_str());
    state.EndContext();
    return result.GetText().Data();
  }
};

// No driver is needed, as the init code closes both dialogs itself. In the second, "onexitdlg"
// gets the requested value as _this: 9 < 5 is false, so dlgClose answers false and the dialog
// stays; 3 < 5 is true, so it ends with 3.
TEST_F(ScriptDialog, InitCodeClosesTheDialogWithItsValue)
{
  EXPECT_EQ(Run(R"(dialogBox [100, 50, "Closed by init", ["ok-button", 40, 14], ["init", "dlgClose 7"]])"), "7");
  // An "onexitdlg" that says no keeps it open; one that says yes lets dlgClose end it.
  EXPECT_EQ(Run(R"(_r = []; _x = dialogBox [100, 50, "Vetoed", ["ok-button", 40, 14],
                   ["onexitdlg", "_this < 5"], ["init", "_r set [0, dlgClose 9]; _r set [1, dlgClose 3]; true"]];
                 [_x, _r])"),
            "[3,[false,true]]");
}

TEST_F(ScriptDialog, AnEditedTextLineReachesItsVariableOnOkOnly)
{
  const char *script = R"(_t = "old"; _r = dialogBox [200, 60, "Edit", ["textline", 100, 12, "_t", 0],
                          ["ok-button", 40, 14], ["cancel-button", 40, 14]]; [_r, _t])";
  // The script sets _t to "old" itself, so both rounds start alike. OK gives 1 and stores "new",
  // Cancel gives 2 and leaves "old".
  for (int button : {IDOK, IDCANCEL})
  {
    std::string shown;
    WindowDriver driver([&](WindowDriver &d) {
      HWND dialog = d.WaitForWindow("Edit");
      shown = d.Text(dialog, 1000);
      d.Type(dialog, 1000, "new");
      d.Press(dialog, button);
    });
    std::string result = Run(script);
    driver.Join();
    EXPECT_EQ(shown, "old");
    EXPECT_EQ(result, button == IDOK ? "[1,\"new\"]" : "[2,\"old\"]");
  }
}

TEST_F(ScriptDialog, TypedTextsFollowTheValueRules)
{
  // A number variable reads "1,5" as 1.5; "#2*3" is evaluated only where flag 64 allows
  // it; a text variable keeps "12" as text.
  std::string result;
  WindowDriver driver([&](WindowDriver &d) {
    HWND dialog = d.WaitForWindow("Values");
    d.Type(dialog, 1000, "1,5");
    d.Type(dialog, 1001, "#2*3");
    d.Type(dialog, 1002, "#2*3");
    d.Type(dialog, 1003, "12");
    d.Press(dialog, IDOK);
  });
  // The starting values give the variables their types: _a, _b and _c are numbers, _d is text.
  // With flag 64, _b becomes 6. _c has no such flag, so it ends up holding the typed text although
  // it held a number before.
  result = Run(R"(_a = 3; _b = 0; _c = 0; _d = "x";
                  dialogBox [200, 90, "Values", ["textline", 100, 12, "_a", 0], ["break"],
                    ["textline", 100, 12, "_b", 64], ["break"], ["textline", 100, 12, "_c", 0], ["break"],
                    ["textline", 100, 12, "_d", 0], ["break"], ["ok-button", 40, 14]];
                  [_a, _b, _c, _d])");
  driver.Join();
  EXPECT_EQ(result, "[1.5,6,\"#2*3\",\"12\"]");
}

TEST_F(ScriptDialog, TimersFireUntilTheirCodeSaysNo)
{
  // The first timer goes on at _n = 1 and 2; at 3 it calls dlgClose 5 and its code gives false.
  // The second returns the number 1 instead of true, which ends it after one call, although its
  // shorter interval would have let it fire again before the dialog closed.
  std::string result = Run(R"(_n = 0; _once = 0; _names = [];
      _r = dialogBox [100, 50, "Timers", ["ok-button", 40, 14],
        ["init", "_names = [setTimer [0.02, ""_n = _n + 1; if (_n >= 3) then {dlgClose 5}; _n < 3""],
                            setTimer [0.01, ""_once = _once + 1; 1""]]; true"]];
      [_r, _n, _once, _names])");
  // The counter is the process's: the second timer has the next ID.
  EXPECT_EQ(result.substr(0, 9), "[5,3,1,[\"");
  // Guards the offsets below: substr throws when it starts past the end, and stoul throws when it
  // finds no digits.
  ASSERT_GT(result.size(), 33u);
  // A name is "Timer" and eight hex digits, 13 characters from offset 9. The quote, comma and
  // quote after it take 22 to 24, so the second name starts at 25.
  std::string first = result.substr(9, 13), second = result.substr(25, 13);
  EXPECT_EQ(first.substr(0, 5), "Timer");
  EXPECT_EQ(std::stoul(second.substr(5), nullptr, 16), std::stoul(first.substr(5), nullptr, 16) + 1);
}

TEST_F(ScriptDialog, ControlsAreEnabledAndReadBack)
{
  // The second flag starts as true, so a driver that never reads it fails the test.
  bool enabledSeen = true, disabledSeen = true;
  WindowDriver driver([&](WindowDriver &d) {
    HWND dialog = d.WaitForWindow("Controls");
    enabledSeen = d.IsEnabled(dialog, 1000);
    disabledSeen = d.IsEnabled(dialog, 1001);
    d.Press(dialog, IDOK);
  });
  // dlgEnableControl answers whether the control was disabled before: false for 1000, then false
  // and true for the two calls on 1001, and false for 5, which no control has. The init code sets
  // the variables to false and 0, yet they end as true and 2, because dlgSync reads the controls
  // into them and not the other way round.
  std::string result = Run(R"(_c = true; _s = 2; _e = [];
      _r = dialogBox [200, 80, "Controls", ["check-box", 60, 12, "Check", "_c"],
        ["select", 60, 60, "_s", ["a", "b", "c"]], ["ok-button", 40, 14],
        ["init", "_e = [1000 dlgEnableControl true, 1001 dlgEnableControl false, 1001 dlgEnableControl false,
                        5 dlgEnableControl true, dlgGetControls ""_s""];
                  _c = false; _s = 0; dlgSync ""_c""; dlgSync ""_s""; true"]];
      [_r, _c, _s, _e])");
  driver.Join();
  EXPECT_TRUE(enabledSeen);
  EXPECT_FALSE(disabledSeen);
  EXPECT_EQ(result, "[1,true,2,[false,false,true,false,[1001]]]");
}

TEST_F(ScriptDialog, ListsAreUpdated)
{
  std::string rows[3];
  WindowDriver driver([&](WindowDriver &d) {
    HWND dialog = d.WaitForWindow("Lists");
    for (int i = 0; i < 3; i++)
    {
      char text[64] = "";
      LVITEMA item = {};
      // Column 1 is the second one; the last row has no text for it, which is the empty case
      // checked below.
      item.iSubItem = 1;
      item.pszText = text;
      item.cchTextMax = sizeof(text);
      // The message carries a pointer to `item`, which works because the driver runs in the same
      // process as the dialog.
      SendDlgItemMessageA(dialog, 1002, LVM_GETITEMTEXTA, WPARAM(i), LPARAM(&item));
      rows[i] = text;
    }
    d.Press(dialog, IDOK);
  });
  // One tick on the trackbar and an "mclist" without column widths must simply work.
  std::string result = Run(R"(_l = 0; _multi = [0, 2]; _m = [1]; _k = 17; _counts = [];
      _r = dialogBox [300, 160, "Lists", ["listbox", 80, 60, "_l", ["x"]],
        ["multi-listbox", 80, 60, "_multi", ["p", "q", "r"]],
        ["mclist", 120, 60, "_m", ["<A", "=B", ">C"]], ["break"],
        ["htrackbar", 100, 20, "_k", 10, 20, 1, 100], ["ok-button", 40, 14],
        ["init", """_l"" dlgUpdateList [""one"", ""two"", ""three""]; _l = 2; dlgUpdate ""_l"";
                  _counts = [""_m"" dlgUpdateMCList [[[""a"", ""b""], [""c"", ""d""], [""e"", ""f""], [""g""]], -1, 0],
                             ""_m"" dlgUpdateMCList [[], 1, 1],
                             ""_m"" dlgUpdateMCList [[""x"", ""y""], 0, 1],
                             ""nothing"" dlgUpdateMCList [[]]];
                  _m = [1]; dlgUpdate ""_m""; true"]];
      [_r, _l, _multi, _m, _counts, _k])");
  driver.Join();
  // Four rows are added, then one row from index 1 is replaced by nothing, which removes ["c",
  // "d"], then row 0 is replaced by ["x", "y"]. That leaves x/y, e/f and g, and the counts 4, 3,
  // 3. A variable without a list gives -1.
  EXPECT_EQ(rows[0], "y");
  EXPECT_EQ(rows[1], "f");
  EXPECT_EQ(rows[2], "");
  EXPECT_EQ(result, "[1,2,[0,2],[1],[4,3,3,-1],17]");
}

TEST_F(ScriptDialog, EnterGivesTheDefaultButtonEscapeAndTheCloseBoxCancel)
{
  struct Case
  {
    UINT message;
    WPARAM key;
    const char *expected;
  };
  // The dialog has no cancel button, yet Escape and the close box still give 2.
  const Case cases[] = {{WM_KEYDOWN, VK_RETURN, "1"}, {WM_KEYDOWN, VK_ESCAPE, "2"}, {WM_CLOSE, 0, "2"}};
  for (const Case &c : cases)
  {
    WindowDriver driver([&](WindowDriver &d) {
      HWND dialog = d.WaitForWindow("Keys");
      // Posted and not sent, because a key has to pass through the dialog's message loop to be
      // turned into a button press.
      PostMessageA(dialog, c.message, c.key, 0);
      d.WaitClosed(dialog);
    });
    std::string result = Run(R"(dialogBox [100, 50, "Keys", ["ok-button", 40, 14]])");
    driver.Join();
    EXPECT_EQ(result, c.expected) << c.key;
  }
}

TEST_F(ScriptDialog, EventsSeeTheControlsAndButtonsClose)
{
  // Typing raises "onchange" after the controls were read; a button's "onclick" closes.
  WindowDriver driver([&](WindowDriver &d) {
    HWND dialog = d.WaitForWindow("Events");
    d.Type(dialog, 1000, "abc");
    d.Press(dialog, 1001);
  });
  // An event item belongs to the control listed before it, so "onchange" watches the text line and
  // "onclick" the button. The single "abc" shows one event for the whole typed text, raised when
  // _t already had the new value.
  std::string result = Run(R"(_t = ""; _seen = [];
      _r = dialogBox [200, 60, "Events", ["textline", 100, 12, "_t", 0], ["onchange", "_seen = _seen + [_t]; true"],
        ["button", 40, 14, "Done"], ["onclick", "dlgClose 11"]];
      [_r, _seen])");
  driver.Join();
  EXPECT_EQ(result, "[11,[\"abc\"]]");
}

TEST_F(ScriptDialog, ALongEventLetsTimersRunAndEndsWhenTheDialogCloses)
{
  // The init code pumps messages until it is asked to stop: the timer's dlgClose asks.
  std::string result = Run(R"(_ticks = 0; _rounds = 0; _stop = [];
      _r = dialogBox [100, 50, "Yield", ["ok-button", 40, 14],
        ["init", "dlgStopEvent; setTimer [0.01, ""_ticks = _ticks + 1; if (_ticks == 3) then {dlgClose 4}; _ticks < 3""];
                  while {dlgYield} do {_rounds = _rounds + 1}; _stop = [dlgYield]; true"]];
      [_r, _ticks, _rounds > 0, _stop])");
  // The third tick calls dlgClose 4, after which dlgYield gives false and the loop ends; asked
  // once more for _stop, it still gives false. The number of rounds depends on timing, so the
  // script only compares it with 0.
  EXPECT_EQ(result, "[4,3,true,[false]]");
}

TEST_F(ScriptDialog, MessageBoxesAnswerWithTheButton)
{
  std::string caption;
  WindowDriver driver([&](WindowDriver &d) {
    HWND box = d.WaitForWindow("Message from script.");
    caption = d.Text(box, 0);
    d.Press(box, IDOK);
  });
  // With flags 0 the box has an OK button, and the script gets its ID, 1.
  EXPECT_EQ(Run(R"(messageBox ["Done", 0])"), "1");
  driver.Join();
  EXPECT_EQ(caption, "Message from script.");
}

TEST_F(ScriptDialog, GeometryOfTheDialog)
{
  // A dialog 100 x 50 units is as large as dlgMapRect says a window of its kind is.
  std::string result = Run(R"(_before = []; _map = []; _rect = []; _screen = [];
      _r = dialogBox [100, 50, "Geometry", ["ok-button", 40, 14],
        ["init", "_before = dlgGetDialogRect; _map = dlgMapRect [100, 50]; dlgMove [10, 20]; dlgSize [300, 200];
                  _rect = dlgGetDialogRect; _screen = dlgGetScreenRect; dlgClose 1; true"]];
      [_r, (_before select 2) == (_map select 0), (_before select 3) == (_map select 1), (_map select 0) > 100,
       _rect, (_screen select 2) > 0])");
  // A dialog rectangle is x, y, width and height, so dlgMove [10, 20] and dlgSize [300, 200] come
  // back joined as one array. The mapped width is over 100 because dialog units are larger than
  // pixels.
  EXPECT_EQ(result, "[1,true,true,true,[10,20,300,200],true]");
}

TEST_F(ScriptDialog, ADialogOpenedFromEventCodeIsOwnedByTheDialogAndCanUnlockIt)
{
  // The inner dialog runs to its end inside the outer one's init code. Its result 3 is therefore
  // stored before the outer dialog closes with 8.
  std::string result = Run(R"(_inner = -9; _u = []; _owner = [];
      _r = dialogBox [120, 50, "Outer", ["ok-button", 40, 14],
        ["init", "_inner = dialogBox [100, 40, ""Inner"", [""ok-button"", 40, 14],
                    [""init"", ""_u = [dlgUnlockParent]; dlgClose 3; true""]]; dlgClose 8; true"]];
      [_r, _inner, _u])");
  EXPECT_EQ(result, "[8,3,[true]]");
}

TEST_F(ScriptDialog, FocusEventsFollowTheChangedFlag)
{
  // Control 1000 gets the focus and dlgUpdate puts "b" into it, which counts as a change. Leaving
  // it logs "changed b" before "exit". The second visit changes nothing, so leaving then logs
  // "exit" alone.
  std::string result = Run(R"(_log = []; _t = "a"; _u = "";
      _r = dialogBox [200, 60, "Focus", ["textline", 80, 12, "_t", 0],
        ["onenter", "_log = _log + [""enter""]; true"], ["onexit", "_log = _log + [""exit""]; true"],
        ["onexitchanged", "_log = _log + [""changed "" + _t]; true"],
        ["textline", 80, 12, "_u", 0], ["onenter", "_log = _log + [""enter2""]; true"],
        ["init", "dlgSetFocus 1000; _t = ""b""; dlgUpdate ""_t""; dlgSetFocus 1001; dlgSetFocus 1000; dlgSetFocus 1001;
                  dlgClose 1; true"]];
      _log)");
  // Only the first exit comes after a change.
  EXPECT_EQ(result, "[\"enter\",\"changed b\",\"exit\",\"enter2\",\"enter\",\"exit\",\"enter2\"]");
}

TEST_F(ScriptDialog, ABurstOfListChangesGivesOneChangeEvent)
{
  // Adding three rows and selecting twice all happens within the init code. The one event that
  // follows closes the dialog with 6, and _m holds the last selection, [1].
  std::string result = Run(R"(_m = []; _changes = 0;
      _r = dialogBox [200, 100, "Burst", ["mclist", 150, 60, "_m", ["A", "B"], [0.5, 0.5]],
        ["onchange", "_changes = _changes + 1; dlgClose 6; true"],
        ["init", """_m"" dlgUpdateMCList [[[""a""], [""b""], [""c""]], -1, 0]; _m = [0, 2]; dlgUpdate ""_m"";
                  _m = [1]; dlgUpdate ""_m""; true"]];
      [_r, _changes, _m])");
  EXPECT_EQ(result, "[6,1,[1]]");
}

// Returning TRUE goes on to the next child window, FALSE ends the search at the first match.
BOOL CALLBACK FindFirstEdit(HWND child, LPARAM param)
{
  char name[64];
  GetClassNameA(child, name, sizeof(name));
  // Window class names are not case-sensitive, so the comparison ignores case too.
  if (_stricmp(name, "Edit") != 0) return TRUE;
  *reinterpret_cast<HWND *>(param) = child;
  return FALSE;
}

/// The first edit field inside a window, at any depth (a file dialog's file name).
HWND FindEdit(HWND window)
{
  // Stays null when no edit field is found, as the callback writes only on a match.
  HWND edit = nullptr;
  EnumChildWindows(window, FindFirstEdit, LPARAM(&edit));
  return edit;
}

TEST_F(ScriptDialog, BrowseButtonsFillTheFieldBeforeThem)
{
  // A chosen file goes into the text line before the button and raises its
  // "onexitchanged"; a cancelled file dialog ends the click there, a cancelled folder
  // chooser lets it go on to the button's "onclick".
  struct Case
  {
    const char *button;  ///< the browse item's parameters after its size
    const char *chooser; ///< the title of the chooser it opens
    const char *typed;   ///< typed into the chooser before OK; null: cancelled
    const char *expected;
  };
  // The expected arrays are the dialog's result, the field, the count of "onclick" and the text
  // seen by "onexitchanged". A chosen file also ends the click before "onclick", so only the
  // cancelled folder chooser counts 1.
  const Case cases[] = {
    {R"("Text|*.txt", false, "Pick a text")", "Pick a text", "C:\\windows\\win.ini",
     R"([1,"C:\windows\win.ini",0,"C:\windows\win.ini"])"},
    {R"("", true, "Save it")", "Save it", nullptr, R"([1,"C:\windows",0,""])"},
    {R"("folders")", "Browse for Folder", nullptr, R"([1,"C:\windows",1,""])"},
  };
  for (const Case &c : cases)
  {
    bool chooserSeen = false;
    WindowDriver driver([&](WindowDriver &d) {
      HWND dialog = d.WaitForWindow("Browse");
      d.Press(dialog, 1001);
      HWND chooser = d.WaitForWindow(c.chooser);
      chooserSeen = chooser != nullptr;
      if (c.typed)
      {
        DWORD_PTR ignored;
        // The time limit of 2000 ms keeps a chooser that does not answer from blocking the driver
        // for good.
        SendMessageTimeoutA(FindEdit(chooser), WM_SETTEXT, 0, LPARAM(c.typed), SMTO_NORMAL, 2000, &ignored);
      }
      d.Press(chooser, c.typed ? IDOK : IDCANCEL);
      d.WaitClosed(chooser);
      // Pressed only after the chooser has closed; it ends the outer dialog, which is why each
      // expected result starts with 1.
      d.Press(dialog, IDOK);
    });
    // The case's text is spliced in right after the button's size, so it supplies the rest of that
    // item's parameters.
    std::string result = Run(std::string(R"(_f = "C:\windows"; _clicks = 0; _changed = "";
        _r = dialogBox [200, 60, "Browse", ["textline", 100, 12, "_f", 0], ["onexitchanged", "_changed = _f; true"],
          ["browse-button", 40, 14, )") + c.button + R"(], ["onclick", "_clicks = _clicks + 1; true"],
          ["ok-button", 40, 14]];
        [_r, _f, _clicks, _changed])");
    driver.Join();
    EXPECT_TRUE(chooserSeen) << c.chooser;
    EXPECT_EQ(result, c.expected) << c.chooser;
  }
}
} // namespace
