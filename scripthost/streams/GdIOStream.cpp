// The IOStream value, its type record and the look-ahead operations that parsing rests
// on.

#include "scripthost/streams/GdIOStream.hpp"

#include "scripthost/streams/StreamLimits.hpp"

#include <algorithm>
#include <cstring>

namespace
{
GameData *CreateIOStream(ParamArchive *)
{
  return new GdIOStreamV(new GdIOStream);
}
} // namespace

const GameTypeType GTypeIOStream{"IOStream",
                                 CreateIOStream,
                                 "@IOStream",
                                 "IOStream",
                                 "Handles various input/output streams, such as file, network, memory and console "
                                 "streams and also enables simple text file parsing",
                                 "KvScript:IOStream"};

const GameType &GdIOStreamV::GetType() const
{
  return GameIOStream;
}

GdIOStream *GetIOStream(const GameValue &value)
{
  GdIOStreamV *v = dynamic_cast<GdIOStreamV *>(value.GetData());
  return v ? v->_stream.GetRef() : nullptr;
}

RString GdIOStreamV::GetText() const
{
  GdIOStream *s = _stream.GetRef();
  if (!s) return RString();
  ArchiveStreamMemoryOut *ahead = s->_lookAhead.Get();
  if (!ahead || ahead->Size() == 0) return s->_name;
  const char *data = ahead->Data();
  int size = int(ahead->Size());
  int tested = std::max(s->_tested, 0);
  // Each piece ends early at a zero byte.
  auto piece = [data](int from, int length) {
    const void *zero = memchr(data + from, 0, size_t(length));
    return zero ? int(static_cast<const char *>(zero) - (data + from)) : length;
  };
  int first = piece(0, std::min({tested, size, StreamLimits::TextFormPiece}));
  int restLength = tested < size ? piece(tested, std::min(size - tested, StreamLimits::TextFormPiece)) : 0;
  RString text(s->_name, " \"(");
  text = RString(text, RString(data, first));
  text = RString(text, ")");
  if (restLength > 0) text = RString(text, RString(data + tested, restLength));
  return RString(text, "\"");
}

bool GdIOStreamV::IsEqualTo(const GameData *other) const
{
  const GdIOStreamV *v = dynamic_cast<const GdIOStreamV *>(other);
  if (!v || !v->_stream || !_stream) return false;
  return v->_stream->_input.Get() == _stream->_input.Get() && v->_stream->_output.Get() == _stream->_output.Get();
}

void GdIOStream::SetStreams(ArchiveStream *input, ArchiveStream *output)
{
  _input.Assign(input);
  _output.Assign(output);
}

char GdIOStream::Peek(int index)
{
  if (index < 0) return 0;
  if (!_lookAhead) _lookAhead = SharedBlockPtr<ArchiveStreamMemoryOut>::Make();
  _tested = std::max(_tested, index + 1);
  ArchiveStreamMemoryOut &ahead = *_lookAhead;
  if (uint32_t(index) < ahead.Size()) return ahead.Data()[index];
  if (!_input || _input->GetError()) return 0;
  while (uint32_t(index) >= ahead.Size())
  {
    char c;
    _input->DataExchange(&c, 1);
    if (_input->GetError()) return 0;
    if (ahead.DataExchange(&c, 1)) return 0; // the look-ahead cannot grow
  }
  return ahead.Data()[index];
}

bool GdIOStream::HoldsZeroByte(int index)
{
  return Peek(index) == 0 && index >= 0 && uint32_t(index) < _lookAhead->Size();
}

int GdIOStream::Take(int count, char *destination)
{
  if (count <= 0) count = std::max(count + _tested, 0);
  _tested = count < _tested ? _tested - count : 0;

  int delivered = 0;
  if (_lookAhead)
  {
    ArchiveStreamMemoryOut &ahead = *_lookAhead;
    int size = int(ahead.Size());
    int n = std::min(size, count);
    if (destination && n > 0)
    {
      memcpy(destination, ahead.Data(), size_t(n));
      destination += n;
      delivered = n;
    }
    if (n > 0)
    {
      memmove(ahead._buffer, ahead._buffer + n, size_t(size - n));
      ahead._size -= uint32_t(n);
      ahead._position = ahead._position > uint32_t(n) ? ahead._position - uint32_t(n) : 0;
    }
    count -= n;
  }
  if (!_input) return delivered;
  if (destination)
  {
    for (; count > 0; count--)
    {
      if (_input->DataExchange(destination, 1)) break;
      destination++;
      delivered++;
    }
  }
  else
    _input->Skip(count);
  return delivered;
}

bool GdIOStream::MatchPattern(const char *pattern, RString *errorText)
{
  RString anchored("^", pattern ? pattern : "");
  RegExp expression;
  expression.Compile(anchored);
  _tested = 0;
  // A pattern that does not compile keeps its own error ("Illegal nesting" ...).
  bool matched = expression._error == RegExpOK && expression.Exec(0, this);
  if (errorText && expression._errorText[0]) *errorText = RString(expression._errorText);
  if (matched) _tested = expression._groupEnd[0]._position - expression._groupStart[0]._position;
  return matched;
}
