/*
 * Serves bytes to streams in pieces. A stream asks its content for the piece around a position and
 * gets back a buffer, its start and its valid length; memory blocks, disk files and windows differ
 * in how they make that piece, a window by shifting the position and asking its base. An empty
 * piece is ambiguous on its own, so the data source stream compares the position with the content
 * size to tell a read error from the end. Opening a file stream replaces its content and clears
 * the fail flag only once a readable source is in place.
 */
#include "El/QStream/FileBuffer.hpp"

#include "El/QStream/QOStream.hpp"
#include "support/base/AppFrame.hpp"
#include "support/platform/Files.hpp"

#include <algorithm>
#include <cstring>

// A piece may start before the wanted position, so the copy begins inside it: for position 5000
// and a 4096-byte piece starting at 4096, `from` is 904 and 3192 bytes can be taken before the
// next piece is needed.
int32_t IFileBuffer::Read(void *destination, int64_t position, int32_t count)
{
  char *out = static_cast<char *>(destination);
  int32_t done = 0;
  QIStreamPiece piece;
  while (done < count)
  {
    int64_t at = position + done;
    piece = ReadBuffer(piece, at);
    int64_t from = at - piece.start;
    int64_t available = piece.length - from;
    // A piece with no byte at `at` would add nothing to `done`, so stopping here also keeps the
    // loop from running forever.
    if (from < 0 || available <= 0) break;
    int32_t n = int32_t(std::min<int64_t>(available, count - done));
    memcpy(out + done, piece._buffer->Data() + from, size_t(n));
    done += n;
  }
  return done;
}

QIStreamPiece FileBufferError::ReadBuffer(QIStreamPiece &current, int64_t position)
{
  current._buffer.Free();
  return QIStreamPiece::Empty(position);
}

QIStreamPiece FileBufferMemory::ReadBuffer(QIStreamPiece &current, int64_t position)
{
  current._buffer.Free();
  int64_t size = GetSize();
  if (position < 0 || position >= size) return QIStreamPiece::Empty(position);
  int32_t n = int32_t(std::min<int64_t>(size - position, MaxPiece));
  auto *buffer = new QIStreamBuffer(n);
  memcpy(buffer->Data(), _buffer.Data() + position, size_t(n));
  return QIStreamPiece(buffer, position, n);
}

QIStreamPiece FileBufferFromMemory::ReadBuffer(QIStreamPiece &current, int64_t position)
{
  current._buffer.Free();
  if (position < 0 || position >= _size) return QIStreamPiece::Empty(position);
  int32_t n = int32_t(_size - position);
  return QIStreamPiece(new QIStreamBufferTemp(_data + position, n), position, n);
}

// Over a base of 100 bytes, offset 80 and size 50 become 80 and 20; offset 200 becomes 100 with
// size 0. The offset must be clipped first, because the limit on the size is computed from it.
FileBufferSub::FileBufferSub(IFileBuffer *base, uint32_t offset, uint32_t size) : _base(base)
{
  int64_t baseSize = base ? base->GetSize() : 0;
  _offset = uint32_t(std::min<int64_t>(offset, baseSize));
  _size = uint32_t(std::min<int64_t>(size, baseSize - _offset));
}

const char *FileBufferSub::GetData() const
{
  const char *data = _base->GetData();
  return data ? data + _offset : nullptr;
}

QIStreamPiece FileBufferSub::ReadBuffer(QIStreamPiece &current, int64_t position)
{
  QIStreamPiece piece = _base->ReadBuffer(current, std::clamp<int64_t>(position, 0, _size) + _offset);
  // The base piece may begin before the window and run past its end. With offset 100, size 50 and
  // a base piece covering 0 to 4096, the result starts at -100 with length 150, so it ends at 50,
  // the window's size.
  int64_t length = std::min<int64_t>(int64_t(_offset) + _size - piece.start, piece.length);
  return QIStreamPiece(piece._buffer.GetRef(), piece.start - _offset, int32_t(std::max<int64_t>(length, 0)));
}

namespace
{
/// Clips a range to a content of `size` bytes.
void ClipRange(int64_t &position, int64_t &size, int64_t contentSize)
{
  position = std::clamp<int64_t>(position, 0, contentSize);
  size = std::clamp<int64_t>(size, 0, contentSize - position);
}
} // namespace

bool FileBufferSub::RequestRange(RequestableObject *request, int32_t value, int32_t second, int64_t position,
                                 int32_t size)
{
  int64_t n = size;
  ClipRange(position, n, _size);
  return _base->RequestRange(request, value, second, position + _offset, int32_t(n));
}

void FileBufferSub::Prefetch(int64_t position, int64_t size)
{
  ClipRange(position, size, _size);
  _base->Prefetch(position + _offset, size);
}

FileBufferLoading::FileBufferLoading(const char *name, bool regularOnly) : _name(name)
{
  QFileHandle handle = regularOnly ? GFileServerFunctions->OpenRegularReadHandle(name)
                                   : GFileServerFunctions->OpenReadHandle(name);
  if (GFileServerFunctions->IsHandleValid(handle))
  {
    _handle = handle;
    _size = GFileServerFunctions->GetFileSize(handle);
  }
}

