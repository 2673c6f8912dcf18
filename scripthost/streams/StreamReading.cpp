// Stream commands that read and parse: white space, tokens, patterns, lines, counts and
// literal texts, and the end and error tests. They rest on the look-ahead of GdIOStream:
// a test looks without consuming and leaves in _tested how many characters it covered;
// "get 0" returns those characters and "ignore 0" drops them.

#include "scripthost/streams/StreamLibrary.hpp"

#include "scripthost/streams/GdIOStream.hpp"
#include "scripthost/streams/StreamLimits.hpp"

#include "El/Evaluator/EvalError.hpp"
#include "El/Evaluator/GameState.hpp"
#include "support/base/NumberText.hpp"
#include "support/text/TextSearch.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace StreamHandlers
{

namespace
{

// The built-in patterns, each compiled once (per thread) and matched as often as asked.
enum BuiltInPattern
{
  NumberPattern,
  IntegerPattern,
  IdentifierPattern,
  LineEndPattern,
  BuiltInPatterns
};

const char *const BuiltInTexts[BuiltInPatterns] = {
  "[-+]?[0-9]*[.]?[0-9]+([Ee][-+]?[0-9]+)?",
  "[-+]?[0-9]+",
  "[_a-zA-Z][_a-zA-Z0-9]*",
  "[\\r]*[\\n]",
};

bool Match(GdIOStream &s, BuiltInPattern which, RString *errorText = nullptr)
{
  thread_local std::unique_ptr<RegExp> compiled[BuiltInPatterns];
  std::unique_ptr<RegExp> &expression = compiled[which];
  if (!expression)
  {
    expression = std::make_unique<RegExp>();
    expression->Compile(RString("^", BuiltInTexts[which]));
  }
  expression->ClearMatch();
  return s.MatchExpression(*expression, errorText);
}

// Skips white space; with stopAtLineEnd a line feed ends the skip and stays unconsumed
// with the character before it (the carriage return of a CR LF pair), both counted as
// tested. Examined characters are consumed every 256, so that a long run of blanks does
// not pile up in the look-ahead.
void SkipWhite(GdIOStream &s, bool stopAtLineEnd)
{
  s._tested = 0;
  int index = 0;
  for (;;)
  {
    char c = s.Peek(index);
    if (!c || !IsWhiteSpace(c)) break;
    if (stopAtLineEnd && c == '\n')
    {
      s.Take(-2, nullptr);
      return;
    }
    if (++index == StreamLimits::SkipChunk)
    {
      s.Take(0, nullptr);
      index = 0;
    }
  }
  s.Take(-1, nullptr);
  s._tested = 0;
}

GameValue Test(const GameValue &stream, BuiltInPattern pattern)
{
  GdIOStream *s = GetIOStream(stream);
  return GameValue(s && Match(*s, pattern));
}

// Copies count characters from the read position (look-ahead first, then the input) in
// pieces, so that a count far beyond the data costs only what was read. Stops where the
// input fails: nothing that was not read is handed on.
std::string TakeText(GdIOStream &s, int count)
{
  std::string text;
  while (count > 0)
  {
    int piece = std::min(count, StreamLimits::GetPiece);
    size_t had = text.size();
    text.resize(had + size_t(piece));
    int delivered = s.Take(piece, text.data() + had);
    text.resize(had + size_t(delivered));
    if (delivered < piece) break;
    count -= piece;
  }
  return text;
}

// The characters a count asks for: n itself when positive, else counted from the tested
// characters (0: all of them, -1: all but the last), never below 0.
int CountFromTested(const GdIOStream &s, int n)
{
  return n >= 1 ? n : std::max(s._tested + n, 0);
}

// The text up to its first zero byte.
GameValue TextValue(const std::string &text)
{
  return GameValue(RString(text.c_str(), int(strnlen(text.c_str(), text.size()))));
}

} // namespace

GameValue EatWS(GameState *, const GameValue &stream)
{
  if (GdIOStream *s = GetIOStream(stream)) SkipWhite(*s, false);
  return stream;
}

GameValue EatWSEOL(GameState *, const GameValue &stream)
{
  if (GdIOStream *s = GetIOStream(stream)) SkipWhite(*s, true);
  return stream;
}

GameValue TestNumber(GameState *, const GameValue &stream)
{
  return Test(stream, NumberPattern);
}

GameValue TestNumberInt(GameState *, const GameValue &stream)
{
  return Test(stream, IntegerPattern);
}

GameValue TestIdentifier(GameState *, const GameValue &stream)
{
  return Test(stream, IdentifierPattern);
}

// Only the input's error counts: characters still in the look-ahead do not. Every error
// ends the input, not only its end: a stream that cannot be read (a file opened for
// writing only, or with no data access) or whose read failed gives nothing more, so a
// loop that reads until eof ends on it too; `!` tells such an error from the end. A value
// without an input has nothing to read: at its end, without an error.
GameValue Eof(GameState *, const GameValue &stream)
{
  GdIOStream *s = GetIOStream(stream);
  if (!s || !s->_input) return GameValue(true);
  return GameValue(s->_input->GetError() != StreamOK);
}

GameValue Failed(GameState *, const GameValue &stream)
{
  GdIOStream *s = GetIOStream(stream);
  if (!s || !s->_input) return GameValue(false);
  int error = s->_input->GetError();
  return GameValue(error != StreamOK && error != StreamEndOfData && error != StreamShortTransfer);
}

// One line without its line end. When no line feed follows (the end of the input, or
// carriage returns followed by something else), only the carriage returns are dropped:
// the character after them starts the next line. A zero byte ends a line as the end of
// the input would, and is dropped with the carriage returns before it, so that a loop of
// getLine until eof always comes to the end. The line is what the line pattern
// "[^\r\n]*" matches, found without the pattern engine; a line longer than the engine
// would follow is an error, and nothing is read.
GameValue GetLine(GameState *state, const GameValue &stream)
{
  GdIOStream *s = GetIOStream(stream);
  if (!s) return GameValue("");
  int length = s->LineLength(StreamLimits::MaxLineLength);
  if (length < 0)
  {
    char text[96];
    snprintf(text, sizeof(text), "getLine: a line longer than %d characters", StreamLimits::MaxLineLength);
    state->SetEvalError(EvalForeign, text);
    return GameValue();
  }
  std::string line = TakeText(*s, length);
  if (Match(*s, LineEndPattern))
    s->Take(0, nullptr);
  else
  {
    int returns = 0;
    while (s->Peek(returns) == '\r') returns++;
    if (s->HoldsZeroByte(returns)) returns++;
    if (returns > 0) s->Take(returns, nullptr);
    s->_tested = 0;
  }
  return TextValue(line);
}

namespace
{

// The report of a pattern that does not compile quotes the pattern, as a script built
// it: its first PatternQuoted characters, control characters as \xHH, so that the
// report stays on its line.
std::string PatternError(const char *pattern, const char *reason)
{
  std::string text = "Error in regular expression \"";
  int shown = 0;
  for (const char *c = pattern; *c; c++, shown++)
  {
    if (shown == StreamLimits::PatternQuoted)
    {
      text += "...";
      break;
    }
    unsigned char byte = static_cast<unsigned char>(*c);
    if (byte < 32 || byte == 127)
    {
      char escaped[8];
      NumText::Format(escaped, sizeof(escaped), "\\x%02X", byte);
      text += escaped;
    }
    else text += *c;
  }
  return text + "\": " + reason;
}

} // namespace

GameValue ExploreFor(GameState *state, const GameValue &stream, const GameValue &pattern)
{
  GdIOStream *s = GetIOStream(stream);
  if (!s) return GameValue(false);
  RString error;
  RString text = pattern.GetString();
  bool matched = s->MatchPattern(text, &error);
  if (!error.IsEmpty()) state->SetEvalError(EvalForeign, PatternError(text.Data(), error.Data()).c_str());
  return GameValue(matched);
}

// Skips to a literal text. Found: the characters before it are consumed and _tested is
// its length, so "ignore 0" drops it. Not found before the input ends: everything is
// consumed, so the stream stands at its end and reads nothing more. An empty text is
// found at once. Each character is looked at once (TextMatcher), and what can no longer
// begin the text is consumed every SkipChunk characters, so the look-ahead holds little
// more than the text.
GameValue SkipUntil(GameState *, const GameValue &stream, const GameValue &text)
{
  GdIOStream *s = GetIOStream(stream);
  if (!s) return stream;
  s->_tested = 0;
  RString wanted = text.GetString();
  int length = int(strlen(wanted));
  if (length == 0) return stream;
  TextMatcher matcher(wanted, size_t(length));
  for (int index = 0;; index++)
  {
    char c = s->Peek(index);
    if (index >= s->AheadSize()) break; // the end of the input, or its error
    if (matcher.Step(c))
    {
      int before = index + 1 - length;
      if (before > 0) s->Take(before, nullptr);
      s->_tested = length;
      return stream;
    }
    int passed = index + 1 - int(matcher.Matched());
    if (passed >= StreamLimits::SkipChunk)
    {
      s->Take(passed, nullptr);
      index -= passed;
    }
  }
  int rest = s->AheadSize();
  if (rest > 0) s->Take(rest, nullptr);
  s->_tested = 0;
  return stream;
}

GameValue Get(GameState *, const GameValue &stream, const GameValue &count)
{
  GdIOStream *s = GetIOStream(stream);
  if (!s) return GameValue("");
  int n = RoundToInt(count.GetScalar());
  return TextValue(TakeText(*s, CountFromTested(*s, n)));
}

GameValue Ignore(GameState *, const GameValue &stream, const GameValue &count)
{
  if (GdIOStream *s = GetIOStream(stream)) s->Take(RoundToInt(count.GetScalar()), nullptr);
  return stream;
}

} // namespace StreamHandlers
