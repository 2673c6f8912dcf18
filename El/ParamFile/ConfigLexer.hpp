#pragma once
// Reading config text: words, values, line directives and the reports that name the
// file and line where a parse error happens.
//
// The text is read byte by byte from an input stream; the last byte read can be given
// back (a read that met the end of the input took no byte, so nothing is given back
// after it). There is no token stream: the parser calls these helpers as it goes.
// Quoting is the inverse of what the config text writer produces:
//   "a""b"            a"b          (a doubled quote is one quote)
//   "one" \n "two"    one<LF>two   (pieces joined by a newline escape)
// A plain value runs to one of the caller's terminators, keeps its inner spaces, loses
// trailing ones, and never continues on the next line.

#include "Es/Containers/Array.hpp"
#include "support/base/AppFrame.hpp"

class QIStream;

/// A growable text: the first 1024 bytes lie inside the object, longer texts move to
/// the heap. The parser reuses one for every value, so short texts cost no allocation.
class ConfigText
{
  AutoArray<char, InlineStorageAlloc<1024>> _chars;

public:
  ConfigText() { Clear(); }
  ConfigText(const ConfigText &) = delete;
  ConfigText &operator=(const ConfigText &) = delete;

  /// Empties the text; its storage stays for the next one.
  void Clear()
  {
    _chars.Resize(0);
    _chars.Add(0);
  }
  void Add(char c)
  {
    _chars.Last() = c;
    _chars.Add(0);
  }
  /// Removes trailing white space.
  void TrimEnd();
  const char *Data() const { return _chars.Data(); }
  int Length() const { return _chars.Size() - 1; }
  bool IsEmpty() const { return Length() == 0; }
};

namespace ConfigLexer
{

/// White space as the C locale's isspace sees it: space, tab, LF, VT, FF, CR.
inline bool IsSpace(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
/// Letters and digits of the C locale, and "_".
inline bool IsWordChar(int c)
{
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

/// Skips white space (line breaks included) and returns the first other byte, or -1 at
/// the end of the input.
int SkipSpace(QIStream &in);
/// Gives back a byte that Get returned; nothing for the end of the input (-1).
void GiveBack(QIStream &in, int c);

/// Skips white space and collects the longest run of letters, digits and "_" (possibly
/// none); the byte that ended it is given back. True when the word is not empty.
bool ReadWord(QIStream &in, ConfigText &word);

/// Reads a quoted or plain value up to (not including) one of the terminator bytes,
/// which stays in the stream. wasQuoted (when given) tells whether the value was quoted.
/// True when a value was read: any quoted value, or a non-empty plain one. False also
/// when a line directive inside a plain value was refused (reported).
bool ReadValue(QIStream &in, ConfigText &value, const char *terminators, bool *wasQuoted = nullptr);

/// Handles a directive whose "#" was read: only "#line <number> <file name>", which sets
/// the stream's source location so that the next line reports as <number>. False when
/// the directive is not understood.
bool ReadDirective(QIStream &in);

/// "File %s, line %d: <message>" (the stream's source location) as a user error.
void ReportError(QIStream &in, const char *format, ...) LIB_PRINTF(2, 3);
/// The same as an error message; the parser's missing-semicolon warnings use it.
void ReportMissing(QIStream &in, const char *format, ...) LIB_PRINTF(2, 3);

} // namespace ConfigLexer

/// Deepest nesting of classes and arrays in config text. The parser, the destructor and
/// the text writer recurse once per level, so deeper text is refused with an error
/// instead of running out of stack.
constexpr int ConfigMaxNesting = 128;
