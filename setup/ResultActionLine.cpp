#include "setup/ResultActionLine.hpp"

bool ReadResultActionCaption(const WString &line, WString &caption, bool &ticked)
{
  constexpr size_t FirstBar = 6;
  if (line.size() <= FirstBar) return false;
  size_t bar = line.find(u'|', FirstBar);
  if (bar == WString::npos) return false;
  ticked = line[2] == u'+';
  caption = line.substr(bar + 1);
  return true;
}
