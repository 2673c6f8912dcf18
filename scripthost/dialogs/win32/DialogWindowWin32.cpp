// The window layer of the scripted dialogs over Win32 and the common controls.

#include "scripthost/dialogs/win32/DialogWin32.hpp"

#include "scripthost/dialogs/DialogLimits.hpp"

#include <commctrl.h>

#include <algorithm>
#include <utility>

using namespace DialogWin32;

namespace
{
/// All dialogs run on the script thread, so the list needs no lock.
std::vector<std::pair<HWND, DialogRecord *>> TheLiveDialogs;
} // namespace

void DialogWin32::AddLiveDialog(HWND window, DialogRecord *record)
{
  // The handle and record are kept as plain pointers, so the record must outlive its entry;
  // RunDialog removes the entry once the modal loop is over.
  TheLiveDialogs.emplace_back(window, record);
}

void DialogWin32::RemoveLiveDialog(DialogRecord *record)
{
  // Matching by record, not window, also works when the dialog never opened: nothing is found and
  // nothing is erased.
  std::erase_if(TheLiveDialogs, [&](const auto &live) { return live.second == record; });
}

DialogRecord *DialogWin32::FindLiveDialog(HWND window)
{
  if (!window) return nullptr;
  for (const auto &live : TheLiveDialogs)
    if (live.first == window) return live.second;
  return nullptr;
}

void DialogWin32::ClassName(HWND control, char *name, int size)
{
  name[0] = 0;
  if (control) GetClassNameA(control, name, size);
}

