/*
 * Compiles a pattern into a byte program and runs it by backtracking over a source that hands out
 * characters by index. The parser descends from alternatives to branches, pieces and atoms, and
 * runs twice, first to count bytes and then to write them. Exec needs a program completed by
 * Compile; it picks the starting positions and calls Try, which runs Match from the first node.
 * The matching methods share _input as the current position, and one step count and one depth
 * count bound the whole search. A zero character stands for the end of the text throughout.
 */
#include "scripthost/streams/RegExp.hpp"

#include <cstring>

namespace
{

// The kind is stored in one byte of a node, next to the group kinds 21 to 39 and 50 to 69, so a
// new value must stay clear of those. Match takes a kind it has no case for as a group node.
enum NodeKind
{
  End = 0,
  Bol = 1,
  Eol = 2,
  Any = 3,
  AnyOf = 4,
  AnyBut = 5,
  Branch = 6,
  Back = 7,
  Exactly = 8,
  Nothing = 9,
  Star = 10,
  Plus = 11,
};

// Groups 1 to 9 open with the kinds 21 to 29 and close with 31 to 39; groups 10 to 19
// open with 50 to 59 and close with 60 to 69.
int OpenKind(int group) { return group <= 9 ? 20 + group : 40 + group; }
int CloseKind(int group) { return group <= 9 ? 30 + group : 50 + group; }
// The inverse of OpenKind, with 0 for other kinds. That is unambiguous because group 0, the whole
// match, has no node: Try records it.
int OpenGroup(int kind)
{
  if (kind >= 21 && kind <= 29) return kind - 20;
  if (kind >= 50 && kind <= 59) return kind - 40;
  return 0;
}
int CloseGroup(int kind)
{
  if (kind >= 31 && kind <= 39) return kind - 30;
  if (kind >= 60 && kind <= 69) return kind - 50;
  return 0;
}

constexpr unsigned char Magic = 0x9C;
// One byte for the kind and two for the offset to the next node, high byte first. The operand, if
// there is one, follows directly.
constexpr int HeaderBytes = 3;
// These end a run of literal characters in ParseAtom. A "]" is not among them, so outside a class
// it is an ordinary character.
const char MetaCharacters[] = "^$.[()|?+*\\_";
// The blank atom "_" and the class escape "\_".
const char Blanks[] = {9, 11, 32, 7, 8, 12, 13};
// The class escape "\S": the blanks and the line feed.
const char Spaces[] = {10, 13, 9, 11, 32, 7, 8, 12};

// Parse flags.
constexpr int HasWidth = 1; // never matches the empty string
// Lets ParsePiece use a Star or Plus node, which Repeat runs in a plain loop instead of through
// recursion.
constexpr int Simple = 2;   // matches exactly one character
constexpr int SpStart = 4;  // starts with a * or +

// Indexed by the error code, so the order here must follow the codes.
const char *const ErrorTexts[] = {
  "",
  "Invalid argument",
  "Insufficient expression",
  "Parse overload",
  "Mismatched () or []",
  "Extraneous characters",
  "Illegal use of * or +",
  "Illegal nesting",
  "Illegal [] range",
  "Illegal ?, +, or * usage",
  "Illegal backslashes",
};

bool IsRepeat(char c) { return c == '*' || c == '+' || c == '?'; }
int Kind(const unsigned char *node) { return node[0]; }
unsigned char *Operand(unsigned char *node) { return node + HeaderBytes; }
// Whether c (not 0) is one of the characters of a class: strchr without its set-up,
// which costs more than the few characters of a class.
bool InClass(const char *members, char c)
{
  for (; *members; members++)
    if (*members == c) return true;
  return false;
}

} // namespace

void RegExp::SetError(int code)
{
  _error = code;
  strncpy(_errorText, ErrorTexts[code], sizeof(_errorText) - 1);
  // strncpy writes no terminating zero when the text fills the space it is given.
  _errorText[sizeof(_errorText) - 1] = 0;
}

// --- compiling ---------------------------------------------------------------------------

void RegExp::ClearMatch()
{
  for (int i = 0; i < StreamLimits::RegExpGroups; i++) _groupStart[i] = _groupEnd[i] = Pair();
  _input = _start = Pair();
  _error = RegExpOK;
  _errorText[0] = 0;
}

