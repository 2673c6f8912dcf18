#pragma once
// The parsed form of a block of script text, made as the interpreter first reads each
// part of it and kept for its next runs.
//
// The interpreter reads a text in three states: at the start of a statement, where an
// operand is due, and where an operator (or the end of something) is due. What it finds
// at a position in a state depends on the text alone, so a block keeps, for each state
// and position it has been read at, a token: what stands there (names lower-cased and
// interned, numbers converted, string literals made as shared texts), where it starts
// after the blanks before it and where the cursor goes after it. A literal that cannot
// be read is a token too, holding its error and the position the error is reported at,
// so that a block reports the same errors at the same places each run.
//
// What depends on more than the text is decided anew each time the interpreter comes
// by (whether a name is a variable), or remembered with the version of the operator
// tables it was found in: the operator a token names and the overload last chosen at it
// for the operand types seen there.
//
// A block made from an RString holds the text; one made from a plain text reads it where
// it is, and must not outlive it. A code block written inside a block ("{...}") is a
// block of its own over the same text (Inner): it reads the characters between its
// braces where they stand, so that blocks nested a thousand deep cost the text once, not
// a thousand times. Such a block ends before its closing brace, where a text ends at
// its terminator: the interpreter tests for the end with End(), never with a 0.
//
// Tokens never move once made: the interpreter keeps pointers to them while an
// expression runs, and a block run again inside itself (recursion) adds tokens without
// disturbing the outer run.
//
// A token costs what its kind needs, no more: 16 bytes for punctuation and the start of
// an expression statement, 32 for a number, 64 for a local name, an assignment or a
// literal, 96 for a name or symbol that may be a command (on 64-bit builds), laid one
// after the other in chunks of 1 KB. A short statement such as "1;" takes three tokens
// (64 bytes) and 24 bytes of the position table: about 44 bytes per character of text.

#include "El/Evaluator/GameValue.hpp"
#include "El/Evaluator/ScriptNames.hpp"
#include "Es/Containers/Array.hpp"
#include "Es/Containers/OpenTable.hpp"
#include "support/base/RefCount.hpp"

#include <unordered_map>

class BinaryOperator;
class BinaryOperatorGroup;
class GameTypeType;
class NularOperatorRecord;
class ScriptSource;
class UnaryFunctionGroup;
class UnaryOperator;

/// What the interpreter found at a position of a text in one state. Each token takes
/// only the fields its kind needs: the layout, chosen from the characters at the
/// position when it is read, says which of the types below it is, and its accessors
/// (AsOperand(), Name(), AsSite(), AsLiteral()) are for tokens of those layouts only.
struct ScriptToken
{
  enum Kind : uint8_t
  {
    // at the start of a statement
    Expression,
    Assignment,    ///< _name, _local; _end is the position of its "="
    AssignmentBad, ///< an assignment without a valid name; _end is where that is reported
    // where an operand is due
    OpenParen,
    OpenBracket, ///< "[" with something in it; _end is past the blanks after it
    EmptyArray,  ///< "[]", blanks allowed between
    GlobalName,  ///< a name beginning with a letter; _end is past all its characters
    LocalName,   ///< a name beginning with "_"
    String,      ///< _text
    Code,        ///< from its "{" at _at to past its "}" at _end
    Number,      ///< _number
    BadLiteral,  ///< _error, reported at _end
    // where an operator is due
    CloseParen,
    CloseBracket,
    Comma,
    Semicolon,
    End,
    OperatorName,   ///< a name in an operator's place (_name)
    OperatorSymbol, ///< anything else: looked up as a symbol operator
  };
  enum Layout : uint8_t
  {
    Plain,   ///< ScriptToken: punctuation, the start of an expression statement
    Operand, ///< ScriptOperandToken: a number
    Named,   ///< ScriptNamedToken: an assignment, a local name
    Site,    ///< ScriptSiteToken: a global name, an operator, an operand that may be one
    Literal, ///< ScriptLiteralToken: a string or a code block
  };

