#include "El/Evaluator/EnglishErrorTexts.hpp"

#include <cstring>

namespace
{
struct KeyText
{
  const char *key;
  const char *text;
};

// Arguments as the raising sites give them: VAR the variable's name; OPER the name read
// where an operator was expected and the word before it (a symbol: an empty name, the
// word before and the symbol), or only the name that no command or variable has; TYPE
// the type found and the type expected, the operator or command put in front by the
// engine; GEN from an operator the operator and the operands' types; DIM the size found
// and the size expected; DIV_ZERO from an array command, for an index or count past
// what an array may hold, that limit, and for one out of range otherwise, the operand
// named ("Index 4") and why ("the array holds 3 items"); LINE_LONG for a text too long to run its length
// and the limit; CLOSEB, CLOSE_BRACKETS, CLOSE_BRACES, QUOTE and SINGLE_QUOTE the place
// of the opening left open (CLOSE_BRACES then that of a string in it that does not
// end); FOREIGN the command's own text; SCOPE_NOT_FOUND the scope's name;
// UNHANDLED_EXCEPTION the value thrown.
constexpr KeyText Texts[] = {
  {"STR_EVAL_OK", "No error"},
  {"STR_EVAL_GEN", "The operation cannot be done with these values"},
  {"STR_EVAL_GEN/2", "%s cannot take %s"},
  {"STR_EVAL_GEN/3", "%s cannot take %s and %s together"},
  {"STR_EVAL_EXPO", "Number out of range"},
  {"STR_EVAL_NUM", "An operand or a number was expected"},
  {"STR_EVAL_VAR", "Undefined variable"},
  {"STR_EVAL_VAR/1", "Undefined variable %s"},
  {"STR_EVAL_BAD_VAR", "Cannot assign to this name: it is read-only or no variable"},
  {"STR_EVAL_DIV_ZERO", "Division by zero or index out of range"},
  {"STR_EVAL_DIV_ZERO/1", "Index out of range: an array holds at most %s items"},
  {"STR_EVAL_DIV_ZERO/2", "%s out of range: %s"},
  {"STR_EVAL_TG90", "Tangent of 90 degrees"},
  {"STR_EVAL_OPENB", "')' without a matching '('"},
  {"STR_EVAL_CLOSEB", "'(' is not closed: ')' expected"},
  {"STR_EVAL_CLOSEB/1", "'(' at %s is not closed: ')' expected"},
  {"STR_EVAL_OPEN_BRACKETS", "']' without a matching '['"},
  {"STR_EVAL_CLOSE_BRACKETS", "'[' is not closed: ']' expected"},
  {"STR_EVAL_CLOSE_BRACKETS/1", "'[' at %s is not closed: ']' expected"},
  {"STR_EVAL_OPEN_BRACES", "'}' without a matching '{'"},
  {"STR_EVAL_CLOSE_BRACES", "'{' is not closed: '}' expected"},
  {"STR_EVAL_CLOSE_BRACES/1", "'{' at %s is not closed: '}' expected"},
  {"STR_EVAL_CLOSE_BRACES/2", "'{' at %s is not closed: the string at %s in it does not end"},
  {"STR_EVAL_EQU", "'=' expected in the assignment"},
  {"STR_EVAL_SEMICOLON", "';' expected after the statement"},
  {"STR_EVAL_QUOTE", "The string is not closed: '\"' expected"},
  {"STR_EVAL_QUOTE/1", "The string at %s is not closed: '\"' expected"},
  {"STR_EVAL_SINGLE_QUOTE", "The string is not closed: \"'\" expected"},
  {"STR_EVAL_SINGLE_QUOTE/1", "The string at %s is not closed: \"'\" expected"},
  {"STR_EVAL_OPER", "An operator was expected"},
  {"STR_EVAL_OPER/1", "Unknown command or variable %s"},
  {"STR_EVAL_OPER/2", "An operator or ';' was expected after %2$s, not %1$s"},
  {"STR_EVAL_OPER/3", "An operator or ';' was expected after %2$s, not %3$s"},
  {"STR_EVAL_LINE_LONG", "The expression is too long: more than 256 values wait for their operators"},
  {"STR_EVAL_LINE_LONG/2", "The code is too long: %d characters, more than the %d that a script may hold"},
  {"STR_EVAL_TYPE", "A value of the wrong type"},
  {"STR_EVAL_TYPE/1", "%s"},
  {"STR_EVAL_TYPE/2", "%s given where %s is expected"},
  {"STR_EVAL_NAMESPACE", "No local variable here: a local name begins with '_' and needs a block's scope"},
  {"STR_EVAL_DIM", "An array of the wrong size"},
  {"STR_EVAL_DIM/1", "%s"},
  {"STR_EVAL_DIM/2", "An array of %d items where %d are expected"},
  {"STR_EVAL_UNEXPECTED_CLOSEB", "Unexpected ')'"},
  {"STR_EVAL_ASSERTATION_FAILED", "Assertion failed"},
  {"STR_EVAL_HALT_FUNCTION", "The script was halted"},
  {"STR_EVAL_FOREIGN", "The command failed"},
  {"STR_EVAL_FOREIGN/1", "%s"},
  {"STR_EVAL_SCOPE_NAME_DEFINED_TWICE", "The scope has another name already"},
  {"STR_EVAL_SCOPE_NOT_FOUND", "No enclosing scope has that name"},
  {"STR_EVAL_SCOPE_NOT_FOUND/1", "No enclosing scope is named %s"},
  {"STR_EVAL_INVALID_TRY_BLOCK", "catch outside the scope of its try"},
  {"STR_EVAL_UNHANDLED_EXCEPTION", "An exception was thrown outside any try block"},
  {"STR_EVAL_UNHANDLED_EXCEPTION/1", "%s was thrown outside any try block"},
  {"STR_EVAL_STACK OVERFLOW", "Blocks run inside each other too deep: a recursion that does not end?"},
  {"STR_EVAL_HANDLED", "Handled"},
  // names of the core types
  {"STR_EVAL_TYPESCALAR", "Number"},
  {"STR_EVAL_TYPEBOOL", "Boolean"},
  {"STR_EVAL_TYPEARRAY", "Array"},
  {"STR_EVAL_TYPESTRING", "String"},
  {"STR_EVAL_TYPENOTHING", "Nothing"},
  {"STR_EVAL_TYPEANY", "Anything"},
  {"STR_EVAL_TYPENAMESPACE", "Namespace"},
};
} // namespace

EnglishErrorTexts::EnglishErrorTexts() : _previous(CurrentLocalizeStringFunctions)
{
  CurrentLocalizeStringFunctions = this;
}

EnglishErrorTexts::~EnglishErrorTexts()
{
  CurrentLocalizeStringFunctions = _previous;
}

const char *EnglishErrorTexts::Find(const char *key)
{
  for (const KeyText &entry : Texts)
    if (strcmp(entry.key, key) == 0) return entry.text;
  return nullptr;
}

RString EnglishErrorTexts::Localize(const char *key)
{
  if (const char *text = Find(key)) return RString(text);
  return _previous->Localize(key);
}
