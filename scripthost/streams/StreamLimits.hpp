#pragma once
// Every limit of the script streams and their regular expressions, in one place.

#include <cstdint>

namespace StreamLimits
{

/// References one shared block can count (24 bits). A block that reaches it stays alive
/// for good instead of wrapping around to a count that would free it early.
constexpr uint32_t MaxSharedBlockReferences = 0xFFFFFF;
/// Bytes that Skip moves per transfer.
constexpr int SkipChunk = 256;
/// Bytes an input over a handle or socket reads ahead with one system call (a console
/// handle of Windows refuses much larger reads).
constexpr int ReadBufferSize = 16384;
/// Bytes that a console output writes per system call: a line up to this long goes out
/// in one write, which a pipe keeps whole up to its atomic size (4,096 bytes on Linux),
/// so the lines of processes that share the output do not mix.
constexpr int ConsoleWriteChunk = 16384;
/// Initial capacity of a memory output; it doubles from there.
constexpr uint32_t MemoryOutInitialCapacity = 16;
/// Bytes of the peer's name in a server stream's name, terminator included.
constexpr int PeerNameSize = 512;
/// Buffered characters shown by each of the two pieces of a stream's text form.
constexpr int TextFormPiece = 255;
/// Backlog of a listening server socket.
constexpr int ListenBacklog = 5;
/// Characters that get copies per piece: a count far larger than the data there costs
/// no more memory than the data itself.
constexpr int GetPiece = 65536;
/// Characters of a line that getLine reads (as many as the pattern engine follows in one
/// search); a longer line is an error of the script, and nothing of it is read.
constexpr int MaxLineLength = 20000000;
/// Width and precision that an inForm format may give; a larger one is an invalid
/// format (the number formatter itself stops at this width).
constexpr int InFormMaxField = 100000;

/// Regular expressions: bytes of the compiled program (the magic byte included).
constexpr int RegExpProgramSize = 2048;
/// Group entries: entry 0 is the whole match, 1 to 19 the groups.
constexpr int RegExpGroups = 20;
/// Characters of a pattern that its error message quotes; a longer one is cut there and
/// "..." follows.
constexpr int PatternQuoted = 80;
/// Characters of an engine error text, terminator included.
constexpr int RegExpErrorTextSize = 256;
/// Nesting of the matcher's recursion (alternatives tried, group boundaries,
/// repetitions of items that are not single characters). A match that would go deeper
/// fails with "Parse overload" instead of exhausting the thread's stack.
constexpr int RegExpMaxMatchDepth = 2000;
/// Nodes one search may visit in all (every position, alternative and repetition
/// tried). A search that needs more fails with "Parse overload": a pattern that
/// backtracks without end, or an input of endless length read from a peer, cannot hold
/// the script forever or grow the look-ahead without bound.
constexpr int64_t RegExpMaxSteps = 20000000;

} // namespace StreamLimits
