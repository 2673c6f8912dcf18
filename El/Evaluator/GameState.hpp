#pragma once
// The interpreter instance: the registries of types and commands, the context stack,
// the current namespace and, through the current context, the error state. Every
// command handler receives it. A GameState belongs to the thread that built it.

#include "El/Evaluator/CommandRecords.hpp"
#include "El/Evaluator/EvalError.hpp"
#include "El/Evaluator/EvalLimits.hpp"
#include "El/Evaluator/GameVariables.hpp"
#include "Es/Containers/MapStringToClass.hpp"

#include <memory>

class GameDataException;
class ScriptBlockCache;
/// The global namespace "default".
GameDataNamespace &GlobalNamespace();

/// The overloads registered under one unary name.
class UnaryFunctionGroup
{
public:
  AutoArray<UnaryFunctionRecord> _overloads;
  const char *_name = ""; ///< as spelled by the first record registered under it
  RString _lowerName;     ///< the key, interned
  uint32_t _hash = 0;     ///< of the key, as the variable tables hash it (NameHash)
  int _keyLength = 0;     ///< of the key

  UnaryFunctionGroup() {}
  /// The group of a name under its interned key.
  UnaryFunctionGroup(const char *name, const RString &key);
  const char *GetKey() const { return _lowerName; }
};

/// The overloads registered under one binary name, with the name's one priority.
class BinaryOperatorGroup
{
public:
  AutoArray<BinaryOperatorRecord> _overloads;
  const char *_name = "";
  RString _lowerName; ///< the key, interned
  uint32_t _hash = 0; ///< of the key, as the variable tables hash it (NameHash)
  int _keyLength = 0; ///< of the key
  int _priority = 0;  ///< that of the first record registered under the name

  BinaryOperatorGroup() {}
  BinaryOperatorGroup(const char *name, const RString &key, int priority);
  const char *GetKey() const { return _lowerName; }
};

LIB_RELOCATABLE(UnaryFunctionGroup);
LIB_RELOCATABLE(BinaryOperatorGroup);

/// The command tables' keys are the program's own command names, never a script's: they
/// keep the fixed hash, whose order supportInfo lists.
struct NularRecordTraits : MapClassTraitsFixed<NularOperatorRecord>
{
  static const char *GetKey(const NularOperatorRecord &item) { return item._lowerName; }
};

/// Options of one evaluation of a text (EvaluateText).
struct GameEvaluationOptions
{
  /// Every assignment declares its variable in the current local space, as "local" does.
  bool _localAssignments = false;
  /// A missing namespace stands for the global namespace "default".
  bool _defaultNamespaceAllowed = true;
};

/// The script debugger attached to a GameState, an outside library's object: keep the
/// order of the operations.
class IGameDebugger
{
public:
  /// Before each statement.
  virtual bool OnStatement(GameState *state) = 0;
  virtual void Reserved1() = 0;
  virtual void Reserved2() = 0;
  /// On a script error; true when the debugger has handled (shown) it.
  virtual bool OnError(GameState *state, const char *text) = 0;
  /// After each store through GameState::VarSet; added is true for a new variable.
  virtual void OnVariableSet(GameState *state, const char *name, IDebugValue *value, bool added) = 0;
};

