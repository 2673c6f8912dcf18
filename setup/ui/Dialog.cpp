#include "setup/ui/Dialog.hpp"

INT_PTR CDialog::DoModal(HWND parent)
{
  DialogTemplate layout = BuildTemplate();
  INT_PTR code = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), layout.Data(), parent, Procedure, LPARAM(this));
  _window = nullptr;
  return code;
}

INT_PTR CALLBACK CDialog::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  if (message == WM_INITDIALOG)
  {
    auto *dialog = reinterpret_cast<CDialog *>(lParam);
    SetWindowLongPtrW(window, DWLP_USER, LONG_PTR(dialog));
    dialog->_window = window;
    return dialog->OnInitDialog();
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
