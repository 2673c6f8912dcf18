#pragma once
// Buffered input byte streams.
//
// A stream holds one piece of its content at a time: a reference-counted block of bytes
// with the stream position of its first byte and the count of valid bytes. Bytes are read
// straight out of the piece; when it is used up, the virtual ReadBuffer is asked for the
// piece that holds the next position. Pieces may be shared between streams.

#include "El/QStream/LSError.hpp"
#include "support/base/RString.hpp"
#include "support/base/RefCount.hpp"

#include <cstdint>
#include <utility>

class QOStream;
class QOStrStream;

/// A reference-counted block of bytes. Blocks are zero-filled when allocated, so bytes
/// that were never written read as 0 rather than as stale memory.
class QIStreamBuffer : public RefCount
{
protected:
  char *_data;
  int32_t _size;

public:
  QIStreamBuffer() : _data(nullptr), _size(0) {}
  explicit QIStreamBuffer(int32_t size);
  ~QIStreamBuffer() override;
  QIStreamBuffer(const QIStreamBuffer &) = delete;
  QIStreamBuffer &operator=(const QIStreamBuffer &) = delete;

  /// Changes the size to newSize, keeping the first `keep` bytes (none when keep <= 0).
  void Realloc(int32_t newSize, int32_t keep);

  char *Data() const { return _data; }
  int32_t GetSize() const { return _size; }
};

/// A buffer over an outside block, which it never copies and never frees.
class QIStreamBufferTemp : public QIStreamBuffer
{
public:
  QIStreamBufferTemp(const void *data, int32_t size)
  {
    _data = static_cast<char *>(const_cast<void *>(data));
    _size = size;
  }
  ~QIStreamBufferTemp() override
  {
    _data = nullptr;
    _size = 0;
  }
};

/// One page of a file, of the current file server's page size (size 0 when the memory
/// could not be had). Every live page is linked into one global list.
class QIStreamBufferPage : public QIStreamBuffer
{
  QIStreamBufferPage *_prev = nullptr;
  QIStreamBufferPage *_next = nullptr;
  friend struct PageList;

public:
  QIStreamBufferPage();
  ~QIStreamBufferPage() override;

  /// The number of pages alive now.
  static int LiveCount();
};

/// One piece of stream content: bytes [0, length) of the buffer stand at stream
/// positions [start, start + length).
struct QIStreamPiece
{
  Ref<QIStreamBuffer> _buffer;
  int64_t start = 0;
  int32_t length = 0;

  QIStreamPiece() = default;
  QIStreamPiece(QIStreamBuffer *buffer, int64_t s, int32_t len) : _buffer(buffer), start(s), length(len) {}
  /// An empty piece at a position.
  static QIStreamPiece Empty(int64_t position) { return QIStreamPiece(nullptr, position, 0); }
};

/// Whoever asks for a range to be made ready and wants to hear when it is.
class RequestableObject
{
public:
  virtual ~RequestableObject() {}
  /// `value` is the value handed over with the request; reason 0 means done.
  virtual void RequestDone(int32_t value, int reason) = 0;
};

class QIStream
{
protected:
  QIStreamPiece _piece;
  int32_t _readPos = 0;
  bool _fail = false;
  bool _eof = false;
  LSError _error = LSNoError;

public:
  QIStream() = default;
  QIStream(const QIStream &) = delete;
  QIStream &operator=(const QIStream &) = delete;
  virtual ~QIStream() {}

  /// The piece that holds `position`. Implementations over file content release the
  /// caller's current piece first, so that a stream never holds two pieces at once.
  virtual QIStreamPiece ReadBuffer(QIStreamPiece &current, int64_t position) = 0;
  /// Asks the source to make a range ready; `value` goes back to the request object when
  /// it is, `second` is handed to the file server unchanged.
  virtual bool RequestRange(RequestableObject *request, int32_t value, int32_t second, int64_t position,
                            int32_t size) = 0;
  /// Advice that `count` bytes will be read from the current position.
  virtual void PrefetchAhead(int32_t count) {}
  virtual int64_t GetDataSize() const = 0;
  /// Source file name and line of what is read now.
  virtual std::pair<RString, int> GetSourceLocation() const { return {RString(), 1}; }
  virtual void SetSourceLocation(const RString &name, int line) {}

