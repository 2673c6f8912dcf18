// The records of the command group "dialogs", in registration order.

#include "scripthost/dialogs/DialogLibrary.hpp"

#include "El/Evaluator/CoreTypes.hpp"

namespace
{
using namespace DialogHandlers;

// An array at namespace scope rather than a local text: the constexpr builder below takes its
// address, and such an address is a constant only for an object with static storage.
const char Category[] = "dialogs";
// Supplies the category to the records built through it. The arguments run in the same order in
// the three tables: result type, script name, handler, operand types, operand names, help text. So
// "dlgEnableControl" gives a GameBool and takes a GameScalar "controlID" on its left and a
// GameBool "enable" on its right. A handler's parameters follow the same order after the state.
constexpr CommandRecordBuilder Records(Category);

// clang-format off
const BinaryOperatorRecord BinaryRecords[] = {
  Records.Binary(GameBool, "dlgEnableControl", EnableControl, GameScalar, GameBool, "controlID", "enable",
                 "Enables or disables a control of the current dialog; true when it was disabled before."),
  Records.Binary(GameBool, "dlgVisibleControl", VisibleControl, GameScalar, GameBool, "controlID", "visible",
                 "Shows or hides a control of the current dialog; true when it was visible before."),
  Records.Binary(GameBool, "dlgUpdateList", UpdateList, GameString, GameArray, "controlName", "_newlist",
                 "Fills the list and combo boxes bound to the name with the texts of the array."),
  Records.Binary(GameScalar, "dlgUpdateMCList", UpdateMCList, GameString, GameArray, "controlName",
                 "[newitems, firstItem, count]",
                 "Replaces count rows of the multi-column list bound to the name, from firstItem on, with the rows of "
                 "newitems (an array of rows, each an array of column texts, or one row). firstItem -1 appends; count "
                 "-1 replaces every row to the end. Returns the number of rows."),
};

// Commands that need several values take them in one array, and the record states no more than
// GameArray; how many elements there are and of what types is told by the operand text alone, so
// that text has to change together with the handler. The timer name in the help of "setTimer" is
// an ID in hexadecimal: 000003E8 is 1000, the first timer ID. Timer code gets this name as the
// first element of "_this", so it can hand it to "unsetTimer".
const UnaryFunctionRecord UnaryRecords[] = {
  Records.Unary(GameScalar, "dialogBox", DialogBox, GameArray, "desc",
                "Shows a modal dialog described by [width, height, title, items...] and returns the ID of the button "
                "that closed it, or the code given to dlgClose."),
  Records.Unary(GameScalar, "messageBox", MessageBox, GameArray, "[text, flags] or [text, flags, caption]",
                "Shows a message box; returns the ID of the button pressed."),
  Records.Unary(GameArray, "dlgGetControls", GetControls, GameString, "controlName/variable",
                "The IDs of the controls of the current dialog bound to the name."),
  Records.Unary(GameBool, "dlgSetFocus", SetFocus, GameScalar, "controlID", "Moves the keyboard focus to a control."),
  Records.Unary(GameNothing, "dlgUpdate", Update, GameString, "variable",
                "Writes the variable's value into every control bound to it."),
  Records.Unary(GameBool, "dlgSync", Sync, GameString, "variable",
                "Reads the controls bound to the variable into it."),
  Records.Unary(GameBool, "dlgClose", Close, GameScalar, "res",
                "Closes the current dialog with the result res, unless its onexitdlg code returns false or an array."),
  Records.Unary(GameBool, "showConsole", ShowConsole, GameBool, "mode",
                "Creates (true) or frees (false) the console of the process: true when the system did it. KvScript, "
                "a console program, has one from its start, so true gives false unless false freed it before. On "
                "Linux it does nothing and gives false: the program writes to the terminal, pipe or file it was "
                "started with."),
  Records.Unary(GameString, "setTimer", SetTimer, GameArray, "[timeout, code]",
                "Runs code on the current dialog every timeout seconds for as long as the code returns true; returns "
                "the timer's name (such as \"Timer000003E8\")."),
  Records.Unary(GameBool, "unsetTimer", UnsetTimer, GameString, "name", "Removes a timer of the current dialog."),
  Records.Unary(GameNothing, "delay", Delay, GameScalar, "time",
                "Waits time seconds without handling messages; a negative time does not wait."),
  Records.Unary(GameNothing, "dlgMove", Move, GameArray, "[x, y]", "Moves the current dialog to a screen position."),
  Records.Unary(GameNothing, "dlgSize", Size, GameArray, "[xs, ys]",
                "Sets the outer size of the current dialog in pixels."),
  Records.Unary(GameArray, "dlgMapRect", MapRect, GameArray, "[xs, ys]",
                "The outer pixel size of a dialog like the current one whose client area measures xs by ys dialog "
                "units."),
};

// Commands without operands, whose handlers get the evaluator state alone. The two stop commands
// only ask: running code has to call "dlgYield" and end by itself when that gives false. With
// three procedures running, "dlgStopEvent" concerns the second and the third and lets the first go
// on, while "dlgStopAllEvents" concerns all three.
const NularOperatorRecord NularRecords[] = {
  Records.Nular(GameBool, "dlgWaitCursor", WaitCursor, "Shows the wait cursor until the next cursor update."),
  Records.Nular(GameBool, "dlgYield", Yield,
                "Handles the waiting messages; false when the running event procedure should end."),
  Records.Nular(GameBool, "dlgStopEvent", StopEvent,
                "Asks the event procedure running before the newest one, and those after it, to end."),
  Records.Nular(GameBool, "dlgStopAllEvents", StopAllEvents,
                "Asks every running event procedure of the dialog to end."),
  Records.Nular(GameBool, "dlgUnlockParent", UnlockParent, "Enables the owner of the current dialog when it agrees."),
  Records.Nular(GameArray, "dlgGetDialogRect", GetDialogRect, "[left, top, width, height] of the current dialog."),
  Records.Nular(GameArray, "dlgGetScreenRect", GetScreenRect,
                "[left, top, width, height] of the work area of the monitor of the current dialog."),
};
// clang-format on
} // namespace

// The one name this code exports; the three tables have internal linkage and are reached through
// it. With constinit the build fails unless the object can be initialised at compile time, so
// static initialisers elsewhere can use it whatever order they run in. The designated initialisers
// must keep the order in which CommandLibrary declares its members.
constinit const CommandLibrary DialogLibrary{.name = "Dialog",
                                             .records = Records,
                                             .binary = BinaryRecords,
                                             .unary = UnaryRecords,
                                             .nular = NularRecords};
