#pragma once
// A modal dialog from an in-memory template: the template is built by the subclass, the
// window procedure hands the messages the installer's dialogs use to virtual handlers.
// A dialog that does not move itself while it initialises is centred over its owner
// (on the screen without one).

#include "support/ui/win32/DialogTemplateWin32.hpp"

#include <windows.h>

class CDialog
{
public:
  CDialog() = default;
  virtual ~CDialog() = default;
  CDialog(const CDialog &) = delete;
  CDialog &operator=(const CDialog &) = delete;

  /// Runs the dialog modally over its owner (null: none), which it disables meanwhile;
  /// the code given to EndDialog (-1 when it cannot be shown).
  INT_PTR DoModal(HWND parent);
  HWND Window() const { return _window; }
  HWND Item(int id) const { return GetDlgItem(_window, id); }

protected:
  virtual DialogTemplate BuildTemplate() const = 0;
  /// After the controls exist; true lets the system set the focus.
  virtual BOOL OnInitDialog() { return TRUE; }
  virtual void OnTimer(UINT_PTR) {}
  /// Before the window goes.
  virtual void OnDestroy() {}
  /// OK and Cancel (Escape, close box) end the dialog with their id.
  virtual void OnOK() { EndDialog(IDOK); }
  virtual void OnCancel() { EndDialog(IDCANCEL); }
  void EndDialog(int code) { ::EndDialog(_window, code); }

private:
  static INT_PTR CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HWND _window = nullptr;
};

/// A control's rectangle in the client coordinates of its parent.
RECT ChildRect(HWND control);
