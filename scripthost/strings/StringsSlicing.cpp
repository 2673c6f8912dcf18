// "@": one element or character by a number, a run of them by a range [from] or
// [from, to]. Negative numbers count from the end; a negative "to" is a length.

#include "scripthost/strings/StringsLibrary.hpp"

#include "El/Evaluator/CoreTypes.hpp"
#include "El/Evaluator/GameDataBasic.hpp"
#include "El/Evaluator/GameState.hpp"
#include "support/math/FloatMath.hpp"

#include <cstdint>
#include <utility>

namespace
{
// The place of an index in a run of `length`: negative counts from the end; -1 when it
// falls outside.
int PlaceOf(const GameValue &index, int length)
{
  int64_t i = RoundToIntSaturated(index.GetScalar());
  if (i < 0) i += length;
  return i < 0 || i >= length ? -1 : int(i);
}

// The run [from, to) that a range array selects in a run of `length`. False, after a
// TYPE error, for a malformed range; `none` is set when from lies past the end (the
// result is then nil, with no error).
bool ReadRange(GameState *state, const GameValue &range, int length, int &from, int &to, bool &none)
{
  const GameArrayType &bounds = range.GetArray();
  if (bounds.Size() < 1 || bounds.Size() > 2)
  {
    state->SetEvalError(EvalType, "Array", "[from] or [from, to]");
    return false;
  }
  for (int i = 0; i < bounds.Size(); i++)
    if (bounds[i].GetType() != GameScalar)
    {
      state->TypeError(GameScalar, bounds[i].GetType());
      return false;
    }
  // 64 bits: "from - to" of two extreme numbers must not overflow.
  int64_t first = RoundToIntSaturated(bounds[0].GetScalar());
  int64_t last = bounds.Size() == 2 ? RoundToIntSaturated(bounds[1].GetScalar()) : length;
  none = false;
  if (first >= 0)
  {
    if (first >= length)
    {
      none = true;
      return true;
    }
    if (last < 0) last = first - last;
    if (last > length) last = length;
  }
  else
  {
    first += length;
    if (first < 0) first = 0;
    if (last < 0) last = first - last;
    if (last > length) last = length;
    if (last < first) std::swap(first, last);
  }
  from = int(first);
  to = last > first ? int(last) : int(first);
  return true;
}
} // namespace

namespace StringsHandlers
{

GameValue ArrayAt(GameState *, const GameValue &array, const GameValue &index)
{
  const GameArrayType &items = array.GetArray();
  int i = PlaceOf(index, items.Size());
  return i < 0 ? GameValue() : items[i];
}

GameValue StringAt(GameState *, const GameValue &text, const GameValue &index)
{
  RString value = text.GetString();
  int i = PlaceOf(index, value.GetLength());
  return GameValue(i < 0 ? RString() : RString(value.Data() + i, 1));
}

GameValue ArraySlice(GameState *state, const GameValue &array, const GameValue &range)
{
  const GameArrayType &items = array.GetArray();
  int from = 0, to = 0;
  bool none = false;
  if (!ReadRange(state, range, items.Size(), from, to, none) || none) return GameValue();
  GameValue result(new GameDataArray);
  GameArrayType &part = result.GetData()->GetArrayWritable();
  part.Realloc(to - from);
  for (int i = from; i < to; i++) part.Add(items[i]);
  return result;
}

GameValue StringSlice(GameState *state, const GameValue &text, const GameValue &range)
{
  RString value = text.GetString();
  int from = 0, to = 0;
  bool none = false;
  if (!ReadRange(state, range, value.GetLength(), from, to, none) || none) return GameValue();
  return GameValue(RString(value.Data() + from, to - from));
}

} // namespace StringsHandlers
