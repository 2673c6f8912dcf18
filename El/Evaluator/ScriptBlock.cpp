/*
 * Turns script text into tokens, one at a time on request, and keeps them in the block. Read takes
 * the parser's state and a position, has LayoutAt pick the kind of token object, NewToken place it
 * in a chunk and one of the three reading methods fill it, then notes its unit in a table of
 * pages. A block nested in another normally shares the outer one's ScriptText and sees a slice of
 * it. ScriptBlockCache finds the block of a text by the address of its buffer, not by its
 * characters.
 */
#include "El/Evaluator/ScriptBlock.hpp"

#include "El/Evaluator/EvalError.hpp"
#include "El/Evaluator/EvalLimits.hpp"
#include "El/Evaluator/GameDataBasic.hpp"
#include "El/Evaluator/LowerText.hpp"
#include "Es/Memory/MemFunctions.hpp"
#include "support/base/NumberText.hpp"

#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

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

// The -1 for any other character is what ends the digit loop in ReadOperand.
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
      // A doubled quote is stepped over once here and its second half copied below, so "a""b"
      // gives a"b.
      if (p[1] != quote) break;
      p++;
    }
    out += *p++;
  }
  *end = p + 1;
  value = RString(out.data(), int(out.size()));
  return true;
}

} // namespace

// Returns the start of the name after the keyword, or text itself when there is no keyword, which
// callers test by comparing pointers. The keyword counts only before a blank and a name with "_":
// "local _a" is skipped to "_a", while "local x" stays whole.
const char *SkipLocalKeyword(const char *text)
{
  static const char keyword[] = "local";
  for (int i = 0; i < 5; i++)
  {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = char(c + ('a' - 'A'));
    // The closing zero of a short text differs from every keyword letter, so the loop stops there
    // and reads no further.
    if (c != keyword[i]) return text;
  }
  const char *p = text + 5;
  if (!IsScriptBlank(*p)) return text;
  while (IsScriptBlank(*p)) p++;
  return *p == '_' ? p : text;
}

// Gives the place of the "=", or null for an expression. The name may be missing or start with a
// digit ("= 5", "1a = 2"); ReadStatement turns those into AssignmentBad.
const char *FindAssignment(const char *text)
{
  const char *p = SkipLocalKeyword(text);
  while (IsNameChar(*p)) p++;
  while (IsScriptBlank(*p)) p++;
  // "a == b" is a comparison, hence the look at the second character.
  return (p[0] == '=' && p[1] != '=') ? p : nullptr;
}

RString WordBefore(const char *start, const char *at)
{
  const char *end = at;
  while (end > start && IsScriptBlank(end[-1])) end--;
  const char *begin = end;
  while (begin > start && (IsNameChar(begin[-1]) || begin[-1] == '.')) begin--;
  // No name stands there, so the single symbol is the word: for "a + " this gives "+".
  if (begin == end && end > start) begin--;
  // A long word keeps its last characters, those nearest to at.
  if (end - begin > EvalLimits::MaxNameLength) begin = end - EvalLimits::MaxNameLength;
  return RString(begin, int(end - begin));
}

// Keeps a stack of positions for each kind of opening, so that the last one left is the innermost
// still open. Round and square brackets inside an open "{" are not counted, as they belong to that
// block: "(a {[" gives paren 0 and brace 3, and no bracket.
OpenMarks FindOpenMarks(const char *text, int from, int to)
{
  OpenMarks marks;
  std::vector<int> parens, brackets, braces;
  for (int p = from; p < to; p++)
  {
    char c = text[p];
    if (c == '"' || c == '\'')
    {
      // (two quotes in a row close a string and open the next: the same to the scan)
      const void *close = memchr(text + p + 1, c, size_t(to - p - 1));
      if (!close)
      {
        // All that follows belongs to the open string, so no later character can open or close
        // anything.
        marks.quote = p;
        break;
      }
      p = int(static_cast<const char *>(close) - text);
    }
    else if (c == '{')
      braces.push_back(p);
    else if (c == '}')
    {
      if (!braces.empty()) braces.pop_back();
    }
    else if (!braces.empty())
      continue;
    else if (c == '(')
      parens.push_back(p);
    else if (c == ')')
    {
      if (!parens.empty()) parens.pop_back();
    }
    else if (c == '[')
      brackets.push_back(p);
    else if (c == ']' && !brackets.empty())
      brackets.pop_back();
  }
  if (!parens.empty()) marks.paren = parens.back();
  if (!brackets.empty()) marks.bracket = brackets.back();
  if (!braces.empty()) marks.brace = braces.back();
  return marks;
}

// --- The block ---------------------------------------------------------------------------

ScriptBlock::ScriptBlock(const char *text) : _text(text), _length(int(strlen(text))) {}

