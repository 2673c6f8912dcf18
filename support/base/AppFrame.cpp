/*
 * Routes printf-style messages, tick queries and message lines to the object the current pointer
 * holds, at first a default built at compile time. The message functions pass their arguments on
 * unformatted, while the line functions format first and hand over finished text. Long texts are
 * cut into pieces that each go through the single-line function.
 */
#include "support/base/AppFrame.hpp"

#include "support/base/EarlyInit.hpp"
#include "support/base/NumberText.hpp"
#include "support/platform/Platform.hpp"

#include <cstring>

namespace
{
constinit NeverDestroyed<AppFrameFunctions> TheDefaultAppFrame;
constinit NeverDestroyed<LocalizeStringFunctions> TheDefaultLocalize;

constexpr int MessageBufferSize = 512;
constexpr int MessageLineWidth = 80;

bool IsWhite(char c)
{
  return c == ' ' || (c >= '\t' && c <= '\r');
}
} // namespace

constinit AppFrameFunctions *CurrentAppFrameFunctions = &TheDefaultAppFrame.value;
constinit LocalizeStringFunctions *CurrentLocalizeStringFunctions = &TheDefaultLocalize.value;

AppFrameFunctions &DefaultAppFrameFunctions()
{
  return TheDefaultAppFrame.value;
}

void AppFrameFunctions::LogMessage(const char *format, va_list args)
{
  char buf[MessageBufferSize];
  buf[0] = 0;
  // This byte lies outside the range given to the formatter, so strlen below stops inside the
  // buffer.
  buf[MessageBufferSize - 1] = 0;
  NumText::VFormat(buf, MessageBufferSize - 1, format, args);
  size_t len = strlen(buf);
  // A text of 510 characters still gets its newline, with the terminator in byte 511; one of 511
  // goes out without.
  if (len + 1 < size_t(MessageBufferSize))
  {
    buf[len] = '\n';
    buf[len + 1] = 0;
  }
  Platform::DebugOutput(buf);
}

// The pointer is read at each call, so a newly installed object gets the very next message.
#define FORWARD_MESSAGE(name)                                                                                          \
  void name(const char *format, ...)                                                                                   \
  {                                                                                                                    \
    va_list args;                                                                                                      \
    va_start(args, format);                                                                                            \
    CurrentAppFrameFunctions->name(format, args);                                                                      \
    va_end(args);                                                                                                      \
  }

FORWARD_MESSAGE(LogMessage)
FORWARD_MESSAGE(ErrorMessage)
FORWARD_MESSAGE(FailureMessage)
FORWARD_MESSAGE(UserErrorMessage)
FORWARD_MESSAGE(WarningMessage)
#undef FORWARD_MESSAGE

void LevelErrorMessage(int level, const char *format, ...)
{
  va_list args;
  va_start(args, format);
  CurrentAppFrameFunctions->LevelErrorMessage(level, format, args);
  va_end(args);
}

int GetTicks()
{
  return CurrentAppFrameFunctions->GetTicks();
}

void ShowMessageLine(int *handle, int a, int duration, const char *format, ...)
{
  char buf[MessageBufferSize];
  buf[MessageBufferSize - 1] = 0;
  va_list args;
  va_start(args, format);
  NumText::VFormat(buf, MessageBufferSize - 1, format, args);
  va_end(args);
  CurrentAppFrameFunctions->ShowMessageLine(handle, a, duration, buf);
}

void ShowMessageLines(int duration, const char *text, int *handles, int count)
{
  if (!handles || count <= 0 || !text) return;
  int used = 1;
  int *current = handles;
  char piece[MessageLineWidth + 1];
  for (;;)
  {
    // Only the characters of the next line are looked at, so that a long text costs one
    // pass, not one for each of its lines.
    size_t ahead = strnlen(text, size_t(MessageLineWidth) + 1);
    const char *newline = static_cast<const char *>(memchr(text, '\n', ahead));
    const char *next;
    if (newline)
    {
      size_t n = size_t(newline - text);
      // The search covers 81 characters, so n is at most 80 and the terminator still fits.
      memcpy(piece, text, n);
      piece[n] = 0;
      next = newline + 1;
    }
    else if (ahead <= size_t(MessageLineWidth))
    {
      break;
    }
    else
    {
      // Index 0 is not tried, so a piece cut here is never empty. With the last white character at
      // 75, the line takes 75 characters and the next starts at 76, dropping that character.
      int k = MessageLineWidth - 1;
      while (k >= 1 && !IsWhite(text[k])) --k;
      if (k >= 1)
      {
        memcpy(piece, text, size_t(k));
        piece[k] = 0;
        next = text + k + 1;
      }
      else
      {
        memcpy(piece, text, MessageLineWidth);
        piece[MessageLineWidth] = 0;
        next = text + MessageLineWidth;
      }
    }
    // Passed through "%s" because the text may itself contain percent signs.
    ShowMessageLine(current, 0, duration, "%s", piece);
    text = next;
    // Once the handles run out, further pieces replace each other on the last one.
    if (used < count)
    {
      ++current;
      ++used;
    }
  }
  // With five handles and two pieces, the first and fifth are used and those between stay
  // untouched.
  ShowMessageLine(&handles[count - 1], 0, duration, "%s", text);
}
