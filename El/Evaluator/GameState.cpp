/*
 * Keeps the state a script runs against: the tables of types and commands, the stack of evaluation
 * contexts, access to variables by name, and the hand-over of thrown values. Registering a command
 * stores its record under a lower-case interned key and draws a new version for the operator
 * tables, so lookups expect keys already in lower case. Local variables, errors and Throw all
 * start from the current context, which _context names, so calls of BeginContext and EndContext
 * must pair up. Names that do not belong to a local space go to a namespace. Variable commands
 * report failure through the current context's error, not through their return value.
 */
#include "El/Evaluator/GameState.hpp"
#include "El/Evaluator/LowerText.hpp"

#include "El/Evaluator/CoreLibrary.hpp"
#include "El/Evaluator/CoreTypes.hpp"
#include "El/Evaluator/GameDataHelpers.hpp"
#include "El/Evaluator/ScriptBlock.hpp"
#include "support/base/AppFrame.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

namespace
{
// The joining rule of type-name lists: "," between two non-empty texts.
void JoinName(RString &list, const RString &name)
{
  // An empty name adds nothing, not even a comma, so the list never gets a leading, trailing or
  // doubled separator from one.
  if (name.IsEmpty()) return;
  if (list.IsEmpty()) list = name;
  else list = RString(RString(list, ","), name);
}

// Folds only A to Z, whatever the locale; other bytes, such as those of accented letters, compare
// exactly.
char FoldCase(char c)
{
  return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c;
}

// The loop stops at the first difference or at the end of a, and the last comparison decides. With
// "Ab" and "abc" it stops on a's terminator against 'c', giving false; only when both texts end
// together do the terminators match.
bool EqualNoCase(const char *a, const char *b)
{
  for (; *a && FoldCase(*a) == FoldCase(*b); a++, b++)
  {
  }
  return FoldCase(*a) == FoldCase(*b);
}

void MarkByte(uint32_t bits[8], char byte)
{
  // A plain char may be negative, which would index outside the eight words. The top three bits of
  // the byte pick the word and the low five the bit: 'a' is 97, so word 3, bit 1.
  unsigned char c = static_cast<unsigned char>(byte);
  bits[c >> 5] |= 1u << (c & 31);
}

bool HasByte(const uint32_t bits[8], char byte)
{
  unsigned char c = static_cast<unsigned char>(byte);
  return (bits[c >> 5] >> (c & 31)) & 1u;
}

// Call with the lower-case key. An empty key marks only its terminator in first, because there is
// no second byte to read; a key of one byte marks 0 in second.
void MarkKey(uint32_t first[8], uint32_t second[8], const char *key)
{
  MarkByte(first, key[0]);
  if (key[0]) MarkByte(second, key[1]);
}

/// False when no key ever added begins as key does.
bool MayHaveKey(const uint32_t first[8], const uint32_t second[8], const char *key)
{
  // True is only a maybe, since the two bytes are tested independently: after "abs" and "cos" were
  // marked, a key starting with "ao" passes too and the table lookup has to decide. False is
  // certain.
  return HasByte(first, key[0]) && (!key[0] || HasByte(second, key[1]));
}

// A null name counts as empty, so the callers need no test of their own before folding a name.
int TextLength(const char *name) { return name ? int(strlen(name)) : 0; }
} // namespace

// The name pointer is stored as given, so its text must outlive the group. The hash and length are
// taken from the key, so the key must not change afterwards.
UnaryFunctionGroup::UnaryFunctionGroup(const char *name, const RString &key)
  : _name(name), _lowerName(key), _hash(NameHash(key)), _keyLength(key.GetLength())
{
}

BinaryOperatorGroup::BinaryOperatorGroup(const char *name, const RString &key, int priority)
  : _name(name), _lowerName(key), _hash(NameHash(key)), _keyLength(key.GetLength()), _priority(priority)
{
}

namespace
{
// Versions of operator tables are unique in the process: a parsed block (held by a code
// value) may run in any GameState, and a token's version then tells whether the operator
// it remembers comes from the tables it runs with.
uint32_t NewTablesVersion()
{
  // Atomic because GameStates may be built on different threads. The increment comes before the
  // value is returned, so the first version given out is 1.
  static std::atomic<uint32_t> last{0};
  return ++last;
}
} // namespace

