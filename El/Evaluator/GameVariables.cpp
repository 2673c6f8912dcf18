/*
 * Finds, sets and declares variables in chained local spaces and in namespaces, and prepares
 * evaluation contexts for use and reuse. The Space and Table templates hold the logic once for
 * both kinds of key, and the public methods only choose the key. A key carries its hash, which
 * serves the search and then the insertion. An insertion comes only after a search has shown that
 * the table lacks the name. The read-only flag is stored with the value but not consulted here: a
 * set replaces both.
 */
#include "El/Evaluator/GameVariables.hpp"

#include "El/Evaluator/CoreTypes.hpp"
#include "El/Evaluator/GameState.hpp"

void GameVariable::GetName(char *buffer, int size) const
{
  CopyDebugText(buffer, size, _name);
}

IDebugValue *GameVariable::GetValue() const
{
  // GetData gives an inline number or truth value its object, which the variable then keeps, so
  // the debugger also gets a view of those.
  GameData *data = _value.GetData();
  if (data) data->AddRef();
  return data;
}

GameVarSpace::GameVarSpace(bool enableSerialization) : _enabledSerialization(enableSerialization) {}

GameVarSpace::GameVarSpace(GameVarSpace *parent, bool enableSerialization)
  : _parent(parent), _enabledSerialization(enableSerialization)
{
}

namespace
{
// A variable of a table (null when it has none) under a name given as text (compared by
// characters) or as an interned name (compared by address).
struct TextKey
{
  const char *text;
  uint32_t hash;

  // Hashed once, however many spaces of a chain are searched. The text is borrowed and must
  // outlive the key.
  explicit TextKey(const char *name) : text(name), hash(GameVarTraits::CalculateHashValue(name)) {}
  GameVariable *In(GameVarTable &vars) const
  {
    // GetHashed returns a reference even when the name is absent, so NotNull has to tell a real
    // entry from the null one.
    GameVariable &var = vars.GetHashed(text, hash);
    return vars.NotNull(var) ? &var : nullptr;
  }
  const char *Name() const { return text; }
  uint32_t Hash() const { return hash; }
};

struct InternedKey
{
  const ScriptName &name;

  explicit InternedKey(const ScriptName &interned) : name(interned) {}
  GameVariable *In(GameVarTable &vars) const { return vars.FindInterned(name.Text(), name.Hash()); }
  const ScriptName &Name() const { return name; }
  uint32_t Hash() const { return name.Hash(); }
};

template <class Key>
bool SpaceGet(const GameVarSpace *space, const Key &key, GameValue &value)
{
  for (; space; space = space->_parent)
  {
    if (const GameVariable *var = key.In(const_cast<GameVarTable &>(space->_vars)))
    {
      value = var->_value;
      return true;
    }
  }
  // A miss still overwrites value, unlike VarGet of a namespace, which leaves it untouched.
  value = GameNilValue();
  return false;
}

// If an outer space holds "_x", setting it from an inner one changes the outer variable and
// returns false. If no space holds it, it is added to first, the innermost, and the result is
// true.
template <class Key>
bool SpaceSet(GameVarSpace *first, const Key &key, const GameValue &value, bool readOnly)
{
  for (GameVarSpace *space = first; space; space = space->_parent)
  {
    if (GameVariable *var = key.In(space->_vars))
    {
      var->_value = value;
      var->_readOnly = readOnly;
      return false;
    }
  }
  first->_vars.AddAbsent(GameVariable(key.Name(), value, readOnly), key.Hash());
  return true;
}

template <class Key>
void SpaceDeclare(GameVarSpace *space, const Key &key)
{
  // Parents are not searched, so a declaration hides an outer variable of the same name: with "_i"
  // at 5 outside, the inner one starts as nil and the 5 stays. Declaring a name again keeps its
  // value and flag.
  if (key.In(space->_vars)) return;
  space->_vars.AddAbsent(GameVariable(key.Name(), GameNilValue(), false), key.Hash());
}

template <class Key>
bool TableSet(GameVarTable &vars, const Key &key, const GameValue &value, bool readOnly)
{
  if (GameVariable *var = key.In(vars))
  {
    var->_value = value;
    var->_readOnly = readOnly;
    return false;
  }
  // The new variable takes its own handle to value before AddAbsent runs, so value may refer to an
  // entry of this same table.
  vars.AddAbsent(GameVariable(key.Name(), value, readOnly), key.Hash());
  return true;
}
} // namespace

