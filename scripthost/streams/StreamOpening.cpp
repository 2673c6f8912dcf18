// Stream commands that open streams: each makes a new IOStream value through one of the
// openers of GdIOStream.hpp.

#include "scripthost/streams/StreamLibrary.hpp"

#include "El/Evaluator/CoreTypes.hpp"
#include "El/Evaluator/EvalError.hpp"
#include "El/Evaluator/GameState.hpp"
#include "scripthost/streams/GdIOStream.hpp"
#include "support/base/AppFrame.hpp"
#include "support/base/NumberText.hpp"
#include "support/files/FileProblem.hpp"

#include <cmath>

namespace
{

// The operand array holds exactly the given types, compared exactly; else TYPE.
bool CheckItems(GameState *state, const char *command, const GameValue &operand, const GameType &first,
                const GameType &second)
{
  const GameArrayType &items = operand.GetArray();
  const GameType *expected[2] = {&first, &second};
  for (int i = 0; i < 2; i++)
  {
    GameType found = i < items.Size() && items[i].GetData() ? items[i].GetType() : GameNothing;
    if (i >= items.Size() || !items[i].GetData() || items[i].IsNil() || found != *expected[i])
    {
      state->TypeError(*expected[i], found, command);
      return false;
    }
  }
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
  Ref<GdIOStream> stream = new GdIOStream;
  if (!opener(*stream)) return GameValue();
  return GameValue(new GdIOStreamV(stream.GetRef()));
}

} // namespace

namespace StreamHandlers
{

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
  if (!CheckItems(state, "openFile", operand, GameString, GameScalar)) return GameValue();
  const GameArrayType &items = operand.GetArray();
  RString name = items[0].GetString();
  float given = items[1].GetScalar();
  // The mode is rounded to the nearest whole number; any but the five is refused, not
  // taken as one of them.
  int mode = std::isfinite(given) ? RoundToInt(given) : -1;
  if (mode < 0 || mode > 4)
  {
    char number[32];
    NumText::Format(number, sizeof(number), "%g", double(given));
    RString text("openFile: mode ", number);
    text = RString(text, " is unknown; the modes are 0 (the file must exist, no data access), 1 (read), 2 (write: "
                         "the file created or emptied), 3 (read and write an existing file) and 4 (read and write, "
                         "the file created when missing)");
    state->SetEvalError(EvalForeign, text.Data());
    return GameValue();
  }
  GameValue stream = Open([&](GdIOStream &s) { return OpenFileStreams(s, name, mode); });
  // A file that does not open gives nil without a word, but for a folder named as the
  // file to write, which every writer reports.
  if (stream.IsNil() && mode >= 2 && mode <= 4)
    if (const char *why = FolderProblem(name)) ErrorMessage("openFile: cannot write \"%s\": %s", name.Data(), why);
  return stream;
}

GameValue OpenNetworkStream(GameState *state, const GameValue &operand)
{
  if (!CheckItems(state, "openNetworkStream", operand, GameString, GameScalar)) return GameValue();
  const GameArrayType &items = operand.GetArray();
  RString server = items[0].GetString();
  int timeout = RoundToInt(items[1].GetScalar());
  return Open([&](GdIOStream &s) { return OpenTcpClientStreams(s, server, timeout); });
}

GameValue OpenNetworkServer(GameState *state, const GameValue &operand)
{
  if (!CheckItems(state, "openNetworkServer", operand, GameScalar, GameScalar)) return GameValue();
  const GameArrayType &items = operand.GetArray();
  int port = RoundToInt(items[0].GetScalar());
  int timeout = RoundToInt(items[1].GetScalar());
  return Open([&](GdIOStream &s) { return OpenTcpServerStreams(s, port, timeout); });
}

GameValue OpenMemoryStream(GameState *, const GameValue &operand)
{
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
    s.SetStreams(a ? a->_input.Get() : nullptr, b ? b->_output.Get() : nullptr);
    return true;
  });
}

GameValue ShellCmdOpenPipe(GameState *, const GameValue &operand)
{
  RString command = operand.GetString();
  return Open([&](GdIOStream &s) { return OpenPipeStreams(s, command); });
}

} // namespace StreamHandlers
