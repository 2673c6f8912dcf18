// The preprocessor: reader, tokenizer, main loop, includes and conditional blocks.
// Macros are in PreprocMacros.cpp.

#include "support/preproc/Preproc.hpp"

#include "support/base/AppFrame.hpp"

#include <cstring>

namespace
{

struct TokenName
{
  const char *text;
  int32_t code;
};

// Texts that have a code of their own; everything else is an identifier or a character.
constexpr TokenName TokenTable[] = {
  {"include", Preproc::TokInclude}, {"define", Preproc::TokDefine},     {"ifdef", Preproc::TokIfdef},
  {"ifndef", Preproc::TokIfndef},   {"else", Preproc::TokElse},         {"endif", Preproc::TokEndif},
  {"(", Preproc::TokOpen},          {")", Preproc::TokClose},           {",", Preproc::TokComma},
  {"#", Preproc::TokHash},          {"\n", Preproc::TokNewLine},        {"\\\n", Preproc::TokContinuation},
  {"//", Preproc::TokLineComment},  {"/*", Preproc::TokBlockComment},   {"\"", Preproc::TokQuote},
  {"<", Preproc::TokLess},          {">", Preproc::TokGreater},         {"##", Preproc::TokJoin},
  {"undef", Preproc::TokUndef},
};

int32_t LookUpToken(const char *text, int32_t otherwise)
{
  // Texts of one byte, the most common, without a walk over the table.
  if (text[0] && !text[1])
  {
    switch (text[0])
    {
    case '(': return Preproc::TokOpen;
    case ')': return Preproc::TokClose;
    case ',': return Preproc::TokComma;
    case '#': return Preproc::TokHash;
    case '\n': return Preproc::TokNewLine;
    case '"': return Preproc::TokQuote;
    case '<': return Preproc::TokLess;
    case '>': return Preproc::TokGreater;
    default: return otherwise;
    }
  }
  // Longer texts of the table begin with one of these.
  switch (text[0])
  {
  case 'i': case 'd': case 'e': case 'u': case '\\': case '/': case '#': break;
  default: return otherwise;
  }
  // the first byte rules out most of the table before a whole comparison
  for (const TokenName &t : TokenTable)
    if (t.text[0] == text[0] && strcmp(t.text, text) == 0) return t.code;
  return otherwise;
}

bool IsIdentifierStart(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsIdentifierChar(int c) { return IsIdentifierStart(c) || (c >= '0' && c <= '9'); }

} // namespace

// --- Nesting bound ------------------------------------------------------------------

Preproc::NestingLevel::NestingLevel(Preproc &pp) : _pp(pp), _ok(pp._nesting < PreprocMaxNesting)
{
  if (_ok)
    _pp._nesting++;
  else
  {
    ErrorMessage("Preprocessor: conditional blocks and macro calls nested deeper than %d", PreprocMaxNesting);
    _pp._error = PreprocNestingTooDeep;
  }
}

Preproc::NestingLevel::~NestingLevel()
{
  if (_ok) _pp._nesting--;
}

// --- Output bound -------------------------------------------------------------------

void Preproc::Emit(QOStream &out, const char *text, int length)
{
  if (_written > _outputLimit) return;
  _written += length;
  if (_written <= _outputLimit) out.Write(text, length);
}

void Preproc::Emit(QOStream &out, const char *text) { Emit(out, text, int(strlen(text))); }

bool Preproc::ReportLimit()
{
  if (_error == PreprocOk)
  {
    if (_written > _outputLimit)
    {
      ErrorMessage("Preprocessor: the expanded text passes %lld bytes (%s, line %d)", (long long)_outputLimit,
                   _fileName.Data(), int(_line));
      _error = PreprocOutputTooLarge;
    }
    else if (_expansions > _expansionLimit)
    {
      ErrorMessage("Preprocessor: more than %lld macro expansions (%s, line %d)", (long long)_expansionLimit,
                   _fileName.Data(), int(_line));
      _error = PreprocTooManyExpansions;
    }
    else if (_tokens > _tokenLimit)
    {
      ErrorMessage("Preprocessor: more than %lld tokens read (%s, line %d)", (long long)_tokenLimit,
                   _fileName.Data(), int(_line));
      _error = PreprocTooManyTokens;
    }
    else if (_lookups > _lookupLimit)
    {
      ErrorMessage("Preprocessor: more than %lld argument lists searched for names (%s, line %d)",
                   (long long)_lookupLimit, _fileName.Data(), int(_line));
      _error = PreprocTooManyLookups;
    }
    else if (_read > _inputLimit)
    {
      ErrorMessage("Preprocessor: more than %lld bytes read from the file and its includes (%s, line %d)",
                   (long long)_inputLimit, _fileName.Data(), int(_line));
      _error = PreprocInputTooLarge;
    }
    else
    {
      ErrorMessage("Preprocessor: more than %lld included files opened (%s, line %d)", (long long)_includeCountLimit,
                   _fileName.Data(), int(_line));
      _error = PreprocTooManyIncludes;
    }
  }
  return true;
}

// --- Reader -------------------------------------------------------------------------

void Preproc::Reader::PushBack(int c)
{
  if (c < 0) return;
  // The tokenizer never pushes back more than three characters in a row.
  if (_pushCount >= PreprocMaxPushBack)
  {
    Fail("Preprocessor push-back stack full");
    return;
  }
  _pushed[_pushCount++] = c;
}

// One character of text: carriage returns are dropped, and a backslash followed by a
// newline (carriage returns between them allowed) disappears with the newline, which is
// remembered as a pending line end so that the output keeps the line count.
int Preproc::ReadChar(Reader &reader)
{
  for (;;)
  {
    int c = reader.ReadRaw();
    if (c == '\r') continue;
    if (c != '\\') return c;
    int next;
    do
      next = reader.ReadRaw();
    while (next == '\r');
    if (next == '\n')
    {
      reader._pendingLines++;
      continue;
    }
    reader.PushBack(next);
    return '\\';
  }
}

// Drops blanks (codes up to 32) but not the newline. The skipping loops stop where the
// input limit is passed, for the caller's next check to report.
int32_t Preproc::SkipBlanks(Reader &reader)
{
  int32_t count = 0;
  while (_read <= _inputLimit)
  {
    int c = reader.ReadRaw();
    if (c < 0) break;
    if (c == '\n' || c > ' ')
    {
      reader.PushBack(c);
      break;
    }
    count++;
  }
  return count;
}

// Skips the rest of a "//" comment; the newline stays for the next token. Comments are
// read raw: a backslash at their end does not continue them.
void Preproc::SkipLineComment(Reader &reader)
{
  while (_read <= _inputLimit)
  {
    int c = reader.ReadRaw();
    if (c < 0) return;
    if (c == '\n')
    {
      reader.PushBack(c);
      return;
    }
  }
}

// Skips a "/*" comment up to and including "*/", or to the end of input. Each newline
// inside is counted and written, so the output keeps its line count.
void Preproc::SkipBlockComment(Reader &reader, QOStream *output)
{
  int prev = 0;
  while (_read <= _inputLimit)
  {
    int c = reader.ReadRaw();
    if (c < 0) return;
    if (c == '\n')
    {
      if (output) Emit(*output, '\n');
      _line++;
    }
    if (prev == '*' && c == '/') return;
    prev = c;
  }
}

// --- Tokenizer ----------------------------------------------------------------------

// The next token into _tokenText; returns its code. Identifiers are letters, digits and
// underscores up to PreprocMaxToken characters (a longer one goes on as a new token);
// every other character is a token of its own, blanks included, except "##" and the
// comment starts "//" and "/*".
int32_t Preproc::Tokenize(Reader &reader)
{
  int c = ReadChar(reader);
  if (c < 0)
  {
    _tokenText[0] = 0;
    return TokEnd;
  }
  if (IsIdentifierStart(c))
  {
    int n = 0;
    _tokenText[n++] = char(c);
    while (n < PreprocMaxToken)
    {
      c = ReadChar(reader);
      if (!IsIdentifierChar(c))
      {
        reader.PushBack(c);
        break;
      }
      _tokenText[n++] = char(c);
    }
    _tokenText[n] = 0;
    _tokens += n / PreprocTokenWeight;
    return LookUpToken(_tokenText, TokIdentifier);
  }
  _tokenText[0] = char(c);
  _tokenText[1] = 0;
  if (c == '#')
  {
    int next = ReadChar(reader);
    if (next == '#')
    {
      strcpy(_tokenText, "##");
      return TokJoin;
    }
    reader.PushBack(next);
    return TokHash;
  }
  if (c == '/' || c == '\\')
  {
    int next = ReadChar(reader);
    if (next >= 0 && !IsIdentifierStart(next))
    {
      _tokenText[1] = char(next);
      _tokenText[2] = 0;
      int32_t code = LookUpToken(_tokenText, TokChar);
      if (code != TokChar) return code;
      _tokenText[1] = 0;
    }
    reader.PushBack(next);
    return TokChar;
  }
  return LookUpToken(_tokenText, TokChar);
}

// Tokenizes the next token; a line end raises the line and calls the hook.
void Preproc::NextToken(Reader &reader)
{
  _tokens++;
  _token = Tokenize(reader);
  if (_token == TokNewLine)
  {
    _line++;
    PreprocHook(_output);
  }
}

// --- Object -------------------------------------------------------------------------

Preproc::Preproc() { _tokenText[0] = 0; }

Preproc::~Preproc()
{
  _defines.Clear(true);
}

RString Preproc::ErrorText(int32_t code)
{
  static const char *const texts[] = {
    "0 OK",
    "1 #include file not found",
    "2 #include command syntax error",
    "3 #include maximal recursion reached",
    "4 #define command syntax error",
    "5 #define parametters syntax error",
    "6 Parser exitted (internal error)",
    "7 Unknown preprocessor command",
    "8 Unexcepted end of script (didn't you forget parenthesis?)",
    "9 Too many parameters",
    "10 Too few parameters",
    "11 Unexcepted symbol",
    "12 #EndIf excepted",
  };
  if (code == PreprocNestingTooDeep)
    return RString::Format("13 Conditional blocks and macro calls nested deeper than %d", PreprocMaxNesting);
  if (code == PreprocOutputTooLarge) return RString("14 Preprocessed text too large");
  if (code == PreprocTooManyExpansions) return RString("15 Too many macro expansions");
  if (code == PreprocTooManyTokens) return RString("16 Too many tokens");
  if (code == PreprocTooManyLookups) return RString("17 Too many argument lookups");
  if (code == PreprocInputTooLarge) return RString("18 Too much included text");
  if (code == PreprocTooManyIncludes) return RString("19 Too many included files");
  if (code >= 0 && code < int32_t(sizeof(texts) / sizeof(texts[0]))) return RString(texts[code]);
  return RString::Format("13 Unexcepted error (%d)", int(code));
}

// --- Files --------------------------------------------------------------------------

bool Preproc::ProcessFile(QOStream &output, const char *name)
{
  if (_includeDepth == 0)
  {
    _written = 0;
    _expansions = 0;
    _tokens = 0;
    _lookups = 0;
    _read = 0;
    _includes = 0;
  }
  _output = &output;
  _line = 0;
  _error = PreprocOk;
  _fileName = name;
  QIStream *in = OpenInclude(name);
  if (!in)
  {
    ReportNotOpened(name);
    _error = PreprocIncludeNotFound;
    return false;
  }
  _token = TokFileStart;
  _tokenText[0] = 0;
  PreprocHook(_output);
  bool ok;
  {
    Reader reader(*in, _read);
    ok = ProcessBlock(reader, _output);
    if (_blockEndReader == &reader) _blockEndReader = nullptr;
  }
  CloseInclude(in);
  return ok;
}

void Preproc::ReportNotOpened(const char *name)
{
  ErrorMessage("Cannot include file %s", name);
}

// The main loop over a block of text, up to the end of input (true), an error, or an
// #else or #endif (false with PreprocBlockEnd). A null output means the block is being
// skipped: then nothing is written, directives other than #else and #endif are passed
// over and identifiers are not expanded.
bool Preproc::ProcessBlock(Reader &reader, QOStream *output)
{
  bool inString = false;
  for (;;)
  {
    if (LimitPassed()) return false;
    if (_token == TokEnd) return true;
    if (inString)
    {
      // Strings are copied as they are: no directives, comments or macros inside.
      if (output) Emit(*output, _tokenText);
      if (_token == TokQuote) inString = false;
      NextToken(reader);
      continue;
    }
    switch (_token)
    {
    case TokQuote:
      inString = true;
      if (output) Emit(*output, _tokenText);
      break;
    case TokFileStart:
    case TokNewLine: {
      // Line ends that continuations removed go out before this one.
      if (output)
      {
        for (; reader._pendingLines > 0; reader._pendingLines--)
        {
          Emit(*output, '\n');
          _line++;
        }
      }
      int32_t lineStart = _token;
      if (int32_t blanks = SkipBlanks(reader)) LineBlanksDropped(_line, blanks);
      NextToken(reader);
      if (lineStart == TokNewLine && output) Emit(*output, '\n');
      if (_token != TokHash) continue;
      // A directive: its name follows the "#" directly.
      NextToken(reader);
      int32_t directive = _token;
      SkipBlanks(reader);
      switch (directive)
      {
      case TokInclude:
      case TokDefine:
      case TokIfdef:
      case TokIfndef:
      case TokUndef:
        if (!output) break; // passed over in skipped text
        NextToken(reader);
        {
          bool ok = directive == TokInclude  ? ProcessInclude(reader)
                    : directive == TokDefine ? ProcessDefine(reader)
                    : directive == TokUndef  ? ProcessUndef(reader)
                                             : ProcessIfDef(reader, directive == TokIfndef);
          if (!ok) return false;
        }
        continue;
      case TokElse:
      case TokEndif:
        _error = PreprocBlockEnd;
        _blockEndReader = &reader;
        return false;
      default:
        _error = PreprocUnknownDirective;
        return false;
      }
      break;
    }
    case TokLineComment:
      SkipLineComment(reader);
      break;
    case TokBlockComment:
      SkipBlockComment(reader, output);
      break;
    case TokIdentifier:
      if (output)
      {
        if (!ExpandIdentifier(reader, *output)) return false;
        continue;
      }
      break;
    default:
      if (output) Emit(*output, _tokenText);
      break;
    }
    NextToken(reader);
  }
}

// #include "name" or #include <name>; the current token is the opening character.
// Included text goes to the output in place; its line ends are counted in its own file,
// and the includer's line and file name come back afterwards.
bool Preproc::ProcessInclude(Reader &reader)
{
  int end;
  if (_token == TokQuote)
    end = '"';
  else if (_token == TokLess)
    end = '>';
  else
  {
    _error = PreprocIncludeSyntax;
    return false;
  }
  // The name is read raw. A name that is not closed on its line, or that is longer than
  // a token, is a syntax error: a cut name could open another file.
  char name[PreprocMaxToken + 1];
  int n = 0;
  for (;;)
  {
    int c = reader.ReadRaw();
    if (c == end)
    {
      reader.PushBack(c);
      break;
    }
    if (c < 0 || c == '\n' || n >= PreprocMaxToken)
    {
      _error = PreprocIncludeSyntax;
      return false;
    }
    name[n++] = char(c);
  }
  name[n] = 0;
  if (_includeDepth >= _includeLimit)
  {
    _error = PreprocIncludeTooDeep;
    return false;
  }
  // Every open counts, the same file's again: a tree of files that include the next
  // one twice is refused before it opens the last one a million times.
  _includes++;
  if (LimitPassed()) return false;
  int32_t line = _line;
  RString fileName = _fileName;
  _includeDepth++;
  bool ok = ProcessFile(*_output, name);
  _includeDepth--;
  if (!ok) return false; // the place of the error is in the included file
  NextToken(reader);     // the closing character
  _line = line;
  _fileName = fileName;
  NextToken(reader);
  return true;
}

// #ifdef and #ifndef (negate): the current token is the name. The blocks recurse into
// the main loop and must end at #else or #endif of this same file.
bool Preproc::ProcessIfDef(Reader &reader, bool negate)
{
  if (_token != TokIdentifier)
  {
    _error = PreprocIdentifierExpected;
    return false;
  }
  NestingLevel level(*this);
  if (!level) return false;
  bool condition = IsDefined(_tokenText) != negate;
  NextToken(reader);

  // Runs one block; true when it ended at this reader's #else or #endif. An error 6 from
  // an included file is that file's own error, not the end of this block.
  auto runBlock = [&](QOStream *output) {
    if (ProcessBlock(reader, output))
    {
      _error = PreprocEndifExpected;
      return false;
    }
    if (_error != PreprocBlockEnd || _blockEndReader != &reader) return false;
    _error = PreprocOk;
    _blockEndReader = nullptr;
    return true;
  };

  if (!runBlock(condition ? _output : nullptr)) return false;
  if (_token == TokElse)
  {
    NextToken(reader);
    if (!runBlock(condition ? nullptr : _output)) return false;
  }
  if (_token != TokEndif)
  {
    _error = PreprocEndifExpected;
    return false;
  }
  NextToken(reader);
  return true;
}