// The outermost context is pushed last and EndContext refuses to pop it, so from here until the
// destructor _context is not null and its users need not test it.
GameState::GameState() : _operatorTablesVersion(NewTablesVersion()), _blocks(std::make_unique<ScriptBlockCache>())
{
  RegisterCoreLibrary();
  _currentNamespace.Free();
  BeginContext(nullptr);
}

GameState::~GameState()
{
  _types.Clear();
  _unaryFunctions.Clear(true);
  _binaryOperators.Clear(true);
  _nularOperators.Clear(true);
  _namespaces.Clear();
  _currentNamespace.Free();
  // A plain pointer to an evaluator that the stack holds, so it is dropped before the stack lets
  // go of its contexts.
  _context = nullptr;
  _contexts.Clear();
  _types.Clear();
}

// Starts the command tables afresh under a new version. The byte marks are left set, which costs
// at most a needless lookup, because a set mark only allows a lookup and does not promise an
// entry.
void GameState::RegisterCoreLibrary()
{
  _operatorTablesVersion = NewTablesVersion();
  _types.Clear();
  _unaryFunctions.Clear(true);
  _binaryOperators.Clear(true);
  _nularOperators.Clear(true);
  RegisterLibrary(CoreLibrary);
}

// --- Values by type ----------------------------------------------------------------

GameData *GameState::CreateGameData(const GameType &type, ParamArchive *ar)
{
  if (type.IsAny()) return new GameDataNil(GameAny);
  const GameTypeType *single = type.GetSingleType();
  // The type must be registered with this GameState as well as have a record: the record is looked
  // for by address, and one that is not in _types is reported as unknown even if it could create
  // values.
  if (single)
  {
    for (int i = 0; i < _types.Size(); i++)
    {
      if (_types[i] != single) continue;
      if (!single->_createFunction)
      {
        FailureMessage("Missing create function");
        return nullptr;
      }
      return single->_createFunction(ar);
    }
  }
  FailureMessage("Unknown data type");
  return nullptr;
}

GameValue GameState::CreateGameValue(const GameType &type)
{
  return GameValue(CreateGameData(type, nullptr));
}

RString GameState::ListTypeNames(const GameType &type, bool raw) const
{
  // Any and nothing are answered before the walk, as whole names; other types are listed in order
  // of registration, for example "ARRAY,STRING" when the array type was registered first.
  if (type == GameAny) return raw ? RString("ANY") : CurrentLocalizeStringFunctions->Localize("STR_EVAL_TYPEANY");
  if (type == GameNothing)
    return raw ? RString("NOTHING") : CurrentLocalizeStringFunctions->Localize("STR_EVAL_TYPENOTHING");
  RString list;
  for (int i = 0; i < _types.Size(); i++)
  {
    const GameTypeType *record = _types[i];
    // The record of the any type is passed over, so that a list names only particular types.
    if (record == &GTypeAny) continue;
    if (!type.Intersects(GameType(record))) continue;
    JoinName(list, raw ? RString(record->_name) : record->GetDisplayName());
  }
  return list;
}

RString GameState::GetTypeName(const GameType &type) const
{
  return ListTypeNames(type, false);
}

RString GameState::GetTypeNameRaw(const GameType &type) const
{
  return ListTypeNames(type, true);
}

void GameState::Echo(const char *text) const
{
  LogMessage("%s", text);
}

// --- Registries ----------------------------------------------------------------------

void GameState::RegisterType(const GameTypeType *type)
{
  GameTypeOrder(type);
  _types.Add(type);
}

