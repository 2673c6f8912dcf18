// Stream commands that write and format text, and those on positions, sizes and memory
// buffers.

#include "scripthost/streams/StreamLibrary.hpp"

#include "scripthost/streams/GdIOStream.hpp"
#include "scripthost/streams/StreamLimits.hpp"

#include "El/Evaluator/EvalError.hpp"
#include "El/Evaluator/GameState.hpp"
#include "support/base/NumberText.hpp"
#include "support/platform/Files.hpp"
#include "support/platform/Sockets.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace StreamHandlers
{

namespace
{

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads the digits at p as a number, moving p past them; -1 when the number exceeds
// InFormMaxField.
int ReadField(const char *&p)
{
  int value = 0;
  for (; IsDigit(*p); p++)
  {
    value = value * 10 + (*p - '0');
    if (value > StreamLimits::InFormMaxField) return -1;
  }
  return value;
}

// Checks an inForm format: printf flags, a width and a precision, nothing else, and at
// least one digit. So no "*" (which would read an argument that is not there), no "%"
// and no "$" reach the formatter, and no conversion but the command's own. Gives the
// size of the longest text it can make: the largest of the width and the value part
// (base, plus the precision for a number; the precision alone, when given, for a text,
// which it cuts).
bool FormatBufferSize(const char *format, int base, bool replace, int &size)
{
  if (!format || !*format) return false;
  const char *p = format;
  while (*p && strchr("-+ #0", *p)) p++;
  int width = ReadField(p);
  int precision = -1;
  if (*p == '.')
  {
    p++;
    precision = ReadField(p);
    if (precision < 0) return false;
  }
  if (*p || width < 0 || !strpbrk(format, "0123456789")) return false;
  int value = precision < 0 ? base : replace ? precision : base + precision;
  size = std::max(width, value);
  return true;
}

GameValue InForm(GameState *state, const char *format, int base, bool replace, char conversion,
                 const auto &formatInto)
{
  int size = 0;
  if (!FormatBufferSize(format, base, replace, size))
  {
    state->SetEvalError(EvalForeign, "Invalid format specified");
    return GameValue();
  }
  std::string conversionText = std::string("%") + format + conversion;
  std::vector<char> buffer(size_t(size) + 1);
  if (formatInto(buffer.data(), buffer.size(), conversionText.c_str()) < 0) buffer[0] = 0;
  return GameValue(buffer.data());
}

// Why a write failed, in a few words, from the stream's error and the system's code.
RString WriteFailure(ArchiveStream &output)
{
  int error = output.GetError();
  char text[64];
  switch (error)
  {
  case StreamNoMemory: return "out of memory";
  case StreamPeerTookNothing: return "the peer took nothing";
  case StreamWaitTimedOut: return "the peer took nothing within the time-out";
  case StreamWaitFailed: return "the wait for the peer failed";
  case Platform::SocketConnReset: return "the connection was closed by the peer";
  case StreamIOFailed: break;
  default:
    snprintf(text, sizeof(text), "error %d", error);
    return text;
  }
  auto *file = dynamic_cast<ArchiveStreamWindowsFile *>(&output);
  uint32_t code = file ? file->_systemError : 0;
  switch (code)
  {
  case Platform::ErrorBrokenPipe:
  case 232:                                     // ERROR_NO_DATA: a pipe being closed
  case 233: return "the reading end is closed"; // ERROR_PIPE_NOT_CONNECTED
  case Platform::ErrorDiskFull:
  case 112: return "the disk is full"; // ERROR_DISK_FULL
  case Platform::ErrorAccessDenied: return "access denied";
  case 0: return file && Platform::IsValidFileHandle(file->_handle) ? "nothing was written" : "no output";
  default: snprintf(text, sizeof(text), "system error %u", unsigned(code)); return text;
  }
}

} // namespace

int RoundToInt(float value)
{
  if (std::isnan(value)) return 0;
  double whole = std::nearbyint(double(value));
  if (whole <= double(INT_MIN)) return INT_MIN;
  if (whole >= double(INT_MAX)) return INT_MAX;
  return int(whole);
}

GameValue Eoln(GameState *)
{
  return GameValue("\r\n");
}

// A write that fails is an error of the script, never lost without a word; the error
// also stays in the stream.
GameValue Write(GameState *state, const GameValue &stream, const GameValue &text)
{
  GdIOStream *s = GetIOStream(stream);
  RString bytes = text.GetString();
  if (!s || !s->_output || bytes.GetLength() == 0) return stream;
  int error = s->_output->DataExchange(const_cast<char *>(bytes.Data()), bytes.GetLength());
  if (error)
  {
    RString name = s->_name.IsEmpty() ? RString("the stream") : s->_name;
    RString message = RString(RString("Cannot write to ", name), RString(": ", WriteFailure(*s->_output)));
    state->SetEvalError(EvalForeign, message.Data());
  }
  return stream;
}

GameValue NumberInForm(GameState *state, const GameValue &number, const GameValue &format)
{
  double value = number.GetScalar();
  return InForm(state, format.GetString(), 512, false, 'f', [value](char *buffer, size_t size, const char *conversion) {
    return NumText::Format(buffer, size, conversion, value);
  });
}

GameValue TextInForm(GameState *state, const GameValue &text, const GameValue &format)
{
  RString value = text.GetString();
  return InForm(state, format.GetString(), value.GetLength() + 50, true, 's',
                [&value](char *buffer, size_t size, const char *conversion) {
                  return NumText::Format(buffer, size, conversion, value.Data());
                });
}

GameValue GetBuffer(GameState *, const GameValue &stream)
{
  GdIOStream *s = GetIOStream(stream);
  ArchiveStreamMemoryOut *memory = s ? dynamic_cast<ArchiveStreamMemoryOut *>(s->_output.Get()) : nullptr;
  if (!memory) return GameValue();
  // A zero byte ends the text.
  const char *data = memory->Data();
  uint32_t size = memory->Size();
  const void *zero = size ? memchr(data, 0, size) : nullptr;
  int length = zero ? int(static_cast<const char *>(zero) - data) : int(size);
  return GameValue(RString(data, length));
}

GameValue TellInput(GameState *, const GameValue &stream)
{
  GdIOStream *s = GetIOStream(stream);
  return GameValue(float(s && s->_input ? s->_input->Tell() : -1));
}

GameValue TellOutput(GameState *, const GameValue &stream)
{
  GdIOStream *s = GetIOStream(stream);
  return GameValue(float(s && s->_output ? s->_output->Tell() : -1));
}

namespace
{
/// Positions a seek may ask of a stream without a known end: whole numbers that a float
/// holds exactly.
constexpr double MaxUnboundedPosition = 16777216.0 * 16777216.0;

// Moves the stream to the position (from the start), rounded to the nearest whole number.
// On data of a known end (a file, a memory stream) the position lies from 0 to that end;
// one outside is an error of the script, and nothing moves: past the end a file would
// grow a gap of zero bytes as long as the number asked, and a memory stream would stop
// at its end without a word. Other streams (pipes, the console, connections) take a whole
// number from 0 up, and a seek they cannot do fails as the stream fails (`!`).
void SeekTo(GameState *state, const char *command, ArchiveStream &stream, float position)
{
  double whole = std::nearbyint(double(position)); // NaN stays NaN and is refused
  int64_t end = stream.End();
  double last = end >= 0 ? double(end) : MaxUnboundedPosition;
  if (whole >= 0 && whole <= last)
  {
    stream.Seek(int64_t(whole), 0);
    return;
  }
  char number[40], text[160];
  NumText::Format(number, sizeof(number), "%g", double(position));
  if (end >= 0)
    NumText::Format(text, sizeof(text), "%s: position %s is out of range: 0 to %.0f, the end of the %s", command,
                    number, last, dynamic_cast<ArchiveStreamMemory *>(&stream) ? "memory stream" : "file");
  else
    NumText::Format(text, sizeof(text), "%s: position %s is out of range: 0 to %.0f", command, number, last);
  state->SetEvalError(EvalForeign, text);
}
} // namespace

// Seeking leaves the look-ahead alone: characters already peeked come first.
GameValue SeekInput(GameState *state, const GameValue &stream, const GameValue &position)
{
  GdIOStream *s = GetIOStream(stream);
  if (s && s->_input) SeekTo(state, "seekInput", *s->_input, position.GetScalar());
  return GameValue();
}

GameValue SeekOutput(GameState *state, const GameValue &stream, const GameValue &position)
{
  GdIOStream *s = GetIOStream(stream);
  if (s && s->_output) SeekTo(state, "seekOutput", *s->_output, position.GetScalar());
  return GameValue();
}

// Measured on the output and moved on the input: on a file both share one file pointer,
// so the position stays where it was.
GameValue FileSize(GameState *, const GameValue &stream)
{
  GdIOStream *s = GetIOStream(stream);
  if (!s || !s->_input || !s->_output) return GameValue(-1.0f);
  int64_t position = s->_output->Tell();
  s->_input->Seek(0, 2);
  int64_t size = s->_output->Tell();
  s->_input->Seek(position, 0);
  return GameValue(float(size));
}

} // namespace StreamHandlers
