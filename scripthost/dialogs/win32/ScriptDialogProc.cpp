// The dialog procedure of every script dialog: it fills the controls when the dialog
// opens, turns control notifications into events, closes the dialog through its
// "onexitdlg" event, and runs the browse buttons and the timers.

#include "scripthost/dialogs/win32/DialogWin32.hpp"

#include "El/Evaluator/CoreTypes.hpp"
#include "El/Evaluator/GameState.hpp"
#include "scripthost/dialogs/DialogEvents.hpp"
#include "scripthost/dialogs/DialogRecord.hpp"
#include "scripthost/dialogs/DialogValues.hpp"

#include <commctrl.h>
#include <commdlg.h>
#include <shlobj.h>

#include <cstring>
#include <vector>

using namespace DialogWin32;
using DialogValues::Round;

namespace
{

// Pairs a notification code with the dialog event it raises; event -1 means none.
struct Notification
{
  UINT code;
  int event;
};

// The notifications of one window class. Unused places hold 0xFFFFFFFF, which cannot match because
// a WM_COMMAND code has only 16 bits.
struct ClassEvents
{
  const char *className;
  Notification notifications[6];
};

// clang-format off
const ClassEvents CommandEvents[] = {
  {"EDIT",     {{EN_SETFOCUS, DialogOnEnter}, {EN_KILLFOCUS, DialogOnExit}, {EN_CHANGE, DialogOnChange},
                {0xFFFFFFFFu, -1}, {0xFFFFFFFFu, -1}, {0xFFFFFFFFu, -1}}},
  {"BUTTON",   {{BN_CLICKED, DialogOnClick}, {BN_DOUBLECLICKED, DialogOnDblClick}, {BN_SETFOCUS, DialogOnEnter},
                {BN_KILLFOCUS, DialogOnExit}, {0xFFFFFFFFu, -1}, {0xFFFFFFFFu, -1}}},
  {"LISTBOX",  {{LBN_SELCHANGE, DialogOnChange}, {LBN_DBLCLK, DialogOnDblClick}, {LBN_SETFOCUS, DialogOnEnter},
                {LBN_KILLFOCUS, DialogOnExit}, {0xFFFFFFFFu, -1}, {0xFFFFFFFFu, -1}}},
  {"COMBOBOX", {{CBN_SELCHANGE, DialogOnChange}, {CBN_DBLCLK, DialogOnDblClick}, {CBN_SETFOCUS, DialogOnEnter},
                {CBN_KILLFOCUS, DialogOnExit}, {CBN_EDITCHANGE, DialogOnChange}, {CBN_SELENDOK, DialogOnClick}}},
};

// These codes come with WM_NOTIFY and are matched without looking at the sender's class, unlike
// CommandEvents.
const Notification ListViewEvents[] = {
  {NM_CLICK, DialogOnClick}, {NM_DBLCLK, DialogOnDblClick}, {NM_RCLICK, DialogOnRClick},
  {NM_RDBLCLK, DialogOnRDblClick}, {NM_SETFOCUS, DialogOnEnter}, {NM_KILLFOCUS, DialogOnExit},
};
// clang-format on

int CommandEvent(HWND control, UINT notification)
{
  char name[DialogLimits::ClassNameSize];
  // A missing control gives an empty name, which matches no class, so the result is -1.
  ClassName(control, name, sizeof(name));
  for (const ClassEvents &events : CommandEvents)
  {
    // The class must be checked first because codes overlap: 5 is a double click from a button but
    // an edited text from a combo box.
    if (_stricmp(name, events.className) != 0) continue;
    for (const Notification &n : events.notifications)
      if (n.code == notification) return n.event;
  }
  return -1;
}

void CALLBACK DeferredChangeTimerProc(HWND window, UINT, UINT_PTR id, DWORD)
{
  // Window timers repeat, so this one is stopped before the event runs; otherwise a script that
  // pumps messages could meet it again.
  KillTimer(window, id);
  RunDeferredChange(FromHwnd(window), int(uint32_t(id) & ~DialogLimits::DeferredTimerFlag));
}

void AddStrings(HWND control, UINT message, const GameValue &options)
{
  // SendMessageA returns only after the control has handled the string, so the pointer need not
  // outlive the statement.
  for (const GameValue &option : options.GetArray())
    SendMessageA(control, message, 0, reinterpret_cast<LPARAM>(option.GetString().Data()));
}

void SelectListItems(HWND control, const GameValue &indices)
{
  for (const GameValue &index : indices.GetArray())
  {
    LVITEMA item = {};
    // The mask limits the change to the selected bit, so the focus state and the rows selected
    // earlier stay as they are.
    item.stateMask = LVIS_SELECTED;
    item.state = LVIS_SELECTED;
    SendMessageA(control, LVM_SETITEMSTATE, WPARAM(Round(index.GetScalar())), reinterpret_cast<LPARAM>(&item));
  }
}

void InitListView(HWND control, const DialogControl &c, const GameValue &value)
{
  RECT client = {};
  GetClientRect(control, &client);
  // Leaves room for a vertical scroll bar, so that its appearance does not cover the columns: a
  // client width of 400 with frames of 3 and a bar of 17 leaves 377.
  int clientWidth = client.right - client.left - 2 * GetSystemMetrics(SM_CXDLGFRAME) - GetSystemMetrics(SM_CXVSCROLL);
  const GameArrayType &titles = c._desc[4].GetArray();
  for (int i = 0; i < titles.Size(); i++)
  {
    RString shown;
    static const int formats[3] = {LVCFMT_LEFT, LVCFMT_CENTER, LVCFMT_RIGHT};
    // The result indexes formats and so must be 0, 1 or 2; shown receives the title to display and
    // has to live until the column is inserted.
    int alignment = DialogValues::ColumnAlignment(titles[i].GetString(), shown);
    LVCOLUMNA column = {};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    column.fmt = formats[alignment];
    column.cx = DialogValues::ColumnWidth(c._desc, i, titles.Size(), clientWidth);
    column.pszText = const_cast<char *>(shown.Data());
    column.iSubItem = i;
    SendMessageA(control, LVM_INSERTCOLUMNA, WPARAM(i), reinterpret_cast<LPARAM>(&column));
  }
  SelectListItems(control, value);
  bool single = false;
  DWORD exStyle = DialogValues::ListViewExStyle(c._desc, single);
  // Single selection is an ordinary window style, so it cannot go with the extended styles below.
  if (single) SetWindowLongA(control, GWL_STYLE, GetWindowLongA(control, GWL_STYLE) | LVS_SINGLESEL);
  // The same bits serve as mask and value: the call turns styles on and leaves the others alone.
  SendMessageA(control, LVM_SETEXTENDEDLISTVIEWSTYLE, exStyle, exStyle);
}

void InitControl(HWND window, GameState &state, const DialogControl &c)
{
  HWND control = GetDlgItem(window, c._id);
  // The variable named by the control supplies its first value. Its type must suit the keyword: an
  // index, an array of indices, a bool or a number. A keyword without a branch below keeps what
  // the template gave it.
  GameValue value = state.VarGet(c._name);
  RString keyword = c.Keyword();
  const GameArrayType &desc = c._desc;
  GameValue options = desc.Size() > 4 ? desc[4] : GameValue();
  if (keyword == "textarea")
  {
    SendMessageA(control, EM_LIMITTEXT, DialogLimits::TextAreaLimit, 0);
  }
  else if (keyword == "select" || keyword == "combo-edit")
  {
    AddStrings(control, CB_ADDSTRING, options);
    // A select is set by index, after its strings exist. A combo-edit may hold text that is not
    // among its options, so its text is set instead.
    if (keyword == "select") SendMessageA(control, CB_SETCURSEL, WPARAM(Round(value.GetScalar())), 0);
    else SetDlgItemTextA(window, c._id, DialogValues::VariableText(state, DialogValues::ElementString(desc, 3)));
  }
  else if (keyword == "listbox")
  {
    AddStrings(control, LB_ADDSTRING, options);
    SendMessageA(control, LB_SETCURSEL, WPARAM(Round(value.GetScalar())), 0);
  }
  else if (keyword == "multi-listbox" || keyword == "extended-listbox")
  {
    AddStrings(control, LB_ADDSTRING, options);
    // LB_SETCURSEL works only for single-selection lists; here each index is selected by itself.
    for (const GameValue &index : value.GetArray())
      SendMessageA(control, LB_SETSEL, TRUE, LPARAM(Round(index.GetScalar())));
  }
  else if (keyword == "check-box")
  {
    if (value.GetBool()) CheckDlgButton(window, c._id, BST_CHECKED);
  }
  else if (keyword == "radio-button")
  {
    // Radio buttons can share one variable: the button whose own value, element 5, equals it is
    // the one checked.
    if (desc.Size() > 5 && value.IsEqualTo(desc[5])) CheckDlgButton(window, c._id, BST_CHECKED);
  }
  else if (keyword == "htrackbar" || keyword == "vtrackbar")
  {
    // The control knows only whole positions, so bar converts script values to steps from 0 to
    // bar.steps. The range goes first because ticks and position are held against it.
    DialogValues::Trackbar bar(desc);
    SendMessageA(control, TBM_SETRANGE, TRUE, MAKELPARAM(0, bar.steps));
    for (int k = 0; k < bar.ticks; k++) SendMessageA(control, TBM_SETTIC, 0, LPARAM(bar.Tick(k)));
    SendMessageA(control, TBM_SETPOS, TRUE, LPARAM(bar.Position(value.GetScalar())));
  }
  else if (keyword == "mclist")
  {
    InitListView(control, c, value);
  }
  else if (keyword == "progressbar")
  {
    SendMessageA(control, PBM_SETPOS, WPARAM(Round(value.GetScalar())), 0);
  }
}

void CloseFromButton(HWND window, DialogRecord &record, int id)
{
  // Cancel skips the reading of the controls. Escape and the close box also arrive as IDCANCEL
  // through the default dialog handling.
  if (id != IDCANCEL) DialogWindow::ReadAllControlValues(FromHwnd(window));
  CloseScriptDialog(FromHwnd(window), record, id);
}

} // namespace

