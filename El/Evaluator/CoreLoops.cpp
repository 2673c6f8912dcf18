// Handlers of the loops: while ... do, both forms of for, forEach and count with a
// condition. "for", "forEach" and "count" run every round in one context and one local
// space; "while" gives its condition and its body fresh scopes each round.

#include "El/Evaluator/CoreLibrary.hpp"
#include "El/Evaluator/CoreTypes.hpp"
#include "El/Evaluator/GameDataHelpers.hpp"
#include "support/base/AppFrame.hpp"

namespace
{
const char CounterStuckText[] = "The counter of a for loop no longer moves";


GameDataForClass *ForData(const GameValue &value)
{
  return static_cast<GameDataForClass *>(value.GetData());
}

// for "name" from a to b step s do {body}. The end grows by half a step so that the end
// value itself is reached despite rounding.
GameValue CountedFor(GameState *state, GameDataForClass *loop, const GameValue &body)
{
  loop->_to = float(double(loop->_to) + double(loop->_step) * 0.5);
  RString lower = loop->_varName;
  lower.Lower();
  ScriptName name(lower);
  float step = loop->_step;
  GameState::PreparedCode code;
  state->PrepareCode(body, code);

  GameVarSpace space(state->GetLocalVariables(), false);
  state->BeginContext(&space);
  GameValue result;
  bool stuck = false;
  // The counter's variable while the space holds nothing else: the next round sets it
  // there, as declaring and setting it would.
  GameVariable *counter = nullptr;
  for (float i = loop->_from; step >= 0.0f ? loop->_to > i : loop->_to < i;)
  {
    if (counter)
    {
      counter->_value = GameValue(i);
      counter->_readOnly = false;
    }
    else CoreHandlers::SetOwnVariable(space, name, GameValue(i), false);
    result = state->EvaluateCode(code, nullptr, state->GetCurrentNamespace());
    if (space._break) break;
    // An error stays in this context, so the later rounds could only run on empty
    // (and with a step of 0 they would never end): leave at once.
    if (state->GetLastError() != EvalOK)
    {
      result.Free();
      break;
    }
    GameVariable *var = space._vars.FindInterned(name.Text(), name.Hash());
    if (!var || var->_value.IsNil()) break;
    float current = var->_value.GetScalar();
    // The next round starts with the counter alone: when the body made no variables of
    // its own, the counter stays where it is and only takes its next value.
    counter = var;
    if (space._vars.NItems() != 1)
    {
      space._vars.Clear();
      counter = nullptr;
    }
    float next = float(double(current) + double(step));
    // Past 2^24 a step of 1 no longer changes a float: the loop would never end. A step
    // of 0 is the script's choice (its body moves the counter).
    if (next == current && step != 0.0f)
    {
      stuck = true;
      break;
    }
    i = next;
  }
  state->EndContext();
  if (stuck)
  {
    ErrorMessage("%s", CounterStuckText);
    state->SetEvalError(EvalForeign, CounterStuckText);
  }
  return result;
}

// for [{init}, {condition}, {update}] do {body}. The variables of the init code outlive
// the loop in the caller's scope.
GameValue ArrayFor(GameState *state, GameDataForClass *loop, const GameValue &body)
{
  GameDataNamespace *ns = state->GetCurrentNamespace();
  {
    GameVarSpace initSpace(state->GetLocalVariables(), false);
    state->BeginContext(&initSpace);
    state->EvaluateCode(loop->_initCode, nullptr, ns);
    state->EndContext();
    state->CopyVariables(initSpace._vars);
  }

  GameState::PreparedCode condition, update, code;
  state->PrepareCode(loop->_conditionCode, condition);
  state->PrepareCode(loop->_updateCode, update);
  state->PrepareCode(body, code);
  GameVarSpace space(state->GetLocalVariables(), false);
  state->BeginContext(&space);
  GameValue result;
  // An error in the body or the update stays in this context: the next condition gives
  // nothing and ends the loop.
  while (state->EvaluateCode(condition, nullptr, ns).GetBool())
  {
    result = state->EvaluateCode(code, nullptr, ns);
    state->EvaluateCode(update, nullptr, ns);
    if (space._break) break;
    space._vars.Clear();
  }
  state->EndContext();
  return result;
}

// Runs code once per item of array with _x set (read-only); the array is read anew each
// round, so items the code appends are visited too. With a counter, the code is a
// condition and true results are counted. False when the loop ended on an error or a
// break.
bool WalkArray(GameState *state, const GameValue &block, const GameValue &array, int *counter)
{
  GameState::PreparedCode code;
  state->PrepareCode(block, code);
  GameDataNamespace *ns = state->GetCurrentNamespace();
  GameVarSpace space(state->GetLocalVariables(), false);
  state->BeginContext(&space);
  bool complete = true;
  for (int i = 0; i < array.GetArray().Size(); i++)
  {
    GameValue item = array.GetArray()[i];
    static const ScriptName itemName("_x");
    CoreHandlers::SetOwnVariable(space, itemName, item, true);
    if (counter)
    {
      if (state->EvaluateCodeBool(code, nullptr, ns)) (*counter)++;
    }
    else state->EvaluateCode(code, nullptr, ns);
    if (state->GetLastError() != EvalOK || space._break)
    {
      complete = false;
      break;
    }
  }
  state->EndContext();
  return complete;
}
} // namespace

