// The text interpreter. Script text is read from a cursor, through the parsed form of
// its block (ScriptBlock.hpp), which reads each position once: operands are evaluated as
// soon as they are read, operators wait on the context's expression stack until their
// priority lets them apply, and a statement's value is ready when its last character
// has been read. Code blocks are texts that the commands running them hand back to
// EvaluateCode; one written in a script holds its parsed block (GameDataCode), which
// reads its text where it was written and ends at its "}" (ScriptBlock::End), not at a 0.
//
// An entry of the expression stack pairs a value with the operator written after it:
// a binary operator sits in its left operand's entry, a unary function in an entry of
// its own (placeholder value 0) below its argument. "<bin>" marks a complete operand
// that no operator follows yet, "<lst>" an array element ended by "," or "]".
//
// Nothing here recurses: parentheses and brackets only raise priorities. The only way
// back in is a command handler running a block, which pushes a context of its own.

#include "El/Evaluator/CoreTypes.hpp"
#include "El/Evaluator/GameDataBasic.hpp"
#include "El/Evaluator/EvalLimits.hpp"
#include "El/Evaluator/InterpreterState.hpp"

#include <cstring>

namespace
{
// Priority of every unary function; each enclosing "(" or "[" adds NestingStep.
constexpr int UnaryPriority = 8;
constexpr int NestingStep = 10;

// The first one or two characters of text (two when there are two): the keys under
// which symbol operators are looked up, longest first.
struct SymbolKey
{
  char text[3] = {};

  SymbolKey(const char *from, int length)
  {
    for (int i = 0; i < length && from[i]; i++) text[i] = from[i];
  }
  operator const char *() const { return text; }
};
} // namespace

// --- Entry points ------------------------------------------------------------------------

// The start shared by EvaluateText and Evaluate. A context without local variables (as
// the one every GameState starts with) begins each text clean; a nested context keeps
// its error, so that a command running several texts in one context stops after the
// first error. False when an error is pending.
bool ScriptInterpreter::BeginText(GameState &state, const char *text, const ScriptSource *source, int sourceOffset)
{
  GameEvaluator *context = state._context;
  if (!context->_localVariables) context->_error = EvalOK;
  if (context->_error != EvalOK) return false;
  context->_start = text;
  context->_cursor = text;
  context->_statementOffset = 0;
  if (context->_errorText.GetRef()) context->_errorText = RString();
  context->_source = source;
  context->_sourceOffset = sourceOffset;
  return true;
}

void ScriptInterpreter::EndText(GameState &state)
{
  GameEvaluator *context = state._context;
  if (context->_error != EvalOK) state.ShowError();
  context->_cursor = nullptr;
  context->_start = nullptr;
  context->_statementOffset = -1;
  context->_source.Free();
}

GameValue ScriptInterpreter::EvaluateInNamespace(GameState &state, GameDataNamespace *ns)
{
  GameDataNamespace *previous = state.SwitchNamespace(ns);
  GameValue value = EvaluateExpression(state);
  state.SwitchNamespace(previous);
  ClearValueStack(state);
  return value;
}

GameValue GameState::EvaluateText(const char *text, const GameEvaluationOptions *options, GameDataNamespace *ns)
{
  ScriptBlock block(text);
  return EvaluateBlock(block, nullptr, 0, options, ns);
}

GameValue GameState::EvaluateText(const RString &text, const GameEvaluationOptions *options, GameDataNamespace *ns)
{
  Ref<ScriptBlock> block = _blocks->Find(text);
  return EvaluateBlock(*block, nullptr, 0, options, ns);
}

GameState::PreparedCode::PreparedCode() = default;
GameState::PreparedCode::~PreparedCode() = default;

void GameState::PrepareCode(const GameValue &code, PreparedCode &prepared)
{
  const GameData *data = code.GetData();
  const GameDataCode *written = data ? data->AsCode() : nullptr;
  ScriptBlock *block = written ? written->GetBlock() : nullptr;
  prepared.block = block ? block : _blocks->Find(code.GetString());
  prepared.source = written ? written->GetSource() : nullptr;
  prepared.offset = written ? written->GetOffset() : 0;
}

