// The command group "KvScript:IOStream": the commands that open streams.

#include "scripthost/streams/GdIOStream.hpp"

#include "El/Evaluator/CoreTypes.hpp"
#include "El/Evaluator/EvalError.hpp"
#include "El/Evaluator/GameState.hpp"

#include <climits>
#include <cmath>
#include <iterator>

namespace
{

// Unary and Nular put this into each record they build, so the tables below need not repeat it.
const char Category[] = "KvScript:IOStream";

// The nearest integer, a half to the even neighbour; out-of-range values are clamped.
int RoundToInt(float value)
{
  // NaN would fail both range comparisons below and reach the cast, whose result is then
  // undefined; it counts as 0 instead.
  if (std::isnan(value)) return 0;
  double whole = std::nearbyint(double(value));
  // The limits are compared as doubles because a float cannot hold INT_MAX exactly: the nearest
  // float is 2147483648, which as a double is above the limit and gives INT_MAX. The cast at the
  // end therefore sees only values that fit an int. Halves go to the even neighbour, so 0.5 gives
  // 0 and 1.5 gives 2.
  if (whole <= double(INT_MIN)) return INT_MIN;
  if (whole >= double(INT_MAX)) return INT_MAX;
  return int(whole);
}

// The operand array holds exactly the given types, compared exactly; else TYPE.
bool CheckItems(GameState *state, const char *command, const GameValue &operand, const GameType &first,
                const GameType &second)
{
  // Checks from left to right and reports only the first item that does not fit, so one bad
  // operand raises one type error. For openFile, ["a.txt"] passes at index 0 and fails at index 1
  // with a number expected and GameNothing found.
  const GameArrayType &items = operand.GetArray();
  const GameType *expected[2] = {&first, &second};
  for (int i = 0; i < 2; i++)
  {
    // A missing item and one without data are both reported as GameNothing; the size test comes
    // first so that no index past the end is read.
    GameType found = i < items.Size() && items[i].GetData() ? items[i].GetType() : GameNothing;
    // An item that is nil is refused even when its type is the expected one.
    if (i >= items.Size() || !items[i].GetData() || items[i].IsNil() || found != *expected[i])
    {
      state->TypeError(*expected[i], found, command);
      return false;
    }
  }
  // The loop has proved that items 0 and 1 exist, so a size other than 2 means at least 3 and
  // items[2] can be read for the message.
  if (items.Size() != 2)
  {
    state->TypeError(GameNothing, items[2].GetType(), command);
    return false;
  }
  return true;
}

// A new IOStream value when the opener fills its GdIOStream, else nil.
template <class Opener>
GameValue Open(Opener opener)
{
  // The local reference holds the stream while the opener fills it. When the opener reports
  // failure, that reference is dropped on return and the script gets nil; no evaluator error is
  // raised here, unlike the type errors of CheckItems.
  Ref<GdIOStream> stream = new GdIOStream;
  if (!opener(*stream)) return GameValue();
  return GameValue(new GdIOStreamV(stream.GetRef()));
}

GameValue OpenStandardIO(GameState *)
{
  return Open([](GdIOStream &s) { return OpenConsoleStreams(s); });
}

GameValue OpenErrorIO(GameState *)
{
  return Open([](GdIOStream &s) { return OpenConsoleErrorStreams(s); });
}

GameValue OpenFile(GameState *state, const GameValue &operand)
{
  // CheckItems has already reported the type error, so nil is enough here; past this point both
  // items can be read without further tests.
  if (!CheckItems(state, "openFile", operand, GameString, GameScalar)) return GameValue();
  const GameArrayType &items = operand.GetArray();
  RString name = items[0].GetString();
  int mode = RoundToInt(items[1].GetScalar());
  // Capturing by reference works because Open calls the opener before it returns, while name and
  // mode still exist.
  return Open([&](GdIOStream &s) { return OpenFileStreams(s, name, mode); });
}

GameValue OpenNetworkStream(GameState *state, const GameValue &operand)
{
  if (!CheckItems(state, "openNetworkStream", operand, GameString, GameScalar)) return GameValue();
  const GameArrayType &items = operand.GetArray();
  RString server = items[0].GetString();
  // Rounding comes before the limit is interpreted: 0.4 becomes 0, which the help text gives as no
  // limit, while 0.6 becomes 1 millisecond.
  int timeout = RoundToInt(items[1].GetScalar());
  return Open([&](GdIOStream &s) { return OpenTcpClientStreams(s, server, timeout); });
}

GameValue OpenNetworkServer(GameState *state, const GameValue &operand)
{
  if (!CheckItems(state, "openNetworkServer", operand, GameScalar, GameScalar)) return GameValue();
  const GameArrayType &items = operand.GetArray();
  int port = RoundToInt(items[0].GetScalar());
  // Zero has a different meaning here than for openNetworkStream: by the help text, only a
  // connection that already waits is taken.
  int timeout = RoundToInt(items[1].GetScalar());
  return Open([&](GdIOStream &s) { return OpenTcpServerStreams(s, port, timeout); });
}

GameValue OpenMemoryStream(GameState *, const GameValue &operand)
{
  // The operand is the text itself, declared as GameString in the table, so there is no array to
  // check.
  RString text = operand.GetString();
  return Open([&](GdIOStream &s) { return OpenMemoryStreams(s, text); });
}

// The input of the first stream and the output of the second; characters already in
// the first one's look-ahead are not seen through the new value.
GameValue OpenHybridStream(GameState *state, const GameValue &operand)
{
  if (!CheckItems(state, "openHybridStream", operand, GameIOStream, GameIOStream)) return GameValue();
  const GameArrayType &items = operand.GetArray();
  GdIOStream *a = GetIOStream(items[0]);
  GdIOStream *b = GetIOStream(items[1]);
  return Open([&](GdIOStream &s) {
    // Hands over the very input and output objects of the two streams, not new ones, so reading or
    // writing through the new value acts on the same objects. An operand without a stream gives a
    // null direction. The opener still returns true, so once the types fit the command yields a
    // value, not nil.
    s.SetStreams(a ? a->_input.Get() : nullptr, b ? b->_output.Get() : nullptr);
    return true;
  });
}

GameValue ShellCmdOpenPipe(GameState *, const GameValue &operand)
{
  RString command = operand.GetString();
  return Open([&](GdIOStream &s) { return OpenPipeStreams(s, command); });
}

// Takes just the parts that differ between commands and fills in the rest, so a row of the table
// cannot end up in another category.
UnaryFunctionRecord Unary(const GameType &ret, const char *name, UnaryFunction function, const GameType &arg,
                          const char *argName, const char *description, const char *example,
                          const char *exampleResult)
{
  return UnaryFunctionRecord(ret, name, function, arg, argName, description, example, exampleResult, "", "",
                             Category);
}

NularOperatorRecord Nular(const GameType &ret, const char *name, NularFunction function, const char *description,
                          const char *example, const char *exampleResult)
{
  return NularOperatorRecord(ret, name, function, description, example, exampleResult, "", "", Category);
}

// clang-format off
const UnaryFunctionRecord UnaryRecords[] = {
  Unary(GameIOStream, "openFile", OpenFile, GameArray, "[filename,mode]",
        "Opens a file as a stream. Modes: 0 - the file must exist, no data access; 1 - read an existing file; "
        "2 - create the file (or empty it) for writing; 3 - read and write an existing file; 4 - read and write, "
        "the file is created when missing. Reading and writing share one file position. Returns nil when the file "
        "cannot be opened.",
        "_f = openFile [\"data.txt\", 1]", "data.txt"),
  Unary(GameIOStream, "openNetworkStream", OpenNetworkStream, GameArray, "[\"server:port\",timeout]",
        "Connects to a TCP server (IPv4). Each wait for the connection is limited to timeout milliseconds "
        "(0: no limit). Returns nil when no connection can be made.",
        "openNetworkStream [\"127.0.0.1:8080\", 5000]", "connection:127.0.0.1:8080"),
  Unary(GameIOStream, "openNetworkServer", OpenNetworkServer, GameArray, "[port,timeout]",
        "Listens on a TCP port and accepts one connection, waiting at most timeout milliseconds for it "
        "(0: only a connection that already waits). Returns nil when no connection comes.",
        "openNetworkServer [8080, 10000]", "connection:localhost"),
  Unary(GameIOStream, "openMemoryStream", OpenMemoryStream, GameString, "text",
        "A stream that reads the text; what is written to it collects in memory (see getBuffer).",
        "openMemoryStream \"1 2 3\"", "MemoryStream"),
  Unary(GameIOStream, "openHybridStream", OpenHybridStream, GameArray, "[input,output]",
        "A stream that reads from the input of the first stream and writes to the output of the second.",
        "openHybridStream [openFile [\"in.txt\", 1], openStandardIO]", ""),
  Unary(GameIOStream, "shellCmdOpenPipe", ShellCmdOpenPipe, GameString, "commandLine",
        "Starts a program without a shell; the stream reads what the program writes to its standard output "
        "and writes to its standard input.",
        "shellCmdOpenPipe \"sort.exe\"", "PipeTo:sort.exe"),
};

// These commands take no operand, so their functions receive just the state and there is nothing
// to check before opening.
const NularOperatorRecord NularRecords[] = {
  Nular(GameIOStream, "openStandardIO", OpenStandardIO,
        "The console: reads the standard input and writes the standard output.", "openStandardIO", "Standard"),
  Nular(GameIOStream, "openErrorIO", OpenErrorIO,
        "The console: reads the standard input and writes the error output.", "openErrorIO", "Standard+Error"),
};
// clang-format on

} // namespace

void RegisterIOStreamLibrary(GameState &state)
{
  // The stream type goes in ahead of the commands whose records name it as their result.
  state.RegisterType(&GTypeIOStream);
  // The counts come from the arrays themselves, so a row added to a table is registered without a
  // change here.
  state.RegisterUnaryArray(UnaryRecords, int(std::size(UnaryRecords)));
  state.RegisterNularArray(NularRecords, int(std::size(NularRecords)));
}
