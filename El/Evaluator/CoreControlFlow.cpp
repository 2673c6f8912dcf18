// Handlers of the branches: if / then / else / exitWith, switch / case / ":" / default,
// with ... do, and call. A first operator builds a helper value that the next one of the
// same statement consumes; code blocks run in scopes and contexts of their own, and an
// error inside a block stays in the block's context, where it is reported.

#include "El/Evaluator/CoreLibrary.hpp"
#include "El/Evaluator/CoreTypes.hpp"
#include "El/Evaluator/GameDataHelpers.hpp"

namespace
{
const char SwitchVariable[] = "___switch";


// The switch value of the running switch block, or null. Outside a switch block the
// variable reads nil; a value of another type, which only a script that assigned it can
// have put there, is a type error and is never taken for a switch value.
GameDataSwitch *RunningSwitch(GameState *state, GameValue &holder)
{
  holder = state->VarGet(SwitchVariable);
  if (holder.IsNil()) return nullptr;
  if (holder.GetType() != GameSwitch)
  {
    state->TypeError(GameSwitch, holder.GetType());
    holder = GameValue();
    return nullptr;
  }
  return static_cast<GameDataSwitch *>(holder.GetData());
}
} // namespace

namespace CoreHandlers
{

void SetOwnVariable(GameVarSpace &space, const ScriptName &name, const GameValue &value, bool readOnly)
{
  space.SetLocal(name, value, readOnly);
}

bool CheckCodeItems(GameState *state, const GameValue &array, int count)
{
  const GameArrayType &items = array.GetArray();
  if (items.Size() != count)
  {
    state->SetEvalError(EvalDim, items.Size(), count);
    return false;
  }
  for (int i = 0; i < count; i++)
  {
    if (items[i].GetType() != GameCode)
    {
      state->TypeError(GameCode, items[i].GetType());
      return false;
    }
  }
  return true;
}

GameValue RunBlock(GameState *state, const GameValue &code)
{
  GameVarSpace space(state->GetLocalVariables(), false);
  state->BeginContext(&space);
  GameValue value = state->EvaluateCode(code, nullptr, state->GetCurrentNamespace());
  state->EndContext();
  return value;
}

GameValue If(GameState *, const GameValue &condition)
{
  return MakeGameValue<GameDataIf>(condition.GetBool());
}

GameValue Then(GameState *state, const GameValue &ifValue, const GameValue &code)
{
  if (!ifValue.GetBool()) return GameValue();
  return RunBlock(state, code);
}

// Both items are checked before either runs.
GameValue ThenElse(GameState *state, const GameValue &ifValue, const GameValue &codes)
{
  if (!CheckCodeItems(state, codes, 2)) return GameValue();
  const GameArrayType &items = codes.GetArray();
  GameValue chosen = items[ifValue.GetBool() ? 0 : 1];
  return RunBlock(state, chosen);
}

GameValue Else(GameState *state, const GameValue &ifCode, const GameValue &elseCode)
{
  GameValue pair = state->CreateGameValue(GameArray);
  if (!pair.GetData()) return pair;
  GameArrayType &items = pair.GetData()->GetArrayWritable();
  items.Realloc(2);
  items.Add(ifCode);
  items.Add(elseCode);
  return pair;
}

// The scope in which exitWith stands stops after this statement.
GameValue ExitWith(GameState *state, const GameValue &ifValue, const GameValue &code)
{
  if (!ifValue.GetBool()) return GameValue();
  GameVarSpace *scope = state->GetLocalVariables();
  GameValue value = RunBlock(state, code);
  if (scope) scope->_break = true;
  return value;
}

GameValue Switch(GameState *, const GameValue &value)
{
  return MakeGameValue<GameDataSwitch>(value);
}

GameValue SwitchDo(GameState *state, const GameValue &switchValue, const GameValue &block)
{
  GameVarSpace space(state->GetLocalVariables(), false);
  static const ScriptName switchName(SwitchVariable);
  CoreHandlers::SetOwnVariable(space, switchName, switchValue, false);
  state->BeginContext(&space);
  state->EvaluateCode(block, nullptr, state->GetCurrentNamespace());
  state->EndContext();

  const GameVariable &var = space._vars.Get(SwitchVariable);
  if (!space._vars.NotNull(var) || var._value.IsNil())
  {
    state->SetEvalError(EvalForeign, "Invalid switch block");
    return GameValue();
  }
  if (var._value.GetType() != GameSwitch)
  {
    state->SetEvalError(EvalForeign, "Unable to evaluate switch block");
    return GameValue();
  }
  GameValue holder = var._value;
  const GameDataSwitch *chosen = static_cast<const GameDataSwitch *>(holder.GetData());
  return RunBlock(state, chosen->_state == GameDataSwitch::BlockChosen ? chosen->_code : chosen->_defaultCode);
}

// The first matching label wins; later labels compare nothing.
GameValue Case(GameState *state, const GameValue &value)
{
  GameValue holder;
  GameDataSwitch *running = RunningSwitch(state, holder);
  if (running && running->_state == GameDataSwitch::NoMatch && running->_value.IsEqualTo(value))
    running->_state = GameDataSwitch::Matched;
  return holder;
}

GameValue CaseColon(GameState *state, const GameValue &caseValue, const GameValue &code)
{
  if (caseValue.GetType() != GameSwitch) return GameValue();
  GameDataSwitch *label = static_cast<GameDataSwitch *>(caseValue.GetData());
  if (label->_state != GameDataSwitch::Matched) return GameValue();
  label->_code = code;
  label->_state = GameDataSwitch::BlockChosen;
  if (GameVarSpace *scope = state->GetLocalVariables()) scope->_break = true;
  return GameValue();
}

GameValue Default(GameState *state, const GameValue &code)
{
  GameValue holder;
  if (GameDataSwitch *running = RunningSwitch(state, holder)) running->_defaultCode = code;
  return code;
}

GameValue With(GameState *, const GameValue &ns)
{
  return MakeGameValue<GameDataWith>(ns.GetNamespace());
}

GameValue WithDo(GameState *state, const GameValue &with, const GameValue &code)
{
  const GameDataWith *value = static_cast<const GameDataWith *>(with.GetData());
  GameDataNamespace *previous = state->SwitchNamespace(value->_namespace.GetRef());
  RunBlock(state, code);
  state->SwitchNamespace(previous);
  return GameValue();
}

GameValue Call(GameState *state, const GameValue &code)
{
  return RunBlock(state, code);
}

GameValue RunBlockWith(GameState *state, const GameValue &code, const ScriptName &name, const GameValue &value,
                       bool readOnly)
{
  GameVarSpace space(state->GetLocalVariables(), false);
  state->BeginContext(&space);
  SetOwnVariable(space, name, value, readOnly);
  GameValue result = state->EvaluateCode(code, nullptr, state->GetCurrentNamespace());
  state->EndContext();
  return result;
}

GameValue CallWith(GameState *state, const GameValue &pars, const GameValue &code)
{
  static const ScriptName thisName("_this");
  return RunBlockWith(state, code, thisName, pars, true);
}

} // namespace CoreHandlers
