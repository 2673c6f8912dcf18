#include "El/Evaluator/EvalError.hpp"

#include "El/Evaluator/GameState.hpp"
#include "support/base/AppFrame.hpp"

#include <cstdarg>
#include <cstring>

namespace
{
// The on-screen lines of error reports, made when the first error is shown.
constinit int ErrorLineHandles[EvalLimits::ErrorLineCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                                              -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

RString Piece(const char *from, const char *to)
{
  return RString(from, int(to - from));
}
} // namespace

void GameState::SetEvalError(int code, ...)
{
  GameEvaluator *context = _context;
  if (context->_error != EvalOK) return;
  context->_error = code;

  RString key("STR_EVAL_", GetEvalErrorName(code));
  RString format = CurrentLocalizeStringFunctions->Localize(key);
  char buf[EvalLimits::ErrorTextSize];
  buf[0] = 0;
  buf[sizeof(buf) - 1] = 0;
  va_list args;
  va_start(args, code);
  NumText::VFormat(buf, sizeof(buf) - 1, format, args);
  va_end(args);
  context->_errorText = buf;
  context->_errorOffset = (context->_cursor && context->_start) ? int(context->_cursor - context->_start) : 0;
}

void GameState::TypeError(const GameType &expected, const GameType &found, const char *contextText)
{
  RString expectedName = GetTypeName(expected);
  RString foundName = GetTypeName(found);
  SetEvalError(EvalType, foundName.Data(), expectedName.Data());
  if (contextText) _context->_errorText = RString(RString(contextText, ": "), _context->_errorText);
}

void GameState::TypeErrorBinary(const char *name, const GameType &left, const GameType &right)
{
  GameType accepted[2];
  const BinaryOperatorGroup &group = FindBinary(name);
  for (int i = 0; i < group._overloads.Size(); i++)
  {
    accepted[0] |= group._overloads[i]._operator->_leftType;
    accepted[1] |= group._overloads[i]._operator->_rightType;
  }
  if ((accepted[0] & left) != left) TypeError(accepted[0], left, name);
  else if ((accepted[1] & right) != right) TypeError(accepted[1], right, name);
  else SetEvalError(EvalGen); // each operand alone is accepted, but no overload takes the pair
}

void GameState::TypeErrorUnary(const char *name, const GameType &arg)
{
  GameType accepted;
  const UnaryFunctionGroup &group = FindUnary(name);
  for (int i = 0; i < group._overloads.Size(); i++) accepted |= group._overloads[i]._operator->_argType;
  if ((accepted & arg) == arg) SetEvalError(EvalGen);
  else TypeError(accepted, arg, name);
}

void GameState::ShowError()
{
  GameEvaluator *context = _context;
  if (context->_error == EvalOK || context->_error == EvalHandled) return;
  if (_debugger && _debugger->OnError(this, context->_errorText)) return;

  // The statement from its beginning to at most 256 characters past the error position.
  const char *start = context->_start ? context->_start : "";
  size_t length = strlen(start);
  size_t statement = context->_statementOffset > 0 ? size_t(context->_statementOffset) : 0;
  size_t position = context->_errorOffset > 0 ? size_t(context->_errorOffset) : 0;
  if (statement > length) statement = length;
  if (position > length) position = length;
  if (position < statement) position = statement;
  size_t end = length - position > size_t(EvalLimits::ErrorShownAfter) ? position + EvalLimits::ErrorShownAfter
                                                                        : length;

  RString expression = Piece(start + statement, start + end);
  RString marked = Piece(start + statement, start + position) + "|#|" + Piece(start + position, start + end);
  RString shown = RString("'", marked) + "': Error " + context->_errorText;
  ShowMessageLines(EvalLimits::ErrorDisplayTime, shown, ErrorLineHandles, EvalLimits::ErrorLineCount);
  ErrorMessage("Error in expression <%s>", expression.Data());
  ErrorMessage("  Error position: <%s>", marked.Data());
  ErrorMessage("  Error %s", context->_errorText.Data());
}