class GameState
{
public:
  typedef MapStringToClass<UnaryFunctionGroup, AutoArray<UnaryFunctionGroup>, MapClassTraitsFixed<UnaryFunctionGroup>>
    UnaryTable;
  typedef MapStringToClass<BinaryOperatorGroup, AutoArray<BinaryOperatorGroup>,
                           MapClassTraitsFixed<BinaryOperatorGroup>>
    BinaryTable;
  typedef MapStringToClass<NularOperatorRecord, AutoArray<NularOperatorRecord>, NularRecordTraits> NularTable;
  typedef AutoArray<Ref<GameEvaluator>, InlineStorageAlloc<EvalLimits::ContextInlineCount>> ContextStack;

protected:
  AutoArray<const GameTypeType *> _types;
  /// The operand hints of the registered libraries (their tables are static).
  AutoArray<const OperandHint *> _operandHints;
  UnaryTable _unaryFunctions;
  BinaryTable _binaryOperators;
  NularTable _nularOperators;
  ContextStack _contexts;
  /// Popped contexts that nothing else holds, reset for the next blocks to use.
  AutoArray<Ref<GameEvaluator>> _spareContexts;
  GameEvaluator *_context = nullptr;
  /// Changes with every change of the operator tables (see GameEvaluator's groups); no
  /// two GameStates of the process have the same version.
  uint32_t _operatorTablesVersion;
  /// First bytes of the keys ever added to the unary and binary tables, a bit for each
  /// byte value: a key whose first byte has no bit is not there, without a table lookup.
  /// (Bits are only ever set, so the test stays sound when entries go.)
  uint32_t _unaryFirstBytes[8] = {};
  uint32_t _binaryFirstBytes[8] = {};
  /// The same for the second bytes of the keys (0 for keys of one byte).
  uint32_t _unarySecondBytes[8] = {};
  uint32_t _binarySecondBytes[8] = {};
  Ref<GameDataNamespace> _currentNamespace;
  AutoArray<GameDataNamespace *> _namespaces;
  GameDataException *_tryHandler = nullptr;
  IGameDebugger *_debugger = nullptr;
  bool _defaultNamespaceAllowed = true;
  int _errorsShown = 0;
  /// The parsed forms of the texts this GameState has run.
  std::unique_ptr<ScriptBlockCache> _blocks;

public:
  /// Registers the core library and pushes the top-level context (no local variables).
  GameState();
  GameState(const GameState &) = delete;
  GameState &operator=(const GameState &) = delete;
  virtual ~GameState();

  // Values by type.
  /// A new value of a single registered type (count 0), or null with a failure report.
  virtual GameData *CreateGameData(const GameType &type, ParamArchive *ar);
  /// The same, held; empty when no value could be made.
  virtual GameValue CreateGameValue(const GameType &type);
  /// Display names of the registered types the type contains, joined by ",".
  virtual RString GetTypeName(const GameType &type) const;
  /// Rounds of a while loop before it stops; 0 means no limit.
  virtual int GetMaxWhileIterations() const { return EvalLimits::MaxWhileIterations; }
  /// Writes text unchanged to the log.
  virtual void Echo(const char *text) const;

  // Registries.
  void RegisterType(const GameTypeType *type);
  void RegisterUnary(const UnaryFunctionRecord &record);
  void RegisterBinary(const BinaryOperatorRecord &record);
  void RegisterNular(const NularOperatorRecord &record);
  void RegisterUnaryArray(const UnaryFunctionRecord *records, int count);
  void RegisterBinaryArray(const BinaryOperatorRecord *records, int count);
  void RegisterNularArray(const NularOperatorRecord *records, int count);
  /// The library's types, then its binary, unary and nullary records, then its operand
  /// hints.
  void RegisterLibrary(const CommandLibrary &library);
  /// The hint of a type error: the text of the first registered hint for a value of the
  /// type found where one of the expected types was wanted, or null.
  const char *FindOperandHint(const GameType &expected, const GameType &found) const;
  /// The group or record under a lower-case key, or the table's not-found entry (test
  /// with IsFound).
  const UnaryFunctionGroup &FindUnary(const char *key) const;
  const BinaryOperatorGroup &FindBinary(const char *key) const;
  const NularOperatorRecord &FindNular(const char *key) const;
  /// The same under an interned key. (The command tables hash byte by byte,
  /// MapClassTraitsFixed: their order is the one supportInfo lists.)
  const UnaryFunctionGroup &FindUnary(const ScriptName &key) const;
  const BinaryOperatorGroup &FindBinary(const ScriptName &key) const;
  const NularOperatorRecord &FindNular(const ScriptName &key) const;
  bool IsFound(const UnaryFunctionGroup &group) const { return _unaryFunctions.NotNull(group); }
  bool IsFound(const BinaryOperatorGroup &group) const { return _binaryOperators.NotNull(group); }
  bool IsFound(const NularOperatorRecord &record) const { return _nularOperators.NotNull(record); }
  const AutoArray<const GameTypeType *> &GetTypes() const { return _types; }
  /// The registries themselves, for walks in their stored order.
  const UnaryTable &GetUnaryFunctions() const { return _unaryFunctions; }
  const BinaryTable &GetBinaryOperators() const { return _binaryOperators; }
  const NularTable &GetNularOperators() const { return _nularOperators; }
  /// Registered names of the types ("ARRAY,STRING"), not localised.
  RString GetTypeNameRaw(const GameType &type) const;

