// The options dialog and the save-file dialog of the source-control commands.

#include "scripthost/scc/SourceSafeLibrary.hpp"

#include <windows.h>

#include <commdlg.h>

#include <cstring>
#include <string>

using namespace SccOptions;

namespace
{

// The pointer that RunOptionsDialog passes as the last argument arrives here as lParam of
// WM_INITDIALOG only, so it is kept in the dialog's DWLP_USER slot for later messages. The
// controls are set from the values once, and only IDOK writes back, so a cancelled dialog leaves
// the caller's values untouched.
INT_PTR CALLBACK SccOptionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
  if (message == WM_INITDIALOG)
  {
    SetWindowLongPtrA(dialog, DWLP_USER, lParam);
    const SccOptionsValues &values = *reinterpret_cast<const SccOptionsValues *>(lParam);
    for (int i = 0; i < MaskBits; i++)
      if (values.mask & (1u << i)) CheckDlgButton(dialog, FirstMaskBox + i, BST_CHECKED);
    CheckDlgButton(dialog, FirstLevelButton + values.level, BST_CHECKED);
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  auto *values = reinterpret_cast<SccOptionsValues *>(GetWindowLongPtrA(dialog, DWLP_USER));
  // The slot is zero until WM_INITDIALOG has run, and a control may send WM_COMMAND before that.
  if (!values) return FALSE;
  switch (LOWORD(wParam))
  {
  case IDOK:
    // A box the template lacks reads as unchecked, so the bits without one clear.
    values->mask = 0;
    for (int i = 0; i < MaskBits; i++)
      if (IsDlgButtonChecked(dialog, FirstMaskBox + i) == BST_CHECKED) values->mask |= 1u << i;
    // When no level button is checked, the level keeps its former value.
    for (int i = 0; i < MaskBits; i++)
      if (IsDlgButtonChecked(dialog, FirstLevelButton + i) == BST_CHECKED) values->level = i;
    EndDialog(dialog, IDOK);
    return TRUE;
  case IDCANCEL:
    EndDialog(dialog, IDCANCEL);
    return TRUE;
  default:
    return FALSE;
  }
}

} // namespace

namespace SccWindow
{

int RunOptionsDialog(SccOptionsValues &values)
{
  const std::vector<uint8_t> &bytes = SccOptionsTemplate();
  // The call is modal and returns only after EndDialog, so the address of values stays valid
  // throughout. The result is IDOK, IDCANCEL, or -1 when the dialog cannot be created.
  return int(DialogBoxIndirectParamA(GetModuleHandleA(nullptr), reinterpret_cast<LPCDLGTEMPLATEA>(bytes.data()),
                                     nullptr, SccOptionsDlgProc, reinterpret_cast<LPARAM>(&values)));
}

bool AskSaveFileName(uint32_t owner, const char *extension, char *path, int size)
{
  // "Filter (*.ext)|*.ext|All files (*.*)|*.*|" with every bar made a zero: pairs of
  // description and pattern, ended by an empty text.
  std::string filter = std::string("Filter (*") + extension + ")|*" + extension + "|All files (*.*)|*.*|";
  // The last bar and the string's own terminator together form the double zero that ends the list.
  for (char &c : filter)
    if (c == '|') c = 0;
  OPENFILENAMEA open = {};
  open.lStructSize = sizeof(open);
  open.hwndOwner = static_cast<HWND>(ULongToHandle(owner));
  open.hInstance = GetModuleHandleA(nullptr);
  open.lpstrFilter = filter.c_str();
  open.lpstrFile = path;
  open.nMaxFile = DWORD(size);
  // The dialog wants the extension without its dot: ".txt" gives "txt".
  open.lpstrDefExt = *extension == '.' ? extension + 1 : nullptr;
  open.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
  // Cancelling and failing both give false.
  return GetSaveFileNameA(&open) == TRUE;
}

} // namespace SccWindow
