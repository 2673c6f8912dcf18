#include "support/platform/Files.hpp"

#include <cstring>

namespace Platform
{

namespace
{

char Fold(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

/// Plain matching of "*" and "?"; a "*" that fails is retried one character further on.
bool MatchPlain(const char *name, const char *pattern, size_t patternLength)
{
  const char *end = pattern + patternLength;
  const char *star = nullptr;
  const char *resume = nullptr;
  while (*name)
  {
    if (pattern < end && *pattern == '*')
    {
      star = pattern++;
      resume = name;
    }
    else if (pattern < end && (*pattern == '?' || Fold(*pattern) == Fold(*name)))
    {
      pattern++;
      name++;
    }
    else if (star)
    {
      pattern = star + 1;
      name = ++resume;
    }
    else
      return false;
  }
  while (pattern < end && *pattern == '*') pattern++;
  return pattern == end;
}

} // namespace

bool MatchesWildcard(const char *name, const char *pattern)
{
  if (!name || !pattern) return false;
  size_t length = strlen(pattern);
  if (MatchPlain(name, pattern, length)) return true;
  // "x.*" also matches names without an extension ("*.*" matches every name), and "x."
  // matches the names without one.
  if (length >= 2 && pattern[length - 2] == '.' && pattern[length - 1] == '*')
    return MatchPlain(name, pattern, length - 2);
  if (length >= 1 && pattern[length - 1] == '.' && !strchr(name, '.')) return MatchPlain(name, pattern, length - 1);
  return false;
}

} // namespace Platform