ScriptBlock::ScriptBlock(const RString &text)
  : _owner(new ScriptText(text)), _text(text.Data()), _length(text.GetLength())
{
}

// The slice has no zero of its own at its end: for a block made by Inner, the character at _length
// is the outer text's "}". That is why the reading methods compare with _length before they trust
// a character.
ScriptBlock::ScriptBlock(ScriptText *text, int offset, int length)
  : _owner(text), _offset(offset), _text(text->Text().Data() + offset), _length(length)
{
}

// Blocks written inside this one, which nothing but its code literals holds, go with it:
// they are let go of here one after the other, each first handing on the blocks inside
// it, so that letting go of blocks nested a hundred thousand deep does not recurse a
// hundred thousand times.
ScriptBlock::~ScriptBlock()
{
  AutoArray<Ref<ScriptBlock>> doomed;
  TakeDoomedBlocks(doomed);
  while (doomed.Size() > 0)
  {
    // This reference keeps the block alive once it is off the list. It dies at the end of the
    // turn, when its own nested blocks have already moved to doomed.
    Ref<ScriptBlock> last = doomed.Last();
    doomed.Delete(doomed.Size() - 1);
    last->TakeDoomedBlocks(doomed);
  }
  // The tokens live in the chunks, so their destructors must run before the chunks are freed.
  DestroyTokens();
  for (int i = 0; i < _chunks.Size(); i++) SafeMemFree(_chunks[i]);
  for (int g = 0; g < _groups.Size(); g++)
  {
    PageGroup *group = _groups[g];
    // EmptyGroup and EmptyPage are static and shared by all blocks; only groups and pages that
    // Read allocated are deleted.
    if (group == &EmptyGroup) continue;
    for (int *page : group->pages)
      if (page != EmptyPage) delete[] page;
    delete group;
  }
}

// Moves to doomed the nested blocks that would die with this one. Both counts must be 1, that of
// the literal's value and that of its block: a further holder of either keeps the block alive, and
// it must then stay where it is.
void ScriptBlock::TakeDoomedBlocks(AutoArray<Ref<ScriptBlock>> &doomed)
{
  for (int unit = 0; unit < _units;)
  {
    ScriptToken &token = *Token(unit);
    unit += UnitsOf(token._layout);
    if (token._kind != ScriptToken::Code) continue;
    GameData *data = token.AsLiteral()._literal.GetData();
    const GameDataCode *code = data ? data->AsCode() : nullptr;
    if (!code || data->RefCounter() != 1) continue;
    if (ScriptBlock *block = code->GetBlock(); block && block->RefCounter() == 1)
      doomed.Add(const_cast<GameDataCode *>(code)->TakeBlock());
  }
}

// Stands for every page with nothing read yet. Zero means no token, which is why Read stores the
// unit plus one.
int ScriptBlock::EmptyPage[PagePlaces] = {};
constinit ScriptBlock::PageGroup ScriptBlock::EmptyGroup;

const RString &ScriptBlock::Source() const
{
  static const RString none;
  return _owner ? _owner->Text() : none;
}

// Needs a Code token, whose _end is just past the "}". For "{abc}" at 10, _end is 15, so the inner
// text starts at 11 and has 15 - 10 - 2 = 3 characters. Without an owner to share, the inner block
// gets a text of its own.
ScriptBlock *ScriptBlock::Inner(const ScriptToken &token)
{
  int length = token._end - token._at - 2;
  if (_owner) return new ScriptBlock(_owner.GetRef(), _offset + token._at + 1, length);
  return new ScriptBlock(RString(_text + token._at + 1, length));
}

// --- Tokens in chunks ----------------------------------------------------------------------

namespace
{
template <class T>
constexpr int UnitsFor(int unitBytes)
{
  static_assert(alignof(T) <= 8, "a chunk is aligned to 8 bytes at least");
  // Rounds up: 20 bytes in units of 16 take (20 + 15) / 16 = 2 units.
  return int((sizeof(T) + size_t(unitBytes) - 1) / size_t(unitBytes));
}
} // namespace

int ScriptBlock::UnitsOf(ScriptToken::Layout layout)
{
  // Indexed by layout, so the entries must keep the order of the enum's values.
  static constexpr int Units[] = {
    UnitsFor<ScriptToken>(UnitBytes),      UnitsFor<ScriptOperandToken>(UnitBytes),
    UnitsFor<ScriptNamedToken>(UnitBytes), UnitsFor<ScriptSiteToken>(UnitBytes),
    UnitsFor<ScriptLiteralToken>(UnitBytes),
  };
  static_assert(UnitsFor<ScriptToken>(UnitBytes) == 1, "a plain token is one unit: the filler of a chunk");
  return Units[layout];
}