namespace
{
// The group of the table under the record's name, added (with the name interned) when
// the table has none; the key's first two bytes are marked in first and second.
template <class Table, class Record, class MakeGroup>
auto &GroupOf(Table &table, const Record &record, uint32_t first[8], uint32_t second[8], MakeGroup makeGroup)
{
  // Folding comes first, so spellings that differ only in case share one group. The reference
  // returned is for use at once: a later addition to the table may move its groups.
  LowerText key(record._name, TextLength(record._name));
  auto *group = &table.Get(key);
  // Get returns the table's shared not-found entry for an absent key; it must be replaced before
  // anything is written through group.
  if (table.IsNull(*group))
  {
    int bucket = table.AddAbsent(makeGroup(InternName(key)), table.KeyHash(key));
    auto &items = table.GetTable(bucket);
    // The new group is the last item of its bucket. It is fetched after the addition, because
    // adding may have moved the bucket's items.
    group = &items[items.Size() - 1];
  }
  MarkKey(first, second, group->_lowerName);
  return *group;
}

// Appends a copy of the record under the group's key. Most groups hold one or two
// overloads: their lists grow from one record by doubling rather than by the arrays'
// usual step, which would give every group room for 32.
template <class Group, class Record>
void AddOverload(Group &group, const Record &record)
{
  auto &overloads = group._overloads;
  // Capacity goes 0, 1, 3, 7: the added one is what lets an empty list start growing.
  if (overloads.Size() == overloads.MaxSize()) overloads.Realloc(overloads.Size() * 2 + 1);
  int index = overloads.Add(record);
  // The stored copy takes the group's interned key, so the caller's record is left unchanged and
  // the overloads agree on the key.
  overloads[index]._lowerName = group._lowerName;
}
} // namespace

// The new version makes operators remembered by parsed blocks count as stale. Without it a token
// could go on using a group that this addition has moved.
void GameState::RegisterUnary(const UnaryFunctionRecord &record)
{
  _operatorTablesVersion = NewTablesVersion();
  UnaryFunctionGroup &group = GroupOf(_unaryFunctions, record, _unaryFirstBytes, _unarySecondBytes,
                                      [&](const RString &key) { return UnaryFunctionGroup(record._name, key); });
  AddOverload(group, record);
}

void GameState::RegisterBinary(const BinaryOperatorRecord &record)
{
  _operatorTablesVersion = NewTablesVersion();
  // The priority goes only into a newly made group. A later overload with another priority joins
  // the group without changing it, so the order of registration matters here.
  BinaryOperatorGroup &group =
    GroupOf(_binaryOperators, record, _binaryFirstBytes, _binarySecondBytes,
            [&](const RString &key) { return BinaryOperatorGroup(record._name, key, record._priority); });
  AddOverload(group, record);
}

void GameState::RegisterNular(const NularOperatorRecord &record)
{
  // The first record registered under a name stays.
  _operatorTablesVersion = NewTablesVersion();
  LowerText key(record._name, TextLength(record._name));
  // A repeated name is ignored without a report, though the version has already moved on; that
  // costs only fresh lookups.
  if (_nularOperators.NotNull(_nularOperators.Get(key))) return;
  NularOperatorRecord copy(record);
  copy._lowerName = InternName(key);
  _nularOperators.AddAbsent(copy, NularTable::KeyHash(key));
}

void GameState::RegisterUnaryArray(const UnaryFunctionRecord *records, int count)
{
  for (int i = 0; i < count; i++) RegisterUnary(records[i]);
}

void GameState::RegisterBinaryArray(const BinaryOperatorRecord *records, int count)
{
  for (int i = 0; i < count; i++) RegisterBinary(records[i]);
}

void GameState::RegisterNularArray(const NularOperatorRecord *records, int count)
{
  for (int i = 0; i < count; i++) RegisterNular(records[i]);
}

void GameState::RegisterLibrary(const CommandLibrary &library)
{
  for (const GameTypeType *type : library.types) RegisterType(type);
  RegisterBinaryArray(library.binary.data(), int(library.binary.size()));
  RegisterUnaryArray(library.unary.data(), int(library.unary.size()));
  RegisterNularArray(library.nular.data(), int(library.nular.size()));
  // Only the address is stored, so the library's hints must outlive this GameState.
  for (const OperandHint &hint : library.hints) _operandHints.Add(&hint);
}

const char *GameState::FindOperandHint(const GameType &expected, const GameType &found) const
{
  // A found type that is not one single type gets no hint.
  const GameTypeType *given = found.GetSingleType();
  if (!given) return nullptr;
  for (int i = 0; i < _operandHints.Size(); i++)
  {
    const OperandHint &hint = *_operandHints[i];
    if (hint.given != given) continue;
    // The order of registration decides, not the order of the expected members: if A and B are
    // expected and the hint for B was registered first, B's text is returned.
    for (int m = 0; m < expected.GetMemberCount(); m++)
      if (expected.GetMember(m) == hint.expected) return hint.text;
  }
  return nullptr;
}

