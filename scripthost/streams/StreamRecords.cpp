// The records of the command group "KvScript:IOStream", in the order of its command
// table.

#include "scripthost/streams/StreamLibrary.hpp"

#include "El/Evaluator/CoreTypes.hpp"
#include "scripthost/streams/GdIOStream.hpp"

namespace
{
using namespace StreamHandlers;

// Binds the names that scripts write to the functions of StreamHandlers and gives every command
// its help text. The records stand in three constant tables, split by the number of operands a
// command takes, and one builder makes them all, so they share the category below. StreamLibrary
// gathers the tables, the stream type and the operand hint into the one object that the header
// declares. Nothing here runs a command or keeps state between calls: streams live in the values
// that the handlers return, and a record only says which handler belongs to which operand types.
const char Category[] = "KvScript:IOStream";
// Must stay a constant expression, because StreamLibrary is constinit and is initialized from it;
// Category can be its argument since a namespace-scope array has a fixed address. A unary record
// gives the result type, script name, handler, operand type, operand label, description, example
// and the example's result, in this order. Several of these are plain strings that the compiler
// cannot tell apart, so a swapped pair still builds. Limits quoted in descriptions are typed by
// hand: the 20,000,000 characters of getLine repeat StreamLimits::MaxLineLength, and both have to
// change together.
constexpr CommandRecordBuilder Records(Category);

// clang-format off
const UnaryFunctionRecord UnaryRecords[] = {
  Records.Unary(GameIOStream, "openFile", OpenFile, GameArray, "[filename,mode]",
                "Opens a file as a stream. Modes: 0 - the file must exist, no data access; 1 - read an existing file; "
                "2 - create the file (or empty it) for writing; 3 - read and write an existing file; 4 - read and "
                "write, the file is created when missing. The mode is rounded to the nearest whole number; another mode is "
                "an error of the script. Reading and writing share one file position. Returns nil when the file cannot "
                "be opened.",
                "_f = openFile [\"data.txt\", 1]", "data.txt"),
  Records.Unary(GameIOStream, "openNetworkStream", OpenNetworkStream, GameArray, "[\"server:port\",timeout]",
                "Connects to a TCP server (IPv4). The connect and each wait of the connection are limited to timeout "
                "milliseconds (0: no limit). Returns nil when no connection can be made.",
                "openNetworkStream [\"127.0.0.1:8080\", 5000]", "nil (varies: a stream, connection:127.0.0.1:8080, when a server listens there)"),
  Records.Unary(GameIOStream, "openNetworkServer", OpenNetworkServer, GameArray, "[port,timeout]",
                "Listens on a TCP port and accepts one connection, waiting at most timeout milliseconds for it "
                "(0: only a connection that already waits). Returns nil when no connection comes.",
                "openNetworkServer [8080, 10000]", "nil (varies: a stream, connection:localhost, when a peer connects in time)"),
  Records.Unary(GameIOStream, "openMemoryStream", OpenMemoryStream, GameString, "text",
                "A stream that reads the text; what is written to it collects in memory (see getBuffer).",
                "openMemoryStream \"1 2 3\"", "MemoryStream"),
  Records.Unary(GameIOStream, "openHybridStream", OpenHybridStream, GameArray, "[input,output]",
                "A stream that reads from the input of the first stream and writes to the output of the second.",
                "openHybridStream [openFile [\"in.txt\", 1], openStandardIO]", ""),
  Records.Unary(GameIOStream, "eatWS", EatWS, GameIOStream, "stream",
                "Skips white space (blanks, tabs, line ends) at the read position. A zero byte is not white space: the "
                "skip stops at it. Returns the stream.",
                "eatWS _f", ""),
  Records.Unary(GameIOStream, "eatWSEOL", EatWSEOL, GameIOStream, "stream",
                "Skips white space up to the end of the line: the line end stays, tested, so that ignore 0 drops it. "
                "A zero byte is not white space: the skip stops at it. Returns the stream.",
                "eatWSEOL _f", ""),
  Records.Unary(GameBool, "testNumber", TestNumber, GameIOStream, "stream",
                "Tests whether a number (with a sign, decimals and an exponent) is at the read position, without "
                "reading it; get 0 then returns it. A zero byte ends what a test can match, as the end of the input "
                "does.",
                "_s = openMemoryStream \"3.5e2 m\"; if (testNumber _s) then {val (_s get 0)} else {0}", "350"),
  Records.Unary(GameBool, "testNumberInt", TestNumberInt, GameIOStream, "stream",
                "Tests whether an integer (with a sign) is at the read position, without reading it; get 0 then "
                "returns it. A zero byte ends what a test can match, as the end of the input does.",
                "testNumberInt (openMemoryStream \"12 apples\")", "true"),
  Records.Unary(GameBool, "testIdentifier", TestIdentifier, GameIOStream, "stream",
                "Tests whether an identifier (a letter or _, then letters, digits and _) is at the read position, "
                "without reading it; get 0 then returns it. A zero byte ends what a test can match, as the end of "
                "the input does.",
                "testIdentifier (openMemoryStream \"house12 roof\")", "true"),
  Records.Unary(GameArray, "getXMLTag", GetXMLTag, GameIOStream, "stream",
                "Reads the XML tag at the read position: [name, attribute, value, ...]. A closing tag gives a name "
                "beginning with /. Nil, and nothing read, when no whole tag is there (a zero byte before the > counts "
                "as the end of the data).",
                "getXMLTag (openMemoryStream \"<object name=\"\"house\"\"/>\")", "[\"object\",\"name\",\"house\"]"),
  Records.Unary(GameBool, "eof", Eof, GameIOStream, "stream",
                "Whether reading reached the end of the input, or the input failed (a file opened with mode 0 or 2, which "
                "cannot be read; a read error): either way nothing more comes, so reading until eof ends. ! tells a "
                "failure from the end. Characters already tested may still be there for get.",
                "eof _f", "false (true once a read has run into the end)"),
  Records.Unary(GameBool, "!", Failed, GameIOStream, "stream",
                "Whether the input failed with an error other than its end (eof is true then too).", "! _f", "false"),
  Records.Unary(GameBool, "deleteFile", DeleteFileNamed, GameString, "file",
                "Deletes a file. True when it was deleted.",
                "deleteFile \"notes.txt\"", "true"),
  Records.Unary(GameString, "backupFile", BackupFile, GameString, "file",
                "Renames the file to its name followed by .bak, replacing an older backup. Returns the backup's name "
                "(also when there was no file to back up), or an empty text when the file is read-only or cannot be "
                "moved.",
                "backupFile _name", "\"house.q3m.bak\""),
  Records.Unary(GameBool, "createFolder", CreateFolder, GameString, "folder",
                "Creates a folder; its parent must exist. True when it was created.", "createFolder \"out\"", "true"),
  Records.Unary(GameBool, "createFolderEx", CreateFolderEx, GameString, "folder",
                "Creates the folder and every missing folder above it. True when the folder is there afterwards, made "
                "now or before; false when it cannot be made (a file of that name is in the way, say), which is "
                "reported.",
                "createFolderEx \"out\\models\\ca\"", "true"),
  Records.Unary(GameScalar, "shellCmd", ShellCmd, GameString, "commandLine",
                "Runs a program (the first word of the command line; quote a path with blanks) without a shell and "
                "waits for it. Returns its exit code, or -1 when it cannot be started.",
                "shellCmd \"convert.exe in.tga out.paa\"", "-1 (varies: the exit code of convert.exe where it is there; -1 where it cannot be started)"),
  Records.Unary(GameScalar, "shellCmdNoWait", ShellCmdNoWait, GameString, "commandLine",
                "Starts a program without a shell and returns at once: 0, or -1 when it cannot be started.",
                "shellCmdNoWait \"viewer.exe house.q3m\"", "-1 (varies: 0 where viewer.exe is there and starts)"),
  Records.Unary(GameIOStream, "shellCmdOpenPipe", ShellCmdOpenPipe, GameString, "commandLine",
                "Starts a program without a shell; the stream reads what the program writes to its standard output "
                "and writes to its standard input.",
                "shellCmdOpenPipe \"sort.exe\"", "PipeTo:sort.exe"),
  Records.Unary(GameString, "getLine", GetLine, GameIOStream, "stream",
                "Reads one line and returns it without its line end (CR LF or LF). A zero byte ends the line as the "
                "end of the input does and is dropped, so reading line by line until eof always ends. A line longer "
                "than 20,000,000 characters is an error, and nothing of it is read.",
                "_line = getLine _f",
                "\"<body>\" (the first line of data.txt)"),
  Records.Unary(GameString, "getBuffer", GetBuffer, GameIOStream, "stream",
                "What was written to a memory stream; nil for other streams.",
                "getBuffer ((openMemoryStream \"\") << \"abc\")", "\"abc\""),
  Records.Unary(GameScalar, "tellInput", TellInput, GameIOStream, "stream",
                "The position of the input; -1 when the stream has none.", "tellInput _f", "0"),
  Records.Unary(GameScalar, "tellOuput", TellOutput, GameIOStream, "stream",
                "The position of the output; -1 when the stream has none.", "tellOuput _f", "0"),
  Records.Unary(GameScalar, "fileSize", FileSize, GameIOStream, "stream",
                "The size of a file stream; the position stays where it was.", "fileSize _f",
                "23 (the bytes of data.txt)"),
  Records.Unary(GameBool, "SetCD", SetCD, GameString, "folder",
                "Makes the folder the current one. True when it could.", "createFolder \"work\"; SetCD \"work\"", "true (false when there is no such folder)"),
};

// These handlers take only the GameState, so the records have no operand type or label. Each
// evaluation calls the handler again: openStandardIO written twice gives two GdIOStream objects,
// each with its own look-ahead and its own _tested count. A script that tests and then calls get 0
// must therefore keep the stream in one variable, since the count left by a test on the first
// value is unknown to the second. openErrorIO pairs the same kind of console input with the error
// output, so only the writing side differs between the two.
const NularOperatorRecord NularRecords[] = {
  Records.Nular(GameIOStream, "openStandardIO", OpenStandardIO,
                "The console: reads the standard input and writes the standard output.", "openStandardIO", "Standard"),
  Records.Nular(GameIOStream, "openErrorIO", OpenErrorIO,
                "The console: reads the standard input and writes the error output.", "openErrorIO", "Standard+Error"),
  Records.Nular(GameString, "eoln", Eoln, "The line end: carriage return and line feed.", "[count eoln, eoln == chr 13 + chr 10]",
                "[2,true]"),
  Records.Nular(GameString, "homeFolder", HomeFolder, "The folder of the program file, ending with a backslash.",
                "homeFolder", "\"c:\\tools\\\" (varies: the folder of the program)"),
  Records.Nular(GameString, "hostingApp", HostingApp, "The full path of the program file.", "hostingApp",
                "\"c:\\tools\\KvScript.exe\" (varies: where the program is)"),
  Records.Nular(GameString, "GetCD", GetCD, "The current folder.", "GetCD", "\"c:\\work\" (varies: the current folder)"),
};

// The left operand comes first in types, labels and handler arguments: _f << "x" calls Write with
// _f as stream. The two inForm records share a name and differ in the left operand's type, a
// number going to NumberInForm and a text to TextInForm; both pass the same 5, so keep them alike.
// get and ignore depend on the test run before them. After testNumberInt on "123 apples" _tested
// is 3, so get 0 takes max(3 + 0, 0) = 3 characters, "123", get -1 would take 2, "12", and get -5
// none.
const BinaryOperatorRecord BinaryRecords[] = {
  Records.Binary(GameIOStream, "<<", Write, GameIOStream, GameString, "stream", "text",
                 "Writes the text to the stream as it stands (no line-end conversion). Returns the stream, so writes "
                 "chain. A write that fails (the reader gone, the disk full) is an error of the script.",
                 "_f << \"x = \" << str _x << eoln", ""),
  Records.Binary(GameString, "inForm", 5, NumberInForm, GameScalar, GameString, "number", "format",
                 "Formats a number. The format is what follows the % of a printf conversion, without its "
                 "conversion letter: flags, a width and a precision (\"10.3\": width 10, 3 decimals).",
                 "3.15 inForm \"10.3\"", "\"     3.150\""),
  Records.Binary(GameString, "inForm", 5, TextInForm, GameString, GameString, "text", "format",
                 "Formats a text. The format is what follows the % of a printf conversion, without its "
                 "conversion letter: flags, a width and a precision (\"-10.3\": at most 3 characters, left-aligned in "
                 "10).",
                 "\"Ahoj\" inForm \"-10.3\"", "\"Aho       \""),
  Records.Binary(GameBool, "exploreFor", ExploreFor, GameIOStream, GameString, "stream", "pattern",
                 "Tests whether the regular expression matches at the read position, without reading; get 0 then "
                 "returns the match. A zero byte ends what the pattern can match, as the end of the input does. The "
                 "syntax of patterns: the part Patterns of the command reference (docs/commands.md).",
                 "_f exploreFor \"<[a-z]+>\"", "true"),
  Records.Binary(GameBool, "skipUntil", SkipUntil, GameIOStream, GameString, "stream", "text",
                 "Skips to the text (a literal text, not a pattern), which is then tested: ignore 0 drops it. When the "
                 "text does not come, everything is skipped: the stream is at its end, and get gives \"\". Zero bytes "
                 "are passed over like other characters. The time grows with the characters read, whatever the text "
                 "holds. Returns the stream.",
                 "_f skipUntil \"<body\"", ""),
  Records.Binary(GameString, "get", Get, GameIOStream, GameScalar, "stream", "count",
                 "Reads count characters; 0 reads what the last test covered, -1 all of that but the last character. "
                 "The text returned ends at a zero byte; the characters after it are read all the same.",
                 "_s = openMemoryStream \"123 apples\"; if (testNumberInt _s) then {_s get 0} else {\"\"}",
                 "\"123\""),
  Records.Binary(GameIOStream, "ignore", Ignore, GameIOStream, GameScalar, "stream", "count",
                 "Drops count characters (zero bytes too); 0 drops what the last test covered. Returns the stream.", "_f ignore 0", ""),
  Records.Binary(GameBool, "testXMLTag", TestXMLTag, GameIOStream, GameString, "stream", "tag",
                 "Tests for an XML tag of that name at the read position: 2 for a single tag (<name .../>), 1 for an "
                 "open tag, 0 for none. A name beginning with / tests for the closing tag (1 or 0).",
                 "_f testXMLTag \"body\"", "1"),
  Records.Binary(GameBool, "copyFileTo", CopyFileTo, GameString, GameString, "source", "target",
                 "Copies a file to a new file. False when the target exists (it stays as it was) or the copy fails.",
                 "\"data.txt\" copyFileTo \"copy.txt\"", "true"),
  Records.Binary(GameBool, "shell", Shell, GameString, GameString, "file", "verb",
                 "Hands a file or URL to the program the system has for it, with a verb (\"open\", \"edit\"; an "
                 "empty text: the default one). True when it was started.",
                 "\"readme.txt\" shell \"open\"",
                 "false (varies: true where the system has a program for text files and it starts)"),
  Records.Binary(GameNothing, "seekOutput", SeekOutput, GameIOStream, GameScalar, "stream", "position",
                 "Moves the output position (from the start), rounded to the nearest whole number. On a file or a memory "
                 "stream it must lie from 0 to the end (the file's size; what the memory stream holds): a position outside "
                 "is an error of the script, and nothing moves, so a seek never makes a file longer.",
                 "_f seekOutput 0", ""),
  Records.Binary(GameNothing, "seekInput", SeekInput, GameIOStream, GameScalar, "stream", "position",
                 "Moves the input position (from the start), rounded to the nearest whole number. On a file or a memory "
                 "stream it must lie from 0 to the end (the size, the text's length): a position outside is an error of "
                 "the script, and nothing moves. Characters already tested still come first.",
                 "_f seekInput 0", ""),
  Records.Binary(GameBool, "renameFileTo", RenameFileTo, GameString, GameString, "old", "new",
                 "Renames a file. False when it cannot (a file of the new name exists, say).",
                 "\"notes.txt\" renameFileTo \"old-notes.txt\"", "true"),
};
// clang-format on

const GameTypeType *const Types[] = {&GTypeIOStream};

// A file's name where a stream is wanted (fileSize "big.bin", getLine "list.txt").
const OperandHint Hints[] = {
  {&GTypeIOStream, &GTypeString, "a file's name is no stream: open the file first, _f = openFile [name, 1]"},
};
} // namespace

// constinit makes the build fail if any part of this initializer stops being a compile-time
// constant, so a record that needs code run at startup cannot slip in. In return the object is
// complete before any dynamic initialization, and code that runs during startup in another source
// file can already read it. The const object has external linkage only because StreamLibrary.hpp,
// included above, declares it extern. The tables themselves are local to this source file and last
// as long as the program. Designated initializers must follow the order in which CommandLibrary
// declares its members, so these lines cannot be rearranged freely.
constinit const CommandLibrary StreamLibrary{.name = "Stream",
                                             .records = Records,
                                             .types = Types,
                                             .binary = BinaryRecords,
                                             .unary = UnaryRecords,
                                             .nular = NularRecords,
                                             .hints = Hints};
