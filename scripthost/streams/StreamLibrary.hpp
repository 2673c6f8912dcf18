#pragma once
// The command group "KvScript:IOStream": the type IOStream (GdIOStream.hpp) and the
// group's records (StreamRecords.cpp), and the handlers by theme.

#include "El/Evaluator/CommandRecords.hpp"

class GameState;

/// The type IOStream, then the binary, unary and nullary records.
extern const CommandLibrary StreamLibrary;

namespace StreamHandlers
{

/// The nearest integer, a half to the even neighbour; out-of-range values are clamped.
int RoundToInt(float value);
/// White space as the "C" locale's isspace has it: 9 to 13 and the blank; bytes above
/// 127 are not.
inline bool IsWhiteSpace(char c)
{
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// Opening (StreamOpening.cpp).
GameValue OpenStandardIO(GameState *state);
GameValue OpenErrorIO(GameState *state);
GameValue OpenFile(GameState *state, const GameValue &operand);
GameValue OpenNetworkStream(GameState *state, const GameValue &operand);
GameValue OpenNetworkServer(GameState *state, const GameValue &operand);
GameValue OpenMemoryStream(GameState *state, const GameValue &operand);
GameValue OpenHybridStream(GameState *state, const GameValue &operand);
GameValue ShellCmdOpenPipe(GameState *state, const GameValue &operand);

// Writing, formatting, positions and memory buffers (StreamWriting.cpp).
GameValue Eoln(GameState *state);
GameValue Write(GameState *state, const GameValue &stream, const GameValue &text);
GameValue NumberInForm(GameState *state, const GameValue &number, const GameValue &format);
GameValue TextInForm(GameState *state, const GameValue &text, const GameValue &format);
GameValue GetBuffer(GameState *state, const GameValue &stream);
GameValue TellInput(GameState *state, const GameValue &stream);
GameValue TellOutput(GameState *state, const GameValue &stream);
GameValue SeekInput(GameState *state, const GameValue &stream, const GameValue &position);
GameValue SeekOutput(GameState *state, const GameValue &stream, const GameValue &position);
GameValue FileSize(GameState *state, const GameValue &stream);

// Reading and parsing (StreamReading.cpp).
GameValue EatWS(GameState *state, const GameValue &stream);
GameValue EatWSEOL(GameState *state, const GameValue &stream);
GameValue TestNumber(GameState *state, const GameValue &stream);
GameValue TestNumberInt(GameState *state, const GameValue &stream);
GameValue TestIdentifier(GameState *state, const GameValue &stream);
GameValue Eof(GameState *state, const GameValue &stream);
GameValue Failed(GameState *state, const GameValue &stream);
GameValue GetLine(GameState *state, const GameValue &stream);
GameValue ExploreFor(GameState *state, const GameValue &stream, const GameValue &pattern);
GameValue SkipUntil(GameState *state, const GameValue &stream, const GameValue &text);
GameValue Get(GameState *state, const GameValue &stream, const GameValue &count);
GameValue Ignore(GameState *state, const GameValue &stream, const GameValue &count);

// XML tags (StreamXml.cpp).
GameValue TestXMLTag(GameState *state, const GameValue &stream, const GameValue &name);
GameValue GetXMLTag(GameState *state, const GameValue &stream);

// Files, folders and programs (StreamFiles.cpp).
GameValue DeleteFileNamed(GameState *state, const GameValue &file);
GameValue BackupFile(GameState *state, const GameValue &file);
GameValue CreateFolder(GameState *state, const GameValue &folder);
GameValue CreateFolderEx(GameState *state, const GameValue &folder);
GameValue CopyFileTo(GameState *state, const GameValue &source, const GameValue &target);
GameValue RenameFileTo(GameState *state, const GameValue &from, const GameValue &to);
GameValue Shell(GameState *state, const GameValue &file, const GameValue &verb);
GameValue ShellCmd(GameState *state, const GameValue &commandLine);
GameValue ShellCmdNoWait(GameState *state, const GameValue &commandLine);
GameValue HomeFolder(GameState *state);
GameValue HostingApp(GameState *state);
GameValue GetCD(GameState *state);
GameValue SetCD(GameState *state, const GameValue &folder);

} // namespace StreamHandlers
