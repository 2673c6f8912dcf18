/*
 * Converts text between UTF-8, the ANSI code page and UTF-16, and compares and replaces wide text.
 * The four named conversions pass a platform codec to one of the two Convert overloads, one for
 * each direction. EqualNoCase and FoldCase share Fold, which keeps their results in agreement.
 */
#include "setup/WideText.hpp"

#include "support/platform/TextCodec.hpp"

namespace
{

using Decode = int (*)(const char *, int, uint16_t *, int);
using Encode = int (*)(const uint16_t *, int, char *, int);

WString Convert(const std::string &text, Decode decode)
{
  // The first call, without a buffer, only measures; the second fills a string of that size. A
  // count of zero or less gives an empty text.
  int n = decode(text.data(), int(text.size()), nullptr, 0);
  WString out(size_t(n > 0 ? n : 0), u'\0');
  if (n > 0) decode(text.data(), int(text.size()), reinterpret_cast<uint16_t *>(out.data()), n);
  return out;
}

std::string Convert(const WString &text, Encode encode)
{
  const auto *units = reinterpret_cast<const uint16_t *>(text.data());
  int n = encode(units, int(text.size()), nullptr, 0);
  std::string out(size_t(n > 0 ? n : 0), '\0');
  if (n > 0) encode(units, int(text.size()), out.data(), n);
  return out;
}

// Letters outside A to Z, such as accented ones, stay as they are.
char16_t Fold(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }

} // namespace

WString Utf8ToWide(const std::string &text) { return Convert(text, Platform::Utf8ToUtf16); }
std::string WideToUtf8(const WString &text) { return Convert(text, Platform::Utf16ToUtf8); }
WString AnsiToWide(const std::string &text) { return Convert(text, Platform::AnsiToUtf16); }
std::string WideToAnsi(const WString &text) { return Convert(text, Platform::Utf16ToAnsi); }

WString Widen(const char *ascii)
{
  WString out;
  for (; ascii && *ascii; ascii++) out += char16_t(static_cast<unsigned char>(*ascii));
  return out;
}

bool EqualNoCase(const WString &a, const WString &b)
{
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return true;
}

WString FoldCase(const WString &text)
{
  WString folded(text);
  for (char16_t &c : folded) c = Fold(c);
  return folded;
}

WString ReplaceAll(const WString &text, const WString &from, const WString &to)
{
  // An empty search text would match at the same place forever.
  if (from.empty()) return text;
  WString out;
  size_t at = 0;
  // The search resumes behind the match in the source, so inserted text is not searched again.
  for (size_t found; (found = text.find(from, at)) != WString::npos; at = found + from.size())
    out.append(text, at, found - at).append(to);
  return out.append(text, at, WString::npos);
}
