/*
 * Runs the script code bound to a dialog's events, timers and closing, and turns each result into
 * an answer for the window layer. An event is looked up in the dialog's record, its code runs in a
 * fresh variable space through RunEventCode, and ApplyEventResult reads from the result whether to
 * stop; timer code runs the same way, but its result says whether the timer stays. The record
 * carries the state between calls: _focused and _changed decide when "onexitchanged" is due, while
 * _depth and _stopLevel let nested procedures be asked to end.
 */
#include "scripthost/dialogs/DialogEvents.hpp"

#include "El/Evaluator/CoreTypes.hpp"
#include "El/Evaluator/GameState.hpp"
#include "scripthost/dialogs/DialogRecord.hpp"
#include "scripthost/dialogs/DialogValues.hpp"

// The table orders controls by ID alone, so a key with nothing but its ID set finds the entry. The
// result points into the table and must not be held across script code, which may change the
// table.
const DialogControl *DialogRecord::FindControl(int id) const
{
  DialogControl key;
  key._id = id;
  return _controls.Find(key);
}

const DialogEvent *DialogRecord::FindEvent(int id, int code) const
{
  DialogEvent key;
  key._id = id;
  key._code = code;
  return _events.Find(key);
}

bool FindCurrentDialog(GameState *state, DialogWindow::Handle &window, DialogRecord *&record)
{
  RString text = state->VarGet("___current_dialog").GetString();
  if (text.IsEmpty())
  {
    state->SetEvalError(EvalForeign, "No active dialog");
    return false;
  }
  window = DialogValues::ParseHandleText(text);
  if (!window)
  {
    state->SetEvalError(EvalForeign, "NULL dialog");
    return false;
  }
  record = DialogWindow::RecordOf(window);
  if (!record)
  {
    state->SetEvalError(EvalForeign, "Current window is not controled by the script");
    return false;
  }
  return true;
}

GameValue RunEventCode(DialogWindow::Handle window, const GameValue &code, GameVarSpace &space, DialogRecord &record)
{
  GameState *state = record._state;
  space.DeclareLocal("___current_dialog");
  // Set in the code's own space, so code of a dialog opened from here names that dialog without
  // overwriting this one.
  space.Set("___current_dialog", GameValue(DialogValues::HandleText(window)), true);
  state->BeginContext(&space);
  ++record._depth;
  GameValue result = state->EvaluateCode(code, nullptr, state->GetCurrentNamespace());
  // A request is served when the procedure at its depth ends. With three running and a stop level
  // of 2, the end of the third leaves the request standing, the end of the second clears it, and
  // the first goes on. The test has to come before the decrement.
  if (record._depth == record._stopLevel) record._stopLevel = DialogLimits::NoStop;
  --record._depth;
  state->EndContext();
  return result;
}

bool ApplyEventResult(DialogWindow::Handle window, DialogRecord &record, const GameValue &result)
{
  if (result.GetType() == GameBool) return !result.GetBool();
  if (result.GetType() != GameArray) return false;
  GameValue names = result; // the controls' update may run code that drops the result
  for (const GameValue &name : names.GetArray())
    DialogWindow::UpdateControlsFromVariable(record, window, name.GetString());
  return true;
}

namespace
{
/// Runs a copy of the code (tables may change while it runs) in a space of its own.
bool RunAndApply(DialogWindow::Handle window, DialogRecord &record, GameValue code, const GameValue *thisValue,
                 bool thisReadOnly)
{
  GameVarSpace space(record._state->GetLocalVariables(), false);
  if (thisValue)
  {
    space.DeclareLocal("_this");
    space.Set("_this", *thisValue, thisReadOnly);
  }
  GameValue result = RunEventCode(window, code, space, record);
  return ApplyEventResult(window, record, result);
}
} // namespace

