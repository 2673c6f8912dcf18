#pragma once
// What the Win32 files of the dialog layer share: handle conversions, the live dialogs
// and the procedures the system calls.

#include "scripthost/dialogs/DialogWindow.hpp"

#include <windows.h>

class DialogRecord;

namespace DialogWin32
{
inline HWND ToHwnd(DialogWindow::Handle handle)
{
  return static_cast<HWND>(ULongToHandle(handle));
}
inline DialogWindow::Handle FromHwnd(HWND window)
{
  return HandleToULong(window);
}

/// The dialogs running now: a window's record is taken from here only, never from
/// bytes that another window could hold.
void AddLiveDialog(HWND window, DialogRecord *record);
void RemoveLiveDialog(DialogRecord *record);
DialogRecord *FindLiveDialog(HWND window);

/// The window class of a control, as the system names it.
void ClassName(HWND control, char *name, int size);

INT_PTR CALLBACK ScriptDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void CALLBACK DialogTimerProc(HWND window, UINT message, UINT_PTR id, DWORD time);
/// Fills lists, ranges, columns and states when the dialog opens; then the "init" event.
BOOL InitDialogControls(HWND window, DialogRecord &record);
/// A click on a browse button; false when it is none or the folder chooser was cancelled.
bool HandleBrowseButton(HWND window, int id);
} // namespace DialogWin32