// Since the first pass only measures, a program that is too long is refused before any of it is
// written. The pattern "ab" takes 13 bytes: 1 for the magic byte, 3 for the Branch, 3 for the
// Exactly with 3 for its text and zero, and 3 for the End. After a failure the magic byte is not
// there, so Exec refuses to run.
void RegExp::Compile(const char *pattern)
{
  ClearMatch();
  _program[0] = 0; // no valid program until the second pass writes the magic byte
  _must = nullptr;
  _mustLength = 0;
  _firstChar = 0;
  _anchored = false;
  _size = 0;
  if (!pattern)
  {
    SetError(RegExpInvalidArgument);
    return;
  }

  // First pass: only count.
  int flags = 0;
  _parse = pattern;
  _nextGroup = 1;
  _emit = &_dummy;
  _size = 0;
  EmitByte(Magic);
  if (!ParseExpression(false, flags)) return;
  if (_size > StreamLimits::RegExpProgramSize)
  {
    SetError(RegExpParseOverload);
    return;
  }

  // Second pass: write.
  _parse = pattern;
  // Group numbers must start over as well, or the second pass would number the groups differently
  // and could run into the limit.
  _nextGroup = 1;
  _emit = _program;
  EmitByte(Magic);
  if (!ParseExpression(false, flags))
  {
    _program[0] = 0;
    return;
  }

  unsigned char *scan = _program + 1;
  // With several alternatives the node after the first Branch is another Branch, and no single
  // first character or literal would hold for all of them.
  if (Kind(NextNode(scan)) == End) // a single top-level alternative
  {
    scan = Operand(scan);
    if (Kind(scan) == Exactly) _firstChar = char(*Operand(scan));
    else if (Kind(scan) == Bol) _anchored = true;
    // A pattern whose first piece may be absent has no fixed first character, so a required
    // literal serves as the quick test instead. Only the top chain is walked: for "a*bc" it holds
    // the Star and then "bc", while the optional "a" is inside the Star's operand and is passed
    // over.
    if (flags & SpStart)
    {
      // The longest literal (the last of equal lengths) must appear in every match.
      for (; scan; scan = NextNode(scan))
      {
        if (Kind(scan) != Exactly) continue;
        int length = int(strlen(reinterpret_cast<char *>(Operand(scan))));
        if (length >= _mustLength)
        {
          _must = Operand(scan);
          _mustLength = length;
        }
      }
    }
  }
}

// Parses alternatives separated by "|", for the whole pattern or for a group whose "(" was just
// read. For "a|b" the Branch nodes are at bytes 1 and 9 and the End at 17; the first Branch links
// to the second, the second to the End, and the texts "a" and "b" each link straight to the End.
unsigned char *RegExp::ParseExpression(bool group, int &flags)
{
  flags = HasWidth;
  unsigned char *result = nullptr;
  int number = 0;
  if (group)
  {
    if (_nextGroup >= StreamLimits::RegExpGroups)
    {
      SetError(RegExpMismatched);
      return nullptr;
    }
    number = _nextGroup++;
    result = EmitNode(OpenKind(number));
  }

  int branchFlags = 0;
  unsigned char *branch = ParseBranch(branchFlags);
  if (!branch) return nullptr;
  if (result) LinkTail(result, branch);
  else result = branch;
  // One alternative that can match the empty string is enough to make the whole expression able
  // to.
  if (!(branchFlags & HasWidth)) flags &= ~HasWidth;
  flags |= branchFlags & SpStart;
  while (*_parse == '|')
  {
    _parse++;
    branch = ParseBranch(branchFlags);
    if (!branch) return nullptr;
    LinkTail(result, branch);
    if (!(branchFlags & HasWidth)) flags &= ~HasWidth;
    flags |= branchFlags & SpStart;
  }

  unsigned char *ender = EmitNode(group ? CloseKind(number) : End);
  LinkTail(result, ender);
  // Makes the body of each alternative go on at the ender instead of running into the next
  // alternative. Nodes other than Branch are left alone by LinkOperandTail, so the group's opening
  // node and the ender may be in the chain.
  for (unsigned char *b = result; b; b = NextNode(b)) LinkOperandTail(b, ender);

  if (group)
  {
    if (*_parse != ')')
    {
      SetError(RegExpMismatched);
      return nullptr;
    }
    _parse++;
  }
  else if (*_parse)
  {
    SetError(*_parse == ')' ? RegExpMismatched : RegExpExtraneous);
    return nullptr;
  }
  return result;
}

