/*
 * Polls for the disc from a window timer: initialisation starts it, a tick that finds the disc
 * ends the dialog with IDOK, and destruction stops it.
 */
#include "setup/ui/InsertDiscDialog.hpp"

#include "setup/DiscSearch.hpp"
#include "setup/Localize.hpp"
#include "setup/SetupObject.hpp"

DialogTemplate CInsertCdRomDlg::BuildTemplate() const
{
  DialogTemplate t(WS_POPUP | DS_MODALFRAME, 2, 232, 60, "", 8, "MS Shell Dlg 2");
  t.Item(StaticClass, SS_CENTER | SS_CENTERIMAGE, 7, 7, 218, 25, IdMessage, "$SETUP_INSERT_CDROM");
  t.Item(ButtonClass, BS_PUSHBUTTON | WS_TABSTOP, 175, 39, 50, 14, IDCANCEL, "$SETUP_DIALOG_CANCEL");
  return t;
}

BOOL CInsertCdRomDlg::OnInitDialog()
{
  // The search starts with the window, before its texts are set.
  _timer = SetTimer(Window(), TimerId, TimerPeriodMs, nullptr);
  LocalizeDialog(Window());
  HWND message = Item(IdMessage);
  // The text is read back after localisation, so the volume label is appended to the translated
  // sentence.
  WString text = GInstallerServices->ReadWindowText(message);
  GInstallerServices->WriteWindowText(message, text + u" \"" + _disc._volumeLabel + u"\".");
  return TRUE;
}

void CInsertCdRomDlg::OnTimer(UINT_PTR)
{
  if (FindDisc(_disc, _driveRoot)) EndDialog(IDOK);
}

void CInsertCdRomDlg::OnDestroy()
{
  // Zero means that SetTimer failed, and there is nothing to stop.
  if (_timer) KillTimer(Window(), _timer);
  _timer = 0;
}
