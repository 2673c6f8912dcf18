// UTF-8 / UTF-16 conversion and simple case mapping: the system's own functions.

#include "support/platform/TextCodec.hpp"

#include <windows.h>

namespace Platform
{

int Utf8ToUtf16(const char *text, int length, uint16_t *out, int outSize)
{
  // The system call would take -1 as "read up to the terminator" and fails on 0.
  if (length <= 0) return 0;
  // Returns UTF-16 units, or the count needed when outSize is 0; no terminator is added unless
  // length covers one.
  return MultiByteToWideChar(CP_UTF8, 0, text, length, reinterpret_cast<LPWSTR>(out), outSize);
}

int Utf16ToUtf8(const uint16_t *text, int length, char *out, int outSize)
{
  if (length <= 0) return 0;
  // For CP_UTF8 the last two arguments must be null.
  return WideCharToMultiByte(CP_UTF8, 0, reinterpret_cast<LPCWSTR>(text), length, out, outSize, nullptr, nullptr);
}

int AnsiToUtf16(const char *text, int length, uint16_t *out, int outSize)
{
  if (length <= 0) return 0;
  return MultiByteToWideChar(CP_ACP, 0, text, length, reinterpret_cast<LPWSTR>(out), outSize);
}

int Utf16ToAnsi(const uint16_t *text, int length, char *out, int outSize)
{
  if (length <= 0) return 0;
  // Characters missing from the code page may become its default character, without notice to the
  // caller.
  return WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<LPCWSTR>(text), length, out, outSize, nullptr, nullptr);
}

void UpperCaseUtf16(uint16_t *text, int length)
{
  // Converts in place, so the length stays the same.
  if (length > 0) CharUpperBuffW(reinterpret_cast<LPWSTR>(text), DWORD(length));
}

void LowerCaseUtf16(uint16_t *text, int length)
{
  if (length > 0) CharLowerBuffW(reinterpret_cast<LPWSTR>(text), DWORD(length));
}

} // namespace Platform
