// Reading example code and stated example results for the command reference.

#include "CommandRefExamples.hpp"

#include <cctype>
#include <vector>

namespace CommandRef
{
namespace
{

// The last statement of code (without the blanks before it), comments left out.
std::string LastStatement(const std::string &code)
{
  std::vector<std::string> statements(1);
  int depth = 0;
  char quote = 0;
  for (size_t i = 0; i < code.size(); i++)
  {
    char c = code[i];
    if (quote)
    {
      if (c == quote) quote = 0;
    }
    else if (c == '"' || c == '\'') quote = c;
    else if (c == '/' && i + 1 < code.size() && code[i + 1] == '/')
    {
      while (i < code.size() && code[i] != '\n') i++;
      continue;
    }
    else if (c == '{' || c == '[' || c == '(') depth++;
    else if (c == '}' || c == ']' || c == ')') depth--;
    else if (c == ';' && depth == 0)
    {
      statements.emplace_back();
      continue;
    }
    statements.back() += c;
  }
  while (statements.size() > 1 && statements.back().find_first_not_of(" \t\r\n") == std::string::npos)
    statements.pop_back();
  size_t first = statements.back().find_first_not_of(" \t\r\n");
  return first == std::string::npos ? "" : statements.back().substr(first);
}

} // namespace

// Whether the value of code is what its last statement's command gives: not when that
// statement is a control structure (whose value is the block's) or a loop over a block.
bool EndsInCommand(const std::string &code)
{
  std::string last = LastStatement(code);
  if (last.empty() || last[0] == '{') return false;
  for (const char *control : {"if", "while", "for", "switch", "with", "try"})
  {
    size_t n = strlen(control);
    if (last.compare(0, n, control) == 0 && (last.size() == n || !(isalnum((unsigned char)last[n]) || last[n] == '_')))
      return false;
  }
  return true;
}

// The variable that the last statement of code assigns to, or "" when it is not an
// assignment: the value of an example that ends so is that variable's.
std::string AssignedVariable(const std::string &code)
{
  std::string last = LastStatement(code);
  size_t start = 0;
  if (last.empty() || !(isalpha((unsigned char)last[start]) || last[start] == '_')) return "";
  size_t end = start;
  while (end < last.size() && (isalnum((unsigned char)last[end]) || last[end] == '_')) end++;
  size_t op = last.find_first_not_of(" \t", end);
  if (op == std::string::npos || last[op] != '=' || (op + 1 < last.size() && last[op + 1] == '=')) return "";
  return last.substr(start, end - start);
}

// Text with the blanks outside quoted strings left out: the stated result "[0, 1, 2]"
// is the value [0,1,2].
std::string Compact(const std::string &text)
{
  std::string out;
  bool quoted = false;
  for (char c : text)
  {
    if (c == '"') quoted = !quoted;
    if (quoted || !isspace((unsigned char)c)) out += c;
  }
  return out;
}

Stated StatedOf(const std::string &result)
{
  Stated stated;
  if (result.empty() || result == "Nothing") return stated;
  std::string value = result, comment;
  int depth = 0;
  bool quoted = false;
  for (size_t i = 0; i < result.size(); i++)
  {
    char c = result[i];
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '[') depth++;
    else if (c == ']') depth--;
    else if (c == '(' && depth == 0 && i > 0 && result[i - 1] == ' ' && result.back() == ')')
    {
      value = result.substr(0, i - 1);
      comment = result.substr(i + 1);
      break;
    }
  }
  stated.compared = comment.compare(0, 6, "varies") != 0;
  stated.value = value;
  return stated;
}

// A result is expected of an example of a command whose result is a value (not nothing,
// any value, or the parts of a control structure).
bool GivesValue(const std::string &type)
{
  for (const char *none : {"NOTHING", "ANY", "IF", "WHILE", "WITH", "FOR", "SWITCH", "EXCEPTION"})
    if (type == none) return false;
  return true;
}

bool StatesNil(const std::string &result)
{
  Stated stated = StatedOf(result);
  return stated.value == "nil" || stated.value == "<null>";
}

} // namespace CommandRef
