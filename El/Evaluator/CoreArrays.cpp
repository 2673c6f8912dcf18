// Handlers of the array commands: reading, searching, counting, joining and subtracting
// arrays, and "set" and "resize", which change the array object in place, so that every
// handle sharing the object sees the change.

#include "El/Evaluator/CoreLibrary.hpp"
#include "El/Evaluator/CoreTypes.hpp"
#include "El/Evaluator/EvalLimits.hpp"
#include "El/Evaluator/GameDataBasic.hpp"
#include "support/base/AppFrame.hpp"

#include <cmath>

namespace
{
// Index and count operands up to this are converted exactly; past it they are refused
// with the limit named, so that no script can make an array longer.
constexpr int MaxItems = EvalLimits::MaxArrayItems;

// The error of an index or count operand that is out of range: the limit named when the
// operand is past it, else the plain one.
void IndexError(GameState *state, float value)
{
  if (value >= float(MaxItems)) state->SetEvalError(EvalDivZero, MaxItems);
  else state->SetEvalError(EvalDivZero);
}

// The index of the first item equal to value, -1 when none.
int FindItem(const GameArrayType &items, const GameValue &value)
{
  for (int i = 0; i < items.Size(); i++)
    if (value.IsEqualTo(items[i])) return i;
  return -1;
}

// A new writable array with room for count items.
GameValue NewArray(int count)
{
  GameValue result(new GameDataArray);
  result.GetData()->GetArrayWritable().Realloc(count);
  return result;
}
} // namespace

namespace CoreHandlers
{

bool ArrayIndex(float value, int &index)
{
  if (!(std::fabs(value) <= float(MaxItems))) return false;
  index = int(std::nearbyint(value));
  return true;
}


bool CheckPair(GameState *state, const GameArrayType &pair, const GameType &first)
{
  if (pair.Size() != 2)
  {
    state->SetEvalError(EvalDim, pair.Size(), 2);
    return false;
  }
  if (pair[0].GetType() != first)
  {
    state->TypeError(first, pair[0].GetType());
    return false;
  }
  return true;
}

GameValue Select(GameState *state, const GameValue &array, const GameValue &index)
{
  const GameArrayType &items = array.GetArray();
  int i = 0;
  bool valid = ArrayIndex(index.GetScalar(), i);
  if (valid && i >= 0 && i < items.Size()) return items[i];
  if (valid && i == items.Size()) return GameValue();
  // An index of MaxItems or more names no item of any array.
  IndexError(state, index.GetScalar());
  return GameValue();
}

GameValue Set(GameState *state, const GameValue &array, const GameValue &element)
{
  const GameArrayType &pair = element.GetArray();
  if (!CheckPair(state, pair, GameScalar)) return GameValue();
  int index = 0;
  if (!ArrayIndex(pair[0].GetScalar(), index) || index < 0 || index >= MaxItems)
  {
    IndexError(state, pair[0].GetScalar());
    return GameValue();
  }
  GameData *data = array.GetData();
  if (data->IsReadOnly())
  {
    state->SetEvalError(EvalBadVar);
    return GameValue();
  }
  GameValue value = pair[1];
  GameArrayType &items = data->GetArrayWritable();
  if (items.Size() < index + 1) items.Resize(index + 1);
  if (ArrayContains(items, value))
  {
    Fail("Recursive array");
    state->SetEvalError(EvalDim);
    return GameValue();
  }
  items[index] = value;
  return GameValue();
}

GameValue Resize(GameState *state, const GameValue &array, const GameValue &count)
{
  GameData *data = array.GetData();
  if (data->IsReadOnly())
  {
    state->SetEvalError(EvalBadVar);
    return GameValue();
  }
  int n = 0;
  if (!ArrayIndex(count.GetScalar(), n) || n < 0)
  {
    IndexError(state, count.GetScalar());
    return GameValue();
  }
  data->GetArrayWritable().Resize(n);
  return GameValue();
}

GameValue Count(GameState *, const GameValue &array)
{
  return GameValue(float(array.GetArray().Size()));
}

GameValue In(GameState *, const GameValue &value, const GameValue &array)
{
  return GameValue(FindItem(array.GetArray(), value) >= 0);
}

GameValue Find(GameState *, const GameValue &array, const GameValue &value)
{
  return GameValue(float(FindItem(array.GetArray(), value)));
}

GameValue ArrayAdd(GameState *, const GameValue &a, const GameValue &b)
{
  const GameArrayType &left = a.GetArray();
  const GameArrayType &right = b.GetArray();
  GameValue result = NewArray(left.Size() + right.Size());
  GameArrayType &items = result.GetData()->GetArrayWritable();
  for (int i = 0; i < left.Size(); i++) items.Add(left[i]);
  for (int i = 0; i < right.Size(); i++) items.Add(right[i]);
  return result;
}

// Every occurrence goes; arrays never equal anything, so they always stay.
GameValue ArraySubtract(GameState *, const GameValue &a, const GameValue &b)
{
  const GameArrayType &left = a.GetArray();
  const GameArrayType &right = b.GetArray();
  GameValue result = NewArray(left.Size());
  GameArrayType &items = result.GetData()->GetArrayWritable();
  for (int i = 0; i < left.Size(); i++)
  {
    bool removed = false;
    for (int j = 0; j < right.Size() && !removed; j++) removed = left[i].IsEqualTo(right[j]);
    if (!removed) items.Add(left[i]);
  }
  return result;
}

} // namespace CoreHandlers