  Kind _kind = Expression;
  Layout _layout = Plain;
  bool _local = false; ///< an assignment with the "local" keyword
  int _at = 0;         ///< where it starts, after the blanks before it
  int _end = 0;        ///< see the kinds
  union
  {
    float _number = 0.0f;
    int _error; ///< EvalError of a bad literal
  };

  struct ScriptOperandToken &AsOperand();
  const ScriptName &Name() const;
  struct ScriptSiteToken &AsSite();
  /// The token as a site that remembers overloads; null for a token of another layout.
  struct ScriptSiteToken *SiteOrNull();
  struct ScriptLiteralToken &AsLiteral();
};

/// A token read where an operand or an operator is due (Operand, Named, Site and Literal
/// layouts): the operator found there (a unary group where an operand is due, a binary
/// group where an operator is: a token is read in one state only) in the tables of
/// version _version (0: not looked up yet); null when there is none.
struct ScriptOperandToken : ScriptToken
{
  uint32_t _version = 0;
  union
  {
    const UnaryFunctionGroup *_unaryGroup = nullptr;
    const BinaryOperatorGroup *_binaryGroup;
  };
};

/// A token with a name, as the tables key it: lower case, at most MaxNameLength
/// characters (empty for a symbol).
struct ScriptNamedToken : ScriptOperandToken
{
  ScriptName _name;
};

/// A token that may name a command: a global name, an operator, an operand written
/// with a symbol ("-", "!"). For a global name the nular record, in the tables of
/// _version; and the overload last applied here (unary or binary, as its group), for
/// operands of exactly these single types, in the tables of version _memoVersion.
struct ScriptSiteToken : ScriptNamedToken
{
  const NularOperatorRecord *_nular = nullptr;
  uint32_t _memoVersion = 0;
  const GameTypeType *_memoTypes[2] = {};
  union
  {
    const UnaryOperator *_memoUnary = nullptr;
    const BinaryOperator *_memoBinary;
  };
};

/// A string or code literal (or a quote or brace that does not close). Its value is
/// made at its first run and handed out again (such values never change); a code value
/// (GameDataCode, holding the block Inner made for it) for the script source
/// _literalSource only.
struct ScriptLiteralToken : ScriptOperandToken
{
  RString _text;
  GameValue _literal;
  const ScriptSource *_literalSource = nullptr;
};

inline ScriptOperandToken &ScriptToken::AsOperand()
{
  return static_cast<ScriptOperandToken &>(*this);
}
inline const ScriptName &ScriptToken::Name() const
{
  return static_cast<const ScriptNamedToken &>(*this)._name;
}
inline ScriptSiteToken &ScriptToken::AsSite()
{
  return static_cast<ScriptSiteToken &>(*this);
}
inline ScriptSiteToken *ScriptToken::SiteOrNull()
{
  return _layout == Site ? static_cast<ScriptSiteToken *>(this) : nullptr;
}
inline ScriptLiteralToken &ScriptToken::AsLiteral()
{
  return static_cast<ScriptLiteralToken &>(*this);
}

/// A text that blocks read where it stands: a text run as code and the blocks written
/// inside it. It remembers where each block in it ends, found by the first block that
/// read past them, so that finding the end of a block costs one pass over the text
/// however deep the blocks around it are.
class ScriptText : public RefCount
{
public:
  explicit ScriptText(const RString &text) : _text(text) {}

  const RString &Text() const { return _text; }
  /// The position of the "}" that closes the "{" at position open, -1 when not known.
  int KnownEnd(int open) const
  {
    auto found = _blockEnds.find(open);
    return found == _blockEnds.end() ? -1 : found->second;
  }
  void SetEnd(int open, int close) { _blockEnds.emplace(open, close); }

private:
  RString _text;
  std::unordered_map<int, int> _blockEnds;
};

class ScriptBlock : public RefCount
{
public:
  enum State
  {
    StatementState,
    OperandState,
    OperatorState,
    StateCount
  };