BOOL DialogWin32::InitDialogControls(HWND window, DialogRecord &record)
{
  DialogControlWalk walk(record._controls);
  while (const DialogControl *c = walk.Next()) InitControl(window, *record._state, *c);
  SetForegroundWindow(window);
  BringWindowToTop(window);
  // TRUE lets the system focus the first control; FALSE keeps the focus where the init event has
  // put it.
  return RunInitEvent(FromHwnd(window), record) ? TRUE : FALSE;
}

// A TRUE result tells the dialog manager that the message is handled, FALSE asks for its default
// handling. Messages sent before WM_INITDIALOG find no record, so the cases that need one check
// for it.
INT_PTR CALLBACK DialogWin32::ScriptDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  if (message == WM_INITDIALOG)
  {
    DialogRecord *record = reinterpret_cast<DialogRecord *>(lParam);
    SetWindowLongPtrA(window, DWLP_USER, lParam);
    // Must come before the controls are filled: filling them can send notifications back here, and
    // the init event needs RecordOf to find the dialog.
    AddLiveDialog(window, record);
    return InitDialogControls(window, *record);
  }
  DialogWindow::Handle handle = FromHwnd(window);
  DialogRecord *record = FindLiveDialog(window);
  switch (message)
  {
  case WM_COMMAND:
  {
    if (!record) return TRUE;
    int id = LOWORD(wParam);
    UINT notification = HIWORD(wParam);
    // Ids below the first control id belong to the closing buttons; the id itself is handed on to
    // the close.
    if (id < DialogLimits::FirstControlId)
    {
      CloseFromButton(window, *record, id);
      return TRUE;
    }
    // When this gives false, the click goes on as that of an ordinary button.
    if (notification == BN_CLICKED && HandleBrowseButton(window, id)) return TRUE;
    int event = CommandEvent(GetDlgItem(window, id), notification);
    if (event >= 0) FireDialogEvent(handle, id, event, nullptr, true);
    return TRUE;
  }
  case WM_NOTIFY:
  {
    if (!record) return TRUE;
    int id = int(wParam);
    UINT code = reinterpret_cast<const NMHDR *>(lParam)->code;
    // The flag keeps this timer's id apart from a script timer with the control's number, which
    // SetTimer would otherwise replace in the same window.
    if (code == LVN_ITEMCHANGED)
    {
      // A burst of changes gives one change event: each restarts the pending timer.
      SetTimer(window, UINT_PTR(uint32_t(id) | DialogLimits::DeferredTimerFlag), DialogLimits::DeferredChangeMs,
               DeferredChangeTimerProc);
      return TRUE;
    }
    for (const Notification &n : ListViewEvents)
      if (n.code == code) FireDialogEvent(handle, id, n.event, nullptr, true);
    return TRUE;
  }
  case WM_HSCROLL:
  case WM_VSCROLL:
    // Trackbars report movement through scroll messages with their handle in lParam; it is 0 for
    // the window's own scroll bars, which raise no event.
    if (record && lParam) FireDialogEvent(handle, GetDlgCtrlID(reinterpret_cast<HWND>(lParam)), DialogOnChange, nullptr, true);
    return TRUE;
  case DialogLimits::UnlockParentMessage:
    // The return value of a dialog procedure says only that the message was handled. The answer
    // that UnlockParent reads from SendMessageA has to be stored here.
    SetWindowLongPtrA(window, DWLP_MSGRESULT, 1);
    return TRUE;
  default:
    return FALSE;
  }
}