GameValue GameState::EvaluateCode(const GameValue &code, const GameEvaluationOptions *options, GameDataNamespace *ns)
{
  // The prepared code holds the text while it runs: the code may drop the value.
  PreparedCode prepared;
  PrepareCode(code, prepared);
  return EvaluateCode(prepared, options, ns);
}

bool GameState::EvaluateCodeBool(const GameValue &code, const GameEvaluationOptions *options, GameDataNamespace *ns)
{
  return TruthOfResult(EvaluateCode(code, options, ns));
}

GameValue GameState::EvaluateSourceText(const char *text, const ScriptSource *source, int offset,
                                        const GameEvaluationOptions *options, GameDataNamespace *ns)
{
  ScriptBlock block(text);
  return EvaluateBlock(block, source, offset, options, ns);
}

GameValue GameState::EvaluateBlock(ScriptBlock &block, const ScriptSource *source, int offset,
                                   const GameEvaluationOptions *options, GameDataNamespace *ns)
{
  return ScriptInterpreter::RunBlock(*this, block, source, offset, options, ns);
}

// (joined into EvaluateBlock, its one caller, as when it was EvaluateBlock itself)
[[gnu::always_inline]] inline GameValue ScriptInterpreter::RunBlock(GameState &state, ScriptBlock &block,
                                                                    const ScriptSource *source, int offset,
                                                                    const GameEvaluationOptions *options,
                                                                    GameDataNamespace *ns)
{
  const char *text = block.Text();
  const char *end = block.End();
  bool localAssignments = options && options->_localAssignments;
  // The option holds for this text only; blocks run by its commands pass none.
  bool previousAllowed = state.AllowDefaultNamespace(!options || options->_defaultNamespaceAllowed);
  GameDataNamespace *resolved = state.NamespaceOrDefault(ns);
  if (!resolved) state.ResolveNamespace(ns, RString(text, block.Length()));
  state.AllowDefaultNamespace(previousAllowed);
  ns = resolved;
  if (!ns || !BeginText(state, text, source, offset)) return GameValue();
  GameEvaluator *context = state._context;
  ScriptBlock *outer = context->_block;
  context->_block = &block;
  GameValue last;
  if (block.Length() > EvalLimits::MaxCodeLength) RefuseLongText(state, block.Length());
  else if (text != end)
  {
    for (;;)
    {
      ScriptToken &statement = block.At(ScriptBlock::StatementState, int(context->_cursor - text));
      context->_cursor = text + statement._at;
      context->_statementOffset = statement._at;
      if (statement._kind != ScriptToken::Expression)
      {
        GameDataNamespace *previous = state.SwitchNamespace(ns);
        bool ok = ParseAssignment(state, statement, localAssignments);
        state.SwitchNamespace(previous);
        if (!ok) break;
        last.Free();
      }
      else
      {
        GameValue value = EvaluateInNamespace(state, ns);
        if (context->_error != EvalOK) break;
        last = std::move(value);
      }
      SkipBlanks(state);
      if (context->_cursor >= end) break;
      char c = *context->_cursor;
      if (context->_localVariables && context->_localVariables->_break) break;
      if (c != ';' && c != ',')
      {
        state.SetEvalError(EvalSemicolon);
        break;
      }
      context->_cursor++;
      if (context->_cursor >= end) break;
    }
  }
  EndText(state);
  context->_block = outer;
  return last;
}

GameValue GameState::Evaluate(const char *text, GameDataNamespace *ns)
{
  return ScriptInterpreter::RunExpression(*this, text, ns);
}

[[gnu::always_inline]] inline GameValue ScriptInterpreter::RunExpression(GameState &state, const char *text,
                                                                         GameDataNamespace *ns)
{
  if (!ns) ns = &GlobalNamespace();
  if (!BeginText(state, text)) return GameValue();
  ScriptBlock block(text);
  GameEvaluator *context = state._context;
  ScriptBlock *outer = context->_block;
  context->_block = &block;
  GameValue value;
  if (block.Length() > EvalLimits::MaxCodeLength) RefuseLongText(state, block.Length());
  else value = *text ? EvaluateInNamespace(state, ns) : GameValue(0.0f);
  EndText(state);
  context->_block = outer;
  return value;
}