// Parses the pieces of one alternative and links each to the one before. One piece with width
// gives the whole branch width, but only the first piece can pass on SpStart.
unsigned char *RegExp::ParseBranch(int &flags)
{
  flags = 0;
  unsigned char *result = EmitNode(Branch);
  unsigned char *chain = nullptr;
  while (*_parse && *_parse != '|' && *_parse != ')')
  {
    int pieceFlags = 0;
    unsigned char *latest = ParsePiece(pieceFlags);
    if (!latest) return nullptr;
    flags |= pieceFlags & HasWidth;
    if (!chain) flags |= pieceFlags & SpStart;
    else LinkTail(chain, latest);
    chain = latest;
  }
  // An empty alternative, as in "a|", still needs an operand that Match can step through.
  if (!chain) EmitNode(Nothing);
  return result;
}

unsigned char *RegExp::ParsePiece(int &flags)
{
  int atomFlags = 0;
  unsigned char *result = ParseAtom(atomFlags);
  if (!result) return nullptr;
  char op = *_parse;
  if (!IsRepeat(op))
  {
    flags = atomFlags;
    return result;
  }
  // An operand that can match nothing, as in "(a*)*", could be repeated forever without moving on.
  // With "?" it runs at most once, so that is allowed.
  if (!(atomFlags & HasWidth) && op != '?')
  {
    SetError(RegExpIllegalStarPlus);
    return nullptr;
  }
  // x* and x? may match nothing and so lose the width, while x+ needs x at least once.
  flags = op != '+' ? SpStart : HasWidth;

  if (op == '*' && (atomFlags & Simple)) InsertNode(Star, result);
  else if (op == '*')
  {
    // x* as (x&|), where & jumps back to the start.
    InsertNode(Branch, result);
    // The order matters: this hangs the Back node on the end of x, and the next call finds it
    // there as the tail and points it back to the Branch.
    LinkOperandTail(result, EmitNode(Back));
    LinkOperandTail(result, result);
    LinkTail(result, EmitNode(Branch));
    LinkTail(result, EmitNode(Nothing));
  }
  else if (op == '+' && (atomFlags & Simple)) InsertNode(Plus, result);
  else if (op == '+')
  {
    // x+ as x(&|).
    unsigned char *next = EmitNode(Branch);
    LinkTail(result, next);
    // The Back node directly follows the Branch just emitted and so is its operand: taking that
    // alternative runs x again.
    LinkTail(EmitNode(Back), result);
    LinkTail(next, EmitNode(Branch));
    LinkTail(result, EmitNode(Nothing));
  }
  else
  {
    // x? as (x|).
    InsertNode(Branch, result);
    LinkTail(result, EmitNode(Branch));
    unsigned char *next = EmitNode(Nothing);
    LinkTail(result, next);
    // Joins the end of x to the same Nothing node that the empty alternative reaches, so both go
    // on from one place.
    LinkOperandTail(result, next);
  }
  _parse++;
  if (IsRepeat(*_parse))
  {
    SetError(RegExpIllegalNesting);
    return nullptr;
  }
  return result;
}

unsigned char *RegExp::ParseAtom(int &flags)
{
  flags = 0;
  unsigned char *result = nullptr;
  char c = *_parse++;
  switch (c)
  {
  case '^': result = EmitNode(Bol); break;
  case '$': result = EmitNode(Eol); break;
  case '.':
    result = EmitNode(Any);
    flags |= HasWidth | Simple;
    break;
  case '[':
    result = EmitNode(*_parse == '^' ? AnyBut : AnyOf);
    if (*_parse == '^') _parse++;
    if (!ParseClass()) return nullptr;
    flags |= HasWidth | Simple;
    break;
  case '(':
  {
    int groupFlags = 0;
    result = ParseExpression(true, groupFlags);
    if (!result) return nullptr;
    flags |= groupFlags & (HasWidth | SpStart);
    break;
  }
  case '\0':
  case '|':
  case ')':
    // Only reached where the caller did not stop first (never, by the loops above).
    SetError(RegExpParseOverload);
    return nullptr;
  case '?':
  case '+':
  case '*': SetError(RegExpIllegalRepeat); return nullptr;
  case '\\':
    if (!*_parse)
    {
      SetError(RegExpIllegalBackslash);
      return nullptr;
    }
    // Outside a class a backslash only makes the next character literal: "\." is a dot and "\n" is
    // the letter n, not a line feed.
    result = EmitNode(Exactly);
    EmitByte(*_parse++);
    EmitByte(0);
    flags |= HasWidth | Simple;
    break;
  case '_':
    result = EmitNode(AnyOf);
    for (char b : Blanks) EmitByte(b);
    EmitByte(0);
    flags |= HasWidth | Simple;
    break;
  default:
  {
    _parse--;
    // For "abc*" the run of 3 is cut to 2, so "ab" becomes one node; the next call finds "c"
    // alone, which is Simple and can take the Star.
    size_t length = strcspn(_parse, MetaCharacters);
    // A repeat after a run applies to its last character alone.
    if (length > 1 && IsRepeat(_parse[length])) length--;
    flags |= HasWidth;
    if (length == 1) flags |= Simple;
    result = EmitNode(Exactly);
    while (length-- > 0) EmitByte(*_parse++);
    EmitByte(0);
    break;
  }
  }
  return result;
}