  // Contexts.
  void BeginContext(GameVarSpace *localVariables);
  void EndContext();
  GameVarSpace *GetLocalVariables() const { return _context->_localVariables; }
  GameEvaluator *GetContext() const { return _context; }
  int GetContextCount() const { return _contexts.Size(); }
  /// Context index, 0 the outermost, GetContextCount() - 1 the current.
  GameEvaluator *GetContextAt(int index) const { return _contexts[index].GetRef(); }
  int GetContextCapacity() const { return _contexts.MaxSize(); }
  /// Index from the bottom of the innermost context whose space has that scope name, or -1.
  int FindScope(const char *scopeName) const;

  // Variables.
  GameValue VarGet(const char *name, GameDataNamespace *ns = nullptr, bool localOnly = false);
  /// VarGet of a name already in lower case.
  GameValue VarGetLower(const char *lower, GameDataNamespace *ns = nullptr, bool localOnly = false);
  GameValue VarGetLower(NameKey lower, GameDataNamespace *ns = nullptr, bool localOnly = false);
  void VarSet(const char *name, const GameValue &value, bool readOnly = false, bool forceLocal = false,
              GameDataNamespace *ns = nullptr);
  void VarSet(const ScriptName &name, const GameValue &value, bool readOnly = false, bool forceLocal = false,
              GameDataNamespace *ns = nullptr);
  void VarSetLocal(const char *name, const GameValue &value, bool readOnly = false, bool forceLocal = false);
  void VarSetLocal(const ScriptName &name, const GameValue &value, bool readOnly = false, bool forceLocal = false);
  void DeclareLocal(const char *name);
  bool IsVariableReadOnly(const char *name, GameDataNamespace *ns = nullptr) const;
  bool IsVariableReadOnly(NameKey name, GameDataNamespace *ns = nullptr) const
  {
    GameDataNamespace *global = NamespaceOrDefault(ns);
    const GameVariable *var = global ? global->FindVariable(name) : nullptr;
    return var && var->_readOnly;
  }
  /// Sets every variable of the table into the current scope.
  void CopyVariables(GameVarTable &vars);

  // Namespaces.
  /// Makes ns current and returns the previous one for the caller to restore.
  GameDataNamespace *SwitchNamespace(GameDataNamespace *ns)
  {
    GameDataNamespace *previous = _currentNamespace.GetRef();
    if (ns != previous) _currentNamespace = ns;
    return previous;
  }
  GameDataNamespace *GetCurrentNamespace() const { return _currentNamespace.GetRef(); }
  /// A named namespace owned by this GameState, compared without case; null when none.
  GameDataNamespace *FindNamespace(const char *name) const;
  /// Whether a missing namespace stands for "default" (an evaluation's option); returns
  /// the previous setting for the caller to restore.
  bool AllowDefaultNamespace(bool allowed)
  {
    bool previous = _defaultNamespaceAllowed;
    _defaultNamespaceAllowed = allowed;
    return previous;
  }
  /// The namespace an evaluation of text uses: ns, else "default" when allowed; null,
  /// reported as "Global namespace not passed during: <text>", when not.
  GameDataNamespace *ResolveNamespace(GameDataNamespace *ns, const char *text) const;
  /// Called by a namespace that names this GameState as its owner.
  void AddNamespace(GameDataNamespace *ns) { _namespaces.Add(ns); }

