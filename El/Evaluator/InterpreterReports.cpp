// How the interpreter reports a token in an operator's place that names no binary
// command (most often a misspelled command, reported by its name), and an opening that
// is not closed (by the place where it was opened).

#include "El/Evaluator/InterpreterState.hpp"

#include <algorithm>
#include <string>

namespace
{
bool IsAsciiLetter(char c)
{
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Whether an operand can begin with the character: a name, a number (decimal or "$"
// hexadecimal), a string, a block, an array or a parenthesis.
bool StartsOperand(char c)
{
  return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '_' || c == '"' || c == '\'' || c == '(' ||
         c == '[' || c == '{' || c == '$';
}

// Whether the text, as written, is a name that starts with a letter and is neither a
// command of any kind nor a variable of the namespace: most likely a misspelled command.
bool IsUnknownName(const GameState &state, GameDataNamespace *ns, const char *text, int length)
{
  if (length <= 0 || !IsAsciiLetter(text[0])) return false;
  std::string lower;
  for (int i = 0; i < length; i++)
  {
    char c = text[i];
    if (!IsAsciiLetter(c) && !(c >= '0' && c <= '9') && c != '_') return false;
    lower += c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
  }
  const char *key = lower.c_str();
  if (state.IsFound(state.FindNular(key)) || state.IsFound(state.FindUnary(key)) ||
      state.IsFound(state.FindBinary(key)))
    return false;
  return !ns || !ns->FindVariable(key);
}

// The name that ends, but for blanks, just before at (an operand just read) when nothing
// knows it (IsUnknownName), with begin set to where it starts; empty otherwise. The digits
// of a "$" number are no name.
RString UnknownNameBefore(const GameState &state, GameDataNamespace *ns, const char *start, const char *at,
                          const char *&begin)
{
  RString before = WordBefore(start, at);
  const char *end = at;
  while (end > start && IsScriptBlank(end[-1])) end--;
  begin = end - before.GetLength();
  if (begin > start && begin[-1] == '$') return RString();
  return IsUnknownName(state, ns, before, before.GetLength()) ? before : RString();
}
} // namespace

void ScriptInterpreter::ReportNoOperator(GameState &state, const ScriptToken &token)
{
  GameEvaluator *context = state._context;
  GameDataNamespace *ns = StatementNamespace(state);
  // what is written at the token, and the operand before it
  const char *written = context->_start + token._at;
  bool named = token._kind == ScriptToken::OperatorName;
  int length = named ? token.Name().GetRString().GetLength() : 1;
  const char *unknownAt = nullptr;
  RString unknownBefore = UnknownNameBefore(state, ns, context->_start, written, unknownAt);
  // A name that nothing knows, with an operand after it or after another such name, is
  // a command that does not exist ("q3m exportZqTXT ..."): it is reported by that name.
  if (named)
  {
    const char *after = written + length;
    while (IsScriptBlank(*after)) after++;
    if ((StartsOperand(*after) || unknownBefore.GetLength()) && IsUnknownName(state, ns, written, length))
    {
      state.SetEvalError(EvalOper, RString(written, length));
      return;
    }
  }
  // So is a name that nothing knows before an operand ("coutn _a", "echoo "hi"",
  // "frobnicate 3", "getTextur (_o face 0)"), placed at it.
  if (unknownBefore.GetLength() && StartsOperand(*written))
  {
    context->_cursor = unknownAt;
    state.SetEvalError(EvalOper, unknownBefore);
    return;
  }
  RString before = WordBefore(context->_start, written);
  if (named) state.SetEvalError(EvalOper, RString(written, length), before);
  else state.SetEvalError(EvalOper, "", before, RString(written, 1));
}

// An opening left open is found where the statement or the text ends, often many lines
// later: the report names where it was opened, which is where the fault began. The scan
// runs on the error's path only.
void ScriptInterpreter::ReportUnclosed(GameState &state, int code, int from)
{
  GameEvaluator *context = state._context;
  const char *start = context->_start;
  int to = int(std::min(context->_cursor, context->_block->End()) - start);
  OpenMarks open = FindOpenMarks(start, std::max(from, 0), to);
  int at = -1;
  switch (code)
  {
  case EvalCloseB: at = open.paren; break;
  case EvalCloseBrackets: at = open.bracket; break;
  case EvalCloseBraces: at = open.brace; break;
  default: at = open.quote; break;
  }
  if (at < 0) state.SetEvalError(code);
  // (a "{" whose text ends inside a string is left open by that string)
  else if (code == EvalCloseBraces && open.quote >= 0)
    state.SetEvalError(code, state.PlaceText(at), state.PlaceText(open.quote));
  else state.SetEvalError(code, state.PlaceText(at));
}
