/*
 * Gathers written bytes in a buffer and calls the virtual Flush through MakeRoom when they don't
 * fit. Write then looks at the room again, so one loop serves both a grown memory buffer and an
 * emptied file buffer. The file stream also flushes on a seek outside the filled bytes and on
 * Close, and stops writing after a failure.
 */
#include "El/QStream/QOStream.hpp"

#include "support/base/Fatal.hpp"
#include "support/platform/Files.hpp"

#include <algorithm>
#include <cstring>

QOStream::QOStream() : _buffer(new QIStreamBuffer(InitialBufferSize))
{
}

void QOStream::MakeRoom(int32_t needed)
{
  // Twice the buffer, doubled until it covers what is needed.
  int64_t want = int64_t(_writePos) + needed;
  // Starting from at least 1 keeps the doubling from sticking at 0. With 65536 bytes, 65000 used
  // and 100000 needed, 131072 falls short of 165000, so 262144 is asked for.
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
    // A file buffer doesn't grow: 200000 bytes into an empty one of 65536 go as three full parts
    // and one of 3392.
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
  // Keeping _length bytes rather than _writePos saves content beyond a position that was moved
  // back.
  _buffer->Realloc(size, _length);
}

void QOStrStream::SetPosition(int32_t position)
{
  _writePos = std::max(position, 0) - _bufferStart;
}

void QOFStream::Open(const char *name)
{
  if (_handle) Close();
  _fail = false;
  _error = LSNoError;
  _name = ReplaceChars(name, '/', '\\');
  // Cleared so that an older code isn't taken for this open's failure.
  Platform::SetLastFileError(0);
  GFileServerFunctions->PrepareForWrite(_name);
  _handle = GFileServerFunctions->OpenWriteHandle(_name);
  if (!GFileServerFunctions->IsHandleValid(_handle))
  {
    _handle = 0;
    _fail = true;
    uint32_t code = Platform::LastFileError();
    _error = code ? LSErrorFromWin32(code) : LSUnknownError;
  }
  _writePos = _filled = _bufferStart = _length = 0;
}

void QOFStream::SeekFile(int64_t position)
{
  if (!Platform::SeekFile(GFileServerFunctions->GetSystemHandle(_handle), position))
  {
    _fail = true;
    _error = LSErrorFromWin32(Platform::LastFileError());
  }
}

void QOFStream::Flush(int32_t size)
{
  if (_handle && !_fail && _filled > 0)
  {
    if (!Platform::WriteFileData(GFileServerFunctions->GetSystemHandle(_handle), _buffer->Data(), _filled))
    {
      _fail = true;
      _error = LSErrorFromWin32(Platform::LastFileError());
    }
  }
  // A caller that moved back inside the buffer left the file pointer past the new start.
  bool moved = _writePos != _filled;
  // With 100 bytes filled and the position moved back to 40, 100 are written but the start
  // advances by 40, and the seek lets later bytes overwrite from there.
  _bufferStart += _writePos;
  if (moved && _handle && !_fail) SeekFile(_bufferStart);
  _writePos = _filled = 0;
}

void QOFStream::SetPosition(int32_t position)
{
  if (position >= _bufferStart && position <= _bufferStart + _filled)
  {
    _writePos = position - _bufferStart;
    return;
  }
  Flush(_buffer->GetSize());
  _bufferStart = position;
  if (_handle && !_fail) SeekFile(position);
}

int QOFStream::Close()
{
  if (!_handle) return 0;
  // Flushed before _fail is tested, so a failed last write leads to discarding.
  Flush(_buffer->GetSize());
  if (_fail) GFileServerFunctions->DiscardWriteHandle(_name, _handle);
  else if (!GFileServerFunctions->CloseFileHandle(_name, _handle))
  {
    _fail = true;
    if (_error == LSNoError) _error = LSErrorFromWin32(Platform::LastFileError());
  }
  _length = _writePos = _filled = _bufferStart = 0;
  _handle = 0;
  return _fail ? 0 : 1;
}

void QOFStream::Discard()
{
  if (!_handle) return;
  GFileServerFunctions->DiscardWriteHandle(_name, _handle);
  _length = _writePos = _filled = _bufferStart = 0;
  _handle = 0;
}