// Chunks are never moved or resized, so a returned token stays where it is while more are added.
ScriptToken &ScriptBlock::NewToken(ScriptToken::Layout layout, int &unit)
{
  int units = UnitsOf(layout);
  int capacity = _chunks.Size() * ChunkUnits;
  if (_units + units > capacity)
  {
    // A token may not span two chunks, which are separate allocations. With two units left and
    // three needed, two plain tokens fill the gap, so that walks that step by UnitsOf still land
    // on a token each time.
    for (; _units < capacity; _units++) new (Token(_units)) ScriptToken();
    _chunks.Add(static_cast<char *>(SafeMemAlloc(size_t(ChunkUnits) * UnitBytes)));
  }
  unit = _units;
  _units += units;
  void *place = Token(unit);
  ScriptToken *token;
  switch (layout)
  {
  case ScriptToken::Operand: token = new (place) ScriptOperandToken(); break;
  case ScriptToken::Named: token = new (place) ScriptNamedToken(); break;
  case ScriptToken::Site: token = new (place) ScriptSiteToken(); break;
  case ScriptToken::Literal: token = new (place) ScriptLiteralToken(); break;
  default: token = new (place) ScriptToken(); break;
  }
  // The walks in TakeDoomedBlocks and DestroyTokens find the next token, and the right destructor,
  // from this field.
  token->_layout = layout;
  return *token;
}

void ScriptBlock::DestroyTokens()
{
  // These two layouts fall to the default case below, which destroys nothing; a member with a
  // destructor added to either would stop the build here.
  static_assert(std::is_trivially_destructible_v<ScriptToken>);
  static_assert(std::is_trivially_destructible_v<ScriptOperandToken>);
  for (int unit = 0; unit < _units;)
  {
    ScriptToken *token = Token(unit);
    // Read before the destructor runs, after which the token may not be touched.
    ScriptToken::Layout layout = token->_layout;
    unit += UnitsOf(layout);
    switch (layout)
    {
    case ScriptToken::Named: static_cast<ScriptNamedToken *>(token)->~ScriptNamedToken(); break;
    case ScriptToken::Site: static_cast<ScriptSiteToken *>(token)->~ScriptSiteToken(); break;
    case ScriptToken::Literal: static_cast<ScriptLiteralToken *>(token)->~ScriptLiteralToken(); break;
    default: break;
    }
  }
  _units = 0;
}

// --- Reading -------------------------------------------------------------------------------

// Decided from the characters at the token, before it is read: what the token will hold.
ScriptToken::Layout ScriptBlock::LayoutAt(State state, int at) const
{
  char c = at < _length ? _text[at] : 0;
  switch (state)
  {
  // Must make the same choice as ReadStatement, which writes a name into the token whenever
  // FindAssignment succeeds.
  case StatementState: return FindAssignment(_text + at) ? ScriptToken::Named : ScriptToken::Plain;
  case OperandState:
    if (c == '(' || c == '[') return ScriptToken::Plain;
    if (IsLetter(c)) return ScriptToken::Site;
    if (c == '_') return ScriptToken::Named;
    if (c == '"' || c == '\'' || c == '{') return ScriptToken::Literal;
    // The end of the text gets this layout too, since UnaryAt views what is read in an operand's
    // place as an operand token.
    if (IsDigit(c) || c == '$' || c == 0) return ScriptToken::Operand;
    // a symbol: a unary operator ("-", "!") or a number with a sign
    return ScriptToken::Site;
  default:
    if (c == 0 || c == ')' || c == ']' || c == ',' || c == ';') return ScriptToken::Plain;
    return ScriptToken::Site;
  }
}

ScriptToken &ScriptBlock::Read(State state, int position)
{
  if (!_groups.Size())
  {
    // One more than the division gives, so that position _length, where the end is read, has a
    // group even when the length is an exact multiple.
    int count = (_length >> GroupBits) + 1;
    _groups.Resize(count);
    for (int i = 0; i < count; i++) _groups[i] = &EmptyGroup;
  }
  PageGroup *&group = _groups[position >> GroupBits];
  // The shared empty group and page are replaced by own ones at the first write, so long texts pay
  // only for the parts that are read.
  if (group == &EmptyGroup) group = new PageGroup();
  int *&page = group->pages[PageOf(position)];
  if (page == EmptyPage) page = new int[PagePlaces]();
  int at = position;
  while (at < _length && IsScriptBlank(_text[at])) at++;
  int unit;
  ScriptToken &token = NewToken(LayoutAt(state, at), unit);
  token._at = at;
  switch (state)
  {
  case StatementState: ReadStatement(token, at); break;
  case OperandState: ReadOperand(token, at); break;
  default: ReadOperator(token, at); break;
  }
  // Filed under the position asked for, before the blanks, while _at is the place after them.
  page[PlaceOf(state, position)] = unit + 1;
  return token;
}

