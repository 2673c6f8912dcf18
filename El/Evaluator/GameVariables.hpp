#pragma once
// Variables, variable spaces, namespaces and evaluation contexts.
//
// Local variables (names beginning with "_") live in GameVarSpace chains, one space per
// running block, searched from the innermost outwards. Global variables live in a
// namespace, a script value of type NAMESPACE; the program has one, "default". Every
// name is stored in lower case, interned (ScriptNames.hpp): a lookup by a ScriptName
// compares addresses, a lookup by text compares characters.

#include "El/Evaluator/EvalLimits.hpp"
#include "El/Evaluator/GameValue.hpp"
#include "El/Evaluator/ScriptNames.hpp"
#include "El/Evaluator/ScriptSource.hpp"
#include "Es/Containers/MapStringToClass.hpp"

class BinaryOperatorGroup;
class GameState;
class ScriptBlock;
struct ScriptToken;
struct ScriptSiteToken;
class UnaryFunctionGroup;

/// The script debugger's view of a variable. The debugger is an outside library: keep
/// the order of the operations.
class IDebugVariable
{
public:
  /// The name, cut to size - 1 characters and terminated; nothing for size <= 0.
  virtual void GetName(char *buffer, int size) const = 0;
  /// The value's view with a reference added for the caller, null for an empty value.
  virtual IDebugValue *GetValue() const = 0;
};

class GameVariable : public IDebugVariable
{
public:
  RString _name; ///< lower case, interned (whoever changes it interns the new text)
  GameValue _value;
  bool _readOnly = false;

  GameVariable() {}
  GameVariable(const char *name, const GameValue &value, bool readOnly)
    : _name(InternName(name)), _value(value), _readOnly(readOnly)
  {
  }
  GameVariable(const ScriptName &name, const GameValue &value, bool readOnly)
    : _name(name.GetRString()), _value(value), _readOnly(readOnly)
  {
  }
  GameVariable(const GameVariable &src) = default;
  GameVariable &operator=(const GameVariable &src) = default;

  const char *GetKey() const { return _name; }

  void GetName(char *buffer, int size) const override;
  IDebugValue *GetValue() const override;
};

/// Its texts and value live outside the object.
LIB_RELOCATABLE(GameVariable);

/// Variable names come from scripts, which may make them from data: their tables hash
/// with NameHash (the hash a ScriptName carries), not byte by byte.
struct GameVarTraits : MapClassTraits<GameVariable>
{
  static unsigned int CalculateHashValue(const char *key) { return NameHash(key); }
};
typedef MapStringToClass<GameVariable, AutoArray<GameVariable, SmallBlockAlloc>, GameVarTraits, SmallBlockAlloc>
  GameVarTable;

/// Marks an object that holds local variables (no operations).
class IEvaluatorVariables
{
};
/// Marks an object that holds global variables (no operations).
class IEvaluatorNamespace
{
};

/// One scope's local variables. A space does not own its parent, which must outlive it.
class GameVarSpace : public IEvaluatorVariables
{
public:
  GameVarTable _vars;
  GameVarSpace *_parent = nullptr;
  bool _enabledSerialization;
  bool _break = false; ///< the statement loop stops after the current statement
  RString _scopeName;

  explicit GameVarSpace(bool enableSerialization = true);
  GameVarSpace(GameVarSpace *parent, bool enableSerialization);
  GameVarSpace(const GameVarSpace &) = delete;
  GameVarSpace &operator=(const GameVarSpace &) = delete;
  virtual ~GameVarSpace() {}

  /// The value of the nearest space that holds name (lower case); false (and the static
  /// nil) when none does.
  bool Get(const char *name, GameValue &value) const;
  bool Get(NameKey name, GameValue &value) const
  {
    const GameVariable *var = Find(name);
    value = var ? var->_value : GameNilValue();
    return var != nullptr;
  }
  /// The variable of the nearest space that holds name, or null.
  const GameVariable *Find(NameKey name) const
  {
    for (const GameVarSpace *space = this; space; space = space->_parent)
      if (const GameVariable *var = space->_vars.FindInterned(name.text, name.hash)) return var;
    return nullptr;
  }
  /// Sets the nearest variable of that name, else adds one here; true when added.
  bool Set(const char *name, const GameValue &value, bool readOnly);
  bool Set(const ScriptName &name, const GameValue &value, bool readOnly);
  /// Adds name here with the static nil, unless this space already holds it.
  void DeclareLocal(const char *name);
  void DeclareLocal(const ScriptName &name);
  /// Sets name in this space, adding it here when this space does not hold it.
  void SetLocal(const char *name, const GameValue &value, bool readOnly);
  void SetLocal(const ScriptName &name, const GameValue &value, bool readOnly);