  // Exceptions.
  GameDataException *GetTryHandler() const { return _tryHandler; }
  void SetTryHandler(GameDataException *handler) { _tryHandler = handler; }
  /// Hands value to the innermost active try; false when there is none to reach.
  bool Throw(const GameValue &value);

  // Errors.
  /// Sets the error of the current context unless it already holds one. The text is the
  /// localised text of the code's key with the arguments (texts and numbers) put in
  /// for its conversions (see EvalErrorArg).
  template <class... Args>
  void SetEvalError(int code, const Args &...args)
  {
    const EvalErrorArg list[] = {EvalErrorArg(args)..., EvalErrorArg("")};
    SetEvalErrorArgs(code, list, int(sizeof...(Args)));
  }
  void SetEvalErrorArgs(int code, const EvalErrorArg *args, int count);
  void TypeError(const GameType &expected, const GameType &found, const char *context = nullptr);
  void TypeErrorBinary(const char *name, const GameType &left, const GameType &right);
  void TypeErrorUnary(const char *name, const GameType &arg);
  EvalError GetLastError() const { return EvalError(_context->_error); }
  /// Reports the current context's error (nothing for OK and HANDLED). When the text
  /// came from a script source, the report starts with a line in the form compilers
  /// use (ShowErrorPlace).
  void ShowError();
  /// Errors reported so far (ShowError), also those a debugger showed.
  int GetErrorsShown() const { return _errorsShown; }
  /// The first line of an error report, "FILE:LINE:COLUMN: error: TEXT (KEY)"; sent to
  /// the error messages here, a host may show it where its user looks.
  virtual void ShowErrorPlace(const char *line);
  /// Where the running text has read to, as an error report's first line begins, up to
  /// its text ("FILE:LINE:COLUMN: error: ", then "in code made from a string, line L,
  /// column C: " for a text made at run time), written into buffer (size bytes,
  /// terminated) without taking any memory: for a report when memory has run out. False
  /// when no text on the context stack came from a script source.
  bool WriteCurrentPlace(char *buffer, size_t size) const;
  /// The place of the character at position of the running text as an error's text
  /// names it: "line L, column C", with " of FILE" when the text read to now is in
  /// another file; for a text made at run time, the line and column in that text.
  RString PlaceText(int position) const;

  // The text interpreter (Interpreter.cpp). A null namespace means "default" (unless
  // the options refuse it); null options mean the defaults.
  /// Runs the statements of text; the value of the last one. A shared text (RString) is
  /// read once: its parsed form serves its later runs.
  GameValue EvaluateText(const char *text, const GameEvaluationOptions *options = nullptr,
                         GameDataNamespace *ns = nullptr);
  GameValue EvaluateText(const RString &text, const GameEvaluationOptions *options = nullptr,
                         GameDataNamespace *ns = nullptr);
  /// The first expression of text, with no assignment.
  GameValue Evaluate(const char *text, GameDataNamespace *ns = nullptr);
  /// EvaluateText, read as a truth value; a result that cannot be one is a type error.
  bool EvaluateBool(const char *text, const GameEvaluationOptions *options = nullptr,
                    GameDataNamespace *ns = nullptr);
  bool EvaluateBool(const RString &text, const GameEvaluationOptions *options = nullptr,
                    GameDataNamespace *ns = nullptr);
  /// EvaluateText, the result dropped.
  void Execute(const char *text, const GameEvaluationOptions *options = nullptr, GameDataNamespace *ns = nullptr);
  void Execute(const RString &text, const GameEvaluationOptions *options = nullptr, GameDataNamespace *ns = nullptr);
  /// EvaluateText of a text written in a script source, its first character at offset
  /// of the source's text: errors name their file, line and column.
  GameValue EvaluateSourceText(const char *text, const ScriptSource *source, int offset,
                               const GameEvaluationOptions *options = nullptr, GameDataNamespace *ns = nullptr);
  /// EvaluateText and EvaluateBool of a code value: a block written in a script
  /// (GameDataCode) with its place there, any other text as one made at run time.
  GameValue EvaluateCode(const GameValue &code, const GameEvaluationOptions *options = nullptr,
                         GameDataNamespace *ns = nullptr);
  bool EvaluateCodeBool(const GameValue &code, const GameEvaluationOptions *options = nullptr,
                        GameDataNamespace *ns = nullptr);
  /// A code value made ready to run many times (the loops): its parsed block and where
  /// it was written. It holds the text.
  struct PreparedCode
  {
    Ref<ScriptBlock> block;
    Ref<const ScriptSource> source;
    int offset = 0;

