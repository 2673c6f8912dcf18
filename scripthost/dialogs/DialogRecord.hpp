#pragma once
// The record of one running script dialog: its bound controls, its events and its
// timers, and the state of the event machinery. "dialogBox" builds it while it reads the
// description and destroys it when the dialog has ended; the dialog window carries it
// as its user data in between.

#include "El/Evaluator/GameValue.hpp"
#include "Es/Containers/BTree.hpp"
#include "scripthost/dialogs/DialogLimits.hpp"

class GameState;

/// What raises an event; the numbers are those of the event table's keys.
enum DialogEventCode
{
  DialogOnEnter = 0,
  DialogOnExit = 1,
  DialogOnChange = 2,
  DialogOnClick = 3,
  DialogOnDblClick = 4,
  DialogOnRClick = 5,
  DialogOnRDblClick = 6,
  DialogOnExitChanged = 7,
  DialogInit = 8,
  DialogOnExitDlg = 9,
};

/// The control ID of the dialog's own events ("init", "onexitdlg").
constexpr int DialogEventTarget = -1;

/// A control bound to a variable, or a button with a "#" name.
struct DialogControl
{
  int _id = 0;
  RString _name;
  /// The item of the description, keyword at element 0.
  GameArrayType _desc;

  RString Keyword() const { return _desc.Size() > 0 ? _desc[0].GetString() : RString(); }
};

struct DialogEvent
{
  int _id = 0;
  int _code = 0;
  GameValue _value; ///< its string value is the code to run
};

struct DialogTimer
{
  int _id = 0;
  GameValue _value;
};

struct DialogControlOrder
{
  int operator()(const DialogControl &a, const DialogControl &b) const { return (a._id > b._id) - (a._id < b._id); }
};
struct DialogEventOrder
{
  int operator()(const DialogEvent &a, const DialogEvent &b) const
  {
    if (a._code != b._code) return a._code < b._code ? -1 : 1;
    return (a._id > b._id) - (a._id < b._id);
  }
};
struct DialogTimerOrder
{
  int operator()(const DialogTimer &a, const DialogTimer &b) const
  {
    return (uint32_t(a._id) > uint32_t(b._id)) - (uint32_t(a._id) < uint32_t(b._id));
  }
};

typedef BTree<DialogControl, DialogControlOrder> DialogControlTable;
typedef BTreeIterator<DialogControl, DialogControlOrder> DialogControlWalk;
typedef BTree<DialogEvent, DialogEventOrder> DialogEventTable;
typedef BTree<DialogTimer, DialogTimerOrder> DialogTimerTable;

class DialogRecord
{
public:
  DialogControlTable _controls{DialogLimits::TableDegree};
  DialogEventTable _events{DialogLimits::TableDegree};
  DialogTimerTable _timers{DialogLimits::TableDegree};
  GameState *_state = nullptr;
  bool _changed = false;
  int32_t _depth = 0;
  int32_t _stopLevel = DialogLimits::NoStop;
  int32_t _focused = DialogLimits::NoFocus;

  explicit DialogRecord(GameState *state) : _state(state) {}
  DialogRecord(const DialogRecord &) = delete;
  DialogRecord &operator=(const DialogRecord &) = delete;

  const DialogControl *FindControl(int id) const;
  /// The event of a control (DialogEventTarget for the dialog's own), or null.
  const DialogEvent *FindEvent(int id, int code) const;
};