bool GameVarSpace::Get(const char *name, GameValue &value) const
{
  return SpaceGet(this, TextKey(name), value);
}

bool GameVarSpace::Set(const char *name, const GameValue &value, bool readOnly)
{
  return SpaceSet(this, TextKey(name), value, readOnly);
}

bool GameVarSpace::Set(const ScriptName &name, const GameValue &value, bool readOnly)
{
  return SpaceSet(this, InternedKey(name), value, readOnly);
}

void GameVarSpace::DeclareLocal(const char *name)
{
  SpaceDeclare(this, TextKey(name));
}

void GameVarSpace::DeclareLocal(const ScriptName &name)
{
  SpaceDeclare(this, InternedKey(name));
}

void GameVarSpace::SetLocal(const char *name, const GameValue &value, bool readOnly)
{
  TableSet(_vars, TextKey(name), value, readOnly);
}

void GameVarSpace::SetLocal(const ScriptName &name, const GameValue &value, bool readOnly)
{
  TableSet(_vars, InternedKey(name), value, readOnly);
}

GameDataNamespace::GameDataNamespace(GameState *owner, const RString &name, bool enableSerialization)
  : _name(name), _enabledSerialization(enableSerialization)
{
  // Holders come and go; the namespace lives as long as the object that contains it.
  AddRef();
  // Comes after AddRef: from count 0, a handle taken and dropped while joining the list would
  // destroy the namespace during its own construction.
  if (owner && !_name.IsEmpty()) owner->AddNamespace(this);
}

const GameType &GameDataNamespace::GetType() const
{
  return GameNamespace;
}

const GameVariable *GameDataNamespace::FindVariable(const char *name) const
{
  return TextKey(name).In(const_cast<GameVarTable &>(_vars));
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
  return TableSet(_vars, TextKey(name), value, readOnly);
}

bool GameDataNamespace::VarSet(const ScriptName &name, const GameValue &value, bool readOnly)
{
  return TableSet(_vars, InternedKey(name), value, readOnly);
}

GameEvaluator::GameEvaluator(GameVarSpace *localVariables) : _localVariables(localVariables)
{
  // Fills every slot, used or not, while Reset restores only the used ones. The values need no
  // step here, since they are constructed empty.
  for (int i = 0; i < StackSize; i++)
  {
    _stack._kinds[i] = OperNone;
    _stack._priorities[i] = -1;
    _stack._names[i] = nullptr;
    _stack._hashes[i] = 0;
    _stack._groups[i].unary = nullptr;
    _stack._groupVersions[i] = 0;
    _stack._sites[i] = nullptr;
  }
}

GameEvaluator::~GameEvaluator() {}

// Clears slots only below _stackUsed, so code that writes a slot must raise that count, or the
// value there stays held. With 3 slots used it frees slots 2, 1 and 0.
void GameEvaluator::Reset(GameVarSpace *localVariables)
{
  // in the order a destructor lets go of them: values, then the error text
  for (int i = _stackUsed - 1; i >= 0; i--)
  {
    // Names, hashes, groups and sites keep their old contents; they have meaning only for an
    // operator entry, and OperNone says there is none.
    _stack._kinds[i] = OperNone;
    _stack._priorities[i] = -1;
    _stack._values[i].Free();
  }
  _errorText = RString();
  _stackUsed = 0;
  // Borrowed, like the one given to the constructor: the context never deletes its variable space.
  _localVariables = localVariables;
  _error = 0;
  _cursor = nullptr;
  _start = nullptr;
  _block = nullptr;
  _statementOffset = -1;
  _running = nullptr;
  _stackCount = 0;
  _parenDepth = 0;
  _bracketDepth = 0;
  _errorOffset = 0;
  _source.Free();
  _sourceOffset = 0;
}
