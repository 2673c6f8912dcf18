// The macros of the preprocessor: #define, #undef and the expansion of identifiers, with
// parameters, arguments, "#" (stringizing), "##" (joining), __FILE__ and __LINE__.
//
// Bodies are kept as text and tokenized again at every expansion. A macro is busy while
// it is expanded, so a body that names its own macro writes the name unchanged.

#include "support/preproc/Preproc.hpp"

#include "Es/Containers/Array.hpp"
#include "support/base/AppFrame.hpp"
#include "support/base/NumberText.hpp"

#include <cstring>

namespace
{

RString Decimal(int32_t i)
{
  char buf[16];
  NumText::Format(buf, sizeof(buf), "%d", int(i));
  return RString(buf);
}

} // namespace

bool Preproc::IsDefined(const char *name) const { return _defines.NotNull(_defines.Find(Name(name))); }

Preproc::DefineSymb *Preproc::FindDefine(Name name)
{
  DefineSymb &def = _defines.Find(name);
  return _defines.IsNull(def) ? nullptr : &def;
}

void Preproc::Define(const char *name, const char *value)
{
  DefineSymb def(name);
  def._value = value;
  _defines.Remove(def.GetKey());
  _defines.Add(def);
}

// #define; the current token is the macro name, taken as it is. A failed definition
// leaves the name undefined.
bool Preproc::ProcessDefine(Reader &reader)
{
  DefineSymb def(_tokenText);
  def._busy = 1;
  NextToken(reader);
  if (_token == TokOpen)
  {
    // Parameters; the commas between them may be left out.
    def._hasParams = true;
    SkipBlanks(reader);
    NextToken(reader);
    while (_token == TokIdentifier)
    {
      if (LimitPassed())
      {
        _defines.Remove(def.GetKey());
        return false;
      }
      def._params.Add(Symbol(_tokenText));
      SkipBlanks(reader);
      NextToken(reader);
      if (_token == TokComma)
      {
        SkipBlanks(reader);
        NextToken(reader);
      }
    }
    if (_token != TokClose)
    {
      _defines.Remove(def.GetKey());
      _error = PreprocDefineSyntax;
      return false;
    }
    SkipBlanks(reader);
    NextToken(reader);
  }
  if (_token == TokChar && strcmp(_tokenText, " ") == 0)
  {
    SkipBlanks(reader);
    NextToken(reader);
  }
  // The body runs to the line end; a continued line has been joined by the reader.
  AutoArray<char> body;
  while (_token != TokNewLine && _token != TokEnd)
  {
    if (LimitPassed())
    {
      _defines.Remove(def.GetKey());
      return false;
    }
    if (_token == TokLineComment)
      SkipLineComment(reader);
    else if (_token == TokBlockComment)
      SkipBlockComment(reader, _output);
    else
      for (const char *c = _tokenText; *c; c++) body.Add(*c);
    NextToken(reader);
  }
  def._value = RString(body.Data(), body.Size());
  def._busy = 0;
  _defines.Add(def);
  return true;
}

// #undef; the current token must be the name.
bool Preproc::ProcessUndef(Reader &reader)
{
  if (_token != TokIdentifier)
  {
    _error = PreprocIdentifierExpected;
    return false;
  }
  _defines.Remove(Name(_tokenText));
  NextToken(reader);
  return true;
}

// Expands the current identifier into output and reads the token after it (after the
// closing ")" of a call). Arguments of the calls being expanded come first, innermost
// first, so parameters are visible in the macros a body calls as well.
Preproc::ArgumentStream::ArgumentStream(Preproc &pp) : _pp(pp)
{
  int32_t level = pp._argumentLevel++;
  if (level < KeptArgumentLevels)
  {
    std::unique_ptr<QOStrStream> &kept = pp._argumentStreams[level];
    if (!kept) kept = std::make_unique<QOStrStream>();
    _stream = kept.get();
    return;
  }
  _own = std::make_unique<QOStrStream>();
  _stream = _own.get();
}

