#include "El/Evaluator/EvalError.hpp"

#include "El/Evaluator/GameState.hpp"
#include "El/Evaluator/ScriptBlock.hpp"
#include "support/base/AppFrame.hpp"

#include "support/base/NumberText.hpp"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
// The on-screen lines of error reports, made when the first error is shown.
constinit int ErrorLineHandles[EvalLimits::ErrorLineCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                                              -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

RString Piece(const char *from, const char *to)
{
  return RString(from, int(to - from));
}

// The length of the context's text: a block written inside another ends at its "}".
int TextLength(const GameEvaluator *context)
{
  const ScriptBlock *block = context->_block;
  if (block && block->Text() == context->_start) return block->Length();
  return context->_start ? int(strlen(context->_start)) : 0;
}

// An error found at the end of the context's text is placed right after its last word,
// not past the line ends that follow it.
int ShownPosition(const GameEvaluator *context, int position)
{
  if (const char *text = context->_start)
  {
    int length = TextLength(context);
    if (position >= length)
    {
      position = length;
      while (position > 0 && strchr(" \t\r\n\v\f", text[position - 1])) position--;
    }
  }
  return position;
}
} // namespace

EvalErrorArg::EvalErrorArg(int value)
{
  char buf[16];
  NumText::Format(buf, sizeof(buf), "%d", value);
  _text = buf;
}

EvalErrorArg::EvalErrorArg(double value)
{
  char buf[EvalLimits::ValueTextSize];
  NumText::Format(buf, sizeof(buf), "%g", value);
  _text = buf;
}

RString LocalizedEvalErrorFormat(int code, int count)
{
  RString key("STR_EVAL_", GetEvalErrorName(code));
  if (count > 0)
  {
    char suffix[16];
    NumText::Format(suffix, sizeof(suffix), "/%d", count);
    RString counted(key, suffix);
    RString format = CurrentLocalizeStringFunctions->Localize(counted);
    if (format != counted) return format;
  }
  return CurrentLocalizeStringFunctions->Localize(key);
}

RString FormatEvalError(const char *format, const EvalErrorArg *args, int count)
{
  std::string out;
  int next = 0;
  for (const char *p = format; *p;)
  {
    if (*p != '%')
    {
      out += *p++;
      continue;
    }
    p++;
    if (*p == '%')
    {
      out += *p++;
      continue;
    }
    // "%N$": the argument by its number (from 1)
    int index = next;
    const char *digits = p;
    int number = 0;
    while (*p >= '0' && *p <= '9') number = number * 10 + (*p++ - '0');
    if (*p == '$' && p > digits)
    {
      index = number - 1;
      p++;
    }
    else
    {
      p = digits;
      next++;
    }
    // flags, width, precision and length are read over up to the conversion letter
    while (*p && !((*p >= 'a' && *p <= 'z' && *p != 'h' && *p != 'l' && *p != 'j' && *p != 'z' && *p != 't') ||
                   (*p >= 'A' && *p <= 'Z' && *p != 'L')))
      p++;
    if (!*p) break; // a conversion cut short by the end of the text
    p++;
    if (index >= 0 && index < count) out += args[index].Text();
  }
  if (out.size() > size_t(EvalLimits::ErrorTextSize - 1)) out.resize(EvalLimits::ErrorTextSize - 1);
  return RString(out.data(), int(out.size()));
}

namespace
{
/// The length of the "name: " that a type error of a command's handler begins with (see
/// SetEvalErrorArgs), or 0.
int CommandNameLength(const GameEvaluator *context)
{
  const char *name = context->_running;
  if (!name || context->_error != EvalType) return 0;
  const int length = int(std::strlen(name));
  const RString &text = context->_errorText;
  if (text.GetLength() < length + 2 || std::strncmp(text.Data(), name, size_t(length)) != 0 ||
      std::strncmp(text.Data() + length, ": ", 2) != 0)
    return 0;
  return length + 2;
}
} // namespace

void GameState::SetEvalErrorArgs(int code, const EvalErrorArg *args, int count)
{
  GameEvaluator *context = _context;
  if (context->_error != EvalOK) return;
  context->_error = code;
  context->_errorText = FormatEvalError(LocalizedEvalErrorFormat(code, count), args, count);
  context->_errorOffset = (context->_cursor && context->_start) ? int(context->_cursor - context->_start) : 0;
  // A handler that refuses an operand says which command refused it: the statement may
  // hold several commands that take arrays.
  if (code == EvalType && context->_running && !CommandNameLength(context))
    context->_errorText = RString(RString(context->_running, ": "), context->_errorText);
}

