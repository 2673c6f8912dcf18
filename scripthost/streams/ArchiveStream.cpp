// The base transfer helpers and the memory streams.

#include "scripthost/streams/ArchiveStream.hpp"

#include "scripthost/streams/StreamLimits.hpp"
#include "support/base/Fatal.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Implements skipping and one-byte reads on top of the virtual DataExchange, for streams that have
// nothing faster, and the streams over memory blocks. A memory input copies its text once and
// moves a position over it, while a memory output writes at its position and grows its buffer
// through Reserve. The code keeps the position at or below the size, and the unsigned subtractions
// of the two rely on that. An error, once set, stops further transfers until it is cleared.
int ArchiveStream::Skip(int count)
{
  int error = GetError();
  if (error) return error;
  char scratch[StreamLimits::SkipChunk];
  // Inputs overwrite the scratch bytes, but outputs send them, so they must be zero. The clamp
  // keeps a negative count from becoming a huge size.
  if (IsOutput()) memset(scratch, 0, size_t(std::min(std::max(count, 0), StreamLimits::SkipChunk)));
  int moved = 0;
  // Full chunks while more than one chunk is left, without looking at the results...
  while (count - moved > StreamLimits::SkipChunk)
  {
    // A count of 600 makes two full chunks here and leaves 88 bytes for the last transfer; a count
    // of 256 skips this loop.
    DataExchange(scratch, StreamLimits::SkipChunk);
    moved += StreamLimits::SkipChunk;
  }
  // ...then the last 1 to 256 bytes, unless a transfer failed.
  if (!GetError() && moved < count) DataExchange(scratch, count - moved);
  return GetError();
}

int ArchiveStream::ReadSome(char *buffer, int count)
{
  // A count of 0 returns 0 without setting an error.
  if (count <= 0 || GetError()) return 0;
  return DataExchange(buffer, 1) == StreamOK ? 1 : 0;
}

// --- read-ahead ----------------------------------------------------------------------------

InputBuffer::~InputBuffer()
{
  free(_data);
}

char *InputBuffer::Room()
{
  // After a failed allocation this stays null, Read uses the caller's buffer directly, and the
  // next call tries again.
  if (!_data) _data = static_cast<char *>(malloc(size_t(StreamLimits::ReadBufferSize)));
  return _data;
}

// --- memory ------------------------------------------------------------------------------

void ArchiveStreamMemory::Seek(int64_t offset, int origin)
{
  if (_error) return;
  // The low 32 bits are enough because the sums wrap: offset -10 from position 100 adds 4294967286
  // and gives 90.
  uint32_t low = uint32_t(uint64_t(offset));
  switch (origin)
  {
  case 0: _position = low; break;
  case 1: _position += low; break;
  case 2: _position = _size + low; break;
  default: return;
  }
  if (_position > _size) _position = _size;
}

ArchiveStreamMemoryIn::ArchiveStreamMemoryIn(const char *text)
{
  size_t length = text ? strlen(text) : 0;
  _buffer = static_cast<char *>(malloc(length + 1));
  if (!_buffer) FatalOutOfMemory(length + 1);
  memcpy(_buffer, text ? text : "", length + 1);
  _size = _capacity = uint32_t(length);
  // Marks the buffer as owned; the destructor frees it only then.
  _flag = true;
}

ArchiveStreamMemoryIn::~ArchiveStreamMemoryIn()
{
  if (_flag) free(_buffer);
}

int ArchiveStreamMemoryIn::DataExchange(void *buffer, int count)
{
  // An error stays until it is cleared, a short read's too.
  if (_error) return _error;
  uint32_t asked = uint32_t(std::max(count, 0));
  // The sum is taken in 64 bits so that it cannot wrap. With size 10, position 7 and 5 bytes
  // asked, 12 passes the size and 3 bytes are left to copy.
  uint32_t length = uint64_t(_position) + asked > _size ? _size - _position : asked;
  if (length == 0)
  {
    _error = StreamEndOfData;
    return _error;
  }
  memcpy(buffer, _buffer + _position, length);
  _position += length;
  if (length != asked)
  {
    _lastCount = int32_t(length);
    SetError(StreamShortTransfer);
  }
  return _error;
}

int ArchiveStreamMemoryIn::ReadSome(char *buffer, int count)
{
  if (_error || count <= 0) return 0;
  uint32_t left = _size - _position;
  if (left == 0)
  {
    _error = StreamEndOfData;
    return 0;
  }
  // Unlike in DataExchange, getting fewer bytes than asked is no error here.
  uint32_t n = std::min(uint32_t(count), left);
  memcpy(buffer, _buffer + _position, n);
  _position += n;
  return int(n);
}

const char *ArchiveStreamMemoryIn::Ready(int &count)
{
  count = _error ? 0 : int(std::min(_size - _position, uint32_t(0x7FFFFFFF)));
  return count > 0 ? _buffer + _position : nullptr;
}

int ArchiveStreamMemoryIn::Skip(int count)
{
  // A skip past the end moves nothing, and its error replaces one set earlier.
  if (count < 0 || uint64_t(_position) + uint32_t(count) > _size) _error = StreamIOFailed;
  if (!_error) _position += uint32_t(count);
  return _error;
}

ArchiveStreamMemoryOut::~ArchiveStreamMemoryOut()
{
  free(_buffer);
}

char *ArchiveStreamMemoryOut::Reserve(uint32_t more)
{
  uint64_t end = uint64_t(_size) + more;
  if (end > _capacity)
  {
    // With size 10 and 30 more bytes, the end is 40 and a capacity of 16 doubles to 64.
    uint64_t capacity = _capacity ? _capacity : StreamLimits::MemoryOutInitialCapacity;
    while (capacity < end) capacity *= 2;
    // The counts are 32-bit: a buffer that would pass 4 GB cannot grow.
    void *grown = capacity <= 0xFFFFFFFFu ? realloc(_buffer, size_t(capacity)) : nullptr;
    // A failed realloc leaves the old block valid, so the data written so far is kept.
    if (!grown)
    {
      _error = StreamNoMemory;
      return nullptr;
    }
    _buffer = static_cast<char *>(grown);
    _capacity = uint32_t(capacity);
  }
  // The pointer holds only until the next growth, which may move the buffer.
  return _buffer + _size;
}

int ArchiveStreamMemoryOut::DataExchange(void *buffer, int count)
{
  if (_error) return _error;
  if (count <= 0) return _error;
  // The end of the write, not the size, decides the growth: room after the position.
  uint64_t end = uint64_t(_position) + uint32_t(count);
  // With size 100, position 90 and count 30, the end is 120, so only 20 more bytes are reserved.
  if (end > _size && !Reserve(uint32_t(end - _size))) return _error;
  memcpy(_buffer + _position, buffer, size_t(count));
  _position += uint32_t(count);
  _size = std::max(_size, _position);
  return _error;
}
