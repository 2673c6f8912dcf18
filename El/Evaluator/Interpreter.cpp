// The text interpreter. Script text is read straight from a cursor: operands are
// evaluated as soon as they are read, operators wait on the context's expression stack
// until their priority lets them apply, and a statement's value is ready when its last
// character has been read. Code blocks are plain texts that the commands running them
// hand back to EvaluateText.
//
// An entry of the expression stack pairs a value with the operator written after it:
// a binary operator sits in its left operand's entry, a unary function in an entry of
// its own (placeholder value 0) below its argument. "<bin>" marks a complete operand
// that no operator follows yet, "<lst>" an array element ended by "," or "]".
//
// Nothing here recurses: parentheses and brackets only raise priorities. The only way
// back in is a command handler running a block, which pushes a context of its own.

#include "El/Evaluator/CoreTypes.hpp"
#include "El/Evaluator/EngineInit.hpp"
#include "El/Evaluator/GameDataBasic.hpp"
#include "El/Evaluator/GameState.hpp"
#include "El/Evaluator/LowerText.hpp"
#include "support/base/NumberText.hpp"

#include <cstdint>
#include <cstring>
#include <string>

namespace
{
const RString MarkerBin ENGINE_INIT_TYPES("<bin>");
const RString MarkerList ENGINE_INIT_TYPES("<lst>");

// Priority of every unary function; each enclosing "(" or "[" adds NestingStep.
constexpr int UnaryPriority = 8;
constexpr int NestingStep = 10;

// The classifications of the C locale, on bytes of any value.
bool IsBlank(char c)
{
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsLetter(char c)
{
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c)
{
  return c >= '0' && c <= '9';
}

bool IsNameChar(char c)
{
  return IsLetter(c) || IsDigit(c) || c == '_';
}

int HexDigit(char c)
{
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The length of the name (letters, digits, underscores) at text, of which the first
// MaxNameLength characters count; *end is set past every character of the name.
int NameLength(const char *text, const char **end)
{
  const char *p = text;
  while (IsNameChar(*p)) p++;
  *end = p;
  int length = int(p - text);
  return length > EvalLimits::MaxNameLength ? EvalLimits::MaxNameLength : length;
}

// A name read from text (see NameLength) in lower case.
class LowerName : public LowerText
{
public:
  LowerName(const char *text, const char **end) : LowerText(text, NameLength(text, end)) {}
};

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

// Reads a string whose opening quote is at text; two quotes in a row stand for one.
// Returns false at the end of text without a closing quote; *end is then the end.
bool ReadQuoted(const char *text, const char **end, RString &value)
{
  char quote = *text;
  std::string out;
  const char *p = text + 1;
  for (;;)
  {
    if (!*p)
    {
      *end = p;
      return false;
    }
    if (*p == quote)
    {
      if (p[1] != quote) break;
      p++;
    }
    out += *p++;
  }
  *end = p + 1;
  value = RString(out.data(), int(out.size()));
  return true;
}

// Reads a code block whose "{" is at text: braces nest, and braces inside strings of
// either quote do not count. Returns false when the block is not closed.
bool ReadCode(const char *text, const char **end, RString &value)
{
  int depth = 0;
  const char *p = text;
  for (;;)
  {
    char c = *p;
    if (!c)
    {
      *end = p;
      return false;
    }
    if (c == '"' || c == '\'')
    {
      const char *close = p + 1;
      while (*close && *close != c) close++;
      if (!*close)
      {
        *end = close;
        return false;
      }
      p = close + 1;
      continue;
    }
    if (c == '{') depth++;
    else if (c == '}' && --depth == 0) break;
    p++;
  }
  *end = p + 1;
  value = RString(text + 1, int(p - text - 1));
  return true;
}
} // namespace

// --- Text helpers ------------------------------------------------------------------------

namespace
{
// The word (a name or a number) that ends, but for blanks, just before `at`; else the one
// character there. For the error texts: what stands before an unknown operator.
RString WordBefore(const char *start, const char *at)
{
  const char *end = at;
  while (end > start && IsBlank(end[-1])) end--;
  const char *begin = end;
  while (begin > start && (IsNameChar(begin[-1]) || begin[-1] == '.')) begin--;
  if (begin == end && end > start) begin--;
  if (end - begin > EvalLimits::MaxNameLength) begin = end - EvalLimits::MaxNameLength;
  return RString(begin, int(end - begin));
}
} // namespace

const char *SkipLocalKeyword(const char *text)
{
  static const char keyword[] = "local";
  for (int i = 0; i < 5; i++)
  {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = char(c + ('a' - 'A'));
    if (c != keyword[i]) return text;
  }
  const char *p = text + 5;
  if (!IsBlank(*p)) return text;
  while (IsBlank(*p)) p++;
  return *p == '_' ? p : text;
}

const char *FindAssignment(const char *text)
{
  const char *p = SkipLocalKeyword(text);
  while (IsNameChar(*p)) p++;
  while (IsBlank(*p)) p++;
  return (p[0] == '=' && p[1] != '=') ? p : nullptr;
}

// --- Entry points ------------------------------------------------------------------------

// The start shared by EvaluateText and Evaluate. A context without local variables (as
// the one every GameState starts with) begins each text clean; a nested context keeps
// its error, so that a command running several texts in one context stops after the
// first error. False when an error is pending.
bool GameState::BeginText(const char *text, const ScriptSource *source, int sourceOffset)
{
  GameEvaluator *context = _context;
  if (!context->_localVariables)
  {
    context->_error = EvalOK;
    context->_errorText = RString();
  }
  if (context->_error != EvalOK) return false;
  context->_start = text;
  context->_cursor = text;
  context->_statementOffset = 0;
  context->_errorText = RString();
  context->_source = source;
  context->_sourceOffset = sourceOffset;
  return true;
}

void GameState::EndText()
{
  ShowError();
  GameEvaluator *context = _context;
  context->_cursor = nullptr;
  context->_start = nullptr;
  context->_statementOffset = -1;
  context->_source.Free();
}

GameValue GameState::EvaluateInNamespace(GameDataNamespace *ns)
{
  GameDataNamespace *previous = SwitchNamespace(ns);
  GameValue value = EvaluateExpression();
  SwitchNamespace(previous);
  ClearValueStack();
  return value;
}

GameValue GameState::EvaluateText(const char *text, const GameEvaluationOptions *options, GameDataNamespace *ns)
{
  return EvaluateSourceText(text, nullptr, 0, options, ns);
}

GameValue GameState::EvaluateCode(const GameValue &code, const GameEvaluationOptions *options, GameDataNamespace *ns)
{
  RString text = code.GetString(); // held while it runs: the code may drop the value
  const GameDataCode *block = dynamic_cast<const GameDataCode *>(code.GetData());
  if (!block) return EvaluateSourceText(text, nullptr, 0, options, ns);
  Ref<const ScriptSource> source(block->GetSource());
  return EvaluateSourceText(text, source.GetRef(), block->GetOffset(), options, ns);
}

bool GameState::EvaluateCodeBool(const GameValue &code, const GameEvaluationOptions *options, GameDataNamespace *ns)
{
  return TruthOfResult(EvaluateCode(code, options, ns));
}

GameValue GameState::EvaluateSourceText(const char *text, const ScriptSource *source, int offset,
                                        const GameEvaluationOptions *options, GameDataNamespace *ns)
{
  bool localAssignments = options && options->_localAssignments;
  // The option holds for this text only; blocks run by its commands pass none.
  bool previousAllowed = AllowDefaultNamespace(!options || options->_defaultNamespaceAllowed);
  ns = ResolveNamespace(ns, text);
  AllowDefaultNamespace(previousAllowed);
  if (!ns || !BeginText(text, source, offset)) return GameValue();
  GameEvaluator *context = _context;
  GameValue last;
  if (*text)
  {
    for (;;)
    {
      SkipBlanks();
      context->_statementOffset = int(context->_cursor - context->_start);
      if (FindAssignment(context->_cursor))
      {
        GameDataNamespace *previous = SwitchNamespace(ns);
        bool ok = ParseAssignment(localAssignments);
        SwitchNamespace(previous);
        if (!ok) break;
        last.Free();
      }
      else
      {
        GameValue value = EvaluateInNamespace(ns);
        if (context->_error != EvalOK) break;
        last = std::move(value);
      }
      SkipBlanks();
      char c = *context->_cursor;
      if (!c) break;
      if (context->_localVariables && context->_localVariables->_break) break;
      if (c != ';' && c != ',')
      {
        SetEvalError(EvalSemicolon);
        break;
      }
      context->_cursor++;
      if (!*context->_cursor) break;
    }
  }
  EndText();
  return last;
}

GameValue GameState::Evaluate(const char *text, GameDataNamespace *ns)
{
  if (!ns) ns = &GlobalNamespace();
  if (!BeginText(text)) return GameValue();
  GameValue value = *text ? EvaluateInNamespace(ns) : GameValue(0.0f);
  EndText();
  return value;
}

bool GameState::EvaluateBool(const char *text, const GameEvaluationOptions *options, GameDataNamespace *ns)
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

// --- Statements ---------------------------------------------------------------------------

GameDataNamespace *GameState::StatementNamespace() const
{
  GameDataNamespace *ns = GetCurrentNamespace();
  return ns ? ns : &GlobalNamespace();
}

void GameState::SkipBlanks()
{
  const char *&cursor = _context->_cursor;
  while (IsBlank(*cursor)) cursor++;
}

void GameState::ClearValueStack()
{
  GameEvaluator *context = _context;
  for (int i = 0; i < context->_stackCount; i++) context->_stack._values[i].Free();
  context->_stackCount = 0;
}

bool GameState::ParseAssignment(bool local)
{
  GameEvaluator *context = _context;
  const char *afterKeyword = SkipLocalKeyword(context->_cursor);
  bool hadKeyword = afterKeyword != context->_cursor;
  context->_cursor = afterKeyword;

  const char *start = context->_cursor;
  int length = 0;
  if (IsLetter(*start) || *start == '_') length = NameLength(start, &context->_cursor);
  LowerText name(start, length);
  if (!name[0])
  {
    SetEvalError(EvalBadVar);
    return false;
  }
  SkipBlanks();
  if (*context->_cursor != '=')
  {
    SetEvalError(EvalEqu);
    return false;
  }
  GameDataNamespace *ns = StatementNamespace();
  if (IsVariableReadOnly(name, ns))
  {
    SetEvalError(EvalBadVar);
    return false;
  }
  context->_cursor++;
  SkipBlanks();
  GameValue value = EvaluateExpression();
  ClearValueStack();
  if (context->_error != EvalOK) return false;

  // Arrays are stored by reference; any other value is stored as a clone. A clone of a
  // value nobody else holds is made only when it would differ from the value.
  if (value.GetType() != GameArray && (value.IsShared() || value.ClonedWhenStored()))
    value.Duplicate(value);
  if (local || hadKeyword) VarSetLocal(name, value);
  else VarSet(name, value, false, false, ns);
  return true;
}

// --- Expressions ---------------------------------------------------------------------------

bool GameState::PushEntry(const GameValue &value, const RString &name, int kind, int priority)
{
  GameEvaluator *context = _context;
  if (context->_stackCount >= GameEvaluator::StackSize)
  {
    SetEvalError(EvalLineLong);
    return false;
  }
  int i = context->_stackCount++;
  if (context->_stackCount > context->_stackUsed) context->_stackUsed = context->_stackCount;
  context->_stack._values[i] = value;
  context->_stack._names[i] = name;
  context->_stack._kinds[i] = kind;
  context->_stack._priorities[i] = priority;
  return true;
}

bool GameState::EndListElement(int nesting)
{
  ReduceOperators(nesting);
  GameEvaluator *context = _context;
  if (context->_error != EvalOK) return false;
  int top = context->_stackCount - 1;
  context->_stack._names[top] = MarkerList;
  context->_stack._kinds[top] = GameEvaluator::OperList;
  context->_stack._priorities[top] = nesting;
  return true;
}

GameValue GameState::EvaluateExpression()
{
  GameEvaluator *context = _context;
  context->_error = EvalOK;
  context->_errorText = RString();
  context->_parenDepth = 0;
  context->_bracketDepth = 0;
  ClearValueStack();

  const char *cursor = context->_cursor;
  if (*cursor == ';' || !*cursor) return GameValue();

  GameValue result;
  while (OperandState() && OperatorState(result))
  {
  }
  return result;
}

bool GameState::OperandState()
{
  GameEvaluator *context = _context;
  auto &stack = context->_stack;
  const char *&cursor = context->_cursor;
  for (;;)
  {
    SkipBlanks();
    if (*cursor == '(')
    {
      cursor++;
      context->_parenDepth += NestingStep;
      continue;
    }
    if (*cursor == '[')
    {
      cursor++;
      SkipBlanks();
      if (*cursor != ']')
      {
        context->_bracketDepth += NestingStep;
        continue;
      }
      cursor++;
      return PushEntry(CreateGameValue(GameArray), MarkerBin, GameEvaluator::OperNone, -1);
    }
    const UnaryFunctionGroup *unary = nullptr;
    if (IsLetter(*cursor))
    {
      const char *end;
      LowerName name(cursor, &end);
      if (!StatementNamespace()->FindVariable(name)) unary = &FindUnary(name);
    }
    else
    {
      unary = &FindUnary(SymbolKey(cursor, 2));
      if (!IsFound(*unary)) unary = &FindUnary(SymbolKey(cursor, 1));
    }
    if (unary && IsFound(*unary))
    {
      cursor += unary->_lowerName.GetLength();
      int nesting = context->_parenDepth + context->_bracketDepth;
      if (!PushEntry(GameValue(0.0f), unary->_lowerName, GameEvaluator::OperUnary, nesting + UnaryPriority))
        return false;
      stack._groups[context->_stackCount - 1] = unary;
      stack._groupVersions[context->_stackCount - 1] = _operatorTablesVersion;
      continue;
    }
    GameValue operand = ParseOperand();
    if (!PushEntry(operand, MarkerBin, GameEvaluator::OperNone, -1)) return false;
    return context->_error == EvalOK;
  }
}

bool GameState::OperatorState(GameValue &result)
{
  GameEvaluator *context = _context;
  auto &stack = context->_stack;
  const char *&cursor = context->_cursor;
  for (;;)
  {
    SkipBlanks();
    char c = *cursor;
    int nesting = context->_parenDepth + context->_bracketDepth;
    if (c == ')')
    {
      cursor++;
      context->_parenDepth -= NestingStep;
      if (context->_parenDepth < 0)
      {
        SetEvalError(EvalOpenB);
        result = GameValue(0.0f);
        return false;
      }
      continue;
    }
    if (c == ']')
    {
      cursor++;
      if (!EndListElement(nesting)) return false;
      context->_bracketDepth -= NestingStep;
      if (context->_bracketDepth < 0)
      {
        SetEvalError(EvalOpenBrackets);
        result = GameValue(0.0f);
        return false;
      }
      int outer = context->_parenDepth + context->_bracketDepth;
      GameValue array = CreateGameValue(GameArray);
      int first = context->_stackCount;
      while (first > 0 && stack._priorities[first - 1] >= outer + NestingStep) first--;
      GameArrayType &items = array.GetData()->GetArrayWritable();
      for (int i = first; i < context->_stackCount; i++)
      {
        items.Add(stack._values[i]);
        stack._values[i].Free();
      }
      context->_stackCount = first;
      if (!PushEntry(array, MarkerBin, GameEvaluator::OperNone, -1)) return false;
      continue;
    }
    if (c == ',' && context->_bracketDepth > 0)
    {
      cursor++;
      return EndListElement(nesting); // next element
    }
    if (c == ';' || c == ',' || !c)
    {
      if (context->_parenDepth != 0)
      {
        SetEvalError(EvalCloseB);
        result = GameValue(0.0f);
        return false;
      }
      // (a "," inside brackets separates items and never comes here)
      if (context->_bracketDepth != 0)
      {
        SetEvalError(EvalCloseBrackets);
        result = GameValue(0.0f);
        return false;
      }
      ReduceOperators(0);
      if (context->_error != EvalOK) return false;
      int top = context->_stackCount - 1;
      result = std::move(stack._values[top]);
      context->_stackCount = top;
      return false;
    }
    return BinaryOperatorState(c, nesting);
  }
}

bool GameState::BinaryOperatorState(char c, int nesting)
{
  GameEvaluator *context = _context;
  auto &stack = context->_stack;
  const char *&cursor = context->_cursor;
  const BinaryOperatorGroup *binary = nullptr;
  if (IsLetter(c) || c == '_')
  {
    const char *end;
    LowerName shown(cursor, &end);
    if (!StatementNamespace()->FindVariable(shown)) binary = &FindBinary(shown);
    if (!binary || !IsFound(*binary))
    {
      // the name as written, and what stands before it
      SetEvalError(EvalOper, RString(cursor, int(strlen(shown))), WordBefore(context->_start, cursor));
      return false;
    }
  }
  else
  {
    binary = &FindBinary(SymbolKey(cursor, 2));
    if (!IsFound(*binary)) binary = &FindBinary(SymbolKey(cursor, 1));
    if (!IsFound(*binary))
    {
      SetEvalError(EvalOper, "", WordBefore(context->_start, cursor), RString(cursor, 1));
      return false;
    }
  }
  cursor += binary->_lowerName.GetLength();
  int priority = nesting + binary->_priority;
  RString name = binary->_lowerName;
  ReduceOperators(priority);
  if (context->_error != EvalOK) return false;
  int top = context->_stackCount - 1;
  stack._names[top] = name;
  stack._kinds[top] = GameEvaluator::OperBinary;
  stack._groups[top] = binary;
  stack._groupVersions[top] = _operatorTablesVersion;
  stack._priorities[top] = priority;
  return true; // its right operand
}

void GameState::ReduceOperators(int minPriority)
{
  GameEvaluator *context = _context;
  auto &stack = context->_stack;
  for (;;)
  {
    int count = context->_stackCount;
    // An entry's kind goes with its name: OperNone with MarkerBin (an operand), OperList
    // with MarkerList; operators have names that no marker has.
    if (count < 2 || stack._kinds[count - 1] != GameEvaluator::OperNone) return;
    int kind = stack._kinds[count - 2];
    if (kind == GameEvaluator::OperNone || kind == GameEvaluator::OperList) return;
    if (stack._priorities[count - 2] < minPriority) return;

    ApplyOperator(count - 2);
    if (context->_error != EvalOK) return;
    stack._names[count - 2] = MarkerBin;
    stack._kinds[count - 2] = GameEvaluator::OperNone;
    stack._priorities[count - 2] = context->_parenDepth + context->_bracketDepth;
    stack._values[count - 1].Free();
    context->_stackCount = count - 1;
  }
}

void GameState::ApplyOperator(int index)
{
  auto &stack = _context->_stack;
  RString name = stack._names[index];
  const GameValue &argument = stack._values[index + 1];
  GameValue result;
  if (stack._kinds[index] == GameEvaluator::OperBinary)
  {
    const GameValue &left = stack._values[index];
    // the group found when the operator was read, unless the tables changed since
    const BinaryOperatorGroup &group = stack._groupVersions[index] == _operatorTablesVersion
                                         ? *static_cast<const BinaryOperatorGroup *>(stack._groups[index])
                                         : FindBinary(name);
    Ref<BinaryOperator> chosen;
    if (!StatementNamespace()->FindVariable(name) && IsFound(group))
    {
      for (int i = 0; i < group._overloads.Size(); i++)
      {
        const BinaryOperator *op = group._overloads[i]._operator.GetRef();
        if (op->_leftType.Intersects(left.GetType()) && op->_rightType.Intersects(argument.GetType()))
        {
          chosen = group._overloads[i]._operator;
          break;
        }
      }
    }
    if (!chosen)
    {
      TypeErrorBinary(name, left.GetType(), argument.GetType());
      return;
    }
    // Nothing to compute with: a nil of the result type, and no handler runs.
    if (left.IsNil() || argument.IsNil()) result = GameValue(new GameDataNil(chosen->_retType));
    else result = chosen->Call(this, left, argument);
  }
  else
  {
    const UnaryFunctionGroup &group = stack._groupVersions[index] == _operatorTablesVersion
                                        ? *static_cast<const UnaryFunctionGroup *>(stack._groups[index])
                                        : FindUnary(name);
    Ref<UnaryOperator> chosen;
    if (!StatementNamespace()->FindVariable(name) && IsFound(group))
    {
      for (int i = 0; i < group._overloads.Size(); i++)
      {
        const UnaryOperator *op = group._overloads[i]._operator.GetRef();
        if (op->_argType.Intersects(argument.GetType()))
        {
          chosen = group._overloads[i]._operator;
          break;
        }
      }
    }
    if (!chosen)
    {
      TypeErrorUnary(name, argument.GetType());
      return;
    }
    if (argument.IsNil()) result = GameValue(new GameDataNil(chosen->_retType));
    else result = chosen->Call(this, argument);
  }
  stack._values[index] = std::move(result);
}

// --- Operands ------------------------------------------------------------------------------

GameValue GameState::ParseOperand()
{
  SkipBlanks();
  const char *&cursor = _context->_cursor;
  char c = *cursor;

  if (IsLetter(c) || c == '_')
  {
    const char *written = cursor;
    LowerName name(cursor, &cursor);
    if (name[0] == '_')
    {
      GameVarSpace *local = GetLocalVariables();
      if (!local)
      {
        SetEvalError(EvalNamespace);
        return GameValue();
      }
      GameValue value;
      if (local->Get(name, value)) return value;
      // the name as written, for the text
      SetEvalError(EvalVar, RString(written, int(strlen(name))));
      return GameNilValue();
    }
    GameDataNamespace *ns = StatementNamespace();
    if (ns->FindVariable(name)) return VarGetLower(name, ns);
    const NularOperatorRecord &nular = FindNular(name);
    if (IsFound(nular)) return nular._operator->Call(this);
    return VarGetLower(name, ns);
  }

  if (c == '"' || c == '\'')
  {
    RString value;
    if (!ReadQuoted(cursor, &cursor, value))
    {
      SetEvalError(c == '"' ? EvalQuote : EvalSingleQuote);
      return GameValue(RString());
    }
    return GameValue(value);
  }

  if (c == '{')
  {
    RString code;
    const char *open = cursor;
    if (!ReadCode(cursor, &cursor, code))
    {
      SetEvalError(EvalCloseBraces);
      return GameValue(RString());
    }
    // A block of a script text keeps its place there.
    GameEvaluator *context = _context;
    if (context->_source)
      return GameValue(new GameDataCode(code, context->_source.GetRef(),
                                        context->_sourceOffset + int(open + 1 - context->_start)));
    return GameValue(code);
  }

  if (c == '$' || (c == '0' && cursor[1] == 'x'))
  {
    cursor += c == '$' ? 1 : 2;
    if (HexDigit(*cursor) < 0)
    {
      SetEvalError(EvalNum);
      return GameValue(0.0f);
    }
    // Accumulated without sign, so that long numbers wrap instead of overflowing;
    // "$FFFFFFFF" reads as -1 like the 32-bit integer it spells.
    uint32_t value = 0;
    for (int digit; (digit = HexDigit(*cursor)) >= 0; cursor++) value = value * 16u + uint32_t(digit);
    return GameValue(float(int32_t(value)));
  }

  return GameValue(ParseNumber());
}

float GameState::ParseNumber()
{
  const char *&cursor = _context->_cursor;
  char *end = nullptr;
  double value = NumText::Strtod(cursor, &end);
  if (!end || end == cursor)
  {
    SetEvalError(EvalNum);
    return 0.0f;
  }
  cursor = end;
  return float(value);
}
