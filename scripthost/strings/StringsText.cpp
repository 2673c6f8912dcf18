// Text commands of "StringsArrays": searches, comparison, length, backslash escapes,
// character codes, number conversions, case changes of A-Z and path splitting. Texts
// are bytes here: positions and lengths count characters of one byte.

#include "scripthost/strings/StringsLibrary.hpp"

#include "El/Evaluator/GameDataBasic.hpp"
#include "Es/Containers/Array.hpp"
#include "support/base/NumberText.hpp"
#include "support/files/Pathname.hpp"
#include "support/text/TextSearch.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
// The position of part in text as a number; nil when it is not there. Both end at their
// first zero byte. The search is linear in the two lengths, whatever they hold.
GameValue Position(const RString &text, const RString &part)
{
  size_t textLength = strlen(text);
  size_t partLength = strlen(part);
  size_t found = FindText(text, textLength, part, partLength);
  return found + partLength <= textLength ? GameValue(float(found)) : GameValue();
}

RString LowerCopy(const GameValue &text)
{
  RString copy = text.GetString();
  copy.Lower();
  return copy;
}

int HexDigit(char c)
{
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The low 32 bits of the nearest integer (halves to even) in two's complement, at every
// magnitude a 64-bit integer holds; 0 beyond that and for NaN.
uint32_t RoundToLowBits(float value)
{
  double rounded = std::nearbyint(double(value));
  return std::fabs(rounded) < 9.2e18 ? uint32_t(uint64_t(int64_t(rounded))) : 0;
}

/// Digits read after "\x": two at most, so that "\x41b" is "A" and "b".
constexpr int MaxHexEscapeDigits = 2;

// The character that the escape at p (just after the backslash) stands for; p is moved
// past the escape.
char ReadEscape(const char *&p)
{
  char c = *p++;
  switch (c)
  {
  case 'n': return '\n';
  case 'r': return '\r';
  case 't': return '\t';
  case 'x':
  {
    unsigned value = 0;
    for (int n = 0, digit; n < MaxHexEscapeDigits && (digit = HexDigit(*p)) >= 0; n++, p++)
      value = value * 16 + unsigned(digit);
    return char(value & 0xFF);
  }
  case '0':
  {
    unsigned value = 0;
    for (; *p >= '0' && *p <= '7'; p++) value = (value * 8 + unsigned(*p - '0')) & 0xFF;
    return char(value);
  }
  default: return c;
  }
}
} // namespace

namespace StringsHandlers
{

GameValue Find(GameState *, const GameValue &text, const GameValue &part)
{
  return Position(text.GetString(), part.GetString());
}

GameValue FindNoCase(GameState *, const GameValue &text, const GameValue &part)
{
  return Position(LowerCopy(text), LowerCopy(part));
}

GameValue StrCmp(GameState *, const GameValue &a, const GameValue &b)
{
  int order = strcmp(a.GetString(), b.GetString()); // bytes compare as unsigned
  return GameValue(float(order < 0 ? -1 : order > 0 ? 1 : 0));
}

GameValue Count(GameState *, const GameValue &text)
{
  return GameValue(float(text.GetString().GetLength()));
}

// The text ends at the first zero character produced ("\0" alone, "\x" without digits).
// A backslash that ends the text has nothing to stand for and is kept as it is.
GameValue CEsc(GameState *, const GameValue &text)
{
  RString source = text.GetString();
  AutoArray<char> out;
  out.Realloc(source.GetLength() + 1);
  for (const char *p = source.Data(); *p;)
  {
    char c = *p++;
    if (c == '\\' && *p) c = ReadEscape(p);
    if (c == 0) break;
    out.Add(c);
  }
  return GameValue(RString(out.Data(), out.Size()));
}

GameValue Chr(GameState *, const GameValue &code)
{
  char c = char(uint8_t(RoundToLowBits(code.GetScalar())));
  return GameValue(c ? RString(&c, 1) : RString());
}

GameValue Asc(GameState *, const GameValue &text)
{
  RString value = text.GetString();
  if (value.IsEmpty()) return GameValue();
  return GameValue(float(int8_t(value[0])));
}

// The drive is "X:\" when the folder part begins with a drive letter, else empty; the
// folder is the folder part after the drive.
GameValue SplitPath(GameState *, const GameValue &path)
{
  Pathname name(path.GetString());
  const char *folder = name.GetDirectory();
  char first = folder[0];
  bool drive = ((first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z')) && folder[1] == ':';
  GameValue result(new GameDataArray);
  GameArrayType &parts = result.GetData()->GetArrayWritable();
  parts.Realloc(4);
  parts.Add(GameValue(drive ? RString(RString(folder, 1), ":\\") : RString()));
  parts.Add(GameValue(drive ? folder + (folder[2] ? 3 : 2) : folder));
  parts.Add(GameValue(name.GetTitle()));
  parts.Add(GameValue(name.GetExtension()));
  return result;
}

GameValue Val(GameState *, const GameValue &text)
{
  return GameValue(float(NumText::Strtod(text.GetString(), nullptr)));
}

GameValue FromHex(GameState *, const GameValue &text)
{
  return GameValue(float(NumText::Strtoul(text.GetString(), nullptr, 16)));
}

// -1 prints eight F digits, and numbers up to 2^32 print as unsigned.
GameValue ToHex(GameState *, const GameValue &number)
{
  char text[16];
  NumText::Format(text, sizeof(text), "%X", unsigned(RoundToLowBits(number.GetScalar())));
  return GameValue(text);
}

GameValue ToLower(GameState *, const GameValue &text)
{
  return GameValue(LowerCopy(text));
}

GameValue ToUpper(GameState *, const GameValue &text)
{
  RString copy = text.GetString();
  copy.ToUpper();
  return GameValue(copy);
}

} // namespace StringsHandlers
