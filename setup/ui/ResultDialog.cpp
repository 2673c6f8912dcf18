/*
 * Offers the result actions as check boxes and shrinks the window to the boxes in use. The
 * template holds a box for every possible action; initialisation hides them all, reveals those
 * with a readable caption and then lays out the OK button. OK is the only path that writes the
 * chosen states, so cancelling leaves them as they were.
 */
#include "setup/ui/ResultDialog.hpp"

#include "setup/Localize.hpp"
#include "setup/ResultActionLine.hpp"
#include "setup/SetupObject.hpp"

#include <algorithm>
#include <string>

// The loops below index ActionIds up to MaxResultActions, so the two sizes must agree.
static_assert(std::size(CResultOK::ActionIds) == CSetupObject::MaxResultActions);

DialogTemplate CResultOK::BuildTemplate() const
{
  DialogTemplate t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 12, 187, 196, "$SETUP_RESULTOK_TITLE", 8,
                   "MS Shell Dlg 2");
  t.Item(ButtonClass, BS_DEFPUSHBUTTON | WS_TABSTOP, 130, 175, 50, 14, IDOK, "$SETUP_RESULTOK_OK");
  t.Item(StaticClass, SS_CENTER, 7, 13, 173, 8, IdMessage, "$SETUP_RESULTOK_MESSAGE");
  for (int i = 0; i < CSetupObject::MaxResultActions; ++i)
  {
    std::string caption = "Fin Action " + std::to_string(i);
    // Rows are 15 dialog units apart: the first box starts at 25 and the tenth at 160, ending at
    // 170, just above OK at 175.
    t.Item(ButtonClass, BS_AUTOCHECKBOX | WS_TABSTOP, 15, short(25 + 15 * i), 160, 10, WORD(ActionIds[i]),
           caption.c_str());
  }
  return t;
}

BOOL CResultOK::OnInitDialog()
{
  for (int id : ActionIds)
  {
    HWND box = Item(id);
    SendMessageW(box, BM_SETCHECK, BST_UNCHECKED, 0);
    EnableWindow(box, FALSE);
    ShowWindow(box, SW_HIDE);
  }
  size_t actions = std::min<size_t>(_setup._resultActions.size(), CSetupObject::MaxResultActions);
  for (size_t i = 0; i < actions; ++i)
  {
    HWND box = Item(ActionIds[i]);
    WString caption;
    bool ticked = false;
    // A skipped action keeps its box hidden and unticked, and its row stays empty, since later
    // boxes do not move up.
    if (!box || !_setup._resultActions[i] || !ReadResultActionCaption(*_setup._resultActions[i], caption, ticked))
      continue;
    if (ticked) SendMessageW(box, BM_SETCHECK, BST_CHECKED, 0);
    GInstallerServices->WriteWindowText(box, caption);
    ShowWindow(box, SW_SHOW);
    EnableWindow(box, TRUE);
  }
  LocalizeDialog(Window());
  Layout();
  return TRUE;
}

void CResultOK::Layout()
{
  // Works in pixels from the controls' real positions. The box of the last action counts even when
  // it stayed hidden.
  size_t actions = std::min<size_t>(_setup._resultActions.size(), CSetupObject::MaxResultActions);
  HWND above = actions ? Item(ActionIds[actions - 1]) : Item(IdMessage);
  int top = above ? ChildRect(above).bottom + Margin : FallbackTop;
  HWND ok = Item(IDOK);
  RECT button = ChildRect(ok);
  SetWindowPos(ok, nullptr, button.left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  RECT client{};
  GetClientRect(Window(), &client);
  // With a box ending at 60 and a button 23 high, OK starts at 67 and the client area becomes 97
  // high. AdjustWindowRectEx then adds the caption and borders, as SetWindowPos takes the outer
  // size.
  RECT frame = {0, 0, client.right, top + (button.bottom - button.top) + Margin};
  AdjustWindowRectEx(&frame, DWORD(GetWindowLongPtrW(Window(), GWL_STYLE)), FALSE,
                     DWORD(GetWindowLongPtrW(Window(), GWL_EXSTYLE)));
  SetWindowPos(Window(), nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(Window(), nullptr, TRUE);
}

void CResultOK::OnOK()
{
  size_t actions = std::min<size_t>(_setup._resultActions.size(), CSetupObject::MaxResultActions);
  // Hidden boxes were never ticked, so their actions are stored as 0.
  for (size_t i = 0; i < actions; ++i)
    if (HWND box = Item(ActionIds[i]))
      _setup._chosenStates[i] = SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
  EndDialog(IDOK);
}
