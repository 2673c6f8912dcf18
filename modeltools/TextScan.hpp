#pragma once
// Reading the text model files: a whole file into memory, and a scanner of blank-
// separated words and numbers in the manner of the run-time's formatted input.

#include <cstddef>
#include <memory>
#include <string>

namespace KorvaneLib
{

/// A file's bytes as ReadTextFile reads them.
struct TextFileBuffer
{
  std::unique_ptr<char[]> bytes;
  size_t size = 0;

  const char *Data() const { return bytes ? bytes.get() : ""; }
};

/// The file's bytes; with textMode, "\r\n" becomes "\n" as the run-time's text mode
/// reads it. False when the file does not open or cannot be read.
bool ReadTextFile(const char *fileName, TextFileBuffer &text, bool textMode = true);
bool ReadTextFile(const char *fileName, std::string &text, bool textMode = true);

/// The blank space of the standard classification: blank, tab, line ends, CR, FF, VT.
inline bool IsBlankChar(char c)
{
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

class TextScanner
{
public:
  TextScanner(const char *text, size_t size) : _text(text), _size(size) {}

  /// Skips blank space; false when the text has ended.
  bool SkipBlanks()
  {
    while (_pos < _size && IsBlankChar(_text[_pos])) ++_pos;
    return _pos < _size;
  }
  /// After the blank space, the longest valid leading number (as strtod reads it) of
  /// the characters up to the next blank; the rest stays for what follows. False, with
  /// nothing read, when no number begins there.
  bool Float(double &value);
  size_t Position() const { return _pos; }
  void SetPosition(size_t pos) { _pos = pos; }
  bool AtEnd() const { return _pos >= _size; }
  char Peek() const { return _text[_pos]; }
  char Take() { return _text[_pos++]; }
  const char *Text() const { return _text; }

private:
  const char *_text;
  size_t _size;
  size_t _pos = 0;
};

} // namespace KorvaneLib
