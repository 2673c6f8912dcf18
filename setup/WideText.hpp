#pragma once
// Wide texts of the installer: UTF-16 code units on every platform (wchar_t on Windows
// has the same size, so a wide text goes to the W functions as it is).

#include <string>

using WString = std::u16string;

WString Utf8ToWide(const std::string &text);
std::string WideToUtf8(const WString &text);
/// Through the ANSI code page (the system's on Windows, UTF-8 elsewhere).
WString AnsiToWide(const std::string &text);
std::string WideToAnsi(const WString &text);
/// ASCII text widened byte by byte (for literals in code).
WString Widen(const char *ascii);

/// Whether two wide texts are equal with A-Z and a-z taken as the same.
bool EqualNoCase(const WString &a, const WString &b);
/// The text with A-Z as a-z: two texts are EqualNoCase exactly when these are equal.
WString FoldCase(const WString &text);
/// Every "from" in text replaced by "to".
WString ReplaceAll(const WString &text, const WString &from, const WString &to);