  /// The next byte as 0-255, or -1 at the end.
  int Get()
  {
    if (_readPos < _piece.length) return static_cast<unsigned char>(_piece._buffer->Data()[_readPos++]);
    if (!NextPiece()) return -1;
    return static_cast<unsigned char>(_piece._buffer->Data()[_readPos++]);
  }
  /// Steps back over the byte the last Get returned; nothing at the start of a piece.
  void UnGet()
  {
    if (_readPos > 0) _readPos--;
  }
  /// Copies up to count bytes and returns how many were copied. A read that gets part
  /// of what it asked for sets both the end and the fail flag; one that gets nothing
  /// only reaches the end.
  int32_t Read(void *destination, int32_t count);
  /// Moves to a position (clamped to the size). Inside the current piece the flags stay;
  /// elsewhere both are cleared and the next read fetches the piece there.
  void SeekG(int64_t position);
  int64_t TellG() const { return _piece.start + _readPos; }
  bool Eof() const { return _eof; }
  bool Fail() const { return _fail; }
  LSError GetError() const { return _error; }
  /// Fetches the piece for the current position; false (and the end flag) when there is
  /// no byte there.
  bool NextPiece();
  /// The whole buffer becomes the current piece; the read position stays.
  void SetBuffer(QIStreamBuffer *buffer);
  /// Pumps the rest of the stream into `out` in blocks of 4096 bytes until the end or a
  /// failure; returns the output position after the last write.
  int32_t CopyTo(QOStream &out);

  const QIStreamPiece &CurrentPiece() const { return _piece; }
};

/// Copies all the input holds into the output in blocks of 4096 bytes (QIStream::CopyTo).
void CopyStream(QIStream &in, QOStream &out);

/// Reads a memory block, which must outlive the stream; it is never copied.
class QIStrStream : public QIStream
{
public:
  QIStrStream() = default;
  QIStrStream(const void *data, int32_t size) { Init(data, size); }
  /// Reads back what an output stream in memory holds, without a copy.
  explicit QIStrStream(const QOStrStream &written) { Init(written); }

  void Init(const void *data, int32_t size);
  void Init(const QOStrStream &written);

  QIStreamPiece ReadBuffer(QIStreamPiece &current, int64_t position) override { return current; }
  bool RequestRange(RequestableObject *, int32_t, int32_t, int64_t, int32_t) override { return true; }
  int64_t GetDataSize() const override { return _piece.length; }
};

/// Hands out the text of an inner memory stream in pieces that end at line ends, and
/// keeps the source name and the number of the line being read (1-based). Only
/// sequential reading is served: a seek elsewhere makes the stream read as ended.
class QIPreprocessedStream : public QIStream
{
  QIStrStream *_inner;
  QIStreamPiece _cache;
  RString _sourceName;
  int32_t _line = 1;
  bool _newLinePending = false;
  int64_t _next = 0; ///< where the last piece handed out ends: the only position served

public:
  /// Takes ownership of the inner stream (may be null).
  explicit QIPreprocessedStream(QIStrStream *inner);
  ~QIPreprocessedStream() override;

  QIStreamPiece ReadBuffer(QIStreamPiece &current, int64_t position) override;
  bool RequestRange(RequestableObject *request, int32_t value, int32_t second, int64_t position,
                    int32_t size) override
  {
    return _inner ? _inner->RequestRange(request, value, second, position, size) : true;
  }
  int64_t GetDataSize() const override { return _inner ? _inner->GetDataSize() : 0; }
  std::pair<RString, int> GetSourceLocation() const override { return {_sourceName, _line}; }
  void SetSourceLocation(const RString &name, int line) override
  {
    _sourceName = name;
    _line = line;
  }
};