bool Preproc::ExpandIdentifier(Reader &reader, QOStream &output)
{
  if (strcmp(_tokenText, "__FILE__") == 0)
  {
    Emit(output, '"');
    Emit(output, _fileName);
    Emit(output, '"');
    NextToken(reader);
    return true;
  }
  if (strcmp(_tokenText, "__LINE__") == 0)
  {
    Emit(output, Decimal(_line));
    NextToken(reader);
    return true;
  }
  // One hash of the name serves every argument list and the macro table. Each list
  // searched counts against the lookup limit: under a deep chain of calls a name is
  // looked for in every list of the chain.
  Name name(_tokenText);
  if (_args)
  {
    const MacroParam *found = nullptr;
    for (MacTableList *list = _args; list && !found; list = list->_next)
    {
      _lookups++;
      const MacroParam &arg = list->_args.Find(name);
      if (list->_args.NotNull(arg)) found = &arg;
    }
    if (LimitPassed()) return false;
    if (found)
    {
      Emit(output, found->_value.Data(), found->_value.GetLength());
      NextToken(reader);
      return true;
    }
  }
  // The table does not change while a macro is expanded (no directive can run then),
  // so the definition stays where it is until the expansion ends.
  DefineSymb *def = FindDefine(name);
  if (!def || def->_busy)
  {
    Emit(output, _tokenText);
    NextToken(reader);
    return true;
  }
  NestingLevel level(*this);
  if (!level) return false;
  _expansions++;
  if (LimitPassed()) return false;
  NextToken(reader);

  MacTableList *args = nullptr;
  if (def->_hasParams)
  {
    if (_token != TokOpen)
    {
      _error = PreprocTooFewArguments;
      return false;
    }
    NextToken(reader);
    int32_t count = 0;
    if (_token == TokClose)
      NextToken(reader);
    else
    {
      args = new MacTableList;
      // A bucket for each parameter, not the sixteen names a bucket of a name map: under
      // a deep chain of calls a name may be looked for in this list millions of times,
      // and a miss then compares about one key instead of a bucketful.
      int32_t params = def->_params.Size();
      if (params > args->_args.NTables()) args->_args.Rehash(params);
      ArgumentStream stream(*this);
      QOStrStream &arg = stream.Get();
      for (;;)
      {
        arg.Reset();
        ArgumentResult end = ReadMacroArgument(reader, arg);
        if (end == ArgumentError)
        {
          delete args;
          return false;
        }
        if (count >= def->_params.Size())
        {
          delete args;
          _error = PreprocTooManyArguments;
          return false;
        }
        arg.Put(0); // the argument's text ends at its first 0 byte
        args->_args.Add(MacroParam(def->_params[count], arg.Str()));
        count++;
        if (end == ListEnd) break;
      }
    }
    if (count < def->_params.Size())
    {
      delete args;
      _error = PreprocTooFewArguments;
      return false;
    }
  }

  if (args)
  {
    args->_next = _args;
    _args = args;
  }
  def->_busy++;
  int32_t token = _token;
  char tokenText[sizeof(_tokenText)];
  memcpy(tokenText, _tokenText, sizeof(tokenText));

  RString text = def->_value;
  QIStrStream in(text.Data(), text.GetLength());
  Reader body(in);
  bool ok = ExpandBody(body, output);

  memcpy(_tokenText, tokenText, sizeof(tokenText));
  _token = token;
  def->_busy--;
  if (args)
  {
    _args = args->_next;
    delete args;
  }
  return ok && _error == PreprocOk;
}

// Writes a macro body: identifiers are expanded by ExpandIdentifier, "#" and "##" are
// dropped and only mark the next token; an identifier right after "#" is written
// between double quotes. "##" joins its neighbours only when no blank stands between
// them, since blanks are tokens and are written.
bool Preproc::ExpandBody(Reader &body, QOStream &output)
{
  bool inString = false;
  int32_t mark = TokEnd; // TokHash or TokJoin right before the current token
  NextToken(body);
  while (_token != TokEnd)
  {
    if (LimitPassed()) return false;
    if (inString)
    {
      Emit(output, _tokenText);
      if (_token == TokQuote) inString = false;
      NextToken(body);
      continue;
    }
    if (_token == TokHash || _token == TokJoin)
    {
      mark = _token;
      NextToken(body);
      continue;
    }
    if (_token == TokIdentifier)
    {
      bool quote = mark == TokHash;
      mark = TokEnd;
      if (quote) Emit(output, '"');
      if (!ExpandIdentifier(body, output)) return false;
      if (quote) Emit(output, '"');
      continue;
    }
    if (_token == TokQuote) inString = true;
    Emit(output, _tokenText);
    mark = TokEnd;
    NextToken(body);
  }
  return true;
}

// One argument of a macro call. Parentheses nest, commas inside them or inside strings
// belong to the argument, identifiers outside strings are expanded into it, and leading
// blanks are kept.
Preproc::ArgumentResult Preproc::ReadMacroArgument(Reader &reader, QOStream &arg)
{
  int depth = 0;
  bool inString = false;
  for (;;)
  {
    if (LimitPassed()) return ArgumentError;
    switch (_token)
    {
    case TokEnd:
      _error = PreprocEndInArguments;
      return ArgumentError;
    case TokOpen:
      if (!inString) depth++;
      break;
    case TokClose:
      if (!inString && --depth < 0)
      {
        NextToken(reader);
        return ListEnd;
      }
      break;
    case TokComma:
      if (!inString && depth == 0)
      {
        NextToken(reader);
        return ArgumentEnd;
      }
      break;
    case TokQuote:
      inString = !inString;
      break;
    case TokIdentifier:
      if (inString) break;
      if (!ExpandIdentifier(reader, arg)) return ArgumentError;
      continue;
    default:
      break;
    }
    Emit(arg, _tokenText);
    NextToken(reader);
  }
}
