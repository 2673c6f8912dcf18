// Handlers of structured exceptions (try / catch / throw), named scopes (scopeName,
// breakTo, breakOut), explicit locals (private), the variables of a namespace value
// (setVariable, getVariable), the undefined-variable test (isNil), nil and halt.
//
// They work through the break flags of the local variable spaces: a flagged block stops
// after its current statement, and so does every loop whose body is flagged.

#include "El/Evaluator/CoreLibrary.hpp"
#include "El/Evaluator/CoreTypes.hpp"
#include "El/Evaluator/GameDataHelpers.hpp"
#include "support/base/AppFrame.hpp"

namespace
{
const char ExceptionVariable[] = "_exception";

// Declares one name given to private; false (and NAMESPACE) when it is not a local name.
bool DeclarePrivate(GameState *state, const RString &name)
{
  if (name[0] != '_')
  {
    state->SetEvalError(EvalNamespace);
    return false;
  }
  state->DeclareLocal(name);
  return true;
}

// Sets the break flag of the spaces of contexts from index first to the current one,
// stopping at a context without a space.
void BreakContexts(GameState *state, int first)
{
  for (int i = first; i < state->GetContextCount(); i++)
  {
    GameVarSpace *space = state->GetContextAt(i)->_localVariables;
    if (!space) break;
    space->_break = true;
  }
}

GameValue BreakScope(GameState *state, const GameValue &name, bool leaveScope)
{
  int found = state->FindScope(name.GetString());
  if (found < 0)
  {
    state->SetEvalError(EvalScopeNotFound, name.GetString());
    return GameValue();
  }
  BreakContexts(state, leaveScope ? found : found + 1);
  return GameValue();
}

RString LowerName(const RString &name)
{
  RString lower = name;
  lower.Lower();
  return lower;
}
} // namespace

namespace CoreHandlers
{

GameValue Try(GameState *state, const GameValue &code)
{
  return MakeGameValue<GameDataException>(state->GetLocalVariables(), code);
}

// The exception value is usable only in the scope where try made it. The try block runs
// with it as the active handler; the previous handler is back before the catch block
// runs, so a throw from there goes to the enclosing try.
GameValue Catch(GameState *state, const GameValue &tryValue, const GameValue &code)
{
  GameDataException *exception = static_cast<GameDataException *>(tryValue.GetData());
  GameVarSpace *scope = state->GetLocalVariables();
  if (scope != exception->_scope)
  {
    state->SetEvalError(EvalInvalidTryBlock);
    return GameValue();
  }
  GameDataException *previous = state->GetTryHandler();
  state->SetTryHandler(exception);
  GameValue result = RunBlock(state, exception->_code);
  state->SetTryHandler(previous);
  static const ScriptName exceptionName(ExceptionVariable);
  if (exception->_thrown) result = RunBlockWith(state, code, exceptionName, exception->_value, false);
  return result;
}

GameValue Throw(GameState *state, const GameValue &value)
{
  if (!state->Throw(value)) state->SetEvalError(EvalUnhandledException, value.GetText().Data());
  return GameValue();
}

// Naming a scope again with its own name is allowed; another name is an error (names
// compare byte for byte).
GameValue ScopeName(GameState *state, const GameValue &name)
{
  GameVarSpace *space = state->GetLocalVariables();
  if (!space)
  {
    state->SetEvalError(EvalNamespace);
    return GameValue();
  }
  RString newName = name.GetString();
  if (!space->_scopeName.IsEmpty() && space->_scopeName != newName)
  {
    state->SetEvalError(EvalScopeNameDefinedTwice);
    return GameValue();
  }
  space->_scopeName = newName;
  return GameValue();
}

// The named scope goes on with its next statement.
GameValue BreakTo(GameState *state, const GameValue &name)
{
  return BreakScope(state, name, false);
}

// The named scope ends too.
GameValue BreakOut(GameState *state, const GameValue &name)
{
  return BreakScope(state, name, true);
}

// A name, or an array of names; declaring stops at the first bad item.
GameValue Private(GameState *state, const GameValue &names)
{
  if (names.GetType() == GameString)
  {
    DeclarePrivate(state, names.GetString());
    return GameValue();
  }
  const GameArrayType &items = names.GetArray();
  for (int i = 0; i < items.Size(); i++)
  {
    if (items[i].GetType() != GameString)
    {
      state->TypeError(GameString, items[i].GetType());
      break;
    }
    if (!DeclarePrivate(state, items[i].GetString())) break;
  }
  return GameValue();
}

GameValue SetVariable(GameState *state, const GameValue &ns, const GameValue &pair)
{
  GameDataNamespace *space = ns.GetNamespace();
  if (!space) return GameValue();
  const GameArrayType &items = pair.GetArray();
  if (!CheckPair(state, items, GameString)) return GameValue();
  space->VarSet(LowerName(items[0].GetString()), items[1], false);
  return GameValue();
}

// Only the namespace's own table; a missing variable gives an empty value, not nil.
GameValue GetVariable(GameState *, const GameValue &ns, const GameValue &name)
{
  GameDataNamespace *space = ns.GetNamespace();
  GameValue value;
  if (space && !space->VarGet(LowerName(name.GetString()), value)) value = GameValue();
  return value;
}

// The code runs as a block; an undeclared local name in it is reported from the block's
// own evaluation and still gives true.
GameValue IsNil(GameState *state, const GameValue &code)
{
  GameDataNamespace *globals = state->GetCurrentNamespace();
  Assert(globals);
  return GameValue(RunBlock(state, code).IsNil());
}

// A new nil each time.
GameValue Nil(GameState *)
{
  return GameValue(new GameDataNil(GameAny));
}

// Registered as giving nothing, yet it gives false.
GameValue Halt(GameState *)
{
  return GameValue(false);
}

} // namespace CoreHandlers