void CALLBACK DialogWin32::DialogTimerProc(HWND window, UINT, UINT_PTR id, DWORD time)
{
  // The timer goes on for as long as RunDialogTimer returns true.
  if (!RunDialogTimer(FromHwnd(window), int(uint32_t(id)), time)) KillTimer(window, id);
}

// --- Browse buttons ------------------------------------------------------------------

namespace
{

// startPath is the buffer that ChooseFolder passes as lParam. An empty one leaves the chooser at
// its default folder.
int CALLBACK BrowseFolderCallback(HWND chooser, UINT message, LPARAM parameter, LPARAM startPath)
{
  if (message == BFFM_INITIALIZED)
  {
    const char *path = reinterpret_cast<const char *>(startPath);
    if (*path)
    {
      // TRUE says that the selection is given as a path string, not as an item list.
      SendMessageA(chooser, BFFM_SETSELECTIONA, TRUE, startPath);
      SendMessageA(chooser, BFFM_SETSTATUSTEXTA, 0, startPath);
    }
  }
  else if (message == BFFM_SELCHANGED)
  {
    char path[MAX_PATH];
    // Items that are no file-system folder have no path; the status text then stays as it was.
    if (SHGetPathFromIDListA(reinterpret_cast<LPCITEMIDLIST>(parameter), path))
      SendMessageA(chooser, BFFM_SETSTATUSTEXTA, 0, reinterpret_cast<LPARAM>(path));
  }
  return 0;
}

/// The folder chooser, started at the path in buffer; the chosen path goes there.
bool ChooseFolder(HWND owner, char *buffer)
{
  BROWSEINFOA info = {};
  info.hwndOwner = owner;
  info.pszDisplayName = buffer;
  info.ulFlags = 0x55; // file-system folders, status text, edit box, new dialog style
  info.lpfn = BrowseFolderCallback;
  info.lParam = reinterpret_cast<LPARAM>(buffer);
  LPITEMIDLIST list = SHBrowseForFolderA(&info);
  if (!list) return false;
  // The chooser has written the folder's display name into the same buffer, so a failed conversion
  // must clear it, or that name would pass for a path. The buffer must hold MAX_PATH characters,
  // as this call is not told its size.
  if (!SHGetPathFromIDListA(list, buffer)) buffer[0] = 0;
  IMalloc *malloc = nullptr;
  // The item list belongs to the caller and must go back to the shell's allocator.
  if (SUCCEEDED(SHGetMalloc(&malloc)) && malloc)
  {
    malloc->Free(list);
    malloc->Release();
  }
  return buffer[0] != 0;
}

} // namespace