bool GameState::EvaluateBool(const char *text, const GameEvaluationOptions *options, GameDataNamespace *ns)
{
  return TruthOfResult(EvaluateText(text, options, ns));
}

bool GameState::EvaluateBool(const RString &text, const GameEvaluationOptions *options, GameDataNamespace *ns)
{
  return TruthOfResult(EvaluateText(text, options, ns));
}

bool GameState::TruthOfResult(const GameValue &value)
{
  if (value.GetType().Intersects(GameBool)) return value.GetBool();
  TypeError(GameBool, value.GetType());
  return false;
}

void GameState::Execute(const char *text, const GameEvaluationOptions *options, GameDataNamespace *ns)
{
  EvaluateText(text, options, ns);
}

void GameState::Execute(const RString &text, const GameEvaluationOptions *options, GameDataNamespace *ns)
{
  EvaluateText(text, options, ns);
}

void ScriptInterpreter::RefuseLongText(GameState &state, int length)
{
  state.SetEvalError(EvalLineLong, length, EvalLimits::MaxCodeLength);
}

// --- Statements ---------------------------------------------------------------------------

void ScriptInterpreter::ClearValues(GameState &state)
{
  GameEvaluator *context = state._context;
  for (int i = 0; i < context->_stackCount; i++) context->_stack._values[i].Free();
  context->_stackCount = 0;
}

bool ScriptInterpreter::ParseAssignment(GameState &state, const ScriptToken &statement, bool local)
{
  GameEvaluator *context = state._context;
  context->_cursor = context->_start + statement._end;
  if (statement._kind == ScriptToken::AssignmentBad)
  {
    state.SetEvalError(EvalBadVar);
    return false;
  }
  GameDataNamespace *ns = StatementNamespace(state);
  if (state.IsVariableReadOnly(statement.Name().Key(), ns))
  {
    state.SetEvalError(EvalBadVar);
    return false;
  }
  context->_cursor++;
  SkipBlanks(state);
  GameValue value = EvaluateExpression(state);
  ClearValueStack(state);
  if (context->_error != EvalOK) return false;

  // Arrays are stored by reference; any other value is stored as a clone. A clone of a
  // value nobody else holds is made only when it would differ from the value.
  if (value.GetType() != GameArray && (value.IsShared() || value.ClonedWhenStored()))
    value.Duplicate(value);
  if (local || statement._local) state.VarSetLocal(statement.Name(), value);
  else state.VarSet(statement.Name(), value, false, false, ns);
  return true;
}

// --- Expressions ---------------------------------------------------------------------------

bool ScriptInterpreter::StackFull(GameState &state)
{
  state.SetEvalError(EvalLineLong);
  return false;
}

void ScriptInterpreter::SetOperator(GameState &state, int index, const UnaryFunctionGroup &group, ScriptToken &site)
{
  state._context->_stack._groups[index].unary = &group;
  SetOperatorKey(state, index, group._lowerName, group._hash, site.SiteOrNull());
}

void ScriptInterpreter::SetOperator(GameState &state, int index, const BinaryOperatorGroup &group,
                                    ScriptSiteToken &site)
{
  state._context->_stack._groups[index].binary = &group;
  SetOperatorKey(state, index, group._lowerName, group._hash, &site);
}

void ScriptInterpreter::SetOperatorKey(GameState &state, int index, const RString &key, uint32_t hash,
                                       ScriptSiteToken *site)
{
  auto &stack = state._context->_stack;
  stack._names[index] = key.Data();
  stack._hashes[index] = hash;
  stack._groupVersions[index] = state._operatorTablesVersion;
  stack._sites[index] = site;
}

bool ScriptInterpreter::EndListElement(GameState &state, int nesting)
{
  ReduceOperators(state, nesting);
  GameEvaluator *context = state._context;
  if (context->_error != EvalOK) return false;
  int top = context->_stackCount - 1;
  context->_stack._kinds[top] = GameEvaluator::OperList;
  context->_stack._priorities[top] = nesting;
  return true;
}