  /// A block over text, which must stay as it is while the block lives.
  explicit ScriptBlock(const char *text);
  /// A block over the RString's text, which it holds.
  explicit ScriptBlock(const RString &text);
  /// A block over length characters of text from offset on, which it holds.
  ScriptBlock(ScriptText *text, int offset, int length);
  ~ScriptBlock() override;
  ScriptBlock(const ScriptBlock &) = delete;
  ScriptBlock &operator=(const ScriptBlock &) = delete;

  const char *Text() const { return _text; }
  int Length() const { return _length; }
  /// Where the block's text ends: its terminator, or the "}" of a block written inside
  /// another.
  const char *End() const { return _text + _length; }
  /// The whole text the block reads a part of, when it holds one (else empty).
  const RString &Source() const;
  /// The block of the code literal of token (a Code token of this block), over this
  /// block's text when it holds one, else over a copy of the characters.
  ScriptBlock *Inner(const ScriptToken &token);

  /// The token read in state at position (the blanks there skipped first).
  ScriptToken &At(State state, int position)
  {
    int slot =
      _groups.Size() ? _groups[position >> GroupBits]->pages[PageOf(position)][PlaceOf(state, position)] : 0;
    return slot ? *Token(slot - 1) : Read(state, position);
  }

private:
  /// Tokens are laid in units of 16 bytes, 64 units to a chunk; a token is found by the
  /// index of its first unit.
  static constexpr int UnitBytes = 16;
  static constexpr int ChunkShift = 6;
  static constexpr int ChunkUnits = 1 << ChunkShift;
  static constexpr int PageShift = 6;
  static constexpr int PageSize = 1 << PageShift;
  static constexpr int PagePlaces = PageSize * StateCount;
  static constexpr int GroupShift = 6;
  static constexpr int GroupSize = 1 << GroupShift;
  static constexpr int GroupBits = PageShift + GroupShift;

  Ref<ScriptText> _owner; ///< the text read, when the block holds it
  int _offset = 0;        ///< of the block's first character in _owner's text
  const char *_text;
  int _length;
  /// The tokens read, by state and position, in pages of 64 positions: for each page of
  /// the text its places, for each state and position 1 + the unit of the token read
  /// there, 0 for none; EmptyPage, which stays empty, while nothing was read there. The
  /// pages come in groups of 64 (4,096 positions; EmptyGroup while none of its pages was
  /// read). A long text read at a few places (the braces of a long block inside it, say)
  /// keeps a few pages and groups, so that a block's memory grows with the tokens it
  /// reads rather than with the length of the blocks written inside it: the table of
  /// groups takes a pointer for 4,096 characters, and a block nested a thousand deep in
  /// a long text costs little more than the tokens read in it.
  struct PageGroup
  {
    int *pages[GroupSize];
    constexpr PageGroup() : pages()
    {
      for (int *&page : pages) page = EmptyPage;
    }
  };
  AutoArray<PageGroup *> _groups;
  static int EmptyPage[PagePlaces];
  static PageGroup EmptyGroup;
  static int PageOf(int position) { return (position >> PageShift) & (GroupSize - 1); }
  static int PlaceOf(State state, int position) { return int(state) * PageSize + (position & (PageSize - 1)); }
  /// The chunks of tokens; _units is the first unit not used yet. A token that does not
  /// fit in what is left of a chunk begins the next one, the rest filled with plain
  /// tokens that no place names, so that the tokens can be walked unit after unit.
  AutoArray<char *> _chunks;
  int _units = 0;

  ScriptToken *Token(int unit) const
  {
    return reinterpret_cast<ScriptToken *>(_chunks[unit >> ChunkShift] + (unit & (ChunkUnits - 1)) * UnitBytes);
  }
  /// Units that a token of the layout takes.
  static int UnitsOf(ScriptToken::Layout layout);
  /// Room for a token of the layout, made there; its unit in unit.
  ScriptToken &NewToken(ScriptToken::Layout layout, int &unit);
  /// Calls the destructor of every token.
  void DestroyTokens();
  ScriptToken &Read(State state, int position);
  /// The layout of the token read at position at (blanks skipped) in state.
  ScriptToken::Layout LayoutAt(State state, int at) const;
  void ReadStatement(ScriptToken &token, int at);
  void ReadOperand(ScriptToken &token, int at);
  void ReadOperator(ScriptToken &token, int at);
  /// The name at position into the token's name (a Named or Site token); returns the
  /// position past all its characters.
  int ReadName(ScriptToken &token, int at);
  /// The position of the "}" that closes the "{" at position at, -1 when the text ends
  /// first; braces inside strings of either quote do not count.
  int BlockEnd(int at);
  /// Moves to doomed the blocks of this block's code literals that nothing else holds.
  void TakeDoomedBlocks(AutoArray<Ref<ScriptBlock>> &doomed);
};