// After "[" (and "^"): the members up to "]", then the terminating zero.
bool RegExp::ParseClass()
{
  // In first place "]" does not close the class and "-" does not make a range, so "[]a]" has the
  // members "]" and "a".
  if (*_parse == ']' || *_parse == '-') EmitByte(*_parse++);
  while (*_parse && *_parse != ']')
  {
    // A backslash right before "]" is a member itself and the "]" still closes the class.
    if (*_parse == '\\' && _parse[1] && _parse[1] != ']')
    {
      char e = _parse[1];
      _parse += 2;
      // Upper and lower case of the letters listed mean the same; an upper-case letter does not
      // negate.
      switch (e)
      {
      case 'c':
      case 'C':
        for (int k = 1; k <= 30; k++) EmitByte(k);
        break;
      case 'n':
      case 'N': EmitByte(10); break;
      case 'r':
      case 'R': EmitByte(13); break;
      case 't':
      case 'T': EmitByte(9); break;
      case 'f':
      case 'F': EmitByte(12); break;
      case 's':
      case 'S':
        for (char b : Spaces) EmitByte(b);
        break;
      case '_':
        for (char b : Blanks) EmitByte(b);
        break;
      default: EmitByte(e); break; // "\\" and every other character stand for themselves
      }
    }
    else if (*_parse == '-' && _parse[1] && _parse[1] != ']')
    {
      // From the character before the "-" in the pattern (a member already) to the one
      // after it.
      unsigned from = static_cast<unsigned char>(_parse[-1]);
      unsigned to = static_cast<unsigned char>(_parse[1]);
      if (from > to)
      {
        SetError(RegExpIllegalRange);
        return false;
      }
      // The lower end is in the list already, so "a-e" adds the four characters b to e and "a-a"
      // adds none. The bounds are unsigned so that bytes from 128 up sort after the others.
      for (unsigned k = from + 1; k <= to; k++) EmitByte(int(k));
      _parse += 2;
    }
    else
      EmitByte(*_parse++);
  }
  EmitByte(0);
  if (*_parse != ']')
  {
    SetError(RegExpMismatched);
    return false;
  }
  _parse++;
  return true;
}

// While counting, every node comes back as the address of _dummy, which the linking methods
// recognize and leave alone.
unsigned char *RegExp::EmitNode(int kind)
{
  unsigned char *node = _emit;
  if (Counting())
  {
    _size += HeaderBytes;
    return node;
  }
  node[0] = static_cast<unsigned char>(kind);
  node[1] = node[2] = 0;
  _emit = node + HeaderBytes;
  return node;
}

void RegExp::EmitByte(int byte)
{
  if (Counting()) _size++;
  else *_emit++ = static_cast<unsigned char>(byte);
}

// Moves the operand up and puts a node of the kind in front of it.
void RegExp::InsertNode(int kind, unsigned char *operand)
{
  if (Counting())
  {
    _size += HeaderBytes;
    return;
  }
  // Links are offsets between nodes, so those within the moved block stay right. Nothing outside
  // may link to the operand yet, which holds because ParseBranch links a piece only once
  // ParsePiece has returned it.
  memmove(operand + HeaderBytes, operand, size_t(_emit - operand));
  _emit += HeaderBytes;
  operand[0] = static_cast<unsigned char>(kind);
  operand[1] = operand[2] = 0;
}

