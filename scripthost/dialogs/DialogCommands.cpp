// The handlers of the command group "dialogs". Every command that works on
// a dialog finds it through "___current_dialog", which only the code of a dialog's
// events and timers sees; at the top level of a script they fail with "No active
// dialog".

#include "scripthost/dialogs/DialogLibrary.hpp"

#include "El/Evaluator/CoreTypes.hpp"
#include "El/Evaluator/GameState.hpp"
#include "scripthost/dialogs/DialogEvents.hpp"
#include "scripthost/dialogs/DialogRecord.hpp"
#include "scripthost/dialogs/DialogTemplate.hpp"
#include "scripthost/dialogs/DialogValues.hpp"

#include <chrono>
#include <thread>

using DialogValues::Round;

namespace
{

/// The next script timer ID; never reset while the process runs.
int TheNextTimerId = DialogLimits::FirstTimerId;

/// The dialog whose event or timer code runs; empty (after the FOREIGN report) when
/// there is none.
struct CurrentDialog
{
  DialogWindow::Handle window = 0;
  DialogRecord *record = nullptr;

  explicit CurrentDialog(GameState *state)
  {
    // The record is the only thing operator bool tests, so it is forced back to null on failure,
    // whatever the search left in it.
    if (!FindCurrentDialog(state, window, record)) record = nullptr;
  }
  explicit operator bool() const { return record != nullptr; }
};

void ReportBadArray(GameState *state, const char *expected)
{
  state->SetEvalError(EvalType, "Array", expected);
}

/// [number, number]: false after a TYPE report for anything else.
bool ReadPair(GameState *state, const GameValue &arg, int &a, int &b)
{
  // Exactly two numbers are accepted. On failure a and b are left unset, so callers must test the
  // result before they use them.
  const GameArrayType &items = arg.GetArray();
  if (items.Size() != 2 || items[0].GetType() != GameScalar || items[1].GetType() != GameScalar)
  {
    ReportBadArray(state, "[number, number]");
    return false;
  }
  a = Round(items[0].GetScalar());
  b = Round(items[1].GetScalar());
  return true;
}

// The four numbers keep the order in which the window call filled them. They become floats, which
// hold whole numbers exactly up to 16777216.
GameValue RectValue(const int rect[4])
{
  GameArrayType items;
  for (int i = 0; i < 4; i++) items.Add(GameValue(float(rect[i])));
  return GameValue(items);
}

} // namespace