const UnaryFunctionGroup &GameState::FindUnary(const char *key) const
{
  // The marks come from lower-case keys, so a key with capitals would be turned away here even if
  // its command exists. The entry returned for a miss is the one IsFound recognises.
  if (!MayHaveKey(_unaryFirstBytes, _unarySecondBytes, key)) return _unaryFunctions.Null();
  return _unaryFunctions.Get(key);
}

const BinaryOperatorGroup &GameState::FindBinary(const char *key) const
{
  if (!MayHaveKey(_binaryFirstBytes, _binarySecondBytes, key)) return _binaryOperators.Null();
  return _binaryOperators.Get(key);
}

const NularOperatorRecord &GameState::FindNular(const char *key) const
{
  return _nularOperators.Get(key);
}

// Goes straight to the table without the byte test, and hashes with the table's own function,
// which need not agree with the hash the variable tables use.
const UnaryFunctionGroup &GameState::FindUnary(const ScriptName &key) const
{
  return _unaryFunctions.GetInterned(key.Text(), UnaryTable::KeyHash(key.Text()));
}

const BinaryOperatorGroup &GameState::FindBinary(const ScriptName &key) const
{
  return _binaryOperators.GetInterned(key.Text(), BinaryTable::KeyHash(key.Text()));
}

const NularOperatorRecord &GameState::FindNular(const ScriptName &key) const
{
  return _nularOperators.GetInterned(key.Text(), NularTable::KeyHash(key.Text()));
}

// --- Contexts --------------------------------------------------------------------------

void GameState::BeginContext(GameVarSpace *localVariables)
{
  // A runaway recursion of blocks stops here with an error in the calling context; the
  // new context starts with the same error, so nothing runs in it and the caller's
  // EndContext stays balanced. (A context without local variables would have its error
  // cleared when a text starts, so it gets an empty space of its own.)
  static GameVarSpace overflowSpace(false);
  // The context is pushed even on overflow, so the stack can grow past the limit by the calls that
  // still nest; each of them must still be ended.
  bool overflow = _contexts.Size() >= EvalLimits::MaxContextDepth;
  if (overflow)
  {
    // _context is still the caller's here, so this error lands there; the same call after the push
    // marks the new context.
    SetEvalError(EvalStackOverflow);
    if (!localVariables) localVariables = &overflowSpace;
  }
  int spare = _spareContexts.Size() - 1;
  if (spare >= 0)
  {
    // The stack takes its reference before the spare list drops its own, so the evaluator survives
    // the move. Only its local space needs setting, because EndContext reset the rest.
    _contexts.Add(_spareContexts[spare]);
    _spareContexts.Delete(spare);
    _contexts[_contexts.Size() - 1]->_localVariables = localVariables;
  }
  else
    _contexts.Add(Ref<GameEvaluator>(new GameEvaluator(localVariables)));
  _context = _contexts[_contexts.Size() - 1].GetRef();
  if (overflow) SetEvalError(EvalStackOverflow);
}

void GameState::EndContext()
{
  int count = _contexts.Size();
  if (count <= 1)
  {
    UserErrorMessage("GameState context stack underflow");
    return;
  }
  // A context that nothing else holds is kept for the next block, as good as new.
  Ref<GameEvaluator> popped = _contexts[count - 1];
  _contexts.Delete(count - 1);
  // A count of 1 means that popped is the only holder. An evaluator held elsewhere must not be
  // reset under its holder, so it is merely released.
  if (popped->RefCounter() == 1 && _spareContexts.Size() < EvalLimits::ContextInlineCount)
  {
    popped->Reset(nullptr);
    _spareContexts.Add(popped);
  }
  popped.Free();
  count--;
  // Gives memory back after deep nesting, once less than half is in use: with room for 64 and an
  // inline count below that, 32 contexts left keep the room and 31 shrink it.
  if (count * 2 < _contexts.MaxSize() && _contexts.MaxSize() > EvalLimits::ContextInlineCount)
    _contexts.Realloc(count);
  // Until this line _context still names the popped evaluator, so nothing above may set an error
  // or read local variables through it.
  _context = _contexts[count - 1].GetRef();
}

