// Values between controls and script variables: a variable's value written into the
// controls bound to it, list contents replaced, and a control's state read back into
// its variable.

#include "scripthost/dialogs/win32/DialogWin32.hpp"

#include "El/Evaluator/CoreTypes.hpp"
#include "El/Evaluator/GameState.hpp"
#include "scripthost/dialogs/DialogRecord.hpp"
#include "scripthost/dialogs/DialogValues.hpp"

#include <commctrl.h>

#include <string>

using namespace DialogWin32;
using DialogValues::Round;

namespace
{

// Adds the given rows to the selection and leaves rows already selected as they are, so a caller
// that wants exactly these rows runs ClearListSelection first.
void SelectIndices(HWND list, const GameValue &indices)
{
  for (const GameValue &index : indices.GetArray())
  {
    LVITEMA item = {};
    // The mask limits the change to the selection bit; the row's focus and other states stay.
    item.stateMask = LVIS_SELECTED;
    item.state = LVIS_SELECTED;
    SendMessageA(list, LVM_SETITEMSTATE, WPARAM(Round(index.GetScalar())), reinterpret_cast<LPARAM>(&item));
  }
}

void ClearListSelection(HWND list)
{
  for (;;)
  {
    // Each search starts again from the top, because the row found last is no longer selected.
    // With rows 1 and 4 selected it finds 1, then 4, then -1, which ends the loop.
    int selected = int(SendMessageA(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
    if (selected < 0) break;
    LVITEMA item = {};
    item.stateMask = LVIS_SELECTED;
    item.state = 0;
    SendMessageA(list, LVM_SETITEMSTATE, WPARAM(selected), reinterpret_cast<LPARAM>(&item));
  }
}

/// The value of a control that shows text: an expression where the control allows it,
/// a number where the variable holds one, else the text.
GameValue TextValue(GameState &state, HWND control, const DialogControl &c, const GameValue &current)
{
  int length = GetWindowTextLengthA(control);
  // One extra byte holds the terminating 0, so the buffer is valid for an empty control too.
  std::string text(size_t(length > 0 ? length : 0) + 1, '\0');
  GetWindowTextA(control, text.data(), length + 1);
  RString keyword = c.Keyword();
  // Only these two keywords can have their text evaluated, and only with the flag set in element
  // 4. Text from a combo box or any other control never runs as script.
  bool expressions = (keyword == "textline" || keyword == "textarea") &&
                     (DialogValues::ElementInt(c._desc, 4) & DialogLimits::EditFlagExpression);
  return DialogValues::ReadTextValue(state, text.c_str(), current, expressions);
}

} // namespace

namespace DialogWindow
{

void UpdateControlsFromVariable(DialogRecord &record, Handle window, const char *name)
{
  HWND dialog = ToHwnd(window);
  GameState &state = *record._state;
  // Read once before the walk, so all controls bound to the name get the same value, each in the
  // form its keyword needs.
  GameValue value = state.VarGet(name);
  DialogControlWalk walk(record._controls);
  while (const DialogControl *c = walk.Next())
  {
    // The walk goes on after a match, since several controls may share a variable. Radio buttons
    // depend on this: each compares the value with its own element 5, so setting one also unchecks
    // the others.
    if (c->_name != name) continue;
    HWND control = GetDlgItem(dialog, c->_id);
    RString keyword = c->Keyword();
    if (keyword == "select")
      SendMessageA(control, CB_SETCURSEL, WPARAM(Round(value.GetScalar())), 0);
    else if (keyword == "listbox")
      SendMessageA(control, LB_SETCURSEL, WPARAM(Round(value.GetScalar())), 0);
    else if (keyword == "multi-listbox" || keyword == "extended-listbox")
    {
      // Index -1 addresses all items, so the old selection is dropped before the listed indices
      // are selected one by one.
      SendMessageA(control, LB_SETSEL, FALSE, -1);
      for (const GameValue &index : value.GetArray())
        SendMessageA(control, LB_SETSEL, TRUE, LPARAM(Round(index.GetScalar())));
    }
    else if (keyword == "check-box")
      CheckDlgButton(dialog, c->_id, value.GetBool() ? BST_CHECKED : BST_UNCHECKED);
    else if (keyword == "radio-button")
      CheckDlgButton(dialog, c->_id, c->_desc.Size() > 5 && value.IsEqualTo(c->_desc[5]) ? BST_CHECKED : BST_UNCHECKED);
    else if (keyword == "htrackbar" || keyword == "vtrackbar")
      SendMessageA(control, TBM_SETPOS, TRUE, LPARAM(DialogValues::Trackbar(c->_desc).Position(value.GetScalar())));
    else if (keyword == "mclist")
    {
      // SelectIndices only adds, so without this the rows selected earlier would stay selected
      // beside the new ones.
      ClearListSelection(control);
      SelectIndices(control, value);
    }
    else if (keyword == "progressbar")
      SendMessageA(control, PBM_SETPOS, WPARAM(Round(value.GetScalar())), 0);
    else
      SetDlgItemTextA(dialog, c->_id, DialogValues::VariableText(state, name));
  }
}

void ReloadListItems(Handle window, DialogRecord &record, const char *name, const GameArrayType &items)
{
  HWND dialog = ToHwnd(window);
  DialogControlWalk walk(record._controls);
  while (const DialogControl *c = walk.Next())
  {
    if (c->_name != name) continue;
    RString keyword = c->Keyword();
    // Combo and list boxes use different message numbers for the same two steps. Both variables
    // are set in each branch that reaches the sends below.
    UINT reset, add;
    if (keyword == "select" || keyword == "combo-edit")
    {
      reset = CB_RESETCONTENT;
      add = CB_ADDSTRING;
    }
    else if (keyword == "listbox" || keyword == "multi-listbox" || keyword == "extended-listbox")
    {
      reset = LB_RESETCONTENT;
      add = LB_ADDSTRING;
    }
    else
    {
      // A control of another kind may be bound to the same name; it has no item list and is left
      // alone.
      continue;
    }
    HWND control = GetDlgItem(dialog, c->_id);
    SendMessageA(control, reset, 0, 0);
    for (const GameValue &item : items) SendMessageA(control, add, 0, reinterpret_cast<LPARAM>(item.GetString().Data()));
  }
}

void ReadControlValue(Handle window, int id, DialogRecord &record)
{
  const DialogControl *c = record.FindControl(id);
  // Controls without a record entry or a name, and those whose name starts with "#", are never
  // read back.
  if (!c || c->_name.Data()[0] == '#' || c->_name.IsEmpty()) return;
  GameState &state = *record._state;
  // The present value is the starting point: an unchecked radio button leaves it as it is, and
  // TextValue looks at its type to decide between number and text.
  GameValue value = state.VarGet(c->_name);
  HWND control = GetDlgItem(ToHwnd(window), id);
  if (!control) return;
  char className[DialogLimits::ClassNameSize];
  ClassName(control, className, sizeof(className));
  LONG style = GetWindowLongA(control, GWL_STYLE);
  RString keyword = c->Keyword();

  // The window class picks the way to read, compared without case because Windows treats class
  // names that way. The keyword is needed only to tell the list boxes apart.
  if (!_stricmp(className, "BUTTON"))
  {
    // The low four bits of a button's style hold its kind as one number, not as separate flags.
    int kind = style & 0xF;
    bool checked = SendMessageA(control, BM_GETCHECK, 0, 0) == BST_CHECKED;
    if (kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX)
      value = GameValue(checked);
    else if (kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON)
    {
      // Only the checked button supplies its value. In a group where "a" is checked and "b" is
      // not, "a" stores its element 5, and "b" then reads that value and writes it back unchanged,
      // so the order of reading does not matter.
      if (checked && c->_desc.Size() > 5) value = c->_desc[5];
    }
    else
      value = TextValue(state, control, *c, value);
  }
  else if (!_stricmp(className, "COMBOBOX"))
  {
    // A drop-down list has no edit field, so its value is the selected index, -1 when nothing is
    // selected. The other combo kinds give their text.
    if ((style & 3) == CBS_DROPDOWNLIST) value = GameValue(float(SendMessageA(control, CB_GETCURSEL, 0, 0)));
    else value = TextValue(state, control, *c, value);
  }
  else if (!_stricmp(className, "LISTBOX"))
  {
    if (keyword == "multi-listbox" || keyword == "extended-listbox")
    {
      int count = int(SendMessageA(control, LB_GETSELCOUNT, 0, 0));
      std::vector<int> selected(size_t(count > 0 ? count : 0));
      // The count is replaced by the number of indices actually copied, which bounds the loop
      // below; an error result of -1 leaves the array empty.
      if (count > 0)
        count = int(SendMessageA(control, LB_GETSELITEMS, WPARAM(count), reinterpret_cast<LPARAM>(selected.data())));
      GameArrayType indices;
      for (int i = 0; i < count; i++) indices.Add(GameValue(float(selected[size_t(i)])));
      value = GameValue(indices);
    }
    else
      value = GameValue(float(SendMessageA(control, LB_GETCURSEL, 0, 0)));
  }
  else if (!_stricmp(className, WC_LISTVIEWA))
  {
    GameArrayType indices;
    int index = -1;
    // The search continues after the row given, and -1 starts it at the top. Rows 1 and 4 selected
    // give [1, 4]; no selection gives an empty array.
    while ((index = int(SendMessageA(control, LVM_GETNEXTITEM, WPARAM(index), LVNI_SELECTED))) >= 0)
      indices.Add(GameValue(float(index)));
    value = GameValue(indices);
  }
  else if (!_stricmp(className, TRACKBAR_CLASSA))
    value = GameValue(DialogValues::Trackbar(c->_desc).Value(int(SendMessageA(control, TBM_GETPOS, 0, 0))));
  else if (!_stricmp(className, PROGRESS_CLASSA))
    return;
  else
    value = TextValue(state, control, *c, value);
  // The one write for every kind of control. Progress bars return before it, so their variable is
  // never overwritten from the window.
  state.VarSet(c->_name, value);
}

void ReadAllControlValues(Handle window)
{
  HWND dialog = ToHwnd(window);
  DialogRecord *record = FindLiveDialog(dialog);
  if (!record) return;
  // Where two controls share a variable, the one read later sees the earlier result and may
  // replace it. Children that the record does not know are skipped by ReadControlValue.
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    ReadControlValue(window, GetDlgCtrlID(child), *record);
}

} // namespace DialogWindow