GameValue ScriptInterpreter::EvaluateExpression(GameState &state)
{
  GameEvaluator *context = state._context;
  context->_error = EvalOK;
  if (context->_errorText.GetRef()) context->_errorText = RString();
  context->_parenDepth = 0;
  context->_bracketDepth = 0;
  ClearValueStack(state);

  const char *cursor = context->_cursor;
  if (cursor >= context->_block->End() || *cursor == ';') return GameValue();

  GameValue result;
  while (OperandState(state) && OperatorState(state, result))
  {
  }
  return result;
}

template <class Find>
auto *ScriptInterpreter::SymbolGroup(const GameState &state, const ScriptToken &token, Find find)
{
  const char *at = state._context->_start + token._at;
  // (not the "}" that ends a block written inside another)
  int length = state._context->_block->End() - at >= 2 ? 2 : 1;
  auto *group = &find(SymbolKey(at, length));
  if (!state.IsFound(*group)) group = &find(SymbolKey(at, 1));
  return group;
}

void ScriptInterpreter::FindUnaryAt(GameState &state, ScriptOperandToken &token)
{
  const UnaryFunctionGroup *group;
  if (token._kind == ScriptToken::GlobalName)
  {
    ScriptSiteToken &site = token.AsSite();
    group = &state.FindUnary(site._name);
    const NularOperatorRecord &nular = state.FindNular(site._name);
    site._nular = state.IsFound(nular) ? &nular : nullptr;
  }
  else
    group = SymbolGroup(state, token,
                        [&state](const char *key) -> const UnaryFunctionGroup & { return state.FindUnary(key); });
  token._unaryGroup = state.IsFound(*group) ? group : nullptr;
  token._version = state._operatorTablesVersion;
}

void ScriptInterpreter::FindBinaryAt(GameState &state, ScriptOperandToken &token)
{
  const BinaryOperatorGroup *group;
  if (token._kind == ScriptToken::OperatorName) group = &state.FindBinary(token.Name());
  else
    group = SymbolGroup(state, token,
                        [&state](const char *key) -> const BinaryOperatorGroup & { return state.FindBinary(key); });
  token._binaryGroup = state.IsFound(*group) ? group : nullptr;
  token._version = state._operatorTablesVersion;
}

// The two states are the body of EvaluateExpression's loop, written apart for reading:
// the compiler is asked to join them into it, which spares a call for every token.
[[gnu::always_inline]] inline bool ScriptInterpreter::OperandState(GameState &state)
{
  GameEvaluator *context = state._context;
  ScriptBlock &block = *context->_block;
  const char *start = context->_start;
  for (;;)
  {
    ScriptToken &token = block.At(ScriptBlock::OperandState, int(context->_cursor - start));
    context->_cursor = start + token._at;
    switch (token._kind)
    {
    case ScriptToken::OpenParen:
      context->_cursor = start + token._end;
      context->_parenDepth += NestingStep;
      continue;
    case ScriptToken::OpenBracket:
      context->_cursor = start + token._end;
      context->_bracketDepth += NestingStep;
      continue;
    case ScriptToken::EmptyArray:
      context->_cursor = start + token._end;
      return PushEntry(state, state.CreateGameValue(GameArray), GameEvaluator::OperNone, -1);
    default: break;
    }
    // A name that is a variable is never a unary function.
    GameDataNamespace *ns = nullptr;
    bool variable = false;
    if (token._kind == ScriptToken::GlobalName)
    {
      ns = StatementNamespace(state);
      variable = ns->FindVariable(token.Name().Key()) != nullptr;
    }
    const UnaryFunctionGroup *unary = variable ? nullptr : UnaryAt(state, token);
    if (unary)
    {
      context->_cursor += unary->_keyLength;
      int nesting = context->_parenDepth + context->_bracketDepth;
      if (!PushEntry(state, GameValue(0.0f), GameEvaluator::OperUnary, nesting + UnaryPriority)) return false;
      SetOperator(state, context->_stackCount - 1, *unary, token);
      continue;
    }
    // the commonest operands read here, without a call: a local variable that is there
    // and a number; every other by ReadOperand
    if (token._kind == ScriptToken::LocalName)
    {
      GameVarSpace *local = context->_localVariables;
      if (const GameVariable *var = local ? local->Find(token.Name().Key()) : nullptr)
      {
        context->_cursor = start + token._end;
        return PushEntry(state, GameValue(var->_value), GameEvaluator::OperNone, -1);
      }
    }
    else if (token._kind == ScriptToken::Number)
    {
      context->_cursor = start + token._end;
      return PushEntry(state, GameValue(token._number), GameEvaluator::OperNone, -1);
    }
    GameValue operand = ReadOperand(state, token, ns, variable);
    if (context->_error != EvalOK) return false;
    return PushEntry(state, std::move(operand), GameEvaluator::OperNone, -1);
  }
}

