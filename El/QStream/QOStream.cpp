#include "El/QStream/QOStream.hpp"

#include "support/Fatal.hpp"

#include <algorithm>
#include <cstring>

QOStream::QOStream() : _buffer(new QIStreamBuffer(InitialBufferSize))
{
}

void QOStream::MakeRoom(int32_t needed)
{
  // Twice the buffer, doubled until it covers what is needed.
  int64_t want = int64_t(_writePos) + needed;
  int64_t size = std::max<int64_t>(_buffer->GetSize(), 1) * 2;
  while (size < want) size *= 2;
  if (size > INT32_MAX) FatalOutOfMemory(size_t(size));
  Flush(int32_t(size));
}

int32_t QOStream::Write(const void *data, int32_t count)
{
  const char *bytes = static_cast<const char *>(data);
  while (count > 0)
  {
    if (int64_t(_writePos) + count > _buffer->GetSize()) MakeRoom(count);
    int32_t n = std::min(count, _buffer->GetSize() - _writePos);
    if (n <= 0) break; // a flush that made no room: nothing more can go in
    memcpy(_buffer->Data() + _writePos, bytes, size_t(n));
    _writePos += n;
    if (_writePos > _filled) _filled = _writePos;
    bytes += n;
    count -= n;
  }
  if (_bufferStart + _writePos > _length) _length = _bufferStart + _writePos;
  return _bufferStart + _writePos;
}

QOStream &QOStream::operator<<(const char *text)
{
  if (text) Write(text, int32_t(strlen(text)));
  return *this;
}

void QOStrStream::Flush(int32_t size)
{
  _buffer->Realloc(size, _length);
}

void QOStrStream::SetPosition(int32_t position)
{
  _writePos = std::max(position, 0) - _bufferStart;
}
