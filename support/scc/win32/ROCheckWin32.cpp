/*
 * Shows the read-only warning as a modal Win32 dialog built in memory and acts on its buttons.
 * CheckFileReadOnly makes a WindowHost, whose Run creates the model and hands it to DialogProc
 * through a DialogParams on its stack. DialogProc sets the controls from the model once, then
 * sends button clicks to Press and carries out the step it returns. The value given to EndDialog
 * comes back in Run, which maps it to an outcome.
 */
#include <windows.h>

#include "support/scc/ROCheck.hpp"

#include "support/ui/win32/DialogTemplateWin32.hpp"

#include "support/base/NumberText.hpp"
#include "support/scc/SccFunctions.hpp"

#include <cstring>
#include <vector>

namespace
{

constexpr WORD NoId = 0xFFFF;

DialogTemplate BuildTemplate()
{
  using namespace ROCheckText;
  DialogTemplate t(DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 8, 262, 76, Title, 8, "MS Sans Serif");
  t.Item(StaticClass, SS_ICON, 7, 7, 21, 20, ROCheckIdIcon, "");
  t.Item(StaticClass, SS_LEFT, 39, 7, 27, 8, NoId, Label);
  t.Item(EditClass, ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY | WS_BORDER | WS_TABSTOP, 39, 17, 216, 22,
         ROCheckIdPath, "");
  t.Item(StaticClass, SS_LEFT, 7, 41, 171, 8, NoId, Warning);
  t.Item(ButtonClass, BS_PUSHBUTTON | WS_TABSTOP, 7, 55, 80, 14, ROCheckIdExplore, Explore);
  t.Item(ButtonClass, BS_DEFPUSHBUTTON | WS_TABSTOP, 94, 55, 50, 14, ROCheckIdCheckOut, CheckOut);
  t.Item(ButtonClass, BS_DEFPUSHBUTTON | WS_TABSTOP, 150, 55, 50, 14, ROCheckIdSaveAs, SaveAs);
  // Its id equals IDCANCEL, so Esc and the title bar's close button arrive as a press of "Ok".
  t.Item(ButtonClass, BS_PUSHBUTTON | WS_TABSTOP, 205, 55, 50, 14, ROCheckIdOk, Ok);
  return t;
}

/// The text of a dialog item, whatever its length.
std::vector<char> ItemText(HWND dialog, int id)
{
  HWND item = GetDlgItem(dialog, id);
  int len = item ? GetWindowTextLengthA(item) : 0;
  // One extra zeroed byte keeps the text terminated, and makes a missing item read as an empty
  // string.
  std::vector<char> text(size_t(len) + 1, 0);
  if (item) GetWindowTextA(item, text.data(), len + 1);
  return text;
}

/// The dialog's centre onto the centre of its owner's rectangle (the screen without one).
void Centre(HWND dialog)
{
  RECT own, area;
  GetWindowRect(dialog, &own);
  HWND owner = GetWindow(dialog, GW_OWNER);
  if (!owner || !GetWindowRect(owner, &area)) GetWindowRect(GetDesktopWindow(), &area);
  // An owner from 100 to 900 and a dialog 400 wide give 500 - 200 = 300 as the left edge.
  int x = (area.left + area.right) / 2 - (own.right - own.left) / 2;
  int y = (area.top + area.bottom) / 2 - (own.bottom - own.top) / 2;
  SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

/// Shows path selected in the Windows file browser. The explorer is started by its full
/// path in the Windows folder, so that no "explorer.exe" planted in the current folder
/// (or anywhere on the search path) runs instead.
void ShowFileInBrowser(HWND parent, const char *path)
{
  char windows[MAX_PATH];
  UINT len = GetWindowsDirectoryA(windows, sizeof(windows));
  // Room for the path, a Windows folder of up to 259 characters and the 27 bytes of explorer name,
  // switch, quotes and final zero.
  std::vector<char> command(strlen(path) + MAX_PATH + 32);
  char program[MAX_PATH + 16];
  STARTUPINFOA startup;
  memset(&startup, 0, sizeof(startup));
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process;
  // GetWindowsDirectoryA returns the needed size when the buffer is too small, hence the upper
  // bound on len. The process handles are valid only when the whole chain succeeds.
  if (len > 0 && len < sizeof(windows) &&
      ExplorerCommand(windows, path, program, sizeof(program), command.data(), int(command.size())) &&
      CreateProcessA(program, command.data(), nullptr, nullptr, FALSE, CREATE_DEFAULT_ERROR_MODE | NORMAL_PRIORITY_CLASS,
                     nullptr, nullptr, &startup, &process))
  {
    HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    // Waits at most 30 seconds, with the dialog unresponsive meanwhile.
    WaitForInputIdle(process.hProcess, 30000);
    SetCursor(previous);
    // Closing the handles does not end the started process.
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return;
  }
  char module[256];
  DWORD n = GetModuleFileNameA(nullptr, module, sizeof(module));
  // A truncated name may come back unterminated with n equal to 256; the zero then goes to index
  // 255.
  module[n < sizeof(module) ? n : sizeof(module) - 1] = 0;
  const char *caption = strrchr(module, '\\');
  MessageBoxA(parent, ROCheckText::ProcessFailed, caption ? caption + 1 : module, MB_OK | MB_ICONWARNING);
}

// Lives on Run's stack, which is valid for as long as the modal call lasts.
struct DialogParams
{
  const char *path;
  int flags;
  HICON icon;
  SccFunctions *scc;
  ROCheckDialogModel *model;
};

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
  if (message == WM_INITDIALOG)
  {
    DialogParams *params = reinterpret_cast<DialogParams *>(lParam);
    SetWindowLongPtrA(dialog, DWLP_USER, LONG_PTR(params));
    const ROCheckDialogModel &model = *params->model;
    SetDlgItemTextA(dialog, ROCheckIdPath, params->path);
    SetDlgItemTextA(dialog, ROCheckIdSaveAs, model.saveAsText);
    EnableWindow(GetDlgItem(dialog, ROCheckIdSaveAs), model.saveAsEnabled);
    EnableWindow(GetDlgItem(dialog, ROCheckIdExplore), model.exploreEnabled);
    EnableWindow(GetDlgItem(dialog, ROCheckIdCheckOut), model.checkOutEnabled);
    HICON icon = params->icon ? params->icon : LoadIcon(nullptr, IDI_WARNING);
    SendDlgItemMessageA(dialog, ROCheckIdIcon, STM_SETICON, WPARAM(icon), 0);
    Centre(dialog);
    MessageBeep(MB_ICONWARNING);
    return FALSE; // no initial keyboard focus
  }
  // The path box sends WM_COMMAND too, with its own notification codes, which are dropped here.
  if (message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED) return FALSE;
  DialogParams *params = reinterpret_cast<DialogParams *>(GetWindowLongPtrA(dialog, DWLP_USER));
  // Messages sent before WM_INITDIALOG find no pointer stored yet.
  if (!params) return FALSE;
  int id = LOWORD(wParam);
  std::vector<char> path = ItemText(dialog, ROCheckIdPath);
  switch (params->model->Press(id, path.data()))
  {
  case ROCheckStep::Stay: return TRUE;
  case ROCheckStep::EndSaveAs: EndDialog(dialog, IDOK); return TRUE;
  case ROCheckStep::EndOk: EndDialog(dialog, IDCANCEL); return TRUE;
  case ROCheckStep::ShowFile: ShowFileInBrowser(dialog, path.data()); return TRUE;
  case ROCheckStep::CheckOutFailed:
  {
    // The model has already refused further check-outs; the control must be disabled separately,
    // since it copies the model only at the start.
    EnableWindow(GetDlgItem(dialog, ROCheckIdCheckOut), FALSE);
    char text[128];
    NumText::Format(text, sizeof(text), ROCheckText::OperationFailed, params->model->error);
    MessageBoxA(dialog, text, nullptr, MB_OK | MB_ICONWARNING);
    return TRUE;
  }
  }
  return FALSE;
}

class WindowHost : public ROCheckDialogHost
{
public:
  WindowHost(void *icon, void *instance, void *parent)
    : _icon(static_cast<HICON>(icon)), _instance(static_cast<HINSTANCE>(instance)), _parent(static_cast<HWND>(parent))
  {
  }

