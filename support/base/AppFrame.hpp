#pragma once
// Message functions and the application's hooks.
//
// The library never writes to a console, window or file by itself: it hands printf-style
// text to the current AppFrameFunctions object through the global message functions.
// Every service that the library leaves to its host follows the same convention: an
// abstract class with default bodies, one default object that exists before any code
// runs and is never freed, and one global pointer through which the library calls.
// A program installs its own object by storing its address in the pointer.

#include "support/base/RString.hpp"

#include <cstdarg>
#include <source_location>

class AppFrameFunctions
{
public:
  constexpr AppFrameFunctions() = default;
  virtual ~AppFrameFunctions() {}

  /// Default: formats at most 511 characters into a 512-byte buffer, appends "\n" where
  /// it still fits and writes the buffer to the debugger output.
  virtual void LogMessage(const char *format, va_list args);
  virtual void ErrorMessage(const char *format, va_list args) { LogMessage(format, args); }
  virtual void FailureMessage(const char *format, va_list args) { LogMessage(format, args); }
  virtual void OtherMessage(const char *format, va_list args) { LogMessage(format, args); }
  virtual void UserErrorMessage(const char *format, va_list args) { LogMessage(format, args); }
  virtual void LevelErrorMessage(int level, const char *format, va_list args) { LogMessage(format, args); }
  virtual void WarningMessage(const char *format, va_list args) { LogMessage(format, args); }
  virtual void ShowText(int a, int b) {}
  virtual void ShowMessageLine(int *handle, int a, int duration, const char *text) {}
  virtual int GetTicks() { return 0; }
  virtual RString GetAppText() { return RString(); }
  virtual int QueryTwoArgs(int a, int b) { return 0; }
  virtual int QueryZero() { return 0; }
  virtual bool FlagTrue() { return true; }
  virtual bool FlagTrueArg(int a) { return true; }
};

/// The current message object; points at the default object from the start.
extern AppFrameFunctions *CurrentAppFrameFunctions;
AppFrameFunctions &DefaultAppFrameFunctions();

void LogMessage(const char *format, ...) LIB_PRINTF(1, 2);
void ErrorMessage(const char *format, ...) LIB_PRINTF(1, 2);
void FailureMessage(const char *format, ...) LIB_PRINTF(1, 2);
void UserErrorMessage(const char *format, ...) LIB_PRINTF(1, 2);
void LevelErrorMessage(int level, const char *format, ...) LIB_PRINTF(2, 3);
void WarningMessage(const char *format, ...) LIB_PRINTF(1, 2);
int GetTicks();

/// Formats at most 511 characters and passes them to AppFrameFunctions::ShowMessageLine.
void ShowMessageLine(int *handle, int a, int duration, const char *format, ...) LIB_PRINTF(4, 5);
/// Shows a long text as lines of at most 80 characters on the given line handles; the
/// last piece always goes to the last handle. Nothing happens without handles.
void ShowMessageLines(int duration, const char *text, int *handles, int count);

/// Failure reports carry the source position; neither stops the program.
/// Fail is a function (not a macro) so that classes may have members of that name
/// (QIStream::Fail); called from inside such a class, write ::Fail.
inline void Fail(const char *text, std::source_location where = std::source_location::current())
{
  FailureMessage("%s(%d) : %s", where.file_name(), int(where.line()), text);
}
#define Assert(cond)                                                                                                   \
  do                                                                                                                   \
  {                                                                                                                    \
    if (!(cond)) FailureMessage("%s(%d) : Assertion failed '%s'", __FILE__, __LINE__, #cond);                         \
  } while (0)

/// Lookup of localised texts ("$STR" values, names of script types, script error texts).
class LocalizeStringFunctions
{
public:
  constexpr LocalizeStringFunctions() = default;
  virtual ~LocalizeStringFunctions() {}
  /// Default: the text itself.
  virtual RString Localize(const char *text) { return RString(text); }
};

extern LocalizeStringFunctions *CurrentLocalizeStringFunctions;