namespace CoreHandlers
{

GameValue While(GameState *, const GameValue &condition)
{
  return MakeGameValue<GameDataWhile>(condition.GetData());
}

GameValue WhileDo(GameState *state, const GameValue &whileValue, const GameValue &code)
{
  const GameDataWhile *loop = static_cast<const GameDataWhile *>(whileValue.GetData());
  GameState::PreparedCode condition, body;
  state->PrepareCode(GameValue(loop->_code.GetRef()), condition);
  state->PrepareCode(code, body);
  GameDataNamespace *ns = state->GetCurrentNamespace();
  int limit = state->GetMaxWhileIterations();
  for (int round = 0;; round++)
  {
    // Tested before the condition: the body runs at most limit times.
    if (limit != 0 && round >= limit)
    {
      ErrorMessage("Max iteration count exceeded in while loop");
      state->SetEvalError(EvalGen);
      break;
    }
    bool holds;
    {
      GameVarSpace space(state->GetLocalVariables(), false);
      state->BeginContext(&space);
      GameValue value = state->EvaluateCode(condition, nullptr, ns);
      // Raised in the condition's context, which is popped unreported.
      if (value.GetType().Intersects(GameBool)) holds = value.GetBool();
      else
      {
        state->TypeError(GameBool, value.GetType());
        holds = false;
      }
      state->EndContext();
    }
    if (!holds) break;
    bool stop;
    {
      GameVarSpace space(state->GetLocalVariables(), false);
      state->BeginContext(&space);
      state->EvaluateCode(body, nullptr, ns);
      stop = state->GetLastError() != EvalOK || space._break;
      state->EndContext();
    }
    if (stop) break;
  }
  return GameValue();
}

GameValue ForVar(GameState *, const GameValue &name)
{
  return MakeGameValue<GameDataForClass>(name.GetString());
}

GameValue ForArray(GameState *state, const GameValue &codes)
{
  if (!CheckCodeItems(state, codes, 3)) return GameValue();
  const GameArrayType &items = codes.GetArray();
  GameValue value = MakeGameValue<GameDataForClass>();
  GameDataForClass *loop = ForData(value);
  loop->_initCode = items[0];
  loop->_conditionCode = items[1];
  loop->_updateCode = items[2];
  return value;
}

GameValue ForFrom(GameState *, const GameValue &forValue, const GameValue &number)
{
  ForData(forValue)->_from = number.GetScalar();
  return forValue;
}

GameValue ForTo(GameState *, const GameValue &forValue, const GameValue &number)
{
  ForData(forValue)->_to = number.GetScalar();
  return forValue;
}

GameValue ForStep(GameState *, const GameValue &forValue, const GameValue &number)
{
  ForData(forValue)->_step = number.GetScalar();
  return forValue;
}

// The form is chosen by the update code: with one, the array form runs.
GameValue ForDo(GameState *state, const GameValue &forValue, const GameValue &code)
{
  GameDataForClass *loop = ForData(forValue);
  if (!loop->_updateCode.GetString().IsEmpty()) return ArrayFor(state, loop, code);
  return CountedFor(state, loop, code);
}

GameValue ForEach(GameState *state, const GameValue &code, const GameValue &array)
{
  WalkArray(state, code, array, nullptr);
  return GameValue();
}

GameValue CountIf(GameState *state, const GameValue &condition, const GameValue &array)
{
  int counter = 0;
  if (!WalkArray(state, condition, array, &counter)) return GameValue();
  return GameValue(float(counter));
}

} // namespace CoreHandlers
