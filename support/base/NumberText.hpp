#pragma once
// Number texts exactly as the Windows C run-time that the programs were built with
// writes and reads them, on every platform, so that every build writes the same bytes.
//
// Formatting follows _vsnprintf:
// - "%e" and "%g" write at least three exponent digits (1e+006, 1e-005);
// - floats are converted from their 17 significant digits, rounded half up from there,
//   and digits past the 17th are written as zeros;
// - infinities and NaNs print as "1.#INF", "-1.#INF", "1.#QNAN", "-1.#IND", with the
//   run-time's own rounding of those texts at small precisions ("%.2f" gives "1.#J");
// - "l" sizes are 32 bits (long is 32 bits on Windows); "I64" and "ll" are 64 bits;
// - "%n" writes nothing.
// Reading follows strtod/strtol: leading white space, a sign, decimal digits; neither
// hexadecimal floats nor the words "inf" and "nan" are numbers; strtol values are
// clamped to 32 bits.

#include <cstdarg>
#include <cstddef>
#include <cstdint>

// printf-style checks for the library's own formatting functions (GNU rules: the
// formatter takes C99 sizes; "l" is read as long and written as 32 bits).
#if defined(__GNUC__)
#define LIB_PRINTF(fmt, first) __attribute__((format(gnu_printf, fmt, first)))
#else
#define LIB_PRINTF(fmt, first)
#endif

namespace NumText
{

/// Formats printf-style into buf, writing at most count characters. Returns the length
/// when the whole text fits (a terminator is added when there is room for it), else a
/// negative value; the first count characters are then written, without a terminator.
int VFormat(char *buf, size_t count, const char *format, va_list args);
int Format(char *buf, size_t count, const char *format, ...) LIB_PRINTF(3, 4);

/// strtod: the number at the start of text (after white space); *end (when given) is
/// set past it, or to text when there is no number (the result is then 0).
double Strtod(const char *text, char **end);
/// strtol with a 32-bit long: out-of-range values give INT32_MAX or INT32_MIN.
int32_t Strtol(const char *text, char **end, int base);
/// strtoul with a 32-bit long: out-of-range values give UINT32_MAX; a minus sign negates.
uint32_t Strtoul(const char *text, char **end, int base);
inline double Atof(const char *text) { return Strtod(text, nullptr); }
inline int32_t Atoi(const char *text) { return Strtol(text, nullptr, 10); }

} // namespace NumText
