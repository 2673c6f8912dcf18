#pragma once
// The value rules of the scripted dialogs that need no window: how a control's text
// becomes a script value, the trackbar and column arithmetic, the styles chosen by
// numbers of a description, timer names and the handle texts of "___current_dialog".

#include "El/Evaluator/GameValue.hpp"

#include <cstdint>

class GameState;

namespace DialogValues
{
/// A script number as an integer, rounded to the nearest (halves to even).
int Round(float value);
/// Element i of an item as a rounded number; 0 when the item is shorter.
int ElementInt(const GameArrayType &item, int i);
/// Element i's string value; "" when the item is shorter or it is no string.
RString ElementString(const GameArrayType &item, int i);

/// The text that shows a variable: a string as it is, another value in its text form,
/// "" for a missing or nil variable.
RString VariableText(GameState &state, const char *name);

/// The value a control's text gives to its variable. With expressionAllowed, a text
/// that begins with "#" is evaluated as one expression in a context of its own, and its
/// result is the value. Otherwise, when current is a number, the text read as a number
/// ("," taken as the decimal mark) gives a number; anything else stays text.
GameValue ReadTextValue(GameState &state, const char *text, const GameValue &current, bool expressionAllowed);

/// The numbers of an "htrackbar" or "vtrackbar" item: min (4), max (5), ticks (6),
/// steps (7).
struct Trackbar
{
  float min = 0, max = 0;
  int ticks = 0, steps = 0;

  explicit Trackbar(const GameArrayType &item);
  /// The slider position that shows value: 0 when min equals max.
  int Position(float value) const;
  /// The value of a slider position: min when there are no steps.
  float Value(int position) const;
  /// Tick k of ticks, from 0 to steps; a single tick stands at 0.
  int Tick(int k) const;
};

/// Width in pixels of column index of an "mclist" whose client width is clientWidth:
/// from element 5, a fraction of it below 2, pixels from 2 on, 0 below 0 or where the
/// list of widths has no entry; with no list at all the columns share the width.
int ColumnWidth(const GameArrayType &item, int index, int columns, int clientWidth);
/// A column title's alignment (0 left, 1 centre, 2 right) from its first character
/// "<", "=" or ">", which is then not shown.
int ColumnAlignment(const RString &title, RString &shown);
/// The extended list-view style of an "mclist" from its style letters (element 6), and
/// whether "S" asks for single selection.
uint32_t ListViewExStyle(const GameArrayType &item, bool &singleSelection);

/// The static style of an alignment code of "label" and "dynlabel".
uint32_t LabelStyle(int code);
/// The style bits of the edit flags of "textline" and "textarea".
uint32_t EditFlagStyle(int flags);

/// "Timer" and the ID as eight upper-case hexadecimal digits.
RString TimerName(int id);
/// Reads "Timer" (exactly) and hexadecimal digits; false when the name does not match.
bool ParseTimerName(const char *name, int &id);

/// The text of a window handle in "___current_dialog" ("%x").
RString HandleText(uint32_t handle);
/// The handle in such a text; 0 when it reads as none.
uint32_t ParseHandleText(const char *text);
/// The owner of a new window: the dialog whose code runs ("___current_dialog"), else 0.
/// Reads the variable without reporting anything; the handle is not checked further.
uint32_t CurrentOwner(GameState *state);

/// The milliseconds that "delay" sleeps for a time in seconds: none for a negative or
/// undefined time, at most DialogLimits::MaxDelayMs.
int64_t DelayMilliseconds(float seconds);
} // namespace DialogValues