// Walks from the innermost context outwards, so the nearest of several equal scope names wins;
// contexts without a local space are skipped.
int GameState::FindScope(const char *scopeName) const
{
  for (int i = _contexts.Size() - 1; i >= 0; i--)
  {
    const GameVarSpace *space = _contexts[i]->_localVariables;
    if (space && space->_scopeName == scopeName) return i;
  }
  return -1;
}

// --- Variables -------------------------------------------------------------------------

namespace
{
// The lookups of the variable commands under a name in lower case, given as text or as
// an interned name.
struct LowerTextName
{
  // Borrowed, as are the texts and names of the two structs below: each wrapper must not outlive
  // the call it is built for. Text serves the test for '_' and the debugger, Lookup picks the
  // table's overload.
  const char *text;
  const char *Text() const { return text; }
  const char *Lookup() const { return text; }
};

struct InternedName
{
  const ScriptName &name;
  const char *Text() const { return name.Text(); }
  const ScriptName &Lookup() const { return name; }
};

struct InternedKey
{
  NameKey key;
  const char *Text() const { return key.text; }
  NameKey Lookup() const { return key; }
};
} // namespace

GameValue GameState::VarGet(const char *name, GameDataNamespace *ns, bool localOnly)
{
  LowerText lower(name, TextLength(name));
  return VarGetLower(lower, ns, localOnly);
}

// Local variables hide those of the namespace, and a name found nowhere gives nil without an
// error. Only a name starting with '_' read where there is no local space is an error.
template <class Name>
GameValue GameState::VarGetName(const Name &name, GameDataNamespace *ns, bool localOnly)
{
  GameVarSpace *local = GetLocalVariables();
  if (local)
  {
    GameValue value;
    if (local->Get(name.Lookup(), value)) return value;
  }
  else if (name.Text()[0] == '_')
  {
    SetEvalError(EvalNamespace);
    return GameNilValue();
  }
  // A null ns means "default" when that is allowed, not the current namespace; a caller that wants
  // the current one must pass it. With no namespace at all the result is nil, and no error is set.
  GameDataNamespace *global = localOnly ? nullptr : NamespaceOrDefault(ns);
  if (global)
  {
    GameValue value;
    if (global->VarGet(name.Lookup(), value)) return value;
  }
  return GameNilValue();
}

GameValue GameState::VarGetLower(const char *lower, GameDataNamespace *ns, bool localOnly)
{
  return VarGetName(LowerTextName{lower}, ns, localOnly);
}

GameValue GameState::VarGetLower(NameKey lower, GameDataNamespace *ns, bool localOnly)
{
  return VarGetName(InternedKey{lower}, ns, localOnly);
}

// The leading '_' or forceLocal chooses the local space, otherwise the namespace: "_x" is stored
// locally, "x" globally. A missing target sets an error, and then nothing is stored and the
// debugger is not told.
template <class Name>
void GameState::VarSetName(const Name &name, const GameValue &value, bool readOnly, bool forceLocal,
                           GameDataNamespace *ns)
{
  bool added;
  if (forceLocal || name.Text()[0] == '_')
  {
    GameVarSpace *local = GetLocalVariables();
    if (!local)
    {
      SetEvalError(EvalNamespace);
      return;
    }
    added = local->Set(name.Lookup(), value, readOnly);
  }
  else
  {
    GameDataNamespace *global = NamespaceOrDefault(ns);
    if (!global)
    {
      SetEvalError(EvalNamespace);
      return;
    }
    added = global->VarSet(name.Lookup(), value, readOnly);
  }
  if (_debugger) _debugger->OnVariableSet(this, name.Text(), value.GetData(), added);
}

void GameState::VarSet(const char *name, const GameValue &value, bool readOnly, bool forceLocal,
                       GameDataNamespace *ns)
{
  LowerText lower(name, TextLength(name));
  VarSetName(LowerTextName{lower}, value, readOnly, forceLocal, ns);
}