bool FireDialogEvent(DialogWindow::Handle window, int id, int code, const GameValue *thisValue, bool readBack)
{
  DialogRecord *record = DialogWindow::RecordOf(window);
  if (!record) return false;
  switch (code)
  {
  case DialogOnEnter:
    record->_focused = id;
    record->_changed = false;
    break;
  case DialogOnExit:
    // Leaving a changed control raises "onexitchanged" ahead of "onexit". The nested call clears
    // _changed even when the control has no such event, and its answer does not affect this one.
    if (id == record->_focused && record->_changed) FireDialogEvent(window, id, DialogOnExitChanged, nullptr, readBack);
    break;
  case DialogOnChange:
    if (id == record->_focused) record->_changed = true;
    break;
  case DialogOnExitChanged:
    record->_changed = false;
    break;
  default:
    break;
  }
  const DialogEvent *event = record->FindEvent(id, code);
  if (!event) return false;
  GameValue eventCode = event->_value;
  if (readBack) DialogWindow::ReadAllControlValues(window);
  return RunAndApply(window, *record, eventCode, thisValue, true);
}

bool RunInitEvent(DialogWindow::Handle window, DialogRecord &record)
{
  const DialogEvent *event = record.FindEvent(DialogEventTarget, DialogInit);
  if (!event) return false;
  GameValue code = event->_value;
  DialogWindow::ReadAllControlValues(window);
  return RunAndApply(window, record, code, nullptr, false);
}

bool CloseScriptDialog(DialogWindow::Handle window, DialogRecord &record, int code)
{
  // A result of false or an array keeps the dialog open; without the event it ends at once.
  if (const DialogEvent *event = record.FindEvent(DialogEventTarget, DialogOnExitDlg))
  {
    GameValue thisValue = GameValue(float(code));
    if (RunAndApply(window, record, event->_value, &thisValue, true)) return false;
  }
  EndScriptDialog(window, code);
  return true;
}

void EndScriptDialog(DialogWindow::Handle window, int code)
{
  // Depths count from 1 while code runs, so level 0 lies below them all and RunEventCode never
  // clears it: the request holds for every procedure still running on this dialog.
  if (DialogRecord *record = DialogWindow::RecordOf(window)) record->_stopLevel = 0;
  DialogWindow::EndModal(window, code);
}

bool RunDialogTimer(DialogWindow::Handle window, int id, uint32_t timeMs)
{
  DialogRecord *record = DialogWindow::RecordOf(window);
  if (!record) return false;
  DialogTimer key;
  key._id = id;
  const DialogTimer *timer = record->_timers.Find(key);
  if (!timer) return false;
  GameValue code = timer->_value;

  GameArrayType args;
  args.Add(GameValue(DialogValues::TimerName(id)));
  // Milliseconds become seconds: 2500 gives 2.5.
  args.Add(GameValue(float(double(timeMs) * 0.001)));
  GameVarSpace space(record->_state->GetLocalVariables(), false);
  space.DeclareLocal("_this");
  space.Set("_this", GameValue(args), false);
  GameValue result = RunEventCode(window, code, space, *record);
  if (result.GetBool()) return true;
  // Removed by key, since the code just run may have changed the table and left the pointer found
  // earlier stale.
  record->_timers.Remove(key);
  return false;
}

void RunDeferredChange(DialogWindow::Handle window, int id)
{
  DialogRecord *record = DialogWindow::RecordOf(window);
  if (!record) return;
  if (id == record->_focused) record->_changed = true;
  FireDialogEvent(window, id, DialogOnChange, nullptr, true);
}

void RunBrowseFilled(DialogWindow::Handle window, DialogRecord &record, int fieldId)
{
  // The change is handled here, so the mark goes first; otherwise leaving the field could raise
  // "onexitchanged" a second time.
  record._changed = false;
  const DialogEvent *event = record.FindEvent(fieldId, DialogOnExitChanged);
  if (!event) return;
  GameValue code = event->_value;
  DialogWindow::ReadAllControlValues(window);
  RunAndApply(window, record, code, nullptr, false);
}
