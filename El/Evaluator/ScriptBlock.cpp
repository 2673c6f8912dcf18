#include "El/Evaluator/ScriptBlock.hpp"

#include "El/Evaluator/EvalError.hpp"
#include "El/Evaluator/EvalLimits.hpp"
#include "El/Evaluator/LowerText.hpp"
#include "support/base/NumberText.hpp"

#include <cstdint>
#include <cstring>
#include <string>

namespace
{
// The classifications of the C locale, on bytes of any value.
bool IsLetter(char c)
{
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c)
{
  return c >= '0' && c <= '9';
}

bool IsNameChar(char c)
{
  return IsLetter(c) || IsDigit(c) || c == '_';
}

int HexDigit(char c)
{
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads a string whose opening quote is at text; two quotes in a row stand for one.
// Returns false at the end of text without a closing quote; *end is then the end.
bool ReadQuoted(const char *text, const char **end, RString &value)
{
  char quote = *text;
  std::string out;
  const char *p = text + 1;
  for (;;)
  {
    if (!*p)
    {
      *end = p;
      return false;
    }
    if (*p == quote)
    {
      if (p[1] != quote) break;
      p++;
    }
    out += *p++;
  }
  *end = p + 1;
  value = RString(out.data(), int(out.size()));
  return true;
}

// Reads a code block whose "{" is at text: braces nest, and braces inside strings of
// either quote do not count. Returns false when the block is not closed.
bool ReadCode(const char *text, const char **end, RString &value)
{
  int depth = 0;
  const char *p = text;
  for (;;)
  {
    char c = *p;
    if (!c)
    {
      *end = p;
      return false;
    }
    if (c == '"' || c == '\'')
    {
      const char *close = p + 1;
      while (*close && *close != c) close++;
      if (!*close)
      {
        *end = close;
        return false;
      }
      p = close + 1;
      continue;
    }
    if (c == '{') depth++;
    else if (c == '}' && --depth == 0) break;
    p++;
  }
  *end = p + 1;
  value = RString(text + 1, int(p - text - 1));
  return true;
}
} // namespace

const char *SkipLocalKeyword(const char *text)
{
  static const char keyword[] = "local";
  for (int i = 0; i < 5; i++)
  {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = char(c + ('a' - 'A'));
    if (c != keyword[i]) return text;
  }
  const char *p = text + 5;
  if (!IsScriptBlank(*p)) return text;
  while (IsScriptBlank(*p)) p++;
  return *p == '_' ? p : text;
}

const char *FindAssignment(const char *text)
{
  const char *p = SkipLocalKeyword(text);
  while (IsNameChar(*p)) p++;
  while (IsScriptBlank(*p)) p++;
  return (p[0] == '=' && p[1] != '=') ? p : nullptr;
}

RString WordBefore(const char *start, const char *at)
{
  const char *end = at;
  while (end > start && IsScriptBlank(end[-1])) end--;
  const char *begin = end;
  while (begin > start && (IsNameChar(begin[-1]) || begin[-1] == '.')) begin--;
  if (begin == end && end > start) begin--;
  if (end - begin > EvalLimits::MaxNameLength) begin = end - EvalLimits::MaxNameLength;
  return RString(begin, int(end - begin));
}

// --- The block ---------------------------------------------------------------------------

ScriptBlock::ScriptBlock(const char *text) : _text(text), _length(int(strlen(text))) {}

ScriptBlock::ScriptBlock(const RString &text) : _source(text), _text(_source.Data()), _length(_source.GetLength())
{
}

ScriptBlock::~ScriptBlock()
{
  for (int i = 0; i < _chunks.Size(); i++) delete[] _chunks[i];
  for (int i = 0; i < _pages.Size(); i++)
    if (_pages[i] != EmptyPage) delete[] _pages[i];
}

int ScriptBlock::EmptyPage[PagePlaces] = {};

ScriptToken &ScriptBlock::Read(State state, int position)
{
  if (!_pages.Size())
  {
    int count = (_length >> PageShift) + 1;
    _pages.Resize(count);
    for (int i = 0; i < count; i++) _pages[i] = EmptyPage;
  }
  int *&page = _pages[position >> PageShift];
  if (page == EmptyPage) page = new int[PagePlaces]();
  int index = _tokenCount++;
  if ((index >> ChunkShift) >= _chunks.Size()) _chunks.Add(new ScriptToken[ChunkSize]);
  ScriptToken &token = *Token(index);
  int at = position;
  while (IsScriptBlank(_text[at])) at++;
  token._at = at;
  switch (state)
  {
  case StatementState: ReadStatement(token, at); break;
  case OperandState: ReadOperand(token, at); break;
  default: ReadOperator(token, at); break;
  }
  page[PlaceOf(state, position)] = index + 1;
  return token;
}

int ScriptBlock::ReadName(ScriptToken &token, int at)
{
  const char *p = _text + at;
  while (IsNameChar(*p)) p++;
  int length = int(p - (_text + at));
  if (length > EvalLimits::MaxNameLength) length = EvalLimits::MaxNameLength;
  token._name = ScriptName(LowerText(_text + at, length));
  return int(p - _text);
}

void ScriptBlock::ReadStatement(ScriptToken &token, int at)
{
  const char *text = _text + at;
  if (!FindAssignment(text))
  {
    token._kind = ScriptToken::Expression;
    return;
  }
  const char *afterKeyword = SkipLocalKeyword(text);
  token._local = afterKeyword != text;
  int start = int(afterKeyword - _text);
  if (!IsLetter(*afterKeyword) && *afterKeyword != '_')
  {
    token._kind = ScriptToken::AssignmentBad;
    token._end = start;
    return;
  }
  int p = ReadName(token, start);
  while (IsScriptBlank(_text[p])) p++;
  // FindAssignment has seen the same name and blanks, then the "=".
  token._kind = ScriptToken::Assignment;
  token._end = p;
}

void ScriptBlock::ReadOperand(ScriptToken &token, int at)
{
  const char *text = _text + at;
  char c = *text;
  if (c == '(')
  {
    token._kind = ScriptToken::OpenParen;
    token._end = at + 1;
    return;
  }
  if (c == '[')
  {
    int p = at + 1;
    while (IsScriptBlank(_text[p])) p++;
    if (_text[p] == ']')
    {
      token._kind = ScriptToken::EmptyArray;
      token._end = p + 1;
    }
    else
    {
      token._kind = ScriptToken::OpenBracket;
      token._end = p;
    }
    return;
  }
  if (IsLetter(c) || c == '_')
  {
    token._kind = c == '_' ? ScriptToken::LocalName : ScriptToken::GlobalName;
    token._end = ReadName(token, at);
    return;
  }
  const char *end = text;
  if (c == '"' || c == '\'')
  {
    if (ReadQuoted(text, &end, token._text)) token._kind = ScriptToken::String;
    else
    {
      token._kind = ScriptToken::BadLiteral;
      token._error = c == '"' ? EvalQuote : EvalSingleQuote;
    }
  }
  else if (c == '{')
  {
    if (ReadCode(text, &end, token._text)) token._kind = ScriptToken::Code;
    else
    {
      token._kind = ScriptToken::BadLiteral;
      token._error = EvalCloseBraces;
    }
  }
  else if (c == '$' || (c == '0' && text[1] == 'x'))
  {
    end = text + (c == '$' ? 1 : 2);
    if (HexDigit(*end) < 0)
    {
      token._kind = ScriptToken::BadLiteral;
      token._error = EvalNum;
    }
    else
    {
      // Accumulated without sign, so that long numbers wrap instead of overflowing;
      // "$FFFFFFFF" reads as -1 like the 32-bit integer it spells.
      uint32_t value = 0;
      for (int digit; (digit = HexDigit(*end)) >= 0; end++) value = value * 16u + uint32_t(digit);
      token._kind = ScriptToken::Number;
      token._number = float(int32_t(value));
    }
  }
  else
  {
    char *numberEnd = nullptr;
    double value = NumText::Strtod(text, &numberEnd);
    if (!numberEnd || numberEnd == text)
    {
      token._kind = ScriptToken::BadLiteral;
      token._error = EvalNum;
    }
    else
    {
      token._kind = ScriptToken::Number;
      token._number = float(value);
      end = numberEnd;
    }
  }
  token._end = int(end - _text);
}

void ScriptBlock::ReadOperator(ScriptToken &token, int at)
{
  char c = _text[at];
  token._end = at + 1;
  switch (c)
  {
  case ')': token._kind = ScriptToken::CloseParen; return;
  case ']': token._kind = ScriptToken::CloseBracket; return;
  case ',': token._kind = ScriptToken::Comma; return;
  case ';': token._kind = ScriptToken::Semicolon; return;
  case 0: token._kind = ScriptToken::End; return;
  default: break;
  }
  if (IsLetter(c) || c == '_')
  {
    token._kind = ScriptToken::OperatorName;
    token._end = ReadName(token, at);
    return;
  }
  token._kind = ScriptToken::OperatorSymbol;
}

// --- The cache ---------------------------------------------------------------------------

ScriptBlockCache::~ScriptBlockCache()
{
  _entries.ForEach([](Entry &entry) { entry.block->Release(); });
}

ScriptBlock *ScriptBlockCache::Lookup(const RString &text)
{
  const RStringData *key = text.GetRef();
  if (!key)
  {
    if (!_empty) _empty = new ScriptBlock(text);
    return _empty.GetRef();
  }
  if (Entry *entry = _entries.Find(key))
  {
    _lastText = key;
    _lastBlock = entry->block;
    return _lastBlock;
  }
  return Add(text);
}

ScriptBlock *ScriptBlockCache::Add(const RString &text)
{
  const RStringData *key = text.GetRef();
  // (adding may sweep first, the last block asked for among those let go of)
  Entry &entry = _entries.Add(key);
  entry.text = key;
  entry.block = new ScriptBlock(text);
  entry.block->AddRef();
  _lastText = key;
  _lastBlock = entry.block;
  return _lastBlock;
}

// A block that nothing but the table holds, whose text nothing but the block holds, can
// never be asked for again. Letting one go may free the last holder of the texts of the
// code literals in it: the sweep goes on while it finds such blocks.
void ScriptBlockCache::EntryTraits::Sweep(Entry *entries, size_t size)
{
  for (bool found = true; found;)
  {
    found = false;
    for (size_t i = 0; i < size; i++)
    {
      ScriptBlock *block = entries[i].block;
      if (block && block->RefCounter() == 1 && block->Source().RefCounter() == 1)
      {
        entries[i] = Entry();
        block->Release();
        found = true;
      }
    }
  }
}
