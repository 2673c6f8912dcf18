#pragma once
// Running script code for a dialog: event procedures, timer code and the closing of a
// dialog. This is the window-independent half of the dialog procedure; the window layer
// calls it with the dialog's handle.

#include "scripthost/dialogs/DialogWindow.hpp"

class DialogRecord;
class GameVarSpace;

/// The dialog whose event procedure or timer code runs now (from "___current_dialog").
/// On failure the evaluator error FOREIGN is set and the result is false.
bool FindCurrentDialog(GameState *state, DialogWindow::Handle &window, DialogRecord *&record);

/// Runs code as statements in a new context over space, which gets "___current_dialog";
/// counts in the event depth and serves a stop request at its own depth.
GameValue RunEventCode(DialogWindow::Handle window, const GameValue &code, GameVarSpace &space, DialogRecord &record);

/// What an event's result asks: false (a Bool) or an array of variable names (whose
/// controls are refreshed) means stop; true when it does.
bool ApplyEventResult(DialogWindow::Handle window, DialogRecord &record, const GameValue &result);

/// Raises an event of a control; thisValue (when given) becomes "_this". True when the
/// event exists and its code asked to stop.
bool FireDialogEvent(DialogWindow::Handle window, int id, int code, const GameValue *thisValue, bool readBack);

/// The "init" event when the dialog opens; true when it asked to stop (the system then
/// chooses the focus).
bool RunInitEvent(DialogWindow::Handle window, DialogRecord &record);

/// Closes the dialog with code unless its "onexitdlg" event says no; true when it ended.
bool CloseScriptDialog(DialogWindow::Handle window, DialogRecord &record, int code);

/// Ends the dialog: every running event procedure is asked to end.
void EndScriptDialog(DialogWindow::Handle window, int code);

/// One tick of a script timer; false when the timer is to go (its system timer is
/// then destroyed).
bool RunDialogTimer(DialogWindow::Handle window, int id, uint32_t timeMs);

/// The change event of a list view, raised once after a burst of item changes.
void RunDeferredChange(DialogWindow::Handle window, int id);

/// The browse button's "onexitchanged" of the text field it filled.
void RunBrowseFilled(DialogWindow::Handle window, DialogRecord &record, int fieldId);