  /// Calls f(variable) for every variable of this space, then of each parent space out
  /// to the outermost. f may change values and add or remove variables; each table is
  /// walked as MapStringToClass::ForEach walks it (a bucket that changes size is walked
  /// again from its start, a table that is rehashed from its first bucket).
  template <class F>
  void ForEachVariable(F f)
  {
    for (GameVarSpace *space = this; space; space = space->_parent)
      space->_vars.ForEach([&f](GameVariable &var, GameVarTable *, void *) { f(var); });
  }
};

/// A set of global variables, itself a script value. It holds one reference to itself,
/// so holders never delete it: it lives as long as the object that contains it.
class GameDataNamespace : public GameData, public IEvaluatorNamespace
{
public:
  GameVarTable _vars;
  RString _name;
  bool _enabledSerialization;

  /// Joins the owner's list of named namespaces when an owner and a name are given.
  GameDataNamespace(GameState *owner, const RString &name, bool enableSerialization);
  GameDataNamespace(const GameDataNamespace &) = delete;

  const GameType &GetType() const override;
  GameData *Clone() const override { return nullptr; }
  RString GetText() const override { return RString("Namespace"); }
  bool IsEqualTo(const GameData *other) const override { return false; }
  EqualityKind GetEqualityKey(std::string &) const override
  {
    return EqualityKeyOf(this, EqualityKind::EqualsNothing);
  }
  const char *GetTypeName() const override { return "namespace"; }
  /// The value: base part and, when saving, "name". Its variables are saved apart
  /// (SerializeVariables).
  int Serialize(ParamArchive &ar) override;

  /// Name in lower case; false when absent.
  bool VarGet(const char *name, GameValue &value) const;
  bool VarGet(NameKey name, GameValue &value) const
  {
    const GameVariable *var = FindVariable(name);
    if (!var) return false;
    value = var->_value;
    return true;
  }
  /// True when the variable was added.
  bool VarSet(const char *name, const GameValue &value, bool readOnly);
  bool VarSet(const ScriptName &name, const GameValue &value, bool readOnly);
  /// The variable, or null.
  const GameVariable *FindVariable(const char *name) const;
  const GameVariable *FindVariable(NameKey name) const { return _vars.FindInterned(name.text, name.hash); }
};

/// One evaluation context: the state of one running text.
class GameEvaluator : public RefCount
{
public:
  static constexpr int StackSize = EvalLimits::ExpressionStackSize;
  /// Operator kinds of the expression stack.
  enum
  {
    OperNone = -1,
    OperUnary = 1,
    OperBinary = 2,
    OperList = 3,
  };

  GameVarSpace *_localVariables;
  int _error = 0; ///< EvalError
  RString _errorText;
  const char *_cursor = nullptr;
  const char *_start = nullptr;
  /// The parsed form of the text being read (of _start).
  ScriptBlock *_block = nullptr;
  int _statementOffset = -1;
  /// The command whose handler runs in this context, as its name is registered (null
  /// between commands): an error in code that it runs from a string names it.
  const char *_running = nullptr;
  struct
  {
    GameValue _values[StackSize];
    int _kinds[StackSize];
    int _priorities[StackSize];
    /// Of an operator entry: its key (the interned text its group holds) and the key's
    /// hash; the group (unary or binary, as the entry's kind says) as found when the
    /// operator was read, and the version of the operator tables it was found in; the
    /// token it was read from, when that remembers overloads (else null).
    const char *_names[StackSize];
    uint32_t _hashes[StackSize];
    union
    {
      const UnaryFunctionGroup *unary;
      const BinaryOperatorGroup *binary;
    } _groups[StackSize];
    uint32_t _groupVersions[StackSize];
    ScriptSiteToken *_sites[StackSize];
  } _stack;
  int _stackCount = 0;
  int _parenDepth = 0;
  int _bracketDepth = 0;
  int _errorOffset = 0;
  int _stackUsed = 0; ///< stack slots written since the context was made or reset
  /// Where the running text was written: its script source and the offset of its first
  /// character there; no source for a text made at run time.
  Ref<const ScriptSource> _source;
  int _sourceOffset = 0;

  explicit GameEvaluator(GameVarSpace *localVariables);
  ~GameEvaluator() override;
  /// Puts the context back in the state a new one starts in, letting go of every value
  /// and text it holds, so that it can serve the next block.
  void Reset(GameVarSpace *localVariables);
};