// Sets the next offset of the last node of a chain to target.
void RegExp::LinkTail(unsigned char *chain, unsigned char *target)
{
  if (Counting() || chain == &_dummy) return;
  unsigned char *scan = chain;
  for (unsigned char *next; (next = NextNode(scan));) scan = next;
  // A Back node stores its distance as a positive number too, and NextNode subtracts it. An offset
  // of 300 is stored as 1 and 44.
  int offset = Kind(scan) == Back ? int(scan - target) : int(target - scan);
  scan[1] = static_cast<unsigned char>((offset >> 8) & 0xFF);
  scan[2] = static_cast<unsigned char>(offset & 0xFF);
}

// LinkTail on the sub-program of a BRANCH node; nothing for other nodes.
void RegExp::LinkOperandTail(unsigned char *node, unsigned char *target)
{
  if (!node || Counting() || node == &_dummy || Kind(node) != Branch) return;
  LinkTail(Operand(node), target);
}

unsigned char *RegExp::NextNode(unsigned char *node) const
{
  if (node == &_dummy) return nullptr; // the counting pass has no nodes
  int offset = (node[1] << 8) | node[2];
  if (offset == 0) return nullptr;
  return Kind(node) == Back ? node - offset : node + offset;
}

// --- matching ------------------------------------------------------------------------------

char RegExp::CharAt(const Pair &pair)
{
  // With a GdIOStream as the source this is Peek, so looking at a character may read from the
  // input, wait for it and raise _tested.
  return pair._source->CharAt(pair._position);
}

// Counts one step of the search; false (and the search is over) past the bound.
bool RegExp::Step()
{
  if (++_steps <= StreamLimits::RegExpMaxSteps) return true;
  _overload = true;
  return false;
}

// Searches from start for the first position where the program matches. An anchored pattern is
// tried at start only.
bool RegExp::Exec(int start, RegExpSource *source)
{
  if (!source)
  {
    SetError(RegExpInvalidArgument);
    return false;
  }
  if (_program[0] != Magic)
  {
    SetError(RegExpParseOverload);
    return false;
  }
  // The bounds apply to one search as a whole, not to each position tried. An error from before
  // stays in _error, which ClearMatch resets.
  _steps = 0;
  _overload = false;
  _depth = 0;
  bool found = false;

  // No match is possible without the literal, so its absence saves trying the program at every
  // position. The scan reads the source up to the literal or to the end of the text.
  if (_must)
  {
    int position = start;
    bool seen = false;
    for (char c; Step() && (c = source->CharAt(position)) != 0; position++)
    {
      if (c != char(_must[0])) continue;
      int k = 1;
      while (k < _mustLength && source->CharAt(position + k) == char(_must[k])) k++;
      if (k == _mustLength)
      {
        seen = true;
        break;
      }
    }
    if (!seen)
    {
      if (_overload) SetError(RegExpParseOverload);
      return false;
    }
  }

  // "^" compares with this position, so it holds at start only, even when later positions are
  // tried.
  _start = Pair{start, source};
  if (_anchored) found = Try(start);
  else if (_firstChar)
  {
    for (int position = start;; position++)
    {
      char c = 0;
      while (Step() && (c = source->CharAt(position)) != 0 && c != _firstChar) position++;
      if (_overload || c == 0) break;
      if (Try(position))
      {
        found = true;
        break;
      }
      if (_overload) break;
    }
  }
  else
  {
    int position = start;
    for (;;)
    {
      if (Try(position))
      {
        found = true;
        break;
      }
      // The end is checked after the try because a pattern can match there: "$" on "ab" fails at 0
      // and 1 and matches at 2.
      if (_overload || source->CharAt(position) == 0) break;
      position++;
    }
  }
  if (_overload)
  {
    SetError(RegExpParseOverload);
    return false;
  }
  return found;
}

bool RegExp::Try(int position)
{
  _input = Pair{position, _start._source};
  for (int i = 0; i < StreamLimits::RegExpGroups; i++) _groupStart[i] = _groupEnd[i] = Pair();
  if (!Match(_program + 1)) return false;
  _groupStart[0] = Pair{position, _start._source};
  _groupEnd[0] = _input;
  return true;
}