[[gnu::always_inline]] inline bool ScriptInterpreter::OperatorState(GameState &state, GameValue &result)
{
  GameEvaluator *context = state._context;
  auto &stack = context->_stack;
  ScriptBlock &block = *context->_block;
  const char *start = context->_start;
  for (;;)
  {
    ScriptToken &token = block.At(ScriptBlock::OperatorState, int(context->_cursor - start));
    context->_cursor = start + token._at;
    int nesting = context->_parenDepth + context->_bracketDepth;
    switch (token._kind)
    {
    case ScriptToken::CloseParen:
      context->_cursor++;
      context->_parenDepth -= NestingStep;
      if (context->_parenDepth < 0)
      {
        state.SetEvalError(EvalOpenB);
        result = GameValue(0.0f);
        return false;
      }
      continue;
    case ScriptToken::CloseBracket:
    {
      context->_cursor++;
      if (!EndListElement(state, nesting)) return false;
      context->_bracketDepth -= NestingStep;
      if (context->_bracketDepth < 0)
      {
        state.SetEvalError(EvalOpenBrackets);
        result = GameValue(0.0f);
        return false;
      }
      int outer = context->_parenDepth + context->_bracketDepth;
      GameValue array = state.CreateGameValue(GameArray);
      int first = context->_stackCount;
      while (first > 0 && stack._priorities[first - 1] >= outer + NestingStep) first--;
      GameArrayType &items = array.GetData()->GetArrayWritable();
      for (int i = first; i < context->_stackCount; i++)
      {
        items.Add(stack._values[i]);
        stack._values[i].Free();
      }
      context->_stackCount = first;
      if (!PushEntry(state, std::move(array), GameEvaluator::OperNone, -1)) return false;
      continue;
    }
    case ScriptToken::Comma:
      if (context->_bracketDepth > 0)
      {
        context->_cursor++;
        return EndListElement(state, nesting); // next element
      }
      [[fallthrough]];
    case ScriptToken::Semicolon:
    case ScriptToken::End:
    {
      if (context->_parenDepth != 0)
      {
        ReportUnclosed(state, EvalCloseB, context->_statementOffset);
        result = GameValue(0.0f);
        return false;
      }
      // (a "," inside brackets separates items and never comes here)
      if (context->_bracketDepth != 0)
      {
        ReportUnclosed(state, EvalCloseBrackets, context->_statementOffset);
        result = GameValue(0.0f);
        return false;
      }
      ReduceOperators(state, 0);
      if (context->_error != EvalOK) return false;
      int top = context->_stackCount - 1;
      result = std::move(stack._values[top]);
      context->_stackCount = top;
      return false;
    }
    default: return BinaryOperatorState(state, token, nesting);
    }
  }
}

bool ScriptInterpreter::BinaryOperatorState(GameState &state, ScriptToken &token, int nesting)
{
  GameEvaluator *context = state._context;
  const BinaryOperatorGroup *binary = nullptr;
  // A variable of the name is no operator.
  if (token._kind != ScriptToken::OperatorName || !StatementNamespace(state)->FindVariable(token.Name().Key()))
    binary = BinaryAt(state, token);
  if (!binary)
  {
    ReportNoOperator(state, token);
    return false;
  }
  context->_cursor += binary->_keyLength;
  int priority = nesting + binary->_priority;
  ReduceOperators(state, priority);
  if (context->_error != EvalOK) return false;
  int top = context->_stackCount - 1;
  context->_stack._kinds[top] = GameEvaluator::OperBinary;
  context->_stack._priorities[top] = priority;
  SetOperator(state, top, *binary, token.AsSite()); // (an operator's token is a site)
  return true; // its right operand
}