namespace DialogWindow
{

void AnsiToUtf16(const char *text, std::vector<uint16_t> &out)
{
  // The length -1 makes the count include the terminating zero, so "OK" appends three units. Text
  // already in out stays in front.
  int count = MultiByteToWideChar(CP_THREAD_ACP, 0, text, -1, nullptr, 0);
  if (count <= 0)
  {
    // A failed conversion still appends a terminator, so what follows in out begins after a
    // complete, empty string.
    out.push_back(0);
    return;
  }
  size_t start = out.size();
  out.resize(start + size_t(count));
  MultiByteToWideChar(CP_THREAD_ACP, 0, text, -1, reinterpret_cast<wchar_t *>(out.data() + start), count);
}

int RunDialog(GameState &, const std::vector<uint8_t> &bytes, DialogRecord &record, Handle owner, const char *)
{
  InitCommonControls();
  // Blocks until EndModal ends the dialog. The record travels as the init parameter and reaches
  // ScriptDialogProc as lParam of WM_INITDIALOG, where it joins the live list.
  INT_PTR code = DialogBoxIndirectParamA(GetModuleHandleA(nullptr), reinterpret_cast<LPCDLGTEMPLATEA>(bytes.data()),
                                         ToHwnd(owner), ScriptDialogProc, reinterpret_cast<LPARAM>(&record));
  RemoveLiveDialog(&record);
  return int(code);
}

int ShowMessageBox(Handle owner, const char *text, const char *caption, int flags)
{
  return MessageBoxA(ToHwnd(owner), text, caption, UINT(flags));
}

bool ShowConsole(bool show)
{
  // AllocConsole fails when the process already has a console, so showing twice gives false the
  // second time.
  return (show ? AllocConsole() : FreeConsole()) != FALSE;
}

void SetWaitCursor()
{
  SetCursor(LoadCursor(nullptr, IDC_WAIT));
}

DialogRecord *RecordOf(Handle window)
{
  return FindLiveDialog(ToHwnd(window));
}

int EnableControl(Handle window, int id, bool enable)
{
  HWND control = GetDlgItem(ToHwnd(window), id);
  if (!control) return -1;
  // EnableWindow reports the state before the call: 1 means the control was disabled, 0 that it
  // was enabled, and -1 stands for no such control.
  return EnableWindow(control, enable) ? 1 : 0;
}

int ShowControl(Handle window, int id, bool visible)
{
  HWND control = GetDlgItem(ToHwnd(window), id);
  if (!control) return -1;
  // Here 1 means the control was visible before the call, 0 that it was hidden.
  return ShowWindow(control, visible ? SW_SHOW : SW_HIDE) ? 1 : 0;
}

bool FocusControl(Handle window, int id)
{
  HWND control = GetDlgItem(ToHwnd(window), id);
  if (!control) return false;
  SetFocus(control);
  return true;
}

void Repaint(Handle window)
{
  // Paints at once what is already marked as out of date; it marks nothing itself.
  UpdateWindow(ToHwnd(window));
}

void EndModal(Handle window, int code)
{
  // EndDialog only marks the dialog as ended. It closes when control is back in the modal loop,
  // and code then becomes the result of RunDialog.
  EndDialog(ToHwnd(window), code);
}

void PumpMessages(Handle window)
{
  HWND dialog = ToHwnd(window);
  MSG message;
  // The null window takes messages for the thread's other windows too. Dispatching them can run
  // ScriptDialogProc and the timer procedures, so script events may fire before this returns.
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
  {
    // Tab, arrow and Enter keys are handled here; a message it has processed must not be
    // dispatched a second time.
    if (IsDialogMessageA(dialog, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

int UnlockParent(Handle window, GameState *state)
{
  HWND dialog = ToHwnd(window);
  HWND owner = GetWindow(dialog, GW_OWNER);
  LRESULT answer = SendMessageA(owner, DialogLimits::UnlockParentMessage, reinterpret_cast<WPARAM>(dialog),
                                reinterpret_cast<LPARAM>(state));
  // The modal loop disabled the owner; it is enabled again only if it answers with something other
  // than 0, as ScriptDialogProc does for an owner that is itself a script dialog.
  if (answer != 0) EnableWindow(owner, TRUE);
  return int(answer);
}

void MapDialogSize(Handle window, int width, int height, int &outWidth, int &outHeight)
{
  HWND dialog = ToHwnd(window);
  RECT rect = {0, 0, width, height};
  // Dialog units become pixels by the dialog's font: with base units of 8 by 16, a size of 100 by
  // 50 gives a client area of 200 by 100. The next call adds the frame, caption and menu around
  // it.
  MapDialogRect(dialog, &rect);
  AdjustWindowRectEx(&rect, DWORD(GetWindowLongA(dialog, GWL_STYLE)), GetMenu(dialog) != nullptr,
                     DWORD(GetWindowLongA(dialog, GWL_EXSTYLE)));
  outWidth = rect.right - rect.left;
  outHeight = rect.bottom - rect.top;
}

void MoveDialog(Handle window, int x, int y)
{
  SetWindowPos(ToHwnd(window), nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

void SizeDialog(Handle window, int width, int height)
{
  SetWindowPos(ToHwnd(window), nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
}

static void FromRect(const RECT &r, int rect[4])
{
  // Edges become position and size: left 10, top 20, right 110, bottom 70 gives 10, 20, 100, 50.
  rect[0] = r.left;
  rect[1] = r.top;
  rect[2] = r.right - r.left;
  rect[3] = r.bottom - r.top;
}

void DialogRect(Handle window, int rect[4])
{
  RECT r = {};
  GetWindowRect(ToHwnd(window), &r);
  FromRect(r, rect);
}

void WorkArea(Handle window, int rect[4])
{
  MONITORINFO info = {};
  // GetMonitorInfoA refuses the structure unless its size is set first.
  info.cbSize = sizeof(info);
  GetMonitorInfoA(MonitorFromWindow(ToHwnd(window), MONITOR_DEFAULTTONEAREST), &info);
  FromRect(info.rcWork, rect);
}

int ListRowCount(Handle window, int id)
{
  return int(SendDlgItemMessageA(ToHwnd(window), id, LVM_GETITEMCOUNT, 0, 0));
}

void ListInsertEmptyRow(Handle window, int id, int row)
{
  char empty[1] = "";
  LVITEMA item = {};
  item.mask = LVIF_TEXT;
  item.iItem = row;
  item.pszText = empty;
  SendDlgItemMessageA(ToHwnd(window), id, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
}

void ListSetText(Handle window, int id, int row, int column, const char *text)
{
  LVITEMA item = {};
  // Column 0 is the row's own label; higher numbers are its further columns. The row itself goes
  // in wParam.
  item.iSubItem = column;
  item.pszText = const_cast<char *>(text);
  SendDlgItemMessageA(ToHwnd(window), id, LVM_SETITEMTEXTA, WPARAM(row), reinterpret_cast<LPARAM>(&item));
}

void ListDeleteRow(Handle window, int id, int row)
{
  SendDlgItemMessageA(ToHwnd(window), id, LVM_DELETEITEM, WPARAM(row), 0);
}

bool StartTimer(Handle window, int id, uint32_t periodMs)
{
  // Starting an id that is already running replaces that timer. The cast through uint32_t keeps a
  // negative id from widening to 64 bits: -1 travels as 0xFFFFFFFF and DialogTimerProc turns it
  // back into -1.
  return SetTimer(ToHwnd(window), UINT_PTR(uint32_t(id)), periodMs, DialogTimerProc) != 0;
}

bool StopTimer(Handle window, int id)
{
  return KillTimer(ToHwnd(window), UINT_PTR(uint32_t(id))) != FALSE;
}

} // namespace DialogWindow