void GameState::TypeError(const GameType &expected, const GameType &found, const char *contextText)
{
  RString expectedName = GetTypeName(expected);
  RString foundName = GetTypeName(found);
  const bool first = _context->_error == EvalOK;
  SetEvalError(EvalType, foundName.Data(), expectedName.Data());
  // (The context text goes in front of an earlier error's text as well, behind the
  // command's name that a new one begins with.)
  const int named = first ? CommandNameLength(_context) : 0;
  // (a handler that gives its own name as the context has it said once)
  if (contextText && !(named && std::strcmp(contextText, _context->_running) == 0))
  {
    const RString &text = _context->_errorText;
    _context->_errorText = RString(text.Substring(0, named) + contextText + ": ",
                                   text.Substring(named, text.GetLength() - named));
  }
  // What the command wants, where scripts often give something else; only to this error.
  const char *hint = first ? FindOperandHint(expected, found) : nullptr;
  if (hint) _context->_errorText = RString(_context->_errorText, RString(RString(" (", hint), ")"));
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
  // The command as its records spell it (fileSize, not the key filesize).
  const char *spelled = IsFound(group) ? group._name : name;
  if ((accepted[0] & left) != left) TypeError(accepted[0], left, spelled);
  else if ((accepted[1] & right) != right) TypeError(accepted[1], right, spelled);
  else SetEvalError(EvalGen, spelled, GetTypeName(left), GetTypeName(right)); // each operand alone is accepted, but no overload takes the pair
}

void GameState::TypeErrorUnary(const char *name, const GameType &arg)
{
  GameType accepted;
  const UnaryFunctionGroup &group = FindUnary(name);
  for (int i = 0; i < group._overloads.Size(); i++) accepted |= group._overloads[i]._operator->_argType;
  const char *spelled = IsFound(group) ? group._name : name;
  if ((accepted & arg) == arg) SetEvalError(EvalGen, spelled, GetTypeName(arg));
  else TypeError(accepted, arg, spelled);
}

void GameState::ShowErrorPlace(const char *line)
{
  ErrorMessage("%s", line);
}

bool GameState::PlaceAt(int position, TextPlace &at) const
{
  const GameEvaluator *context = _context;
  at.made = false;
  if (context->_source) return context->_source->Locate(context->_sourceOffset + position, at.place);
  // A text made at run time has no place of its own: the statement that ran it does,
  // the innermost one whose text came from a script.
  int i = GetContextCount() - 2;
  for (; i >= 0; i--)
  {
    const GameEvaluator *outer = GetContextAt(i);
    if (outer->_source && outer->_start && outer->_statementOffset >= 0 &&
        outer->_source->Locate(outer->_sourceOffset + outer->_statementOffset, at.place))
      break;
  }
  if (i < 0) return false;
  at.made = true;
  ScriptSource::LineAndColumn(context->_start ? context->_start : "", position, at.line, at.column);
  return true;
}

RString GameState::ErrorPlaceLine() const
{
  const GameEvaluator *context = _context;
  int position = ShownPosition(context, context->_errorOffset > 0 ? context->_errorOffset : 0);
  TextPlace at;
  if (!PlaceAt(position, at)) return RString();
  char numbers[48];
  NumText::Format(numbers, sizeof(numbers), ":%d:%d: error: ", at.place.line, at.place.column);
  RString note;
  if (at.made)
  {
    // The command that ran the text: the one running in the context just outside.
    const char *runner = GetContextAt(GetContextCount() - 2)->_running;
    char buf[160];
    if (runner && std::strlen(runner) < 64)
      NumText::Format(buf, sizeof(buf), "in code made from a string (run by %s), line %d, column %d: ", runner,
                      at.line, at.column);
    else NumText::Format(buf, sizeof(buf), "in code made from a string, line %d, column %d: ", at.line, at.column);
    note = buf;
  }
  RString key("STR_EVAL_", GetEvalErrorName(context->_error));
  return at.place.file + numbers + note + context->_errorText + " (" + key + ")";
}