void ScriptInterpreter::ApplyOperators(GameState &state, int minPriority)
{
  GameEvaluator *context = state._context;
  auto &stack = context->_stack;
  while (HasOperatorToApply(state, minPriority))
  {
    int count = context->_stackCount;
    ApplyOperator(state, count - 2);
    if (context->_error != EvalOK) return;
    stack._kinds[count - 2] = GameEvaluator::OperNone;
    stack._priorities[count - 2] = context->_parenDepth + context->_bracketDepth;
    stack._values[count - 1].Free();
    context->_stackCount = count - 1;
  }
}

inline const BinaryOperator *ScriptInterpreter::ChooseBinary(GameState &state, const BinaryOperatorGroup &group,
                                                             const GameValue &left, const GameValue &right,
                                                             ScriptSiteToken &site)
{
  const GameTypeType *leftSingle = left.InlineTypeRecord();
  const GameTypeType *rightSingle = right.InlineTypeRecord();
  if (!leftSingle) leftSingle = left.GetType().GetSingleType();
  if (!rightSingle) rightSingle = right.GetType().GetSingleType();
  if (leftSingle && rightSingle && site._memoVersion == state._operatorTablesVersion &&
      site._memoTypes[0] == leftSingle && site._memoTypes[1] == rightSingle)
    return site._memoBinary;
  return SearchBinary(state, group, left, right, leftSingle, rightSingle, site);
}

const BinaryOperator *ScriptInterpreter::SearchBinary(GameState &state, const BinaryOperatorGroup &group,
                                                      const GameValue &left, const GameValue &right,
                                                      const GameTypeType *leftSingle, const GameTypeType *rightSingle,
                                                      ScriptSiteToken &site)
{
  bool remembered = leftSingle && rightSingle;
  const GameType &leftType = left.GetType();
  const GameType &rightType = right.GetType();
  const BinaryOperator *chosen = nullptr;
  for (int i = 0; i < group._overloads.Size(); i++)
  {
    const BinaryOperator *op = group._overloads[i]._operator.GetRef();
    if (op->_leftType.Intersects(leftType) && op->_rightType.Intersects(rightType))
    {
      chosen = op;
      break;
    }
  }
  if (remembered)
  {
    site._memoVersion = state._operatorTablesVersion;
    site._memoTypes[0] = leftSingle;
    site._memoTypes[1] = rightSingle;
    site._memoBinary = chosen;
  }
  return chosen;
}

inline const UnaryOperator *ScriptInterpreter::ChooseUnary(GameState &state, const UnaryFunctionGroup &group,
                                                           const GameValue &argument, ScriptSiteToken *site)
{
  const GameTypeType *single = argument.InlineTypeRecord();
  if (!single) single = argument.GetType().GetSingleType();
  if (single && site && site->_memoVersion == state._operatorTablesVersion && site->_memoTypes[0] == single)
    return site->_memoUnary;
  return SearchUnary(state, group, argument, single, site);
}

const UnaryOperator *ScriptInterpreter::SearchUnary(GameState &state, const UnaryFunctionGroup &group,
                                                    const GameValue &argument, const GameTypeType *single,
                                                    ScriptSiteToken *site)
{
  const GameType &type = argument.GetType();
  const UnaryOperator *chosen = nullptr;
  for (int i = 0; i < group._overloads.Size(); i++)
  {
    const UnaryOperator *op = group._overloads[i]._operator.GetRef();
    if (op->_argType.Intersects(type))
    {
      chosen = op;
      break;
    }
  }
  if (single && site)
  {
    site->_memoVersion = state._operatorTablesVersion;
    site->_memoTypes[0] = single;
    site->_memoUnary = chosen;
  }
  return chosen;
}

namespace
{
// Marks the context's command while its handler runs (GameEvaluator::_running).
class RunningCommand
{
public:
  RunningCommand(GameState &state, const char *name) : _context(state.GetContext()), _outer(_context->_running)
  {
    _context->_running = name;
  }
  ~RunningCommand() { _context->_running = _outer; }
  RunningCommand(const RunningCommand &) = delete;
  RunningCommand &operator=(const RunningCommand &) = delete;

private:
  GameEvaluator *_context;
  const char *_outer;
};
} // namespace

