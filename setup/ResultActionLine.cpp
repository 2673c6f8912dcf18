/*
 * Cuts result-action lines at fixed character positions and splits a program name from its
 * arguments. "E + D game.exe -w|Play" gives kind 'E', folder 'D', name "game.exe -w" and the
 * ticked caption "Play".
 */
#include "setup/ResultActionLine.hpp"

bool ReadResultActionCaption(const WString &line, WString &caption, bool &ticked)
{
  constexpr size_t FirstBar = 6;
  // Also keeps the read of line[2] below in range; on false both outputs stay untouched.
  if (line.size() <= FirstBar) return false;
  size_t bar = line.find(u'|', FirstBar);
  if (bar == WString::npos) return false;
  ticked = line[2] == u'+';
  caption = line.substr(bar + 1);
  return true;
}

namespace
{
char16_t Upper(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; }
} // namespace

ResultAction ParseResultAction(const WString &line)
{
  ResultAction action;
  if (!line.empty())
  {
    char16_t kind = Upper(line[0]);
    if (kind == u'E' || kind == u'O' || kind == u'W') action.kind = kind;
  }
  if (line.size() > 4)
  {
    char16_t folder = Upper(line[4]);
    if (folder == u'D' || folder == u'S' || folder == u'A') action.folder = folder;
  }
  if (line.size() > 6)
  {
    size_t bar = line.find(u'|', 6);
    action.name = line.substr(6, bar == WString::npos ? WString::npos : bar - 6);
  }
  return action;
}

void ProgramCommand(const WString &folder, const WString &name, WString &program, WString &commandLine)
{
  size_t blank = name.find(u' ');
  if (blank == WString::npos)
  {
    program = name;
    commandLine.clear();
    return;
  }
  program = name.substr(0, blank);
  // The folder is joined without a separator, so it must end in a backslash; the quotes keep
  // blanks in it from splitting the path.
  commandLine = u"\"" + folder + program + u"\" " + name.substr(blank + 1);
}