FileBufferLoading::~FileBufferLoading()
{
  if (GFileServerFunctions->IsHandleValid(_handle)) GFileServerFunctions->CloseFileHandle(_name, _handle);
}

const char *FileBufferLoading::GetData() const
{
  ::Fail("Cannot return data");
  return nullptr;
}

QIStreamPiece FileBufferLoading::ReadBuffer(QIStreamPiece &current, int64_t position)
{
  current._buffer.Free();
  int64_t page = GFileServerFunctions->GetPageSize();
  if (page <= 0) page = 4096;
  // With 4096-byte pages and a file of 10000 bytes, position 9000 gives page start 8192 and a
  // request for the remaining 1808 bytes.
  int64_t at = std::clamp<int64_t>(position, 0, _size);
  int64_t pageStart = at - at % page;
  if (pageStart >= _size) return QIStreamPiece::Empty(pageStart);
  return GFileServerFunctions->ReadBlock(_handle, pageStart, int32_t(std::min<int64_t>(_size - pageStart, page)));
}

bool FileBufferLoading::RequestRange(RequestableObject *request, int32_t value, int32_t second, int64_t position,
                                     int32_t size)
{
  int64_t n = size;
  ClipRange(position, n, _size);
  return GFileServerFunctions->RequestRange(request, value, second, _handle, position, int32_t(n));
}

void FileBufferLoading::Prefetch(int64_t position, int64_t size)
{
  ClipRange(position, size, _size);
  // Doubling keeps the chunk a multiple of the page size: 4096 grows to 32768, and 70000 bytes go
  // out as two such chunks and one of 4464. The null request means that nobody is told when they
  // finish.
  int64_t chunk = std::max<int32_t>(GFileServerFunctions->GetPageSize(), 1);
  while (chunk < 32768) chunk *= 2;
  for (; size >= chunk; position += chunk, size -= chunk)
    GFileServerFunctions->RequestRange(nullptr, 0, 1, _handle, position, int32_t(chunk));
  if (size > 0) GFileServerFunctions->RequestRange(nullptr, 0, 1, _handle, position, int32_t(size));
}

void QIStreamDataSource::AttachBuffer(IFileBuffer *content)
{
  DropPiece();
  _source = content;
}

void QIStreamDataSource::DropPiece()
{
  _piece = QIStreamPiece();
  _readPos = 0;
}

QIStreamPiece QIStreamDataSource::ReadBuffer(QIStreamPiece &current, int64_t position)
{
  if (!_source)
  {
    current._buffer.Free();
    return QIStreamPiece::Empty(position);
  }
  QIStreamPiece piece = _source->ReadBuffer(current, position);
  // A failed disk read at 4096 in a file of 10000 bytes gives a piece of length 0 and counts as an
  // error; an empty answer at 10000 is the end.
  int64_t from = position - piece.start;
  if ((from < 0 || from >= piece.length) && position < _source->GetSize())
  {
    // The content is there but could not be read: an error, not the end.
    _fail = true;
    _error = LSDiskError;
  }
  return piece;
}

void QIFStream::Open(const char *name, uint32_t start, uint32_t size)
{
  OpenContent(name, start, size, false);
}

void QIFStream::OpenRegularFile(const char *name)
{
  OpenContent(name, 0, QFileRest, true);
}

void QIFStream::OpenContent(const char *name, uint32_t start, uint32_t size, bool regularOnly)
{
  _fail = true;
  _eof = false;
  _error = LSNoError;
  DropPiece();
  // Cleared so that a code found after a failed open does not stem from an earlier call. If it is
  // still 0 then, LSNoSuchFile is reported.
  Platform::SetLastFileError(0);
  Ref<IFileBuffer> file = new FileBufferLoading(name, regularOnly);
  if (file->IsError())
  {
    uint32_t code = Platform::LastFileError();
    _error = code ? LSErrorFromWin32(code) : LSNoSuchFile;
    _source = new FileBufferError();
    return;
  }
  // The window holds its own reference to the file, which therefore stays open after the local
  // `file` goes.
  if (start > 0 || size < file->GetSize()) _source = new FileBufferSub(file.GetRef(), start, size);
  else _source = file;
  _fail = false;
}

void QIFStream::Close()
{
  DropPiece();
  _source.Free();
}

namespace
{
bool EqualNoCase(const char *a, const char *b)
{
  for (;; a++, b++)
  {
    char x = *a, y = *b;
    if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
    if (x != y) return false;
    if (!x) return true;
  }
}
} // namespace

bool QIFileServerFunctions::CopyFile(const char *source, const char *destination)
{
  if (!source || !destination) return false;
  if (EqualNoCase(source, destination)) return true;
  QIFStream in;
  in.Open(source);
  if (in.Fail()) return false; // nothing to copy: the destination stays as it was
  QOFStream out;
  out.Open(destination);
  if (out.IsFailed()) return false;
  in.CopyTo(out);
  // The last block of a copy is usually short, which sets the fail flag of a read; a
  // read error is told apart by its error code and by the position it stopped at.
  if (in.GetError() != LSNoError || in.TellG() != in.GetDataSize())
  {
    out.Discard();
    return false;
  }
  // The result of closing the output decides success, so a failure reported only at that point
  // still fails the copy.
  bool ok = out.Close() != 0;
  in.Close();
  return ok;
}