namespace DialogHandlers
{

// --- Binary --------------------------------------------------------------------------

GameValue EnableControl(GameState *state, const GameValue &id, const GameValue &enable)
{
  CurrentDialog dialog(state);
  if (!dialog) return GameValue();
  // Only a positive answer counts as success: both 0 and -1 become false.
  return GameValue(DialogWindow::EnableControl(dialog.window, Round(id.GetScalar()), enable.GetBool()) > 0);
}

GameValue VisibleControl(GameState *state, const GameValue &id, const GameValue &visible)
{
  CurrentDialog dialog(state);
  if (!dialog) return GameValue();
  return GameValue(DialogWindow::ShowControl(dialog.window, Round(id.GetScalar()), visible.GetBool()) > 0);
}

GameValue UpdateList(GameState *state, const GameValue &name, const GameValue &items)
{
  CurrentDialog dialog(state);
  if (!dialog) return GameValue(false);
  DialogWindow::ReloadListItems(dialog.window, *dialog.record, name.GetString(), items.GetArray());
  DialogWindow::Repaint(dialog.window);
  return GameValue(true);
}

GameValue UpdateMCList(GameState *state, const GameValue &name, const GameValue &arg)
{
  const GameArrayType &args = arg.GetArray();
  if (args.Size() < 1 || args[0].GetType() != GameArray)
  {
    ReportBadArray(state, "[newitems, firstItem, count]");
    return GameValue();
  }
  // A missing position or count is passed on as -1, and any negative value selects the default
  // worked out further down.
  int first = args.Size() >= 2 ? Round(args[1].GetScalar()) : -1;
  int count = args.Size() >= 3 ? Round(args[2].GetScalar()) : -1;
  CurrentDialog dialog(state);
  if (!dialog) return GameValue(false);

  GameValue held = args[0]; // the rows stay alive while the list changes
  const GameArrayType &newItems = held.GetArray();
  // The first element decides the form: ["a", "b"] is one row with two columns, [["a"], ["b"]] is
  // two rows with one column. An empty array gives no rows, so the call can only delete.
  bool singleRow = newItems.Size() > 0 && newItems[0].GetType() != GameArray;
  int rows = singleRow ? 1 : newItems.Size();

  RString wanted = name.GetString();
  const DialogControl *control = nullptr;
  // Only the first control with this name is changed, whereas GetControls and Sync take all that
  // share it.
  DialogControlWalk walk(dialog.record->_controls);
  while (const DialogControl *c = walk.Next())
    if (c->_name == wanted)
    {
      control = c;
      break;
    }
  // An unknown name gives -1 and no evaluator error, so it can be told apart from a list that ends
  // up with 0 rows.
  if (!control) return GameValue(-1.0f);
  int id = control->_id;

  // The position must be settled before the count, which is derived from it. With 5 rows in the
  // list, a missing position becomes 5 and the count 0, so the new rows are appended; position 2
  // without a count gives 3, so everything from row 2 on is replaced.
  if (first < 0) first = DialogWindow::ListRowCount(dialog.window, id);
  if (count < 0) count = DialogWindow::ListRowCount(dialog.window, id) - first;
  if (count < rows)
  {
    // Makes room when there are more new rows than rows to replace. With position 2, count 1 and 3
    // new rows, two empty rows go in at 2 and the old row 2 moves to 4; rows 2 to 4 are then
    // overwritten, and the old row 3 survives as row 5.
    for (int i = count; i < rows; i++) DialogWindow::ListInsertEmptyRow(dialog.window, id, first);
    count = rows;
  }
  for (int i = 0; i < rows; i++)
  {
    const GameArrayType &fields = singleRow ? newItems : newItems[i].GetArray();
    for (int j = 0; j < fields.Size(); j++)
    {
      const GameValue &field = fields[j];
      // A string is shown as it is; any other value is shown through its text form.
      RString text = field.GetType() == GameString ? field.GetString() : field.GetText();
      DialogWindow::ListSetText(dialog.window, id, first + i, j, text);
    }
  }
  // Surplus old rows go from the bottom up, because each deletion shifts the rows below it. With
  // position 2, count 4 and 1 new row, rows 5, 4 and 3 are deleted in that order.
  for (int row = first + count - 1; row >= first + rows; row--) DialogWindow::ListDeleteRow(dialog.window, id, row);
  return GameValue(float(DialogWindow::ListRowCount(dialog.window, id)));
}

// --- Unary ---------------------------------------------------------------------------

GameValue DialogBox(GameState *state, const GameValue &desc)
{
  // The record and the template bytes are locals of this call, so they exist only until RunDialog
  // returns with the dialog's result code.
  DialogRecord record(state);
  DialogTemplateWriter writer;
  const GameArrayType &items = desc.GetArray();
  if (const char *error = BuildDialogTemplate(*state, items, record, writer))
  {
    state->SetEvalError(EvalForeign, error);
    return GameValue();
  }
  RString title = items[2].GetString();
  int code = DialogWindow::RunDialog(*state, writer.Bytes(), record, DialogValues::CurrentOwner(state), title);
  return GameValue(float(code));
}

GameValue MessageBox(GameState *state, const GameValue &arg)
{
  DialogWindow::Handle owner = DialogValues::CurrentOwner(state);
  const GameArrayType &items = arg.GetArray();
  if (items.Size() < 2)
  {
    ReportBadArray(state, "[text, flags] or [text, flags, caption]");
    return GameValue(0.0f);
  }
  RString text = items[0].GetString();
  int flags = Round(items[1].GetScalar());
  RString caption = items.Size() >= 3 ? items[2].GetString() : RString("Message from script.");
  constexpr int TaskModal = 0x2000;
  // The task-modal bit is added to whatever flags the script gives: 4 becomes 0x2004.
  return GameValue(float(DialogWindow::ShowMessageBox(owner, text, caption, flags | TaskModal)));
}

GameValue GetControls(GameState *state, const GameValue &name)
{
  CurrentDialog dialog(state);
  if (!dialog) return GameValue();
  RString wanted = name.GetString();
  GameArrayType ids;
  DialogControlWalk walk(dialog.record->_controls);
  while (const DialogControl *c = walk.Next())
    if (c->_name == wanted) ids.Add(GameValue(float(c->_id)));
  return GameValue(ids);
}

GameValue SetFocus(GameState *state, const GameValue &id)
{
  CurrentDialog dialog(state);
  if (!dialog) return GameValue();
  return GameValue(DialogWindow::FocusControl(dialog.window, Round(id.GetScalar())));
}

GameValue Update(GameState *state, const GameValue &name)
{
  CurrentDialog dialog(state);
  if (!dialog) return GameValue();
  DialogWindow::UpdateControlsFromVariable(*dialog.record, dialog.window, name.GetString());
  DialogWindow::Repaint(dialog.window);
  return GameValue(true);
}

GameValue Sync(GameState *state, const GameValue &name)
{
  CurrentDialog dialog(state);
  if (!dialog) return GameValue();
  RString wanted = name.GetString();
  // The IDs first: reading a control sets a variable, which a debugger may watch.
  AutoArray<int> ids;
  DialogControlWalk walk(dialog.record->_controls);
  while (const DialogControl *c = walk.Next())
    if (c->_name == wanted) ids.Add(c->_id);
  for (int id : ids) DialogWindow::ReadControlValue(dialog.window, id, *dialog.record);
  return GameValue();
}

GameValue Close(GameState *state, const GameValue &res)
{
  CurrentDialog dialog(state);
  if (!dialog) return GameValue();
  return GameValue(CloseScriptDialog(dialog.window, *dialog.record, Round(res.GetScalar())));
}

GameValue ShowConsole(GameState *, const GameValue &mode)
{
  return GameValue(DialogWindow::ShowConsole(mode.GetBool()));
}

GameValue SetTimer(GameState *state, const GameValue &arg)
{
  const GameArrayType &items = arg.GetArray();
  // The array is checked before the dialog is looked up, so a bad array is reported as such even
  // where no dialog is active.
  if (items.Size() != 2 || items[0].GetType() != GameScalar || items[1].GetType() != GameString)
  {
    ReportBadArray(state, "[timeout, code]");
    return GameValue();
  }
  CurrentDialog dialog(state);
  if (!dialog) return GameValue();
  int id = TheNextTimerId;
  uint32_t ms = uint32_t(DialogValues::DelayMilliseconds(items[0].GetScalar()));
  // A failed start returns before anything is recorded and without using up the ID, so the next
  // call tries the same one.
  if (!DialogWindow::StartTimer(dialog.window, id, ms)) return GameValue("");
  DialogTimer timer;
  timer._id = id;
  timer._value = items[1];
  dialog.record->_timers.Add(timer);
  // Adding 1 to the largest int would overflow, so the numbering goes back to the first timer ID.
  TheNextTimerId = id == 0x7FFFFFFF ? DialogLimits::FirstTimerId : id + 1;
  return GameValue(DialogValues::TimerName(id));
}

GameValue UnsetTimer(GameState *state, const GameValue &name)
{
  int id;
  // A name that does not parse gives false without looking for a dialog, so it causes no "No
  // active dialog" report.
  if (!DialogValues::ParseTimerName(name.GetString(), id)) return GameValue(false);
  CurrentDialog dialog(state);
  if (!dialog) return GameValue();
  // A timer with just its ID filled in serves as the key for the lookup. The window timer is
  // stopped even if the record holds no such entry, and the result comes from that stop alone.
  DialogTimer key;
  key._id = id;
  if (dialog.record->_timers.Find(key)) dialog.record->_timers.Remove(key);
  return GameValue(DialogWindow::StopTimer(dialog.window, id));
}

GameValue Delay(GameState *, const GameValue &time)
{
  int64_t ms = DialogValues::DelayMilliseconds(time.GetScalar());
  // Sleeping blocks the calling thread and handles no messages meanwhile; a script that must let
  // its dialog react calls Yield instead.
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  return GameValue();
}

GameValue Move(GameState *state, const GameValue &arg)
{
  CurrentDialog dialog(state);
  if (!dialog) return GameValue();
  int x, y;
  // ReadPair has already reported a bad argument, so the dialog just stays where it is.
  if (ReadPair(state, arg, x, y)) DialogWindow::MoveDialog(dialog.window, x, y);
  return GameValue();
}

GameValue Size(GameState *state, const GameValue &arg)
{
  CurrentDialog dialog(state);
  if (!dialog) return GameValue();
  int width, height;
  if (ReadPair(state, arg, width, height)) DialogWindow::SizeDialog(dialog.window, width, height);
  return GameValue();
}

GameValue MapRect(GameState *state, const GameValue &arg)
{
  CurrentDialog dialog(state);
  if (!dialog) return GameValue();
  int width, height;
  if (!ReadPair(state, arg, width, height)) return GameValue();
  int outWidth, outHeight;
  DialogWindow::MapDialogSize(dialog.window, width, height, outWidth, outHeight);
  GameArrayType size;
  size.Add(GameValue(float(outWidth)));
  size.Add(GameValue(float(outHeight)));
  return GameValue(size);
}

// --- Nullary -------------------------------------------------------------------------

GameValue WaitCursor(GameState *)
{
  DialogWindow::SetWaitCursor();
  return GameValue(true);
}

GameValue Yield(GameState *state)
{
  CurrentDialog dialog(state);
  if (!dialog) return GameValue();
  // Events handled here can run script code of the same dialog, including StopEvent and
  // StopAllEvents, so the stop level has to be read after the pump, not before.
  DialogWindow::PumpMessages(dialog.window);
  // The record outlives every event procedure of its dialog, so it is still there.
  return GameValue(dialog.record->_depth < dialog.record->_stopLevel);
}

GameValue StopEvent(GameState *state)
{
  CurrentDialog dialog(state);
  if (!dialog) return GameValue();
  // Yield gives true only while the depth is below the stop level. At depth 3 this sets the level
  // to 2, so Yield then gives false at depths 3 and 2 but still true at depth 1. At depth 1 there
  // is no outer event to stop and nothing changes.
  if (dialog.record->_depth > 1) dialog.record->_stopLevel = dialog.record->_depth - 1;
  return GameValue();
}

GameValue StopAllEvents(GameState *state)
{
  CurrentDialog dialog(state);
  if (!dialog) return GameValue();
  // With the level at 1, Yield gives false at depth 1 and every deeper one.
  dialog.record->_stopLevel = 1;
  return GameValue();
}

GameValue UnlockParent(GameState *state)
{
  CurrentDialog dialog(state);
  if (!dialog) return GameValue();
  // Here 0 counts as success too, unlike in EnableControl and VisibleControl; only a negative
  // answer gives false.
  return GameValue(DialogWindow::UnlockParent(dialog.window, state) >= 0);
}

GameValue GetDialogRect(GameState *state)
{
  CurrentDialog dialog(state);
  if (!dialog) return GameValue();
  int rect[4];
  DialogWindow::DialogRect(dialog.window, rect);
  return RectValue(rect);
}

GameValue GetScreenRect(GameState *state)
{
  CurrentDialog dialog(state);
  if (!dialog) return GameValue();
  int rect[4];
  DialogWindow::WorkArea(dialog.window, rect);
  return RectValue(rect);
}

} // namespace DialogHandlers
