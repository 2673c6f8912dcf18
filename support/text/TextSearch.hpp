#pragma once
// Searches for a literal text. TextMatcher follows a text one character at a time
// (Knuth, Morris and Pratt): each character is looked at once, and the steps back that a
// mismatch takes are paid for by the steps forward before it, so a search costs at most
// twice the characters of the text and the pattern, whatever the two hold ("abab..." and
// half of it plus an "x", or a run of "a" and a run of "a" ending in "b", are no slower
// than any other text). FindPlain is the plain search, each place compared afresh; it
// stays as the reference that the fast one is checked against.

#include <cstddef>
#include <cstdint>
#include <vector>

class TextMatcher
{
public:
  /// The pattern's first length characters (it is not copied: it must outlive the
  /// matcher); a text's length, below 2^32. length 0 matches before every character.
  TextMatcher(const char *pattern, size_t length) : _pattern(pattern), _length(length), _border(length)
  {
    // _border[i]: the length of the longest proper prefix of pattern[0..i] that is also
    // its suffix.
    size_t k = 0;
    for (size_t i = 1; i < length; i++)
    {
      while (k > 0 && pattern[i] != pattern[k]) k = _border[k - 1];
      if (pattern[i] == pattern[k]) k++;
      _border[i] = uint32_t(k);
    }
  }

  /// Takes the next character of the text: true when the pattern ends with it.
  bool Step(char c)
  {
    if (_length == 0) return true;
    if (_matched == _length) _matched = _border[_matched - 1];
    while (_matched > 0 && _pattern[_matched] != c) _matched = _border[_matched - 1];
    if (_pattern[_matched] == c) _matched++;
    return _matched == _length;
  }

  /// How many characters at the end of what was taken begin the pattern: the longest
  /// such run, which a match may still grow from. The characters before it can be let go.
  size_t Matched() const { return _matched; }
  size_t Length() const { return _length; }

private:
  const char *_pattern;
  size_t _length;
  std::vector<uint32_t> _border;
  size_t _matched = 0;
};

/// The position of the first occurrence of part (partLength characters) in text
/// (textLength characters); textLength when there is none. An empty part is at 0.
inline size_t FindText(const char *text, size_t textLength, const char *part, size_t partLength)
{
  if (partLength == 0) return 0;
  if (partLength > textLength) return textLength;
  TextMatcher matcher(part, partLength);
  for (size_t i = 0; i < textLength; i++)
    if (matcher.Step(text[i])) return i + 1 - partLength;
  return textLength;
}

/// The same by the plain search: every place compared with the whole part.
inline size_t FindPlain(const char *text, size_t textLength, const char *part, size_t partLength)
{
  if (partLength > textLength) return textLength;
  for (size_t at = 0; at + partLength <= textLength; at++)
  {
    size_t k = 0;
    while (k < partLength && text[at + k] == part[k]) k++;
    if (k == partLength) return at;
  }
  return textLength;
}
