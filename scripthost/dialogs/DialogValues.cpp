/*
 * Turns description items, variables and control text into the numbers, style bits and strings
 * that windows need, and back again. ElementInt and ElementString supply defaults for missing
 * elements, and the trackbar and list-view style code builds on them. Text read from a control
 * goes through ReadTextValue, which may run script code. Timer names and handle texts have a
 * writer and a reader each, and the two must keep to the same format. Nothing is kept between
 * calls here; the state lives in the GameState passed in.
 */
#include "scripthost/dialogs/DialogValues.hpp"

#include "El/Evaluator/CoreTypes.hpp"
#include "El/Evaluator/GameState.hpp"
#include "scripthost/dialogs/DialogLimits.hpp"
#include "support/math/Math3D.hpp"
#include "support/base/NumberText.hpp"

#include <cmath>
#include <cstring>
#include <string>

namespace DialogValues
{

int Round(float value)
{
  return FastRoundToInt(value);
}

int ElementInt(const GameArrayType &item, int i)
{
  return i < item.Size() ? Round(item[i].GetScalar()) : 0;
}

RString ElementString(const GameArrayType &item, int i)
{
  return i < item.Size() ? item[i].GetString() : RString();
}

RString VariableText(GameState &state, const char *name)
{
  GameValue value = state.VarGet(name);
  if (value.IsNil()) return RString();
  if (value.GetType() == GameString) return value.GetString();
  return value.GetText();
}

GameValue ReadTextValue(GameState &state, const char *text, const GameValue &current, bool expressionAllowed)
{
  if (expressionAllowed && text[0] == '#')
  {
    GameVarSpace space(false);
    // The text after "#" runs with the local space as its context. EndContext has to come before
    // that space goes out of scope, so the result is held in value first.
    state.BeginContext(&space);
    GameValue value = state.Evaluate(text + 1);
    state.EndContext();
    return value;
  }
  // Only the type of current matters. When it is a number, "3,5" gives 3.5, while "abc" leaves end
  // at start and falls through to plain text.
  if (current.GetType() == GameScalar)
  {
    std::string number(text);
    for (char &c : number)
      if (c == ',') c = '.';
    const char *start = number.c_str();
    char *end = nullptr;
    double read = NumText::Strtod(start, &end);
    if (end != start) return GameValue(float(read));
  }
  return GameValue(RString(text));
}

Trackbar::Trackbar(const GameArrayType &item)
{
  min = item.Size() > 4 ? item[4].GetScalar() : 0.0f;
  max = item.Size() > 5 ? item[5].GetScalar() : 0.0f;
  ticks = ElementInt(item, 6);
  steps = ElementInt(item, 7);
}

int Trackbar::Position(float value) const
{
  if (max == min) return 0;
  // With min 0, max 10 and 20 steps, the value 2.5 gives position 5. A value outside min to max is
  // not limited to the steps here.
  float position = (value - min) * float(steps) / (max - min);
  if (!std::isfinite(position)) return 0;
  // 2147483520 is the largest float below 2^31, so the conversion to int cannot overflow.
  return int(std::nearbyint(std::fmax(-2147483648.0f, std::fmin(position, 2147483520.0f))));
}

float Trackbar::Value(int position) const
{
  if (steps == 0) return min;
  return min + (max - min) * float(position) / float(steps);
}

int Trackbar::Tick(int k) const
{
  if (ticks <= 1) return 0;
  // Five ticks over 10 steps stand at 0, 2, 5, 7 and 10, as the division drops fractions. The
  // product is taken in 64 bits so that it cannot overflow.
  return int(int64_t(k) * steps / (ticks - 1));
}

int ColumnWidth(const GameArrayType &item, int index, int columns, int clientWidth)
{
  if (item.Size() <= 5) return columns > 0 ? clientWidth / columns : 0;
  const GameArrayType &widths = item[5].GetArray();
  if (index >= widths.Size()) return 0;
  float width = widths[index].GetScalar();
  // The negated test sends NaN to 0 along with negative widths.
  if (!(width >= 0)) return 0;
  // Of 400 client pixels, 0.25 gives 100 and 1.5 gives 600, but 2 means two pixels.
  if (width < 2) return Round(width * float(clientWidth));
  return width < 4194304.0f ? Round(width) : 4194304;
}

int ColumnAlignment(const RString &title, RString &shown)
{
  const char *text = title.Data();
  int alignment = text[0] == '<' ? 0 : text[0] == '=' ? 1 : text[0] == '>' ? 2 : -1;
  shown = alignment < 0 ? title : RString(text + 1);
  return alignment < 0 ? 0 : alignment;
}

uint32_t ListViewExStyle(const GameArrayType &item, bool &singleSelection)
{
  uint32_t style = 0x4020; // full-row selection, label tips
  singleSelection = false;
  RString letters = ElementString(item, 6);
  for (const char *p = letters.Data(); *p; ++p)
  {
    switch (*p)
    {
    case 'g': case 'G': style |= 0x1; break;
    case 't': case 'T': style |= 0x8; break;
    case 'h': case 'H': style |= 0x800; break;
    case 'c': case 'C': style |= 0x1000; break;
    case '1': style |= 0x40; break;
    case '2': style |= 0x80; break;
    case 's': case 'S': singleSelection = true; break;
    default: break;
    }
  }
  return style;
}

uint32_t LabelStyle(int code)
{
  // Left, centred, right at the top; and left, centred, right centred vertically. Code
  // 6 would be an icon named by the text: it shows the text right-aligned instead.
  static const uint32_t styles[8] = {0x200, 0x000, 0x001, 0x002, 0x200, 0x201, 0x202, 0x000};
  // The mask keeps any code, negative ones included, inside the table of eight.
  return styles[code & 7];
}

uint32_t EditFlagStyle(int flags)
{
  static const uint32_t alignment[4] = {0x0, 0x0, 0x1, 0x2};
  uint32_t style = alignment[flags & 3];
  if (flags & 4) style |= 0x800;      // read-only
  if (flags & 8) style |= 0x20;       // password
  if (flags & 16) style |= 0x2000;    // digits only
  if (flags & 32) style |= 0x100080;  // horizontal scroll bar
  return style;
}

RString TimerName(int id)
{
  char text[16];
  // The unsigned cast carries negative IDs through: -1 becomes "TimerFFFFFFFF", which
  // ParseTimerName turns back into -1.
  NumText::Format(text, sizeof(text), "Timer%08X", unsigned(id));
  return RString(text);
}

bool ParseTimerName(const char *name, int &id)
{
  if (strncmp(name, "Timer", 5) != 0) return false;
  const char *digits = name + 5;
  char *end = nullptr;
  uint32_t value = NumText::Strtoul(digits, &end, 16);
  if (end == digits) return false;
  id = int(value);
  return true;
}

RString HandleText(uint32_t handle)
{
  char text[16];
  NumText::Format(text, sizeof(text), "%x", unsigned(handle));
  return RString(text);
}

uint32_t ParseHandleText(const char *text)
{
  return NumText::Strtoul(text, nullptr, 16);
}

uint32_t CurrentOwner(GameState *state)
{
  RString text = state->VarGet("___current_dialog").GetString();
  return text.IsEmpty() ? 0 : ParseHandleText(text);
}

int64_t DelayMilliseconds(float seconds)
{
  double ms = std::nearbyint(double(seconds * 1000.0f));
  // NaN fails this test as negatives do. The upper limit is compared as a double before the cast,
  // so infinity never reaches int64_t.
  if (!(ms > 0)) return 0;
  return ms > double(DialogLimits::MaxDelayMs) ? DialogLimits::MaxDelayMs : int64_t(ms);
}

} // namespace DialogValues