    PreparedCode();
    PreparedCode(const PreparedCode &) = delete;
    PreparedCode &operator=(const PreparedCode &) = delete;
    ~PreparedCode();
  };
  void PrepareCode(const GameValue &code, PreparedCode &prepared);
  /// EvaluateCode and EvaluateCodeBool of a prepared code value.
  GameValue EvaluateCode(const PreparedCode &code, const GameEvaluationOptions *options = nullptr,
                         GameDataNamespace *ns = nullptr)
  {
    return EvaluateBlock(*code.block, code.source.GetRef(), code.offset, options, ns);
  }
  bool EvaluateCodeBool(const PreparedCode &code, const GameEvaluationOptions *options = nullptr,
                        GameDataNamespace *ns = nullptr)
  {
    return TruthOfResult(EvaluateCode(code, options, ns));
  }

  // Debugger.
  IGameDebugger *GetDebugger() const { return _debugger; }
  void SetDebugger(IGameDebugger *debugger) { _debugger = debugger; }

protected:
  /// The interpreter's steps (InterpreterState.hpp, private to the engine).
  friend class ScriptInterpreter;

  /// Runs the statements of the block's text (EvaluateSourceText).
  GameValue EvaluateBlock(ScriptBlock &block, const ScriptSource *source, int offset,
                          const GameEvaluationOptions *options, GameDataNamespace *ns);

  // The variable commands over a name given as text or interned (GameState.cpp).
  template <class Name>
  GameValue VarGetName(const Name &name, GameDataNamespace *ns, bool localOnly);
  template <class Name>
  void VarSetName(const Name &name, const GameValue &value, bool readOnly, bool forceLocal, GameDataNamespace *ns);
  template <class Name>
  void VarSetLocalName(const Name &name, const GameValue &value, bool readOnly, bool forceLocal);

  void RegisterCoreLibrary();
  /// GetTypeName and GetTypeNameRaw: the names of the registered types that type holds.
  RString ListTypeNames(const GameType &type, bool raw) const;
  /// ns, else "default" when allowed, else null.
  GameDataNamespace *NamespaceOrDefault(GameDataNamespace *ns) const
  {
    if (ns) return ns;
    return _defaultNamespaceAllowed ? &GlobalNamespace() : nullptr;
  }
  /// The truth value of a text's result for EvaluateBool: a type error when it has none.
  bool TruthOfResult(const GameValue &value);
  /// The place line of the current context's error (ShowErrorPlace); empty when no text
  /// on the context stack came from a script source.
  RString ErrorPlaceLine() const;
  /// The place of position in the current context's text: its file, line and column,
  /// and for a text made at run time (made) those of the statement that ran it, with
  /// the line and column in the text itself. False when it has none.
  struct TextPlace
  {
    ScriptSource::Place place;
    bool made = false;
    int line = 0;
    int column = 0;
  };
  bool PlaceAt(int position, TextPlace &at) const;
};

/// The interpreter of the script host: while loops have no limit.
class UnlGameState : public GameState
{
public:
  int GetMaxWhileIterations() const override { return 0; }
};

/// The program-wide GameState (type names of debugger views, owner of "default").
GameState &GlobalGameState();