// Returns the position of the "}" that matches the "{" at at, or -1. Each inner pair closed on the
// way is recorded with the owner, so nested blocks need no scan of their own later.
int ScriptBlock::BlockEnd(int at)
{
  if (_owner)
  {
    int known = _owner->KnownEnd(_offset + at);
    // The owner counts from the start of the whole text: in a block at offset 10, a known end of
    // 40 is position 30.
    if (known >= 0) return known - _offset;
  }
  // the "{" not closed yet, innermost last
  AutoArray<int> open;
  for (int p = at; p < _length; p++)
  {
    char c = _text[p];
    if (c == '"' || c == '\'')
    {
      const void *close = memchr(_text + p + 1, c, size_t(_length - p - 1));
      if (!close) return -1;
      p = int(static_cast<const char *>(close) - _text);
    }
    else if (c == '{')
      open.Add(p);
    else if (c == '}')
    {
      // Never empty here: the scan starts on a "{" and returns as soon as the last one is closed.
      int opened = open.Last();
      open.Delete(open.Size() - 1);
      if (_owner) _owner->SetEnd(_offset + opened, _offset + p);
      if (open.Size() == 0) return p;
    }
  }
  return -1;
}

// Needs a token with room for a name. The stored name is folded to lower case and cut at
// MaxNameLength, but the position returned is past the whole word, so the rest of a long name is
// not read as another token.
int ScriptBlock::ReadName(ScriptToken &token, int at)
{
  const char *p = _text + at;
  while (IsNameChar(*p)) p++;
  int length = int(p - (_text + at));
  if (length > EvalLimits::MaxNameLength) length = EvalLimits::MaxNameLength;
  static_cast<ScriptNamedToken &>(token)._name = ScriptName(LowerText(_text + at, length));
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
  // The end is the "=" itself, not the place after it: for "local _a = 1" it is 9.
  token._end = p;
}

void ScriptBlock::ReadOperand(ScriptToken &token, int at)
{
  const char *text = _text + at;
  // At the end of the block c is 0, which falls through to the number branch; no number is found
  // there, so the token becomes a BadLiteral.
  char c = at < _length ? *text : 0;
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
      // The blanks after the "[" are taken in as well, so the first element starts right at _end.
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
    if (ReadQuoted(text, &end, token.AsLiteral()._text)) token._kind = ScriptToken::String;
    else
    {
      token._kind = ScriptToken::BadLiteral;
      token._error = c == '"' ? EvalQuote : EvalSingleQuote;
    }
  }
  else if (c == '{')
  {
    int close = BlockEnd(at);
    if (close >= 0)
    {
      token._kind = ScriptToken::Code;
      end = _text + close + 1;
    }
    else
    {
      token._kind = ScriptToken::BadLiteral;
      token._error = EvalCloseBraces;
      end = End();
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
      // "$1F" gives 1, then 1 * 16 + 15 = 31.
      for (int digit; (digit = HexDigit(*end)) >= 0; end++) value = value * 16u + uint32_t(digit);
      token._kind = ScriptToken::Number;
      // A float holds whole numbers exactly only up to 16777216, so "$1000001" is kept as
      // 16777216.
      token._number = float(int32_t(value));
    }
  }
  else
  {
    char *numberEnd = nullptr;
    double value = NumText::Strtod(text, &numberEnd);
    if (!numberEnd || numberEnd == text)
    {
      // A lone "-" or "!" ends here as well, with _end still at the symbol; its Site layout leaves
      // room for UnaryAt to look up the operator.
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
  char c = at < _length ? _text[at] : 0;
  // Right for the single characters; a name sets its own end below.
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
  // The end covers one character only, although an operator may have two: the length is settled
  // when SymbolGroup looks it up.
  token._kind = ScriptToken::OperatorSymbol;
}

// --- The cache ---------------------------------------------------------------------------

ScriptBlockCache::~ScriptBlockCache()
{
  // Gives back the reference that Add took, as an entry holds a bare pointer.
  _entries.ForEach([](Entry &entry) { entry.block->Release(); });
}

ScriptBlock *ScriptBlockCache::Lookup(const RString &text)
{
  const RStringData *key = text.GetRef();
  if (!key)
  {
    // A text without a buffer has no address to serve as key, so one block kept apart serves all
    // such texts.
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
  // The table's own reference; Sweep relies on it when it takes a count of 1 to mean that nobody
  // else holds the block.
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
  // Each further pass needs an entry cleared in the one before, so the loop ends.
  for (bool found = true; found;)
  {
    found = false;
    for (size_t i = 0; i < size; i++)
    {
      ScriptBlock *block = entries[i].block;
      if (block && block->RefCounter() == 1 && block->Source().RefCounter() == 1)
      {
        // Cleared before the release, so that the table never points at a freed block.
        entries[i] = Entry();
        block->Release();
        found = true;
      }
    }
  }
}
