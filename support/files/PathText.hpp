#pragma once
// Character-level helpers of the path code: drive and network prefixes and searches that
// step over the double-byte characters of the current code page as units.

#include "support/platform/Files.hpp"

namespace PathText
{

inline bool IsLetter(char c)
{
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

inline char LowerAscii(char c)
{
  return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

inline bool BeginsWithDrive(const char *s)
{
  return s && IsLetter(s[0]) && s[1] == ':';
}

inline bool BeginsWithNetwork(const char *s)
{
  return s && s[0] == '\\' && s[1] == '\\';
}

/// Steps over one character: two bytes for a double-byte character.
inline const char *NextChar(const char *p)
{
  if (Platform::IsLeadByte(static_cast<unsigned char>(*p)) && p[1]) return p + 2;
  return p + 1;
}

/// The first occurrence of c, or null.
inline const char *FindChar(const char *s, char c)
{
  for (const char *p = s; *p; p = NextChar(p))
    if (*p == c) return p;
  return nullptr;
}

/// The last occurrence of c, or null.
inline const char *FindLastChar(const char *s, char c)
{
  const char *found = nullptr;
  for (const char *p = s; *p; p = NextChar(p))
    if (*p == c) found = p;
  return found;
}

/// Whether the last character of a non-empty text is c.
inline bool EndsWithChar(const char *s, char c)
{
  const char *last = nullptr;
  for (const char *p = s; *p; p = NextChar(p)) last = p;
  return last && *last == c && last[1] == 0;
}

/// Whether two texts are equal with the letters A-Z folded to lower case; a double-byte
/// character is compared as a unit, byte for byte.
inline bool EqualNoCase(const char *a, const char *b)
{
  while (*a && *b)
  {
    const char *na = NextChar(a), *nb = NextChar(b);
    if (na - a != nb - b) return false;
    if (na - a == 2 ? a[0] != b[0] || a[1] != b[1] : LowerAscii(*a) != LowerAscii(*b)) return false;
    a = na;
    b = nb;
  }
  return *a == *b;
}

} // namespace PathText
