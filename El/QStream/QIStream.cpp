/*
 * Serves bytes from the current piece and fetches another when it runs out. NextPiece and Read ask
 * the virtual ReadBuffer for the piece at the stream position, then work out the read position
 * inside it; a piece that doesn't reach past that position means the end. The memory stream keeps
 * its content in one piece, and the line-splitting stream hands out parts of that same buffer.
 */
#include "El/QStream/QIStream.hpp"

#include "El/QStream/QOStream.hpp"
#include "support/base/Fatal.hpp"

#include <algorithm>
#include <cstring>
#include <new>

namespace
{

/// Zero-filled bytes; a failed allocation ends the program.
char *AllocBytes(int32_t size)
{
  if (size <= 0) return nullptr;
  char *data = new (std::nothrow) char[size_t(size)]();
  if (!data) FatalOutOfMemory(size_t(size));
  return data;
}

} // namespace

QIStreamBuffer::QIStreamBuffer(int32_t size) : _data(AllocBytes(size)), _size(size > 0 ? size : 0)
{
}

QIStreamBuffer::~QIStreamBuffer()
{
  delete[] _data;
  _data = nullptr;
  _size = 0;
}

void QIStreamBuffer::Realloc(int32_t newSize, int32_t keep)
{
  if (newSize < 0) newSize = 0;
  if (newSize == _size) return;
  char *data = AllocBytes(newSize);
  if (keep > 0) memcpy(data, _data, size_t(std::min({keep, newSize, _size})));
  delete[] _data;
  _data = data;
  _size = newSize;
}

bool QIStream::NextPiece()
{
  // Taken before _piece is replaced, because TellG depends on the old start. Position 4106 in a
  // new piece starting at 4096 gives read position 10.
  int64_t position = TellG();
  _piece = ReadBuffer(_piece, position);
  _readPos = int32_t(position - _piece.start);
  if (_readPos >= 0 && _readPos < _piece.length) return true;
  _eof = true;
  return false;
}

int32_t QIStream::Read(void *destination, int32_t count)
{
  char *out = static_cast<char *>(destination);
  int32_t done = 0;
  while (done < count)
  {
    int32_t available = _piece.length - _readPos;
    if (available <= 0)
    {
      int64_t position = TellG();
      _piece = ReadBuffer(_piece, position);
      _readPos = int32_t(position - _piece.start);
      available = _piece.length - _readPos;
      if (available <= 0 || _readPos < 0) break;
    }
    int32_t n = std::min(available, count - done);
    memcpy(out + done, _piece._buffer->Data() + _readPos, size_t(n));
    _readPos += n;
    done += n;
  }
  if (done < count)
  {
    _eof = true;
    if (done > 0) _fail = true;
  }
  return done;
}

void QIStream::SeekG(int64_t position)
{
  int64_t size = GetDataSize();
  if (position > size) position = size;
  if (position < 0) position = 0;
  // The end of the piece counts as inside, so a seek there keeps the flags and leaves fetching to
  // the next read.
  if (position >= _piece.start && position <= _piece.start + _piece.length)
  {
    _readPos = int32_t(position - _piece.start);
    return;
  }
  _piece.start = position;
  _piece.length = 0;
  _readPos = 0;
  _fail = false;
  _eof = false;
}

void QIStream::SetBuffer(QIStreamBuffer *buffer)
{
  _piece = QIStreamPiece(buffer, 0, buffer ? buffer->GetSize() : 0);
}

int32_t QIStream::CopyTo(QOStream &out)
{
  char block[4096];
  int32_t position = out.TellP();
  // A short Read raises a flag and ends the loop: 5000 bytes go as 4096 and 904, the second read
  // setting both flags.
  while (!_eof && !_fail)
  {
    int32_t n = Read(block, sizeof(block));
    if (n > 0) position = out.Write(block, n);
  }
  return position;
}

void CopyStream(QIStream &in, QOStream &out)
{
  in.CopyTo(out);
}

void QIStrStream::Init(const void *data, int32_t size)
{
  if (size < 0) size = 0;
  _piece = QIStreamPiece(new QIStreamBufferTemp(data, size), 0, size);
  _readPos = 0;
  _fail = _eof = false;
}

void QIStrStream::Init(const QOStrStream &written)
{
  _piece = QIStreamPiece(written.GetBuffer(), 0, written.GetLength());
  _readPos = 0;
  _fail = _eof = false;
}

QIPreprocessedStream::QIPreprocessedStream(QIStrStream *inner) : _inner(inner)
{
  if (_inner) _cache = _inner->CurrentPiece();
}

QIPreprocessedStream::~QIPreprocessedStream()
{
  delete _inner;
}

QIStreamPiece QIPreprocessedStream::ReadBuffer(QIStreamPiece &current, int64_t position)
{
  if (!_inner) return QIStreamPiece::Empty(position);
  if (position != _next) return QIStreamPiece::Empty(position);
  // The line number moves on when the piece after a newline is asked for, so the newline itself
  // still counts to the line it ends.
  if (_newLinePending)
  {
    _line++;
    _newLinePending = false;
  }
  int64_t available = _cache.start + _cache.length - position;
  if (available <= 0)
  {
    _cache = _inner->ReadBuffer(_cache, position);
    available = std::max<int64_t>(0, _cache.start + _cache.length - position);
  }
  int64_t from = position - _cache.start;
  if (from < 0) return QIStreamPiece::Empty(position);
  const char *bytes = _cache._buffer ? _cache._buffer->Data() : nullptr;
  int64_t end = from + available;
  for (int64_t i = from; i < end; i++)
  {
    if (bytes[i] == '\n')
    {
      _newLinePending = true;
      _next = _cache.start + i + 1;
      // The piece keeps the cache's start and is cut after the newline: for "ab\ncd" the first has
      // length 3, the next length 5 with reading resumed at offset 3.
      return QIStreamPiece(_cache._buffer.GetRef(), _cache.start, int32_t(i + 1));
    }
  }
  _next = _cache.start + end;
  return QIStreamPiece(_cache._buffer.GetRef(), _cache.start, int32_t(end));
}