/// The blocks of one GameState (their tokens hold what its tables gave), found by the
/// text block of an RString: a text run again, or a copy of its handle, is read from its
/// parsed form. An entry holds its block and so its text, whose address therefore stays
/// its key. When the table has doubled since its last sweep, the blocks whose texts
/// nobody else holds any more (nor any run) leave it.
class ScriptBlockCache
{
  struct Entry
  {
    const RStringData *text = nullptr; ///< null in a free entry
    ScriptBlock *block = nullptr;      ///< one reference held
  };
  struct EntryTraits
  {
    using Key = const RStringData *;
    /// The addresses of the program's own texts: no file or script chooses them.
    static constexpr TableHash HashChoice = TableHash::Fixed;
    static uint64_t Hash(const RStringData *text)
    {
      return uint32_t((uint64_t(reinterpret_cast<uintptr_t>(text)) * 0x9E3779B97F4A7C15ull) >> 32);
    }
    static const RStringData *KeyOf(const Entry &entry) { return entry.text; }
    static bool IsFree(const Entry &entry) { return !entry.text; }
    static bool Holds(const Entry &entry, const RStringData *text) { return entry.text == text; }
    static void Sweep(Entry *entries, size_t size);
  };
  /// 64 entries at first, a sweep when 256 blocks or twice as many as the last sweep
  /// left are there.
  OpenTable<Entry, EntryTraits> _entries{64, 256};
  Ref<ScriptBlock> _empty;
  /// The last text asked for, and its block: a loop asks for the same one each round.
  const RStringData *_lastText = nullptr;
  ScriptBlock *_lastBlock = nullptr;

public:
  ScriptBlockCache() = default;
  ScriptBlockCache(const ScriptBlockCache &) = delete;
  ScriptBlockCache &operator=(const ScriptBlockCache &) = delete;
  ~ScriptBlockCache();

  /// The block of text, made now when there is none.
  ScriptBlock *Find(const RString &text)
  {
    if (text.GetRef() == _lastText && _lastText) return _lastBlock;
    return Lookup(text);
  }

private:
  ScriptBlock *Lookup(const RString &text);
  /// The block made for a text that has none.
  ScriptBlock *Add(const RString &text);
};

/// The position of the underscore after a leading "local" keyword (any case, then white
/// space), else text itself.
const char *SkipLocalKeyword(const char *text);
/// The "=" of an assignment that begins text (a name, blanks and one "="), else null.
const char *FindAssignment(const char *text);
/// The word (a name or a number) that ends, but for blanks, just before at; else the one
/// character there. For the error texts: what stands before an unknown operator.
RString WordBefore(const char *start, const char *at);
/// The innermost "(", "[" and "{" that a text leaves open, and the quote of a string that
/// does not close (-1 for none of a kind), as the interpreter reads the text: characters
/// in strings of either quote count for nothing, and brackets and parentheses only
/// outside the code blocks that the text opens and closes. For an error that is found
/// where the text ends: it names where the fault began.
struct OpenMarks
{
  int paren = -1;
  int bracket = -1;
  int brace = -1;
  int quote = -1;
};
/// The marks of the characters from `from` up to `to` of text.
OpenMarks FindOpenMarks(const char *text, int from, int to);
/// The C locale's white space.
inline bool IsScriptBlank(char c)
{
  return c == ' ' || (c >= '\t' && c <= '\r');
}