bool DialogWin32::HandleBrowseButton(HWND window, int id)
{
  DialogRecord *record = FindLiveDialog(window);
  if (!record) return false;
  const DialogControl *button = record->FindControl(id);
  if (!button || button->_name != "#browse") return false;
  const GameArrayType &desc = button->_desc;

  RString filterText = DialogValues::ElementString(desc, 3);
  std::string filter = filterText.IsEmpty() ? "*.*|*.*|" : filterText.Data();
  // The closing bar matters twice. It lets a bare "folders" match the eight characters tested
  // next, and it ends the last pattern: "Text|*.txt" becomes two zero-terminated strings, and the
  // zero that c_str adds ends the list.
  if (filter.back() != '|') filter += '|';
  // Has to be tested before the bars turn into zeros.
  bool folders = _strnicmp(filter.c_str(), "folders|", 8) == 0;
  for (char &ch : filter)
    if (ch == '|') ch = 0;
  bool save = desc.Size() >= 5 && desc[4].GetBool();
  RString title = desc.Size() >= 6 ? desc[5].GetString() : RString();

  std::vector<char> buffer(DialogLimits::BrowseBufferSize, 0);
  // A browse button serves the control numbered just before it: button 105 fills field 104.
  int field = id - 1;
  // The field's present text is where the chooser starts.
  GetDlgItemTextA(window, field, buffer.data(), DialogLimits::BrowseBufferSize);
  if (folders)
  {
    if (!ChooseFolder(window, buffer.data())) return false;
  }
  else
  {
    OPENFILENAMEA open = {};
    open.lStructSize = sizeof(open);
    open.hwndOwner = window;
    open.lpstrFilter = filter.c_str();
    open.lpstrFile = buffer.data();
    open.nMaxFile = DWORD(buffer.size());
    open.lpstrTitle = title.IsEmpty() ? nullptr : title.Data();
    open.Flags = save ? 0x806 : 0x4;
    // A cancelled file chooser still counts as handled: the field keeps its text and no event
    // follows.
    if (!(save ? GetSaveFileNameA(&open) : GetOpenFileNameA(&open))) return true;
  }
  SetDlgItemTextA(window, field, buffer.data());
  LPARAM end = LPARAM(strlen(buffer.data()));
  // Equal start and end select nothing and put the caret after the last character, so the end of a
  // long path can be seen.
  SendDlgItemMessageA(window, field, EM_SETSEL, WPARAM(end), end);
  // Runs last, when the field already holds the new path.
  RunBrowseFilled(FromHwnd(window), *record, field);
  return true;
}
