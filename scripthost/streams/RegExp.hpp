#pragma once
// The regular expressions of the stream commands: a pattern is compiled in two passes
// (the first only counts, the second writes) into a program of nodes of at most 2048
// bytes inside the object, which is matched by recursive backtracking against a source
// of characters addressed by index (a stream's look-ahead). The method is Henry
// Spencer's regexp(3) of 1986.
//
// Syntax: literals; "." any character; "[...]" and "[^...]" classes (a leading "]" or
// "-" is a member, "a-z" ranges, escapes \N \R \T \F \S \_ \\ and \c, the characters 1
// to 30); "_" a blank (tab, vertical tab, blank, bell, backspace, form feed, carriage
// return); "^" and "$"; "(...)" groups (up to 19); "|" alternatives; "*", "+", "?"
// after an item; "\x" the character x itself.
//
// Node layout: one byte kind, two bytes "next" offset (high byte first; 0: none; BACK
// points backwards), then the operand (zero-terminated text, or the sub-program of
// BRANCH, STAR and PLUS).

#include "scripthost/streams/StreamLimits.hpp"

#include <cstdint>

/// Characters by index from a read position: 0 at the end of input and for negative
/// indexes.
class RegExpSource
{
public:
  virtual char CharAt(int index) = 0;

protected:
  ~RegExpSource() = default;
};

enum RegExpError
{
  RegExpOK = 0,
  RegExpInvalidArgument = 1,   ///< "Invalid argument"
  RegExpInsufficient = 2,      ///< "Insufficient expression"
  RegExpParseOverload = 3,     ///< "Parse overload"
  RegExpMismatched = 4,        ///< "Mismatched () or []"
  RegExpExtraneous = 5,        ///< "Extraneous characters"
  RegExpIllegalStarPlus = 6,   ///< "Illegal use of * or +"
  RegExpIllegalNesting = 7,    ///< "Illegal nesting"
  RegExpIllegalRange = 8,      ///< "Illegal [] range"
  RegExpIllegalRepeat = 9,     ///< "Illegal ?, +, or * usage"
  RegExpIllegalBackslash = 10, ///< "Illegal backslashes"
};

class RegExp
{
public:
  /// A position in a source; a null source means "not set".
  struct Pair
  {
    int _position = 0;
    RegExpSource *_source = nullptr;
    bool operator==(const Pair &other) const { return _position == other._position && _source == other._source; }
    bool IsSet() const { return _source != nullptr; }
  };

  int _error = RegExpOK;
  char _errorText[StreamLimits::RegExpErrorTextSize] = {};
  /// Entry 0: the whole match; entry n: group n.
  Pair _groupStart[StreamLimits::RegExpGroups];
  Pair _groupEnd[StreamLimits::RegExpGroups];

  /// Compiles a pattern; afterwards the error code is 0 on success, else the code of
  /// the step that failed (a program that does not fit: "Parse overload"). A pattern
  /// that does not compile leaves no program.
  void Compile(const char *pattern);
  /// Forgets what the last match left (groups, error), keeping the program: a compiled
  /// expression then matches again as after its compile.
  void ClearMatch();
  /// Searches for a match at the start position or later. Without a program: error 3.
  /// A match that needs too deep a recursion or too many steps (StreamLimits) fails
  /// with error 3 too; an ordinary mismatch leaves the error code as it was.
  bool Exec(int start, RegExpSource *source);

  /// Program bytes used by the last compile (the magic byte included); for tests.
  int ProgramSize() const { return _size; }

private:
  char _firstChar = 0;
  bool _anchored = false;
  const unsigned char *_must = nullptr;
  int _mustLength = 0;
  unsigned char _program[StreamLimits::RegExpProgramSize];

  // Compile state.
  const char *_parse = nullptr;
  int _nextGroup = 1;
  unsigned char _dummy = 0;
  unsigned char *_emit = nullptr;
  int _size = 0;

  // Match state.
  Pair _input;
  Pair _start;
  int _depth = 0;
  int64_t _steps = 0;
  bool _overload = false;

  void SetError(int code);
  bool Counting() const { return _emit == &_dummy; }

  // The parse steps; each returns the first node it emitted, or null on failure.
  unsigned char *ParseExpression(bool group, int &flags);
  unsigned char *ParseBranch(int &flags);
  unsigned char *ParsePiece(int &flags);
  unsigned char *ParseAtom(int &flags);
  bool ParseClass();

  unsigned char *EmitNode(int kind);
  void EmitByte(int byte);
  void InsertNode(int kind, unsigned char *operand);
  void LinkTail(unsigned char *chain, unsigned char *target);
  void LinkOperandTail(unsigned char *node, unsigned char *target);
  unsigned char *NextNode(unsigned char *node) const;

  char CharAt(const Pair &pair);
  bool Try(int position);
  bool Match(unsigned char *node);
  int Repeat(unsigned char *node);
  bool Step();
};
