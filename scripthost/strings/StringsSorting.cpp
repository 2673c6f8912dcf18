// "sortBy": sorts an array with a comparison written as code, which sees the two
// elements as _x and _y and answers a number, negative when _x sorts first (a Boolean
// reads as 1 or 0). Any other answer is a type error, and the array stays as it was.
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

#include <utility>

namespace
{
/// Ranges waiting on the sort's stack. The larger part of each partition waits and the
/// smaller one (at most half) goes on, so the stack holds fewer than log2(count) ranges:
/// 30 serve every array an int can count.
constexpr int SortStackSize = 30;
/// Ranges of at most this many elements are sorted by selection.
constexpr int SmallRangeSize = 8;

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

// Selection sort of items[lo..hi]: the largest goes to the end, the first of equal ones
// staying the candidate.
void SortSmallRange(GameValue *items, int lo, int hi, CodeBlockComparator &compare)
{
  for (; hi > lo; hi--)
  {
    int largest = lo;
    for (int i = lo + 1; i <= hi; i++)
      if (compare(items[i], items[largest]) > 0) largest = i;
    std::swap(items[largest], items[hi]);
  }
}

// Quicksort without recursion: the middle element is the pivot, the larger part of
// each partition waits on the stack.
void SortArray(GameValue *items, int count, CodeBlockComparator &compare)
{
  if (count < 2) return;
  int loStack[SortStackSize], hiStack[SortStackSize];
  int depth = 0;
  int lo = 0, hi = count - 1;
  for (;;)
  {
    int size = hi - lo + 1;
    bool next = false; // a part to go on with was chosen
    if (size <= SmallRangeSize) SortSmallRange(items, lo, hi, compare);
    else
    {
      std::swap(items[lo + size / 2], items[lo]);
      int loguy = lo, higuy = hi + 1;
      for (;;)
      {
        do loguy++;
        while (loguy <= hi && compare(items[loguy], items[lo]) <= 0);
        do higuy--;
        while (higuy > lo && compare(items[higuy], items[lo]) >= 0);
        if (higuy < loguy) break;
        std::swap(items[loguy], items[higuy]);
      }
      std::swap(items[lo], items[higuy]);

      // Parts lo..higuy-1 and loguy..hi: the larger waits, the smaller goes on.
      int leftLo = lo, leftHi = higuy - 1, rightLo = loguy, rightHi = hi;
      bool leftLarger = leftHi - leftLo >= rightHi - rightLo;
      int waitLo = leftLarger ? leftLo : rightLo, waitHi = leftLarger ? leftHi : rightHi;
      int goLo = leftLarger ? rightLo : leftLo, goHi = leftLarger ? rightHi : leftHi;
      if (waitLo < waitHi)
      {
        loStack[depth] = waitLo;
        hiStack[depth] = waitHi;
        depth++;
      }
      if (goLo < goHi)
      {
        lo = goLo;
        hi = goHi;
        next = true;
      }
    }
    if (next) continue;
    if (depth == 0) return;
    depth--;
    lo = loStack[depth];
    hi = hiStack[depth];
  }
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
