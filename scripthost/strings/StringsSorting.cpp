// "sortBy": sorts an array with a comparison written as code, which sees the two
// elements as _x and _y and answers a number, negative when _x sorts first (a Boolean
// reads as 1 or 0, so {_x > _y} sorts from the smallest up and {_x < _y}, which answers
// 1 when _x is the smaller, from the largest down). Any other answer is a type error,
// and the array stays as it was.
//
// The sort works on a copy of the elements and puts the sorted copy back into the
// array afterwards: the comparison code is a script and may change the very array
// being sorted (resize it, set its elements), which must not pull the storage from
// under the sort. Whatever the code did to the array is replaced by the sorted elements.

#include "scripthost/strings/StringsLibrary.hpp"

#include "El/Evaluator/CoreTypes.hpp"
#include "El/Evaluator/GameDataBasic.hpp"
#include "El/Evaluator/GameState.hpp"
#include "support/math/FloatMath.hpp"

#include <algorithm>
#include <utility>
#include <vector>

namespace
{
class CodeBlockComparator
{
  GameState *_state;
  GameValue _code;
  bool _failed = false;
  /// The type of an answer that was neither a number nor a Boolean, once one came.
  RString _wrongAnswer;

public:
  CodeBlockComparator(GameState *state, const GameValue &code) : _state(state), _code(code) {}

  const RString &WrongAnswer() const { return _wrongAnswer; }

  // The code's answer for (a, b), rounded; 0 without evaluating once a comparison has
  // failed (an error, or a command that left the scope), so a failing sort ends quickly.
  int operator()(const GameValue &a, const GameValue &b)
  {
    if (_failed) return 0;
    GameVarSpace space(_state->GetLocalVariables(), false);
    _state->BeginContext(&space);
    _state->VarSetLocal("_x", a, true);
    _state->VarSetLocal("_y", b, true);
    GameValue answer = _state->EvaluateCode(_code);
    if (_state->GetLastError() != EvalOK || space._break)
    {
      _failed = true;
      _state->EndContext();
      return 0;
    }
    _state->EndContext();
    const GameType &type = answer.GetType();
    if (!answer.GetData() || (type != GameScalar && type != GameBool))
    {
      _failed = true;
      _wrongAnswer = answer.GetData() ? _state->GetTypeName(type) : RString("Nothing");
      return 0;
    }
    return RoundToIntSaturated(answer.GetScalar());
  }
};

// Bottom-up merge sort: runs of 1, 2, 4, ... elements merged pairwise into the spare
// buffer and back. Each merge asks at most one comparison per element it places, so the
// whole sort asks at most count * ceil(log2 count) of them, whatever they answer: an
// answer that contradicts an earlier one (a code that is no order) only gives some
// order, never more work. An element of the right run goes first only when the code
// says the left one sorts after it (a positive answer), so equal elements keep their
// order (the sort is stable).
void SortArray(GameValue *items, int count, CodeBlockComparator &compare)
{
  if (count < 2) return;
  std::vector<GameValue> spare(static_cast<size_t>(count));
  GameValue *from = items, *to = spare.data();
  for (int width = 1; width < count; width = width > count / 2 ? count : width * 2)
  {
    for (int lo = 0; lo < count; lo += 2 * width)
    {
      const int mid = std::min(lo + width, count), hi = std::min(lo + 2 * width, count);
      int i = lo, j = mid, k = lo;
      while (i < mid && j < hi) to[k++] = compare(from[i], from[j]) > 0 ? from[j++] : from[i++];
      while (i < mid) to[k++] = from[i++];
      while (j < hi) to[k++] = from[j++];
    }
    std::swap(from, to);
  }
  if (from != items) std::copy(from, from + count, items);
}
} // namespace

namespace StringsHandlers
{

GameValue SortBy(GameState *state, const GameValue &array, const GameValue &code)
{
  GameData *data = array.GetData();
  if (!data || !data->IsArray()) return GameValue(new GameDataArray);
  GameArrayType sorted(data->GetArray());
  CodeBlockComparator compare(state, code);
  SortArray(sorted.Data(), sorted.Size(), compare);
  if (!compare.WrongAnswer().IsEmpty())
  {
    state->SetEvalError(EvalType, RString::Format("the comparison gave %s where Number (negative when _x sorts "
                                                  "first) or Boolean is expected",
                                                  compare.WrongAnswer().Data()));
    return GameValue();
  }
  // Every handle that shares the array sees the new order.
  data->GetArrayWritable().Copy(sorted.Data(), sorted.Size());
  return GameValue(sorted);
}

} // namespace StringsHandlers
