#include "setup/ui/Dialog.hpp"

#include <algorithm>

INT_PTR CDialog::DoModal(HWND parent)
{
  DialogTemplate layout = BuildTemplate();
  INT_PTR code = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), layout.Data(), parent, Procedure, LPARAM(this));
  _window = nullptr;
  return code;
}

namespace
{

/// Centres a dialog over its owner, or on the screen's work area when it has none, and
/// keeps it inside the work area.
void CenterOverOwner(HWND window)
{
  RECT area, dialog;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  RECT over = area;
  HWND owner = GetWindow(window, GW_OWNER);
  if (owner && IsWindowVisible(owner) && !IsIconic(owner)) GetWindowRect(owner, &over);
  GetWindowRect(window, &dialog);
  int width = dialog.right - dialog.left, height = dialog.bottom - dialog.top;
  int x = (over.left + over.right - width) / 2, y = (over.top + over.bottom - height) / 2;
  x = std::max(int(area.left), std::min(x, int(area.right) - width));
  y = std::max(int(area.top), std::min(y, int(area.bottom) - height));
  SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

INT_PTR CALLBACK CDialog::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  if (message == WM_INITDIALOG)
  {
    auto *dialog = reinterpret_cast<CDialog *>(lParam);
    SetWindowLongPtrW(window, DWLP_USER, LONG_PTR(dialog));
    dialog->_window = window;
    // A dialog that does not place itself shows over the window it belongs to, not at
    // the corner of the screen.
    RECT before, after;
    GetWindowRect(window, &before);
    BOOL focus = dialog->OnInitDialog();
    GetWindowRect(window, &after);
    if (before.left == after.left && before.top == after.top) CenterOverOwner(window);
    return focus;
  }
  auto *dialog = reinterpret_cast<CDialog *>(GetWindowLongPtrW(window, DWLP_USER));
  if (!dialog) return FALSE;
  switch (message)
  {
  case WM_TIMER:
    dialog->OnTimer(wParam);
    return TRUE;
  case WM_COMMAND:
    if (HIWORD(wParam) != BN_CLICKED) return FALSE;
    if (LOWORD(wParam) == IDOK) dialog->OnOK();
    else if (LOWORD(wParam) == IDCANCEL) dialog->OnCancel();
    else return FALSE;
    return TRUE;
  case WM_DESTROY:
    dialog->OnDestroy();
    SetWindowLongPtrW(window, DWLP_USER, 0);
    return FALSE;
  default:
    return FALSE;
  }
}

RECT ChildRect(HWND control)
{
  RECT rect{};
  GetWindowRect(control, &rect);
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT *>(&rect), 2);
  return rect;
}
