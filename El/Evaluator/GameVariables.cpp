#include "El/Evaluator/GameVariables.hpp"

#include "El/Evaluator/CoreTypes.hpp"
#include "El/Evaluator/GameState.hpp"

void GameVariable::GetName(char *buffer, int size) const
{
  CopyDebugText(buffer, size, _name);
}

IDebugValue *GameVariable::GetValue() const
{
  GameData *data = _value.GetData();
  if (data) data->AddRef();
  return data;
}

GameVarSpace::GameVarSpace(bool enableSerialization) : _enabledSerialization(enableSerialization) {}

GameVarSpace::GameVarSpace(GameVarSpace *parent, bool enableSerialization)
  : _parent(parent), _enabledSerialization(enableSerialization)
{
}

bool GameVarSpace::Get(const char *name, GameValue &value) const
{
  unsigned int hash = GameVarTraits::CalculateHashValue(name);
  for (const GameVarSpace *space = this; space; space = space->_parent)
  {
    const GameVariable &var = space->_vars.GetHashed(name, hash);
    if (space->_vars.NotNull(var))
    {
      value = var._value;
      return true;
    }
  }
  value = GameNilValue();
  return false;
}

bool GameVarSpace::Set(const char *name, const GameValue &value, bool readOnly)
{
  unsigned int hash = GameVarTraits::CalculateHashValue(name);
  for (GameVarSpace *space = this; space; space = space->_parent)
  {
    GameVariable &var = space->_vars.GetHashed(name, hash);
    if (space->_vars.NotNull(var))
    {
      var._value = value;
      var._readOnly = readOnly;
      return false;
    }
  }
  _vars.Add(GameVariable(RString(name), value, readOnly));
  return true;
}

void GameVarSpace::DeclareLocal(const char *name)
{
  if (_vars.NotNull(_vars.Get(name))) return;
  _vars.Add(GameVariable(RString(name), GameNilValue(), false));
}

GameDataNamespace::GameDataNamespace(GameState *owner, const RString &name, bool enableSerialization)
  : _name(name), _enabledSerialization(enableSerialization)
{
  // Holders come and go; the namespace lives as long as the object that contains it.
  AddRef();
  if (owner && !_name.IsEmpty()) owner->AddNamespace(this);
}

const GameType &GameDataNamespace::GetType() const
{
  return GameNamespace;
}

const GameVariable *GameDataNamespace::FindVariable(const char *name) const
{
  const GameVariable &var = _vars.Get(name);
  return _vars.NotNull(var) ? &var : nullptr;
}

bool GameDataNamespace::VarGet(const char *name, GameValue &value) const
{
  const GameVariable *var = FindVariable(name);
  if (!var) return false;
  value = var->_value;
  return true;
}

bool GameDataNamespace::VarSet(const char *name, const GameValue &value, bool readOnly)
{
  GameVariable &var = _vars.Get(name);
  if (_vars.NotNull(var))
  {
    var._value = value;
    var._readOnly = readOnly;
    return false;
  }
  _vars.Add(GameVariable(RString(name), value, readOnly));
  return true;
}

GameEvaluator::GameEvaluator(GameVarSpace *localVariables) : _localVariables(localVariables)
{
  for (int i = 0; i < StackSize; i++)
  {
    _stack._kinds[i] = OperNone;
    _stack._priorities[i] = -1;
    _stack._groups[i] = nullptr;
    _stack._groupVersions[i] = 0;
  }
}

GameEvaluator::~GameEvaluator() {}

void GameEvaluator::Reset(GameVarSpace *localVariables)
{
  // in the order a destructor lets go of them: names, then values, then the error text
  for (int i = _stackUsed - 1; i >= 0; i--) _stack._names[i] = RString();
  for (int i = _stackUsed - 1; i >= 0; i--)
  {
    _stack._kinds[i] = OperNone;
    _stack._priorities[i] = -1;
    _stack._values[i].Free();
  }
  _errorText = RString();
  _stackUsed = 0;
  _localVariables = localVariables;
  _error = 0;
  _cursor = nullptr;
  _start = nullptr;
  _statementOffset = -1;
  _stackCount = 0;
  _parenDepth = 0;
  _bracketDepth = 0;
  _errorOffset = 0;
  _source.Free();
  _sourceOffset = 0;
}
