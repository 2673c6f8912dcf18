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
  int size = s->AheadSize();
  if (size == 0) return s->_name;
  const char *data = s->AheadData();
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

GameData::EqualityKind GdIOStreamV::GetEqualityKey(std::string &key) const
{
  if (!_stream) return EqualityKeyOf(this, EqualityKind::EqualsNothing);
  AppendKeyBytes(key, _stream->_input.Get());
  AppendKeyBytes(key, _stream->_output.Get());
  return EqualityKeyOf(this, EqualityKind::Keyed);
}

void GdIOStream::SetStreams(ArchiveStream *input, ArchiveStream *output)
{
  _input.Assign(input);
  _output.Assign(output);
}

char *GdIOStream::GrowAhead(int more)
{
  ArchiveStreamMemoryOut &ahead = *_lookAhead;
  // The consumed characters make room when they are half of it or more: a character is
  // moved at most once for each character consumed, and the buffer stays within twice
  // what is unconsumed.
  if (_consumed > 0 && uint32_t(_consumed) >= ahead._size / 2)
  {
    memmove(ahead._buffer, ahead._buffer + _consumed, ahead._size - uint32_t(_consumed));
    ahead._size -= uint32_t(_consumed);
    ahead._position = ahead._size;
    _consumed = 0;
  }
  return ahead.Reserve(uint32_t(more));
}

char GdIOStream::Peek(int index)
{
  if (index < 0) return 0;
  if (!_lookAhead) _lookAhead = SharedBlockPtr<ArchiveStreamMemoryOut>::Make();
  _tested = std::max(_tested, index + 1);
  if (index < AheadSize()) return AheadData()[index];
  if (!_input || _input->GetError()) return 0;
  // Only what the index needs is asked for: the input hands out what it read ahead and
  // waits for no more than that.
  while (index >= AheadSize())
  {
    int more = index + 1 - AheadSize();
    char *room = AheadRoom(more);
    if (!room) return 0; // the look-ahead cannot grow
    // What the input read ahead is taken from it directly, as ReadSome would hand it out.
    InputBuffer *held = _input->_readAhead;
    int got = held && held->Held() > 0 ? held->Give(room, more) : _input->ReadSome(room, more);
    if (got <= 0) return 0;
    _lookAhead->_size += uint32_t(got);
    _lookAhead->_position = _lookAhead->_size;
  }
  return AheadData()[index];
}

namespace
{
// The index of the first carriage return, line feed or zero byte of n characters; n when
// there is none.
int LineStop(const char *data, int n)
{
  if (n <= 0) return 0;
  const char *end = data + n;
  for (int stop : {int('\n'), int('\r'), 0})
    if (const void *found = memchr(data, stop, size_t(end - data))) end = static_cast<const char *>(found);
  return int(end - data);
}
} // namespace

int GdIOStream::LineLength(int limit)
{
  if (!_lookAhead) _lookAhead = SharedBlockPtr<ArchiveStreamMemoryOut>::Make();
  int index = 0;
  for (;;)
  {
    index += LineStop(AheadData() + index, AheadSize() - index);
    if (index > limit) return -1;
    if (index < AheadSize()) break;
    int ready = 0;
    const char *next = _input ? _input->Ready(ready) : nullptr;
    if (next)
    {
      // What the input has ready, up to the stop character and at most past the limit.
      int n = std::max(std::min({LineStop(next, ready) + 1, ready, limit + 1 - index}), 1);
      char *room = AheadRoom(n);
      int got = room ? _input->ReadSome(room, n) : 0;
      if (got <= 0) break; // the look-ahead cannot grow: the line ends here
      _lookAhead->_size += uint32_t(got);
      _lookAhead->_position = _lookAhead->_size;
      continue;
    }
    // The input holds nothing: one more character as Peek reads it (it may wait).
    if (Peek(index) == 0 && index >= AheadSize()) break;
  }
  _tested = index;
  return index;
}

bool GdIOStream::HoldsZeroByte(int index)
{
  return Peek(index) == 0 && index >= 0 && index < AheadSize();
}

int GdIOStream::Take(int count, char *destination)
{
  if (count <= 0) count = std::max(count + _tested, 0);
  _tested = count < _tested ? _tested - count : 0;

  int delivered = 0;
  int n = std::min(AheadSize(), count);
  if (n > 0)
  {
    if (destination)
    {
      memcpy(destination, AheadData(), size_t(n));
      destination += n;
      delivered = n;
    }
    _consumed += n;
    if (AheadSize() == 0)
    {
      _lookAhead->Reset();
      _consumed = 0;
    }
    count -= n;
  }
  if (!_input) return delivered;
  if (destination)
  {
    for (int got; count > 0 && (got = _input->ReadSome(destination, count)) > 0; count -= got)
    {
      destination += got;
      delivered += got;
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
  return MatchExpression(expression, errorText);
}

bool GdIOStream::MatchExpression(RegExp &expression, RString *errorText)
{
  _tested = 0;
  // A pattern that does not compile keeps its own error ("Illegal nesting" ...).
  bool matched = expression._error == RegExpOK && expression.Exec(0, this);
  if (errorText && expression._errorText[0]) *errorText = RString(expression._errorText);
  if (matched) _tested = expression._groupEnd[0]._position - expression._groupStart[0]._position;
  return matched;
}
