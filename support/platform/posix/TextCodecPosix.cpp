// UTF-8 / UTF-16 conversion and simple case mapping through utf8proc.

#include "support/platform/TextCodec.hpp"

#include <utf8proc.h>

namespace Platform
{
namespace
{
constexpr utf8proc_int32_t Replacement = 0xFFFD;

bool IsHighSurrogate(uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Writes one unit when there is room; counts it in every case.
bool PutUnit(uint16_t *out, int outSize, int &count, uint32_t unit)
{
  if (outSize > 0)
  {
    if (count >= outSize) return false;
    out[count] = uint16_t(unit);
  }
  count++;
  return true;
}

// The German sharp s has no simple upper-case form in the Unicode data; utf8proc alone
// gives it the capital sharp s. Windows leaves it, and so do we.
constexpr uint16_t SharpS = 0xDF;

// The simple mapping of one unit, kept when the result is not a single unit.
uint16_t MapUnit(uint16_t unit, utf8proc_int32_t (*map)(utf8proc_int32_t))
{
  if (IsHighSurrogate(unit) || IsLowSurrogate(unit) || unit == SharpS) return unit;
  utf8proc_int32_t mapped = map(unit);
  return mapped >= 0 && mapped <= 0xFFFF && !IsHighSurrogate(uint32_t(mapped)) && !IsLowSurrogate(uint32_t(mapped))
           ? uint16_t(mapped)
           : unit;
}
} // namespace

int Utf8ToUtf16(const char *text, int length, uint16_t *out, int outSize)
{
  int count = 0;
  const auto *bytes = reinterpret_cast<const utf8proc_uint8_t *>(text);
  for (int i = 0; i < length;)
  {
    utf8proc_int32_t code = 0;
    utf8proc_ssize_t used = utf8proc_iterate(bytes + i, length - i, &code);
    if (used <= 0)
    {
      code = Replacement;
      used = 1;
    }
    i += int(used);
    if (code >= 0x10000)
    {
      uint32_t rest = uint32_t(code) - 0x10000;
      if (!PutUnit(out, outSize, count, 0xD800 + (rest >> 10))) return 0;
      if (!PutUnit(out, outSize, count, 0xDC00 + (rest & 0x3FF))) return 0;
    }
    else if (!PutUnit(out, outSize, count, uint32_t(code))) return 0;
  }
  return count;
}

int Utf16ToUtf8(const uint16_t *text, int length, char *out, int outSize)
{
  int count = 0;
  for (int i = 0; i < length; i++)
  {
    utf8proc_int32_t code = text[i];
    if (IsHighSurrogate(text[i]) && i + 1 < length && IsLowSurrogate(text[i + 1]))
    {
      code = 0x10000 + ((utf8proc_int32_t(text[i]) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      i++;
    }
    else if (IsHighSurrogate(text[i]) || IsLowSurrogate(text[i])) code = Replacement;
    utf8proc_uint8_t encoded[4];
    int n = int(utf8proc_encode_char(code, encoded));
    if (outSize > 0)
    {
      if (count + n > outSize) return 0;
      for (int k = 0; k < n; k++) out[count + k] = char(encoded[k]);
    }
    count += n;
  }
  return count;
}

int AnsiToUtf16(const char *text, int length, uint16_t *out, int outSize)
{
  return Utf8ToUtf16(text, length, out, outSize);
}

int Utf16ToAnsi(const uint16_t *text, int length, char *out, int outSize)
{
  return Utf16ToUtf8(text, length, out, outSize);
}

void UpperCaseUtf16(uint16_t *text, int length)
{
  for (int i = 0; i < length; i++) text[i] = MapUnit(text[i], utf8proc_toupper);
}

void LowerCaseUtf16(uint16_t *text, int length)
{
  for (int i = 0; i < length; i++) text[i] = MapUnit(text[i], utf8proc_tolower);
}

} // namespace Platform