void GameState::VarSet(const ScriptName &name, const GameValue &value, bool readOnly, bool forceLocal,
                       GameDataNamespace *ns)
{
  VarSetName(InternedName{name}, value, readOnly, forceLocal, ns);
}

template <class Name>
void GameState::VarSetLocalName(const Name &name, const GameValue &value, bool readOnly, bool forceLocal)
{
  // Unlike VarSet, a name without '_' is refused here instead of going to a namespace, unless the
  // caller forces it. This path does not tell the debugger either.
  if (!forceLocal && name.Text()[0] != '_')
  {
    SetEvalError(EvalBadVar);
    return;
  }
  GameVarSpace *local = GetLocalVariables();
  if (!local)
  {
    SetEvalError(EvalNamespace);
    return;
  }
  local->SetLocal(name.Lookup(), value, readOnly);
}

void GameState::VarSetLocal(const char *name, const GameValue &value, bool readOnly, bool forceLocal)
{
  LowerText lower(name, TextLength(name));
  VarSetLocalName(LowerTextName{lower}, value, readOnly, forceLocal);
}

void GameState::VarSetLocal(const ScriptName &name, const GameValue &value, bool readOnly, bool forceLocal)
{
  VarSetLocalName(InternedName{name}, value, readOnly, forceLocal);
}

void GameState::DeclareLocal(const char *name)
{
  GameVarSpace *local = GetLocalVariables();
  if (!local)
  {
    SetEvalError(EvalNamespace);
    return;
  }
  local->DeclareLocal(LowerText(name, TextLength(name)));
}

// Looks only in the namespace, not in local spaces; a missing namespace or variable counts as not
// read-only.
bool GameState::IsVariableReadOnly(const char *name, GameDataNamespace *ns) const
{
  GameDataNamespace *global = NamespaceOrDefault(ns);
  const GameVariable *var = global ? global->FindVariable(LowerText(name, TextLength(name))) : nullptr;
  return var && var->_readOnly;
}

void GameState::CopyVariables(GameVarTable &vars)
{
  // By name: the buckets' order is the hash key's, and the debugger sees every set.
  std::vector<GameVariable> copies;
  // All copies are taken before the first store, so the stores cannot disturb the walk, even when
  // vars is itself a table they write to.
  copies.reserve(size_t(vars.NItems()));
  vars.ForEach([](GameVariable &var, GameVarTable *, void *context) {
    static_cast<std::vector<GameVariable> *>(context)->push_back(var);
  }, &copies);
  std::sort(copies.begin(), copies.end(),
            [](const GameVariable &a, const GameVariable &b) { return strcmp(a._name, b._name) < 0; });
  // Each name picks its own target: those starting with '_' go to the local space, the others to
  // the current namespace, and the read-only mark goes along.
  for (const GameVariable &var : copies) VarSet(var._name, var._value, var._readOnly, false, GetCurrentNamespace());
}

// --- Namespaces --------------------------------------------------------------------------

GameDataNamespace *GameState::ResolveNamespace(GameDataNamespace *ns, const char *text) const
{
  GameDataNamespace *resolved = NamespaceOrDefault(ns);
  if (!resolved) ErrorMessage("Global namespace not passed during: %s", text);
  return resolved;
}

GameDataNamespace *GameState::FindNamespace(const char *name) const
{
  for (int i = 0; i < _namespaces.Size(); i++)
  {
    if (EqualNoCase(_namespaces[i]->_name, name)) return _namespaces[i];
  }
  return nullptr;
}

// --- Exceptions --------------------------------------------------------------------------

bool GameState::Throw(const GameValue &value)
{
  GameDataException *handler = _tryHandler;
  if (!handler) return false;
  // Stored before the handler is known to be reachable, so a false result does not mean that the
  // handler was left untouched.
  handler->_value = value;
  if (!handler->_scope) return false;
  // Every scope between here and the try block stops; the try block's own scope goes on.
  for (GameVarSpace *scope = GetLocalVariables(); scope; scope = scope->_parent)
  {
    if (scope == handler->_scope)
    {
      handler->_thrown = true;
      return true;
    }
    // With a throw in C, inside B, inside the try scope A, C and B get the break and A does not.
    // If A is not among the parents, the walk marks them all and returns false.
    scope->_break = true;
  }
  return false;
}
