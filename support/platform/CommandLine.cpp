// Splitting a command line into words by the rules of the Windows run-time (the rules
// CommandLineToArgvW follows), the same on every platform.

#include "support/platform/Processes.hpp"

namespace Platform
{

namespace
{
bool Blank(char c) { return c == ' ' || c == '\t'; }

// The program word at p: quotes group, backslashes are plain characters. Moves p past it.
std::string ReadProgram(const char *&p)
{
  std::string program;
  bool quoted = false;
  for (; *p && (quoted || !Blank(*p)); p++)
  {
    if (*p == '"') quoted = !quoted;
    else program += *p;
  }
  return program;
}
} // namespace

std::vector<std::string> SplitCommandLine(const char *commandLine)
{
  std::vector<std::string> words;
  if (!commandLine) return words;
  const char *p = commandLine;
  auto blank = Blank;
  while (blank(*p)) p++;
  if (!*p) return words;

  bool quoted = false;
  words.push_back(ReadProgram(p));

  for (;;)
  {
    while (blank(*p)) p++;
    if (!*p) break;
    std::string word;
    quoted = false;
    while (*p && (quoted || !blank(*p)))
    {
      if (*p == '\\')
      {
        size_t backslashes = 0;
        while (*p == '\\') backslashes++, p++;
        if (*p == '"')
        {
          word.append(backslashes / 2, '\\');
          if (backslashes % 2)
          {
            word += '"';
            p++;
          }
        }
        else
          word.append(backslashes, '\\');
      }
      else if (*p == '"')
      {
        if (quoted && p[1] == '"')
        {
          word += '"';
          p += 2;
        }
        else
        {
          quoted = !quoted;
          p++;
        }
      }
      else
        word += *p++;
    }
    words.push_back(word);
  }
  return words;
}

std::string QuoteProgram(const char *commandLine)
{
  if (!commandLine) return std::string();
  const char *p = commandLine;
  while (Blank(*p)) p++;
  if (!*p) return commandLine;
  std::string program = ReadProgram(p);
  return "\"" + program + "\"" + p;
}

} // namespace Platform
