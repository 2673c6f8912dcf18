#pragma once
// UTF-8 and UTF-16 conversion and the simple Unicode case mapping of UTF-16 code units:
// on Windows the system's own functions (MultiByteToWideChar and WideCharToMultiByte with
// the UTF-8 code page, CharUpperBuffW and CharLowerBuffW); elsewhere the utf8proc
// library, never the machine's locale.
//
// Malformed input is not an error: an invalid UTF-8 sequence and an unpaired surrogate
// each become U+FFFD, as the Windows converters do.

#include <cstdint>

namespace Platform
{

/// Converts length bytes of UTF-8 into UTF-16 code units. With outSize 0 nothing is
/// written and the number of units needed is returned; otherwise at most outSize units
/// are written and their number returned, 0 when they do not fit. A zero byte is
/// converted like any other character.
int Utf8ToUtf16(const char *text, int length, uint16_t *out, int outSize);

/// Converts length UTF-16 code units into UTF-8, with the same sizing rules (bytes). A
/// code unit never needs more than three bytes (a surrogate pair needs four for two).
int Utf16ToUtf8(const uint16_t *text, int length, char *out, int outSize);

/// Conversions between the ANSI code page and UTF-16, with the same sizing rules: the
/// system's ANSI code page (CP_ACP) on Windows, UTF-8 elsewhere. A character the code page
/// lacks becomes the system's default character.
int AnsiToUtf16(const char *text, int length, uint16_t *out, int outSize);
int Utf16ToAnsi(const uint16_t *text, int length, char *out, int outSize);

/// The most UTF-8 bytes that units UTF-16 code units can give.
constexpr int MaxUtf8BytesPerUtf16Unit = 3;

/// Maps each code unit in place to its upper (lower) case form when that form is one
/// code unit; other units, surrogates among them, stay as they are.
void UpperCaseUtf16(uint16_t *text, int length);
void LowerCaseUtf16(uint16_t *text, int length);

} // namespace Platform