  Outcome Run(const char *path, int flags, SccFunctions *scc) override
  {
    HINSTANCE instance = _instance ? _instance : GetModuleHandleA(nullptr);
    if (!_parent)
    {
      _parent = GetActiveWindow();
      if (HWND up = _parent ? GetParent(_parent) : nullptr) _parent = up;
    }
    ROCheckDialogModel model(path, flags, scc);
    DialogParams params = {path, flags, _icon, scc, &model};
    DialogTemplate t = BuildTemplate();
    INT_PTR end = DialogBoxIndirectParamA(instance, t.Data(), _parent, DialogProc, LPARAM(&params));
    if (end == IDOK) return SaveAs;
    if (end == IDCANCEL) return Ok;
    // DialogBoxIndirectParamA gives -1 or 0 on failure; both end up here.
    return Failed;
  }

  // Called after Run, so _parent may already be the window that Run picked.
  void ReportFailure() override { MessageBoxA(_parent, ROCheckText::CreationFailed, nullptr, MB_OK | MB_ICONERROR); }

private:
  HICON _icon;
  HINSTANCE _instance;
  HWND _parent;
};

} // namespace

int CheckFileReadOnly(const char *path, int flags, void *icon, void *instance, void *parent)
{
  WindowHost host(icon, instance, parent);
  return RunReadOnlyCheck(path, flags, ROCheckSourceControl(), host);
}
