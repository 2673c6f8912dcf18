/*
 * Formats and reads numbers by rules of its own. VFormat walks the format, gathers each
 * conversion's flags, width and precision in a Spec, takes the argument and passes it to
 * EmitInteger, EmitFloat or EmitField, which write through a Sink that stops at the buffer's end.
 * Finite floats become decimal digits in Decompose, which RoundTo cuts before BodyE or BodyF lays
 * them out. On the reading side Strtol and Strtoul share ReadInteger and differ in how they clamp,
 * while Strtod first finds how far the number reaches and then converts just that stretch.
 */
#include "support/base/NumberText.hpp"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace NumText
{
namespace
{

// Collects output up to a fixed count, remembering whether anything was cut.
class Sink
{
public:
  Sink(char *buf, size_t count) : _buf(buf), _count(count) {}

  // Past the limit nothing is stored, so a null buffer with a count of 0 is not touched.
  void Put(char c)
  {
    if (_len < _count) _buf[_len] = c;
    else _cut = true;
    ++_len;
  }
  void Put(const char *text, size_t n)
  {
    for (size_t i = 0; i < n; ++i) Put(text[i]);
  }
  void Repeat(char c, int n)
  {
    for (int i = 0; i < n; ++i) Put(c);
  }
  // With a count of 4, "abc" gives 3 and a terminator, "abcd" gives 4 without one, and "abcde"
  // gives -1 with "abcd" stored.
  int Finish()
  {
    if (_cut) return -1;
    if (_len < _count) _buf[_len] = 0;
    return int(_len);
  }

private:
  char *_buf;
  size_t _count;
  size_t _len = 0;
  bool _cut = false;
};

struct Spec
{
  bool left = false, plus = false, space = false, alt = false, zero = false;
  int width = 0;
  int precision = -1; // -1: not given
};

// Writes a converted field: sign/prefix, then the body, padded to the width.
// Zero padding goes between the prefix and the body.
void EmitField(Sink &out, const Spec &spec, const char *prefix, const char *body, size_t bodyLen,
               bool zeroPadAllowed)
{
  size_t prefixLen = strlen(prefix);
  int pad = spec.width - int(prefixLen + bodyLen);
  if (pad < 0) pad = 0;
  // The '-' flag beats '0'. Under "%06d", -42 has the prefix "-", the body "42" and a pad of 3,
  // which gives "-00042".
  bool zeroPad = spec.zero && !spec.left && zeroPadAllowed;
  if (!spec.left && !zeroPad) out.Repeat(' ', pad);
  out.Put(prefix, prefixLen);
  if (zeroPad) out.Repeat('0', pad);
  out.Put(body, bodyLen);
  if (spec.left) out.Repeat(' ', pad);
}

void EmitInteger(Sink &out, const Spec &spec, char conv, uint64_t magnitude, bool negative)
{
  char digits[32];
  int n = 0;
  unsigned base = (conv == 'o') ? 8 : (conv == 'x' || conv == 'X' || conv == 'p') ? 16 : 10;
  const char *set = (conv == 'x') ? "0123456789abcdef" : "0123456789ABCDEF";
  // Digits come out lowest first, and 0 yields none: its "0" comes from minDigits, so "%.0d" of 0
  // has an empty body.
  for (uint64_t v = magnitude; v != 0; v /= base) digits[n++] = set[v % base];

  int minDigits = spec.precision < 0 ? 1 : spec.precision;
  // body: leading zeros to the precision, then the digits in order
  char body[600];
  int len = 0;
  int zeros = minDigits > n ? minDigits - n : 0;
  // Leaves 32 places in body for the digits; a 64-bit value needs at most 22, in octal.
  if (zeros > int(sizeof(body)) - 32) zeros = int(sizeof(body)) - 32;
  // '#' promises octal a leading 0, added only when the precision has not put one there already: 8
  // gives "010".
  if (conv == 'o' && spec.alt && zeros == 0 && (n == 0 || digits[n - 1] != '0')) zeros = 1;
  for (int i = 0; i < zeros; ++i) body[len++] = '0';
  for (int i = n - 1; i >= 0; --i) body[len++] = digits[i];

  const char *prefix = "";
  if (conv == 'd' || conv == 'i')
  {
    if (negative) prefix = "-";
    else if (spec.plus) prefix = "+";
    else if (spec.space) prefix = " ";
  }
  else if (spec.alt && magnitude != 0)
  {
    if (conv == 'x') prefix = "0x";
    else if (conv == 'X') prefix = "0X";
  }
  // A given precision turns zero padding off: "%08.3d" of 7 is five spaces and "007".
  EmitField(out, spec, prefix, body, size_t(len), spec.precision < 0);
}

// A float as the run-time sees it: 17 significant digits and the decimal exponent of
// the first one. Digits past the 17th read as '0'.
struct Digits
{
  char d[24];
  int count = 0;
  int exp10 = 0;

  // Indexes outside the kept digits read as '0', so BodyE and BodyF may run past the last digit
  // or, for values below 1, start before the first.
  char At(int i) const { return (i >= 0 && i < count) ? d[i] : '0'; }
};

// The 16 places after the point and the digit before it make 17. For 1234.5, d holds "12345" and
// twelve zeros, and exp10 is 3.
Digits Decompose(double magnitude)
{
  Digits r;
  char text[40];
  auto res = std::to_chars(text, text + sizeof(text), magnitude, std::chars_format::scientific, 16);
  *res.ptr = 0;
  // "d.dddddddddddddddde[+-]xx"
  r.d[r.count++] = text[0];
  const char *p = text + 2;
  while (*p >= '0' && *p <= '9') r.d[r.count++] = *p++;
  if (*p == 'e') r.exp10 = atoi(p + 1);
  if (magnitude == 0.0) r.exp10 = 0;
  return r;
}

// Keeps n significant digits, rounding half up on the next digit (carrying into a new
// leading digit when needed). n may be 0 or negative: the value then rounds to 0 or to
// one unit in the position before the first digit.
void RoundTo(Digits &x, int n)
{
  if (n >= x.count) return;
  if (n < 0)
  {
    x.count = 0;
    return;
  }
  // Only the next digit decides, so an exact half goes up: 2.5 under "%.0f" becomes 3.
  bool up = x.d[n] >= '5';
  x.count = n;
  if (!up) return;
  int i = n - 1;
  while (i >= 0 && x.d[i] == '9')
  {
    x.d[i] = '0';
    --i;
  }
  if (i >= 0)
  {
    ++x.d[i];
  }
  else
  {
    // all nines (or nothing kept): a single 1 one position higher
    memmove(x.d + 1, x.d, size_t(x.count));
    x.d[0] = '1';
    ++x.count;
    ++x.exp10;
    // 9.99 cut to 2 digits goes from "99" to "00" to "100" and back to "10", with exp10 raised
    // from 0 to 1. When n is 0 the new 1 must stay: it is the whole value, as when 0.75 under
    // "%.0f" becomes 1.
    if (x.count > n && n > 0) x.count = n;
  }
}

// Body of "%e": d[.ddd]e+xxx from digits rounded to precision + 1 significant digits.
void BodyE(char *&w, Digits x, int precision, bool alt, char e)
{
  RoundTo(x, precision + 1);
  *w++ = x.At(0);
  if (precision > 0 || alt) *w++ = '.';
  for (int i = 1; i <= precision; ++i) *w++ = x.At(i);
  *w++ = e;
  int ex = x.exp10;
  *w++ = ex < 0 ? '-' : '+';
  if (ex < 0) ex = -ex;
  char ed[8];
  int n = 0;
  // Gathered lowest first, filled up to three digits and written backwards: 6 becomes "006".
  do
  {
    ed[n++] = char('0' + ex % 10);
    ex /= 10;
  } while (ex);
  while (n < 3) ed[n++] = '0';
  while (n > 0) *w++ = ed[--n];
}

// Body of "%f": the integer digits, then precision fraction digits.
void BodyF(char *&w, Digits x, int precision, bool alt)
{
  // Keeps the exp10 + 1 digits before the point plus the precision, a sum that can be 0 or less
  // for small values. 0.0625 at precision 1 has exp10 -2, so no digit is kept, the 6 rounds up to
  // a 1 at exp10 -1, and the text is "0.1".
  RoundTo(x, x.exp10 + 1 + precision);
  // When all digits are rounded away, an exponent of 0 makes the code below write a single 0
  // before the point.
  if (x.count == 0) x.exp10 = 0;
  if (x.exp10 >= 0)
  {
    for (int k = x.exp10; k >= 0; --k) *w++ = x.At(x.exp10 - k);
  }
  else
  {
    *w++ = '0';
  }
  if (precision > 0 || alt) *w++ = '.';
  for (int k = 1; k <= precision; ++k) *w++ = x.count ? x.At(x.exp10 + k) : '0';
}

// Drops the zeros that end the fraction, and the point too when no fraction is left, then closes
// the gap before an exponent: "1.00000e+006" becomes "1e+006". A text without a point is left
// alone, so "100" keeps its zeros.
void StripTrailingZeros(char *begin, char *&w)
{
  char *dot = nullptr;
  char *expo = nullptr;
  for (char *p = begin; p < w; ++p)
  {
    if (*p == '.') dot = p;
    if (*p == 'e' || *p == 'E') expo = p;
  }
  if (!dot) return;
  char *end = expo ? expo : w;
  char *keep = end;
  while (keep > dot + 1 && keep[-1] == '0') --keep;
  if (keep == dot + 1) keep = dot;
  if (keep == end) return;
  size_t tail = size_t(w - end);
  memmove(keep, end, tail);
  w = keep + tail;
}

// The run-time's texts of infinities and NaNs are handled as digit strings "1" "#INF"
// and so on, with its rounding of those characters at small precisions.
void BodySpecial(char *&w, const char *chars, int fraction, bool alt)
{
  size_t len = strlen(chars);
  char frac[600];
  int n = fraction;
  for (int i = 0; i < n; ++i) frac[i] = size_t(i) < len ? chars[i] : '0';
  // The first character cut off is compared by its code, as a digit would be. For infinity at
  // precision 2, "#I" is kept, 'N' counts as 5 or more, and 'I' steps up to 'J'.
  bool up = size_t(n) < len && chars[n] >= '5';
  char lead = '1';
  if (up)
  {
    int i = n - 1;
    while (i >= 0 && frac[i] == '9')
    {
      frac[i] = '0';
      --i;
    }
    if (i >= 0) ++frac[i];
    else lead = '2';
  }
  *w++ = lead;
  if (n > 0 || alt) *w++ = '.';
  for (int i = 0; i < n; ++i) *w++ = frac[i];
}

void EmitFloat(Sink &out, const Spec &specIn, char conv, double value)
{
  Spec spec = specIn;
  int precision = spec.precision < 0 ? 6 : spec.precision;
  // Bounds the local buffers: the largest double has 309 digits before the point, so with the
  // point and 512 more digits a body takes 822 of its 1200 places.
  if (precision > 512) precision = 512;
  // The sign bit, unlike a test for less than 0, also catches negative zero and NaNs.
  bool negative = std::signbit(value);
  const char *prefix = negative ? "-" : spec.plus ? "+" : spec.space ? " " : "";
  bool upper = conv == 'E' || conv == 'G';
  char e = upper ? 'E' : 'e';

  char body[1200];
  char *w = body;

  if (!std::isfinite(value))
  {
    const char *chars;
    if (std::isinf(value))
    {
      chars = "#INF";
    }
    else
    {
      uint64_t bits;
      memcpy(&bits, &value, sizeof bits);
      // Bit 51, the top bit of the fraction, marks a quiet NaN; the 51 bits below it are the
      // payload.
      bool quiet = (bits >> 51) & 1;
      uint64_t payload = bits & ((uint64_t(1) << 51) - 1);
      if (!quiet) chars = "#SNAN";
      else if (negative && payload == 0) chars = "#IND";
      else chars = "#QNAN";
    }
    int fraction = precision;
    // 'g' counts significant digits, and the leading 1 is one of them. The default 6 leaves 5
    // places, "#INF0", whose zero is stripped below.
    if (conv == 'g' || conv == 'G') fraction = (precision == 0 ? 1 : precision) - 1;
    BodySpecial(w, chars, fraction, spec.alt);
    if (conv == 'e' || conv == 'E')
    {
      const char *tail = upper ? "E+000" : "e+000";
      for (const char *t = tail; *t; ++t) *w++ = *t;
    }
    else if ((conv == 'g' || conv == 'G') && !spec.alt)
    {
      StripTrailingZeros(body, w);
    }
    EmitField(out, spec, prefix, body, size_t(w - body), true);
    return;
  }

  Digits x = Decompose(std::fabs(value));
  switch (conv)
  {
  case 'e':
  case 'E':
    BodyE(w, x, precision, spec.alt, e);
    break;
  case 'f':
  case 'F':
    BodyF(w, x, precision, spec.alt);
    break;
  default: // g, G
  {
    int p = precision == 0 ? 1 : precision;
    Digits r = x;
    // The exponent after rounding picks the form, since rounding can raise it: 999999.5 under "%g"
    // becomes 1 with exp10 6, which reaches p, so the text is "1e+006". The body starts again from
    // the unrounded x, so that it is rounded only once.
    RoundTo(r, p);
    int ex = (x.count == 0 || value == 0.0) ? 0 : r.exp10;
    if (value == 0.0) ex = 0;
    if (ex < -4 || ex >= p) BodyE(w, x, p - 1, spec.alt, e);
    else BodyF(w, x, p - 1 - ex, spec.alt);
    if (!spec.alt) StripTrailingZeros(body, w);
    break;
  }
  }
  EmitField(out, spec, prefix, body, size_t(w - body), true);
}

int ReadNumber(const char *&p)
{
  int n = 0;
  while (*p >= '0' && *p <= '9')
  {
    // Further digits are skipped over without being added, which keeps n below 1000000.
    if (n < 100000) n = n * 10 + (*p - '0');
    ++p;
  }
  return n;
}

// The size prefix decides which type is taken from the argument list and how many of its bits
// count.
enum class Size
{
  Int,
  Char,
  Short,
  Long,     // 32 bits, as on Windows
  LongLong, // 64 bits
  SizeT,
  LongDouble
};

} // namespace

int VFormat(char *buf, size_t count, const char *format, va_list argsIn)
{
  va_list args;
  // Arguments are taken from a copy, which leaves argsIn where the caller had it.
  va_copy(args, argsIn);
  Sink out(buf, count);
  const char *p = format ? format : "";
  while (*p)
  {
    if (*p != '%')
    {
      out.Put(*p++);
      continue;
    }
    const char *start = p++;
    Spec spec;
    for (;; ++p)
    {
      if (*p == '-') spec.left = true;
      else if (*p == '+') spec.plus = true;
      else if (*p == ' ') spec.space = true;
      else if (*p == '#') spec.alt = true;
      else if (*p == '0') spec.zero = true;
      else break;
    }
    if (*p == '*')
    {
      ++p;
      spec.width = va_arg(args, int);
      // "%*d" with a width of -5 means the same as "%-5d".
      if (spec.width < 0)
      {
        spec.left = true;
        spec.width = -spec.width;
      }
    }
    else
    {
      spec.width = ReadNumber(p);
    }
    if (*p == '.')
    {
      ++p;
      if (*p == '*')
      {
        ++p;
        spec.precision = va_arg(args, int);
        if (spec.precision < 0) spec.precision = -1;
      }
      else
      {
        // A point with no digits after it gives precision 0.
        spec.precision = ReadNumber(p);
      }
    }
    if (spec.width > 100000) spec.width = 100000;
    Size size = Size::Int;
    if (p[0] == 'h')
    {
      size = p[1] == 'h' ? Size::Char : Size::Short;
      p += p[1] == 'h' ? 2 : 1;
    }
    else if (p[0] == 'l')
    {
      size = p[1] == 'l' ? Size::LongLong : Size::Long;
      p += p[1] == 'l' ? 2 : 1;
    }
    else if (p[0] == 'I' && p[1] == '6' && p[2] == '4')
    {
      size = Size::LongLong;
      p += 3;
    }
    else if (p[0] == 'I' && p[1] == '3' && p[2] == '2')
    {
      size = Size::Int;
      p += 3;
    }
    else if (p[0] == 'I' || p[0] == 'z' || p[0] == 't')
    {
      size = Size::SizeT;
      ++p;
    }
    else if (p[0] == 'j')
    {
      size = Size::LongLong;
      ++p;
    }
    else if (p[0] == 'L')
    {
      size = Size::LongDouble;
      ++p;
    }
    char conv = *p;
    // When the format ends inside a conversion, p stays on the terminator, so the outer loop stops
    // after the piece is written as it stands.
    if (conv) ++p;
    switch (conv)
    {
    case 'd':
    case 'i':
    {
      int64_t v;
      switch (size)
      {
      case Size::Char: v = (signed char)va_arg(args, int); break;
      case Size::Short: v = (short)va_arg(args, int); break;
      // The argument must be fetched as the platform's own long, which may have 64 bits, and only
      // then cut to 32.
      case Size::Long: v = int32_t(va_arg(args, long)); break;
      case Size::LongLong: v = va_arg(args, long long); break;
      case Size::SizeT: v = int64_t(va_arg(args, ptrdiff_t)); break;
      default: v = va_arg(args, int); break;
      }
      bool neg = v < 0;
      // Negating in unsigned arithmetic gives the most negative value its magnitude of 2^63
      // without signed overflow.
      uint64_t mag = neg ? uint64_t(0) - uint64_t(v) : uint64_t(v);
      EmitInteger(out, spec, 'd', mag, neg);
      break;
    }
    case 'u':
    case 'o':
    case 'x':
    case 'X':
    {
      uint64_t v;
      switch (size)
      {
      case Size::Char: v = (unsigned char)va_arg(args, unsigned); break;
      case Size::Short: v = (unsigned short)va_arg(args, unsigned); break;
      case Size::Long: v = uint32_t(va_arg(args, unsigned long)); break;
      case Size::LongLong: v = va_arg(args, unsigned long long); break;
      case Size::SizeT: v = uint64_t(va_arg(args, size_t)); break;
      default: v = va_arg(args, unsigned); break;
      }
      EmitInteger(out, spec, conv, v, false);
      break;
    }
    case 'p':
    {
      Spec ps = spec;
      // Two hexadecimal digits for each byte: an 8-byte pointer has 16 digits, leading zeros
      // included.
      ps.precision = int(sizeof(void *) * 2);
      EmitInteger(out, ps, 'X', uint64_t(uintptr_t(va_arg(args, void *))), false);
      break;
    }
    case 'c':
    {
      char c = char(va_arg(args, int));
      EmitField(out, spec, "", &c, 1, false);
      break;
    }
    case 's':
    {
      const char *s = va_arg(args, const char *);
      if (!s) s = "(null)";
      size_t len = 0;
      // With a precision, nothing past that many characters is read, so s then needs no
      // terminator.
      if (spec.precision < 0) len = strlen(s);
      else
        while (len < size_t(spec.precision) && s[len]) ++len;
      EmitField(out, spec, "", s, len, false);
      break;
    }
    case 'e':
    case 'E':
    case 'f':
    case 'F':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
    {
      double v = size == Size::LongDouble ? double(va_arg(args, long double)) : va_arg(args, double);
      char c = (conv == 'a') ? 'e' : (conv == 'A') ? 'E' : conv;
      EmitFloat(out, spec, c, v);
      break;
    }
    // The argument is still consumed, so that the conversions after it get theirs.
    case 'n':
      (void)va_arg(args, void *); // never written to
      break;
    case '%':
      out.Put('%');
      break;
    default:
      // unknown conversion: written as it stands
      out.Put(start, size_t(p - start));
      break;
    }
  }
  va_end(args);
  return out.Finish();
}

int Format(char *buf, size_t count, const char *format, ...)
{
  va_list args;
  va_start(args, format);
  int r = VFormat(buf, count, format, args);
  va_end(args);
  return r;
}

namespace
{

bool IsSpace(char c)
{
  return c == ' ' || (c >= '\t' && c <= '\r');
}

int DigitValue(char c)
{
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  // Above the largest base, 36, so the terminator and other characters that are not digits end the
  // digit loops.
  return 99;
}

// Shared by Strtol and Strtoul: reads sign and digits; returns false when there are none.
bool ReadInteger(const char *text, char **end, int base, bool &negative, uint64_t &value, bool &overflow)
{
  const char *p = text;
  while (IsSpace(*p)) ++p;
  negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  // The prefix counts only when a hexadecimal digit follows: "0xg" reads as 0 with *end at the
  // 'x'.
  if ((base == 0 || base == 16) && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && DigitValue(p[2]) < 16)
  {
    p += 2;
    base = 16;
  }
  else if (base == 0)
  {
    base = p[0] == '0' ? 8 : 10;
  }
  value = 0;
  overflow = false;
  if (base < 2 || base > 36 || DigitValue(*p) >= base)
  {
    // Back to the very start, before the white space and sign.
    if (end) *end = const_cast<char *>(text);
    return false;
  }
  for (; DigitValue(*p) < base; ++p)
  {
    value = value * unsigned(base) + unsigned(DigitValue(*p));
    // Pinned at 2^32, value cannot wrap in 64 bits at the next step, and the loop still runs over
    // the remaining digits, so *end lands after them.
    if (value > 0xFFFFFFFFull) overflow = true, value = 0x100000000ull;
  }
  if (end) *end = const_cast<char *>(p);
  return true;
}

} // namespace

int32_t Strtol(const char *text, char **end, int base)
{
  bool negative, overflow;
  uint64_t v;
  if (!ReadInteger(text, end, base, negative, v, overflow)) return 0;
  if (negative)
  {
    // The negative side reaches one further: a magnitude of 2147483648 is still INT32_MIN.
    if (overflow || v > 0x80000000ull)
    {
      errno = ERANGE;
      return INT32_MIN;
    }
    return int32_t(-int64_t(v));
  }
  if (overflow || v > 0x7FFFFFFFull)
  {
    errno = ERANGE;
    return INT32_MAX;
  }
  return int32_t(v);
}

uint32_t Strtoul(const char *text, char **end, int base)
{
  bool negative, overflow;
  uint64_t v;
  if (!ReadInteger(text, end, base, negative, v, overflow)) return 0;
  if (overflow)
  {
    errno = ERANGE;
    return UINT32_MAX;
  }
  // "-1" gives 4294967295 and leaves errno alone.
  return negative ? uint32_t(0) - uint32_t(v) : uint32_t(v);
}

double Strtod(const char *text, char **end)
{
  const char *p = text;
  while (IsSpace(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  const char *numStart = p;
  int digits = 0;
  while (*p >= '0' && *p <= '9') ++p, ++digits;
  if (*p == '.')
  {
    ++p;
    while (*p >= '0' && *p <= '9') ++p, ++digits;
  }
  // Digits on both sides of the point are counted, so "5." and ".5" are numbers and "." is not.
  if (digits == 0)
  {
    if (end) *end = const_cast<char *>(text);
    return 0.0;
  }
  if (*p == 'e' || *p == 'E')
  {
    // q looks ahead, and p follows only when the exponent has a digit: "2e+" is 2 with *end at the
    // 'e'.
    const char *q = p + 1;
    if (*q == '+' || *q == '-') ++q;
    if (*q >= '0' && *q <= '9')
    {
      while (*q >= '0' && *q <= '9') ++q;
      p = q;
    }
  }
  if (end) *end = const_cast<char *>(p);
  double value = 0.0;
  // The sign is kept out because from_chars refuses a leading '+', and the scan above has already
  // ruled out "inf" and "nan", which it would accept.
  auto res = std::from_chars(numStart, p, value, std::chars_format::general);
  if (res.ec == std::errc::result_out_of_range)
  {
    // Only overflow or underflow to zero is out of range; the C library tells which.
    errno = ERANGE;
    // strtod needs a terminated text, while the caller's may run on past p. "1e999" comes back
    // infinite, "1e-999" does not.
    std::string copy(numStart, p);
    value = std::isinf(std::strtod(copy.c_str(), nullptr)) ? HUGE_VAL : 0.0;
  }
  return negative ? -value : value;
}

} // namespace NumText
