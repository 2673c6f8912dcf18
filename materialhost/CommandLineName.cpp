/*
 * Scans once for the end of the first argument, then strips its quotes.
 */
#include "materialhost/CommandLineName.hpp"

namespace
{

bool IsBlank(char c)
{
  return c == ' ' || c == '\t';
}

} // namespace

std::string CommandLineFileName(const char *commandLine)
{
  if (!commandLine) return "";
  const char *begin = commandLine;
  while (IsBlank(*begin)) begin++;
  const char *end = begin;
  // `a" "b c` gives `a" "b`: quotes inside an argument also protect blanks, but stay.
  for (bool quoted = false; *end && (quoted || !IsBlank(*end)); end++)
    if (*end == '"') quoted = !quoted;
  std::string argument(begin, end);
  if (argument.empty() || argument[0] != '"') return argument;
  if (argument.size() < 2) return "";
  return argument.substr(1, argument.size() - 2);
}