void ScriptInterpreter::ApplyOperator(GameState &state, int index)
{
  auto &stack = state._context->_stack;
  NameKey name{stack._names[index], stack._hashes[index]};
  ScriptSiteToken *site = stack._sites[index];
  bool current = stack._groupVersions[index] == state._operatorTablesVersion;
  // A variable of the operator's name hides it.
  bool hidden = StatementNamespace(state)->FindVariable(name) != nullptr;
  const GameValue &argument = stack._values[index + 1];
  GameValue result;
  if (stack._kinds[index] == GameEvaluator::OperBinary)
  {
    const GameValue &left = stack._values[index];
    // the group found when the operator was read, unless the tables changed since
    const BinaryOperatorGroup &group =
      current ? *stack._groups[index].binary : state.FindBinary(name.text);
    const BinaryOperator *chosen = nullptr;
    if (!hidden && state.IsFound(group)) chosen = ChooseBinary(state, group, left, argument, *site);
    if (!chosen)
    {
      state.TypeErrorBinary(name.text, left.GetType(), argument.GetType());
      return;
    }
    // Nothing to compute with: a nil of the result type, and no handler runs.
    if (left.IsNil() || argument.IsNil()) result = GameValue(new GameDataNil(chosen->_retType));
    else
    {
      RunningCommand running(state, group._name);
      result = chosen->Call(&state, left, argument);
    }
  }
  else
  {
    const UnaryFunctionGroup &group =
      current ? *stack._groups[index].unary : state.FindUnary(name.text);
    const UnaryOperator *chosen = nullptr;
    if (!hidden && state.IsFound(group)) chosen = ChooseUnary(state, group, argument, site);
    if (!chosen)
    {
      state.TypeErrorUnary(name.text, argument.GetType());
      return;
    }
    if (argument.IsNil()) result = GameValue(new GameDataNil(chosen->_retType));
    else
    {
      RunningCommand running(state, group._name);
      result = chosen->Call(&state, argument);
    }
  }
  stack._values[index] = std::move(result);
}

// --- Operands ------------------------------------------------------------------------------

GameValue ScriptInterpreter::ReadOperand(GameState &state, ScriptToken &token, GameDataNamespace *ns, bool variable)
{
  state._context->_cursor = state._context->_start + token._end;
  switch (token._kind)
  {
  case ScriptToken::GlobalName:
    if (!variable && token.AsSite()._nular) return token.AsSite()._nular->_operator->Call(&state);
    return state.VarGetLower(token.Name().Key(), ns);
  case ScriptToken::LocalName:
    // (OperandState has read the variable where there is one)
    if (!state.GetLocalVariables())
    {
      state.SetEvalError(EvalNamespace);
      return GameValue();
    }
    // the name as written, for the text
    state.SetEvalError(EvalVar, RString(state._context->_start + token._at, token.Name().GetRString().GetLength()));
    return GameNilValue();
  case ScriptToken::String:
  {
    ScriptLiteralToken &literal = token.AsLiteral();
    if (!literal._literal.GetData()) literal._literal = GameValue(literal._text);
    return literal._literal;
  }
  case ScriptToken::Code:
  {
    // A block of a script text keeps its place there. The same block text may run from
    // another source (or from none): the value is made anew for it.
    GameEvaluator *context = state._context;
    const ScriptSource *source = context->_source.GetRef();
    int offset = context->_sourceOffset + token._at + 1;
    ScriptLiteralToken &literal = token.AsLiteral();
    const GameData *made = literal._literal.GetData();
    const GameDataCode *code = made ? made->AsCode() : nullptr;
    if (code && literal._literalSource == source && (!source || code->GetOffset() == offset))
      return literal._literal;
    // (the block already read for it serves again)
    ScriptBlock *block = code && code->GetBlock() ? code->GetBlock() : context->_block->Inner(token);
    literal._literal = GameValue(new GameDataCode(block, source, source ? offset : 0));
    literal._literalSource = source;
    return literal._literal;
  }
  default:
    // (numbers OperandState reads)
    if (token._error == EvalNum) state.SetEvalError(token._error);
    else ReportUnclosed(state, token._error, token._at);
    return GameValue();
  }
}
