// The ZqTXT lexer: numbers, strings, words looked up in the keyword table, the end of
// the text; the error texts and the position of an error.
#include "modeltools/ZqTXT.hpp"
#include "support/base/NumberText.hpp"

#include <cstdint>

namespace KorvaneLib
{

namespace
{

struct Keyword
{
  int id;
  const char *text;
};

// In this order; compared without case.
const Keyword Keywords[] = {
  {0, ":header"},  {1, ":material"}, {2, ":lod"},       {3, ":object"},     {4, ":points"},  {5, ":face"},
  {6, ":edges"},   {7, ":selection"}, {8, ":end"},      {9, "version"},     {10, "sharp"},   {11, "angle"},
  {12, "index"},   {13, "normal"},   {14, "uv"},        {17, "sg"},         {15, "texture"}, {16, "material"},
  {18, "edges"},   {19, "normals"},  {20, ":mass"},     {21, "index-base"}, {22, "uvchannels"},
};

const char *const ErrorTexts[] = {
  "Invalid number",
  "Unknown token found",
  "Missing quotes",
  "Unknown command",
  "File open error",
  "Missing or invalid header section. File format is unknown",
  "Excepting float number",
  "Excepting 'ANGLE' command",
  "Excepting one of keywords: SG, NORMALS, EDGES, ANGLE",
  "Excepting 'SHARP' command",
  "Excepting 'VERSION' command",
  "Command or section not is currently implemnted",
  "Excepting float number or integer number or string with name of special LOD",
  "Excepting ':OBJECT' section",
  "Excepting section",
  "Excepting ':POINTS' section",
  "Too less vertices",
  "Too many vertices",
  "Excepting integer number",
  "Integer out of range",
  "Float out of range",
  "Excepting string",
  "Unexcepted end of file",
  "Unsupported file version",
  "Structure rulebreak, token is unexcepted here",
};

// The standard classification of the "C" locale.
bool IsBlank(char c)
{
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsNumberChar(char c) { return IsDigit(c) || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E'; }
char Fold(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool EqualNoCase(const std::string &a, const char *b)
{
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return i == a.size() && !b[i];
}

// "%d": an optional sign and decimal digits at the start; false when there are no
// digits or the value lies outside lowest..highest.
bool ScanInteger(const std::string &text, int64_t lowest, int64_t highest, int64_t &value)
{
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t v = 0;
  size_t first = i;
  for (; i < text.size() && IsDigit(text[i]); ++i)
  {
    v = v * 10 + (text[i] - '0');
    if (v > int64_t(UINT32_MAX) + 1) return false;
  }
  if (i == first) return false;
  if (negative) v = -v;
  if (v > highest || v < lowest) return false;
  value = v;
  return true;
}

} // namespace

const char *CZqTXTCommon::ErrorText(int code)
{
  if (code < 0 || code >= int(sizeof(ErrorTexts) / sizeof(ErrorTexts[0]))) return "An error (Error description is missing)";
  return ErrorTexts[code];
}

const char *CZqTXTCommon::KeywordText(int id)
{
  for (const Keyword &k : Keywords)
    if (k.id == id) return k.text;
  return "";
}

void CZqTXTCommon::StartText(const char *text, size_t size)
{
  _text = text;
  _size = size;
  _pos = 0;
  _kind = TokEof;
  _wordEndedLine = false;
  _errorDetail.clear();
}

void CZqTXTCommon::SetError(int code)
{
  if (_kind == TokError) return;
  _kind = TokError;
  _error = code;
}

void CZqTXTCommon::NextToken()
{
  if (_kind == TokError) return;
  _wordEndedLine = false;
  while (_pos < _size && IsBlank(_text[_pos])) ++_pos;
  if (_pos >= _size)
  {
    _kind = TokEof;
    _tokenText.clear();
    return;
  }
  char c = _text[_pos];
  if (IsNumberChar(c) && c != 'e' && c != 'E')
    ReadNumber();
  else if (c == '"')
    ReadString();
  else
    ReadWord();
}

// Digits and "+-.eE", up to the first other character, which is left for the next
// token. A float when it holds '.', 'e' or 'E'; the longest valid leading number counts.
void CZqTXTCommon::ReadNumber()
{
  bool isFloat = false;
  size_t start = _pos;
  while (_pos < _size && IsNumberChar(_text[_pos]) && _pos - start < size_t(ZqTXTTokenMaxLength))
  {
    char c = _text[_pos++];
    if (c == '.' || c == 'e' || c == 'E') isFloat = true;
  }
  _tokenText.assign(_text + start, _pos - start);
  if (isFloat)
  {
    char *end = nullptr;
    double v = NumText::Strtod(_tokenText.c_str(), &end);
    if (end == _tokenText.c_str()) return SetError(ErrInvalidNumber);
    _floatValue = float(v);
    _kind = TokFloat;
  }
  else
  {
    // A smoothing-group mask is an unsigned 32-bit number (the writer writes it so); a
    // negative one stands for the same bits. Every other integer is a signed 32-bit one.
    int64_t v = 0;
    if (!ScanInteger(_tokenText, INT32_MIN, _maskNext ? int64_t(UINT32_MAX) : int64_t(INT32_MAX), v))
      return SetError(ErrInvalidNumber);
    _intValue = int(v);
    _maskValue = uint32_t(v);
    _kind = TokInteger;
  }
}

// Everything up to the next double quote, line ends too; the closing quote is read.
void CZqTXTCommon::ReadString()
{
  size_t start = ++_pos;
  for (;;)
  {
    if (_pos >= _size)
    {
      _tokenText.assign(_text + start, _pos - start);
      return SetError(ErrMissingQuotes);
    }
    char c = _text[_pos++];
    size_t length = _pos - 1 - start; // read before c
    if (c == '"') break;
    if (length >= size_t(ZqTXTTokenMaxLength))
    {
      _tokenText.assign(_text + start, length);
      return SetError(ErrMissingQuotes);
    }
  }
  _tokenText.assign(_text + start, _pos - 1 - start);
  _kind = TokString;
}

// Up to the next blank, which is read with the word.
void CZqTXTCommon::ReadWord()
{
  char first = _text[_pos];
  _kind = first == ':' ? TokSection : TokKeyword;
  if (first != ':' && !IsLetter(first)) SetError(ErrUnknownToken);
  size_t start = _pos, length = 0;
  while (_pos < _size && length < size_t(ZqTXTTokenMaxLength))
  {
    char c = _text[_pos++];
    if (IsBlank(c))
    {
      _wordEndedLine = c == '\n' || c == '\r';
      break;
    }
    ++length;
  }
  _tokenText.assign(_text + start, length);
  if (_kind == TokError) return;
  for (const Keyword &k : Keywords)
    if (EqualNoCase(_tokenText, k.text))
    {
      _keyword = k.id;
      return;
    }
  SetError(ErrUnknownCommand);
}

void CZqTXTCommon::ErrorPosition(int &line, int &character) const
{
  line = 1;
  character = 1;
  size_t end = _wordEndedLine ? _pos - 1 : _pos;
  for (size_t i = 0; i < end && i < _size; ++i)
  {
    if (_text[i] == '\n')
    {
      ++line;
      character = 1;
    }
    else
      ++character;
  }
}

} // namespace KorvaneLib