bool GameState::WriteCurrentPlace(char *buffer, size_t size) const
{
  const GameEvaluator *context = _context;
  if (!context || size == 0) return false;
  int position = context->_cursor && context->_start ? int(context->_cursor - context->_start)
                                                      : std::max(context->_statementOffset, 0);
  position = ShownPosition(context, position);
  TextPlace at;
  if (!PlaceAt(position, at)) return false;
  int n = at.made
            ? NumText::Format(buffer, size, "%s:%d:%d: error: in code made from a string, line %d, column %d: ",
                              at.place.file.Data(), at.place.line, at.place.column, at.line, at.column)
            : NumText::Format(buffer, size, "%s:%d:%d: error: ", at.place.file.Data(), at.place.line, at.place.column);
  // (a place cut short still says where, up to the file's name)
  if (n < 0) buffer[size - 1] = 0;
  return true;
}

RString GameState::PlaceText(int position) const
{
  const GameEvaluator *context = _context;
  TextPlace at;
  int line = 0, column = 0;
  RString file;
  if (!PlaceAt(position, at)) ScriptSource::LineAndColumn(context->_start ? context->_start : "", position, line, column);
  else if (at.made)
  {
    line = at.line;
    column = at.column;
  }
  else
  {
    line = at.place.line;
    column = at.place.column;
    // (named only when the report's own place, where the text has read to, is elsewhere)
    TextPlace now;
    int reached = context->_cursor && context->_start ? int(context->_cursor - context->_start) : position;
    if (PlaceAt(ShownPosition(context, reached), now) && now.place.file != at.place.file) file = at.place.file;
  }
  char numbers[48];
  NumText::Format(numbers, sizeof(numbers), "line %d, column %d", line, column);
  return file.IsEmpty() ? RString(numbers) : RString(RString(numbers, " of "), file);
}

void GameState::ShowError()
{
  GameEvaluator *context = _context;
  if (context->_error == EvalOK || context->_error == EvalHandled) return;
  _errorsShown++;
  if (_debugger && _debugger->OnError(this, context->_errorText)) return;

  RString place = ErrorPlaceLine();
  if (!place.IsEmpty()) ShowErrorPlace(place);

  // The statement from its beginning to at most 256 characters past the error position.
  const char *start = context->_start ? context->_start : "";
  size_t length = size_t(TextLength(context));
  size_t statement = context->_statementOffset > 0 ? size_t(context->_statementOffset) : 0;
  size_t position = context->_errorOffset > 0 ? size_t(context->_errorOffset) : 0;
  if (statement > length) statement = length;
  if (position > length) position = length;
  if (position < statement) position = statement;
  size_t end = length - position > size_t(EvalLimits::ErrorShownAfter) ? position + EvalLimits::ErrorShownAfter
                                                                        : length;
  // The statement is shown up to the end of the error's line, not with the lines that
  // follow it: one report takes a few lines, whatever the length of the script.
  for (size_t i = position; i < end; i++)
    if (start[i] == '\n' || start[i] == '\r')
    {
      end = i;
      break;
    }
  // Nor with the line end before it: an error found at the end of a line (at the end of
  // the text, say) is marked right after the line's last word, as the place line has it,
  // and the report holds no line of a lone ">".
  if (end == position)
  {
    size_t word = position;
    bool lineEnd = false;
    for (; word > statement && start[word - 1] && strchr(" \t\r\n\v\f", start[word - 1]); word--)
      lineEnd = lineEnd || start[word - 1] == '\n' || start[word - 1] == '\r';
    if (lineEnd) end = position = word;
  }

  // (each built in one piece: a statement may be megabytes long)
  RString expression = Piece(start + statement, start + end);
  std::string marked;
  marked.reserve(end - statement + 3);
  marked.append(start + statement, position - statement).append("|#|").append(start + position, end - position);
  std::string shown;
  shown.reserve(marked.size() + 10 + size_t(context->_errorText.GetLength()));
  shown.append("'").append(marked).append("': Error ").append(context->_errorText.Data());
  ShowMessageLines(EvalLimits::ErrorDisplayTime, shown.c_str(), ErrorLineHandles, EvalLimits::ErrorLineCount);
  ErrorMessage("Error in expression <%s>", expression.Data());
  ErrorMessage("  Error position: <%s>", marked.c_str());
  ErrorMessage("  Error %s", context->_errorText.Data());
}
