// Handlers of the array commands that the interpreter's own behaviour rests on:
// "select" reads an item, "set" changes the array object in place, so that every
// handle sharing the object sees the change.

#include "El/Evaluator/CoreHandlers.hpp"
#include "El/Evaluator/CoreTypes.hpp"
#include "El/Evaluator/GameDataBasic.hpp"
#include "support/AppFrame.hpp"

#include <cmath>

namespace
{
// Indexes of this magnitude or more cannot be told apart after rounding; they are out
// of range.
constexpr float MaxIndexMagnitude = 4194304.0f;

// An index operand: rounded to the nearest whole number, halves to the even neighbour.
// False (out of range) for a NaN or a magnitude too large to convert exactly.
bool ArrayIndex(float value, int &index)
{
  if (!(std::fabs(value) < MaxIndexMagnitude)) return false;
  index = int(std::nearbyint(value));
  return true;
}
} // namespace

namespace CoreHandlers
{

GameValue Select(GameState *state, const GameValue &array, const GameValue &index)
{
  const GameArrayType &items = array.GetArray();
  int i = 0;
  bool valid = ArrayIndex(index.GetScalar(), i);
  if (valid && i >= 0 && i < items.Size()) return items[i];
  if (valid && i == items.Size()) return GameValue();
  state->SetEvalError(EvalDivZero);
  return GameValue();
}

GameValue Set(GameState *state, const GameValue &array, const GameValue &element)
{
  const GameArrayType &pair = element.GetArray();
  if (pair.Size() != 2)
  {
    state->SetEvalError(EvalDim, pair.Size(), 2);
    return GameValue();
  }
  if (pair[0].GetType() != GameScalar)
  {
    state->TypeError(GameScalar, pair[0].GetType());
    return GameValue();
  }
  int index = 0;
  if (!ArrayIndex(pair[0].GetScalar(), index) || index < 0)
  {
    state->SetEvalError(EvalDivZero);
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

} // namespace CoreHandlers
