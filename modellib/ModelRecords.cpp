#include "modellib/ModelRecords.hpp"

namespace KorvaneLib
{

void CopyPropertyField(char (&field)[NamedPropertyFieldSize], const char *text)
{
  int i = 0;
  if (text)
    for (; i < NamedPropertyFieldSize - 1 && text[i]; ++i) field[i] = text[i];
  for (; i < NamedPropertyFieldSize; ++i) field[i] = 0;
}

static char FoldAscii(char c)
{
  return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
}

bool EqualNoCaseAscii(const char *a, const char *b)
{
  if (!a) a = "";
  if (!b) b = "";
  for (;; ++a, ++b)
  {
    if (FoldAscii(*a) != FoldAscii(*b)) return false;
    if (!*a) return true;
  }
}

} // namespace KorvaneLib
