#pragma once
// Buffered output byte streams. Bytes are collected in one reference-counted buffer and
// handed on through the virtual Flush when it is full: a memory stream grows its buffer,
// a file stream writes it out and starts again at its beginning.

#include "El/QStream/FileServer.hpp"
#include "El/QStream/QIStream.hpp"

#include <cstdint>

class QOStream
{
protected:
  Ref<QIStreamBuffer> _buffer;
  int32_t _writePos = 0;    ///< inside the buffer
  int32_t _filled = 0;      ///< highest position written inside the buffer
  int32_t _bufferStart = 0; ///< stream position of the buffer's first byte
  int32_t _length = 0;      ///< highest stream position written: the stream's size

  /// Grows (memory) or empties (file) the buffer until `needed` bytes fit from the write
  /// position.
  void MakeRoom(int32_t needed);

public:
  static constexpr int32_t InitialBufferSize = 0x10000;

  QOStream();
  QOStream(const QOStream &) = delete;
  QOStream &operator=(const QOStream &) = delete;
  virtual ~QOStream() {}

  virtual int Close() { return 0; }
  virtual bool IsFailed() const { return false; }
  /// Called when the buffer is full; `size` is the buffer size asked for.
  virtual void Flush(int32_t size) = 0;
  virtual void SetPosition(int32_t position) = 0;

  /// Writes one byte; returns the new stream position.
  int32_t Put(char c)
  {
    if (_writePos >= _buffer->GetSize())
    {
      MakeRoom(1);
      if (_writePos >= _buffer->GetSize()) return TellP();
    }
    _buffer->Data()[_writePos++] = c;
    if (_writePos > _filled) _filled = _writePos;
    if (_bufferStart + _writePos > _length) _length = _bufferStart + _writePos;
    return _bufferStart + _writePos;
  }
  /// Writes count bytes; returns the new stream position.
  int32_t Write(const void *data, int32_t count);
  /// Writes a zero-terminated text without its terminator.
  QOStream &operator<<(const char *text);
  int32_t TellP() const { return _bufferStart + _writePos; }

  int32_t GetLength() const { return _length; }
  QIStreamBuffer *GetBuffer() const { return _buffer.GetRef(); }
  /// Empties the stream: position, size and high-water marks back to 0; the buffer
  /// stays allocated.
  void Reset() { _writePos = _filled = _bufferStart = _length = 0; }
};

/// Everything in memory: the buffer is the whole stream and grows by doubling.
class QOStrStream : public QOStream
{
public:
  void Flush(int32_t size) override;
  /// No bound is checked: later writes grow the buffer as far as needed (a negative
  /// position counts as 0).
  void SetPosition(int32_t position) override;

  /// The bytes written so far (GetLength() of them); write a 0 byte with Put first to
  /// use them as a text.
  const char *Str() const { return _buffer->Data(); }
};

/// Writes to a file opened through the current file server. The file's old content stays
/// whole until Close has written everything; a stream that failed leaves it untouched.
class QOFStream : public QOStream
{
  QFileHandle _handle = 0;
  bool _fail = false;
  LSError _error = LSNoError;
  RString _name;

  void SeekFile(int64_t position);

public:
  QOFStream() = default;
  explicit QOFStream(const char *name) { Open(name); }
  ~QOFStream() override { Close(); }

  /// Opens a file for writing ('/' separators are taken as '\\').
  void Open(const char *name);
  /// Writes what is buffered and closes the file: its new content takes the place of
  /// the old one unless the stream failed. Returns the close result: 1 when the
  /// content is in place, 0 when the stream failed or no file was open.
  int Close() override;
  /// Closes the file and throws away what was written: the old content stays.
  void Discard();
  bool IsFailed() const override { return _fail; }
  LSError GetError() const { return _error; }
  void Flush(int32_t size) override;
  void SetPosition(int32_t position) override;
};
