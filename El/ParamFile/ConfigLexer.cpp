#include "El/ParamFile/ConfigLexer.hpp"

#include "El/ParamFile/ParamValue.hpp"
#include "El/QStream/QIStream.hpp"
#include "support/base/NumberText.hpp"

#include <climits>
#include <cstdarg>
#include <cstring>

void ConfigText::TrimEnd()
{
  int n = Length();
  while (n > 0 && ConfigLexer::IsSpace(static_cast<unsigned char>(_chars[n - 1]))) n--;
  _chars.Resize(n);
  _chars.Add(0);
}

namespace ConfigLexer
{

int SkipSpace(QIStream &in)
{
  int c = in.Get();
  while (c >= 0 && IsSpace(c)) c = in.Get();
  return c;
}

void GiveBack(QIStream &in, int c)
{
  if (c >= 0) in.UnGet();
}

bool ReadWord(QIStream &in, ConfigText &word)
{
  word.Clear();
  int c = SkipSpace(in);
  while (c >= 0 && IsWordChar(c))
  {
    word.Add(char(c));
    c = in.Get();
  }
  GiveBack(in, c);
  return !word.IsEmpty();
}

namespace
{

bool IsTerminator(int c, const char *terminators) { return c > 0 && strchr(terminators, c) != nullptr; }

/// Reads a quoted value whose opening quote was read: pieces joined by newline escapes.
void ReadQuoted(QIStream &in, ConfigText &value)
{
  for (;;)
  {
    // one quoted piece, up to its closing quote
    for (;;)
    {
      int c = in.Get();
      if (c < 0) return; // the input ended inside the quotes: the value ends here
      if (c == '"')
      {
        int next = in.Get();
        if (next == '"')
        {
          value.Add('"');
          continue;
        }
        GiveBack(in, next);
        break;
      }
      if (c == '\n' || c == '\r') ReportError(in, "Config: End of line encountered after %s", value.Data());
      value.Add(char(c));
    }
    // after the closing quote: the end of the value, or "\n" and the next piece
    int c = SkipSpace(in);
    if (c != '\\')
    {
      GiveBack(in, c);
      return;
    }
    c = in.Get();
    if (c < 0)
    {
      ReportError(in, "Config: Unsupported escape sequence \\%s after %s", "", value.Data());
      return;
    }
    if (c != 'n') ReportError(in, "Config: Unsupported escape sequence \\%c after %s", c, value.Data());
    c = SkipSpace(in);
    if (c < 0)
    {
      ReportError(in, "Config: '\"' expected after %s", value.Data());
      return;
    }
    // anything else than a quote is taken as the opening quote all the same
    if (c != '"') ReportError(in, "Config: '\"' expected after %s", value.Data());
    value.Add('\n');
  }
}

} // namespace

bool ReadValue(QIStream &in, ConfigText &value, const char *terminators, bool *wasQuoted)
{
  value.Clear();
  int c = SkipSpace(in);
  if (c == '"')
  {
    if (wasQuoted) *wasQuoted = true;
    ReadQuoted(in, value);
    return true;
  }
  if (wasQuoted) *wasQuoted = false;
  if (IsTerminator(c, terminators))
  {
    in.UnGet();
    return false;
  }
  while (c >= 0)
  {
    if (c == '\n' || c == '\r')
    {
      // a plain value never continues on the next line: what follows the break must be
      // a terminator (line directives may come between)
      c = SkipSpace(in);
      while (c == '#')
      {
        if (!ReadDirective(in))
        {
          ReportError(in, "Config: Wrong # directive");
          return false;
        }
        c = SkipSpace(in);
      }
      if (IsTerminator(c, terminators)) in.UnGet();
      else if (c >= 0) ReportError(in, "Config: '%c' after %s", c, value.Data());
      break;
    }
    value.Add(char(c));
    c = in.Get();
    if (IsTerminator(c, terminators))
    {
      in.UnGet();
      break;
    }
  }
  value.TrimEnd();
  return !value.IsEmpty();
}

bool ReadDirective(QIStream &in)
{
  ConfigText word;
  ReadWord(in, word);
  if (strcmp(word.Data(), "line") != 0) return false;
  ConfigText text;
  ReadValue(in, text, " \n\r");
  bool ok = false;
  int line = ReadNumberInt(text.Data(), ok);
  if (!ok) return false;
  // A quoted name is followed by a skip of white space, which may already have taken
  // the line break (and blank lines) after the directive: count what it took.
  int before = in.GetSourceLocation().second;
  ReadValue(in, text, "\n\r");
  int passed = in.GetSourceLocation().second - before;
  // the stream counts the line break that ends the directive
  in.SetSourceLocation(RString(text.Data()), int(int64_t(line) - 1 + passed));
  return true;
}

namespace
{

void Report(QIStream &in, bool userError, const char *format, va_list args)
{
  char message[512];
  message[511] = 0;
  NumText::VFormat(message, 511, format, args);
  auto [name, line] = in.GetSourceLocation();
  if (userError) UserErrorMessage("File %s, line %d: %s", name.Data(), line, message);
  else ErrorMessage("File %s, line %d: %s", name.Data(), line, message);
}

} // namespace

void ReportError(QIStream &in, const char *format, ...)
{
  va_list args;
  va_start(args, format);
  Report(in, true, format, args);
  va_end(args);
}

void ReportMissing(QIStream &in, const char *format, ...)
{
  va_list args;
  va_start(args, format);
  Report(in, false, format, args);
  va_end(args);
}

} // namespace ConfigLexer
