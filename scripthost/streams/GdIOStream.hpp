#pragma once
// The script type IOStream: GdIOStream pairs an input and an output stream with a
// display name and a look-ahead buffer for parsing; GdIOStreamV is the script value on
// one. Copies of a value share the GdIOStream, so reading through one consumes for all.

#include "El/Evaluator/CommandRecords.hpp"
#include "El/Evaluator/GameValue.hpp"
#include "scripthost/streams/ArchiveStream.hpp"
#include "scripthost/streams/RegExp.hpp"
#include "support/base/RString.hpp"
#include "support/base/RefCount.hpp"

class GdIOStream : public RefCount, public RegExpSource
{
public:
  SharedBlockPtr<ArchiveStream> _input;
  SharedBlockPtr<ArchiveStream> _output;
  RString _name;
  /// Characters read from the input but not consumed yet; made by the first Peek. Its
  /// first _consumed bytes were consumed already: they go when they are half of it, so
  /// that consuming a little at a time does not move the rest each time.
  SharedBlockPtr<ArchiveStreamMemoryOut> _lookAhead;
  int _consumed = 0;
  /// How many characters at the front of the look-ahead the last test covered.
  int _tested = 0;

  GdIOStream() = default;

  /// The character index places after the read position, not consumed; 0 at the end of
  /// input, on an input error, without an input and for a negative index. Raises
  /// _tested to index + 1 before reading.
  char Peek(int index);
  /// The length of the line at the read position: the characters before the first
  /// carriage return, line feed or zero byte, or before the end of the input. Reads as
  /// matching the line pattern "[^\r\n]*" would (the characters of the line and the one
  /// after it) and sets _tested to the length, but takes what the input read ahead in
  /// pieces. -1 when the line is longer than limit (what was read stays).
  int LineLength(int limit);
  /// Whether the character at index is a zero byte of the data (Peek gives 0 for it as
  /// for the end of the input). Reads like Peek.
  bool HoldsZeroByte(int index);
  /// Consumes count characters, copying them to destination when given; a count of 0
  /// or less is counted from _tested (0: what the last test covered, -1: all of it but
  /// the last). Returns how many characters reached destination (0 without one): the
  /// copy stops where the input fails, so nothing unread is handed on.
  int Take(int count, char *destination);
  /// Whether the regular expression matches at the read position, without consuming;
  /// sets _tested to the match's length (after a mismatch: the characters examined).
  /// The engine's error text, when there is one, goes to errorText.
  bool MatchPattern(const char *pattern, RString *errorText = nullptr);
  /// The same with an expression compiled already (anchored with its leading "^");
  /// the expression is left as the match leaves it.
  bool MatchExpression(RegExp &expression, RString *errorText = nullptr);

  SharedBlockPtr<ArchiveStream> GetInput() const { return _input; }
  SharedBlockPtr<ArchiveStream> GetOutput() const { return _output; }
  void SetStreams(ArchiveStream *input, ArchiveStream *output);

  char CharAt(int index) override { return Peek(index); }

  /// The characters in the look-ahead, from the read position.
  const char *AheadData() const { return _lookAhead ? _lookAhead->Data() + _consumed : nullptr; }
  int AheadSize() const { return _lookAhead ? int(_lookAhead->Size()) - _consumed : 0; }

private:
  /// Room for more characters after the look-ahead; null when it cannot grow.
  char *AheadRoom(int more)
  {
    ArchiveStreamMemoryOut &ahead = *_lookAhead;
    if (uint64_t(ahead._size) + uint32_t(more) <= ahead._capacity) return ahead._buffer + ahead._size;
    return GrowAhead(more);
  }
  char *GrowAhead(int more);
};

class GdIOStreamV : public GameData
{
public:
  Ref<GdIOStream> _stream;

  explicit GdIOStreamV(GdIOStream *stream) : _stream(stream) {}
  GdIOStreamV(const GdIOStreamV &src) : GameData(src), _stream(src._stream) {}

  const GameType &GetType() const override;
  /// Shares the GdIOStream.
  GameData *Clone() const override { return new GdIOStreamV(*this); }
  /// The name; with characters in the look-ahead: the name, a blank and, in double
  /// quotes, the tested characters in parentheses followed by the rest (at most 255 of
  /// each, each ending early at a zero byte).
  RString GetText() const override;
  /// The same input and output objects (identity, not content).
  bool IsEqualTo(const GameData *other) const override;
  EqualityKind GetEqualityKey(std::string &key) const override;
  const char *GetTypeName() const override { return "IOStream"; }
};

extern const GameTypeType GTypeIOStream;
inline constinit const GameType GameIOStream(&GTypeIOStream);

/// The GdIOStream behind a value of the type IOStream; null for other values.
GdIOStream *GetIOStream(const GameValue &value);

// The openers: each fills an empty GdIOStream and returns true, or returns false and
// leaves it without streams.

/// Console input and output ("Standard").
bool OpenConsoleStreams(GdIOStream &stream);
/// Console input and error output ("Standard+Error").
bool OpenConsoleErrorStreams(GdIOStream &stream);
/// A file by mode (0 no data access, 1 read, 2 create or empty for writing, 3 read and
/// write an existing file, 4 read and write, created when missing; others as 0, which
/// openFile refuses before). Input and output share one file pointer, and the file's size
/// bounds their seeks.
bool OpenFileStreams(GdIOStream &stream, const char *fileName, int mode);
/// Reads a copy of text; what is written collects in memory ("MemoryStream").
bool OpenMemoryStreams(GdIOStream &stream, const char *text);
/// A TCP connection to "host:port" (IPv4); the connect and each wait afterwards are
/// bounded by timeoutMs (0: about 49 days).
bool OpenTcpClientStreams(GdIOStream &stream, const char *server, int timeoutMs);
/// Listens on the port of every interface and accepts one connection, waiting at most
/// timeoutMs for it (0: no waiting).
bool OpenTcpServerStreams(GdIOStream &stream, int port, int timeoutMs);
/// Starts a child process; its output is the input here and the output here its input
/// ("PipeTo:" and the command line). A program that cannot start gives streams that end
/// at once.
bool OpenPipeStreams(GdIOStream &stream, const char *command);