// Runs the chain from node to its End, so true means that all the rest of the pattern matched and
// _input is behind the match. After false _input may have moved, and callers that try something
// else must set it back.
bool RegExp::Match(unsigned char *node)
{
  if (_depth >= StreamLimits::RegExpMaxMatchDepth)
  {
    _overload = true;
    return false;
  }
  // Lowers the depth again on each of the many ways out.
  struct DepthGuard
  {
    int &depth;
    explicit DepthGuard(int &d) : depth(d) { depth++; }
    ~DepthGuard() { depth--; }
  } guard(_depth);

  for (unsigned char *scan = node; scan;)
  {
    if (!Step()) return false;
    unsigned char *next = NextNode(scan);
    int kind = Kind(scan);
    switch (kind)
    {
    case End: return true;
    case Bol:
      if (!(_input == _start)) return false;
      break;
    case Eol:
      // Only the end of the text counts, not a line break.
      if (CharAt(_input) != 0) return false;
      break;
    case Any:
      if (CharAt(_input) == 0) return false;
      _input._position++;
      break;
    case AnyOf:
    case AnyBut:
    {
      char c = CharAt(_input);
      if (c == 0) return false;
      bool member = InClass(reinterpret_cast<char *>(Operand(scan)), c);
      // For "[^a]" the character "a" is a member where none is wanted and fails, while "b" passes.
      if (member != (kind == AnyOf)) return false;
      _input._position++;
      break;
    }
    case Exactly:
    {
      const unsigned char *text = Operand(scan);
      for (; *text; text++)
      {
        if (CharAt(_input) != char(*text)) return false;
        _input._position++;
      }
      break;
    }
    case Nothing:
    case Back: break;
    case Branch:
      if (!next || Kind(next) != Branch) next = Operand(scan); // one alternative: no choice to make
      else
      {
        for (; scan && Kind(scan) == Branch; scan = NextNode(scan))
        {
          Pair save = _input;
          if (Match(Operand(scan))) return true;
          if (_overload) return false;
          _input = save;
        }
        return false;
      }
      break;
    case Star:
    case Plus:
    {
      // When a literal follows, its first character rules out most counts without a recursive
      // call. For "x*xy" on "xxxy" Repeat gives 3; there the next character is "y", so 3 is
      // skipped, and at 2 it is "x" and the rest matches.
      char nextChar = next && Kind(next) == Exactly ? char(*Operand(next)) : 0;
      int minimum = kind == Star ? 0 : 1;
      Pair save = _input;
      int count = Repeat(Operand(scan));
      for (; count >= minimum; count--)
      {
        _input = Pair{save._position + count, save._source};
        if (nextChar == 0 || CharAt(_input) == nextChar)
        {
          if (Match(next)) return true;
          if (_overload) return false;
        }
      }
      return false;
    }
    default:
    {
      int group = OpenGroup(kind);
      bool open = group != 0;
      if (!open) group = CloseGroup(kind);
      if (group == 0)
      {
        SetError(RegExpParseOverload);
        return false;
      }
      Pair save = _input;
      // The position is recorded only after the rest has matched, so failed tries leave no trace.
      // In a repeated group the last round returns first and fills the slot, and earlier rounds
      // leave it: "(ab)+" on "abab" gives group 1 the characters 2 and 3.
      if (!Match(next)) return false;
      Pair &slot = open ? _groupStart[group] : _groupEnd[group];
      if (!slot.IsSet()) slot = save;
      return true;
    }
    }
    scan = next;
  }
  // A chain without its END: a damaged program.
  SetError(RegExpParseOverload);
  return false;
}

// How many times the single-character node matches in a row from the current input.
int RegExp::Repeat(unsigned char *node)
{
  // Works on a copy of the position, as Match sets _input itself for each count it tries. If the
  // steps run out the count is too low, but _overload is set by then and Exec reports failure
  // whatever comes of it.
  int count = 0;
  Pair scan = _input;
  const char *operand = reinterpret_cast<const char *>(Operand(node));
  for (char c; Step() && (c = CharAt(scan)) != 0; scan._position++, count++)
  {
    switch (Kind(node))
    {
    case Any: break;
    case Exactly:
      if (c != operand[0]) return count;
      break;
    case AnyOf:
      if (!InClass(operand, c)) return count;
      break;
    case AnyBut:
      if (InClass(operand, c)) return count;
      break;
    default: SetError(RegExpParseOverload); return 0;
    }
  }
  return count;
}
