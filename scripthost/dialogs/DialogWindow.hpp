#pragma once
// The thin window layer under the scripted dialogs: every call into the window system
// that the dialog commands make goes through here. The Win32 side (win32/) runs the
// dialogs; the POSIX side (posix/) has no windows: a dialog or message box is reported
// as not shown and answers as if cancelled, and no window ever carries a record.
//
// Window handles travel as 32-bit values (the "%x" text of "___current_dialog"), so a
// handle is kept as the 32-bit form the system gives to every process.

#include "El/Evaluator/GameValue.hpp"

#include <cstdint>
#include <vector>

class GameState;
class DialogRecord;

namespace DialogWindow
{
using Handle = uint32_t;

/// Appends text, converted from the thread's ANSI code page, and a terminating 0.
void AnsiToUtf16(const char *text, std::vector<uint16_t> &out);

/// Runs the dialog of the template modally with the record; its end code, -1 when the
/// system could not create it. title names it in the report where no window can show.
int RunDialog(GameState &state, const std::vector<uint8_t> &bytes, DialogRecord &record, Handle owner,
              const char *title);
/// A task-modal message box; the ID of the button pressed.
int ShowMessageBox(Handle owner, const char *text, const char *caption, int flags);
/// Creates (true) or frees (false) the process's console; whether the system did it.
bool ShowConsole(bool show);
void SetWaitCursor();

/// The record attached to a dialog window; null for anything else.
DialogRecord *RecordOf(Handle window);
/// Enables or shows a control: -1 when the dialog has no control of that ID, else
/// whether it was disabled (EnableControl) or visible (ShowControl) before.
int EnableControl(Handle window, int id, bool enable);
int ShowControl(Handle window, int id, bool visible);
/// Gives the focus to a control; false when there is none of that ID.
bool FocusControl(Handle window, int id);
/// Repaints what is waiting to be painted.
void Repaint(Handle window);
/// Ends the modal loop of the dialog with the code (the stop level is the caller's).
void EndModal(Handle window, int code);
/// Handles every message waiting for the thread, the dialog's keys included.
void PumpMessages(Handle window);
/// Sends the owner of the dialog the private message and re-enables it when it
/// answers; the answer.
int UnlockParent(Handle window, GameState *state);
/// The outer pixel size of a window of the dialog's kind whose client area measures
/// width x height dialog units.
void MapDialogSize(Handle window, int width, int height, int &outWidth, int &outHeight);
void MoveDialog(Handle window, int x, int y);
void SizeDialog(Handle window, int width, int height);
/// [left, top, width, height] of the dialog, and of the work area of its monitor.
void DialogRect(Handle window, int rect[4]);
void WorkArea(Handle window, int rect[4]);

// Control values (the rules are in the record's description items).
/// Writes the variable's value into every control bound to it.
void UpdateControlsFromVariable(DialogRecord &record, Handle window, const char *name);
/// Refills the list and combo boxes bound to the name with the array's strings.
void ReloadListItems(Handle window, DialogRecord &record, const char *name, const GameArrayType &items);
/// Reads one control into its variable.
void ReadControlValue(Handle window, int id, DialogRecord &record);
/// Reads every control of the dialog, in window order.
void ReadAllControlValues(Handle window);

// Multi-column lists, by control ID.
int ListRowCount(Handle window, int id);
void ListInsertEmptyRow(Handle window, int id, int row);
void ListSetText(Handle window, int id, int row, int column, const char *text);
void ListDeleteRow(Handle window, int id, int row);

// Script timers on the dialog window.
bool StartTimer(Handle window, int id, uint32_t periodMs);
bool StopTimer(Handle window, int id);
} // namespace DialogWindow
