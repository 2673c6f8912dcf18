#pragma once
// The content that file streams read, as reference-counted objects: the whole content in
// memory, a window on another content, a file read page by page through the current file
// server, or the placeholder for content that could not be opened. QIStreamDataSource
// reads any of them; QIFStream opens files, or parts of them.

#include "El/QStream/FileServer.hpp"
#include "El/QStream/QIStream.hpp"
#include "support/base/RString.hpp"
#include "support/base/RefCount.hpp"

#include "support/base/Fatal.hpp"

#include <cstdint>
#include <new>

/// Size argument meaning "the rest of the file".
constexpr uint32_t QFileRest = 0xFFFFFFFE;

/// Value-initialised elements; a failed allocation ends the program.
template <class T>
T *AllocateBufferElements(int32_t n)
{
  if (n <= 0) return nullptr;
  T *data = new (std::nothrow) T[size_t(n)]();
  if (!data) FatalOutOfMemory(size_t(n) * sizeof(T));
  return data;
}

/// A reference-counted block of elements.
template <class T>
class Buffer : public RefCount
{
  int32_t _size = 0;
  T *_data = nullptr;

public:
  Buffer() = default;
  explicit Buffer(int32_t size);
  ~Buffer() override
  {
    delete[] _data;
    _data = nullptr;
    _size = 0;
  }
  Buffer(const Buffer &) = delete;
  Buffer &operator=(const Buffer &) = delete;

  float GetMemoryUsed() const override { return float(_size); }
  T *Data() const { return _data; }
  int32_t Size() const { return _size; }
};

template <class T>
Buffer<T>::Buffer(int32_t size) : _size(size > 0 ? size : 0), _data(AllocateBufferElements<T>(size))
{
}

class IFileBuffer : public RefCount
{
public:
  virtual bool IsError() const = 0;
  /// The whole content in memory, or null when it is not held there.
  virtual const char *GetData() const = 0;
  virtual int64_t GetSize() const = 0;
  /// The piece that holds `position`. The caller's current piece is released first, so
  /// a stream never holds two pieces at once.
  virtual QIStreamPiece ReadBuffer(QIStreamPiece &current, int64_t position) = 0;
  virtual bool RequestRange(RequestableObject *request, int32_t value, int32_t second, int64_t position,
                            int32_t size) = 0;
  virtual void Prefetch(int64_t position, int64_t size) = 0;
  /// Copies count bytes from a position; returns the number copied (fewer when the
  /// content ends or a piece yields nothing).
  virtual int32_t Read(void *destination, int64_t position, int32_t count);
  virtual bool TestArgument(int32_t value) const { return false; }
  virtual QFileHandle GetFileHandle() const { return 0; }
  virtual bool IsAvailable() const { return true; }
};

/// Content that could not be opened: empty.
class FileBufferError : public IFileBuffer
{
public:
  bool IsError() const override { return true; }
  const char *GetData() const override { return nullptr; }
  int64_t GetSize() const override { return 0; }
  QIStreamPiece ReadBuffer(QIStreamPiece &current, int64_t position) override;
  bool RequestRange(RequestableObject *, int32_t, int32_t, int64_t, int32_t) override { return true; }
  void Prefetch(int64_t, int64_t) override {}
};

/// Content in memory, of a size given at construction, filled by whoever made it.
class FileBufferMemory : public IFileBuffer
{
  Buffer<char> _buffer;

public:
  static constexpr int32_t MaxPiece = 65536;

  explicit FileBufferMemory(int32_t size) : _buffer(size) {}
  char *Data() { return _buffer.Data(); }

  bool IsError() const override { return false; }
  const char *GetData() const override { return _buffer.Data(); }
  int64_t GetSize() const override { return _buffer.Size(); }
  /// A copy of up to 65536 bytes from the position.
  QIStreamPiece ReadBuffer(QIStreamPiece &current, int64_t position) override;
  bool RequestRange(RequestableObject *, int32_t, int32_t, int64_t, int32_t) override { return true; }
  void Prefetch(int64_t, int64_t) override {}
};

/// A window on another content.
class FileBufferSub : public IFileBuffer
{
  Ref<IFileBuffer> _base;
  uint32_t _offset;
  uint32_t _size;

public:
  /// The offset is clipped to the base's size, the size to what remains after it.
  FileBufferSub(IFileBuffer *base, uint32_t offset, uint32_t size);

  bool IsError() const override { return _base->IsError(); }
  const char *GetData() const override;
  int64_t GetSize() const override { return _size; }
  QIStreamPiece ReadBuffer(QIStreamPiece &current, int64_t position) override;
  bool RequestRange(RequestableObject *request, int32_t value, int32_t second, int64_t position,
                    int32_t size) override;
  void Prefetch(int64_t position, int64_t size) override;
  bool TestArgument(int32_t value) const override { return _base->TestArgument(value); }
};

/// Content over an outside memory block, which it never copies and never frees: the
/// block must outlive every stream over it. Reading never fails.
class FileBufferFromMemory : public IFileBuffer
{
  const char *_data;
  int32_t _size;

public:
  FileBufferFromMemory(const void *data, int32_t size)
      : _data(static_cast<const char *>(data)), _size(data && size > 0 ? size : 0)
  {
  }

  bool IsError() const override { return false; }
  const char *GetData() const override { return _data; }
  int64_t GetSize() const override { return _size; }
  /// The rest of the block from the position, in place.
  QIStreamPiece ReadBuffer(QIStreamPiece &current, int64_t position) override;
  bool RequestRange(RequestableObject *, int32_t, int32_t, int64_t, int32_t) override { return true; }
  void Prefetch(int64_t, int64_t) override {}
};

/// A file read on demand, one page of the file server at a time.
class FileBufferLoading : public IFileBuffer
{
  RString _name;
  QFileHandle _handle = 0;
  uint32_t _size = 0;

public:
  /// The file of that name; with regularOnly a regular file only (the file server's
  /// OpenRegularReadHandle).
  explicit FileBufferLoading(const char *name, bool regularOnly = false);
  ~FileBufferLoading() override;

  bool IsError() const override { return !GFileServerFunctions->IsHandleValid(_handle); }
  /// Not held in memory: reported as a failure, null.
  const char *GetData() const override;
  int64_t GetSize() const override { return _size; }
  QIStreamPiece ReadBuffer(QIStreamPiece &current, int64_t position) override;
  bool RequestRange(RequestableObject *request, int32_t value, int32_t second, int64_t position,
                    int32_t size) override;
  void Prefetch(int64_t position, int64_t size) override;
  QFileHandle GetFileHandle() const override { return _handle; }
};

/// The stream over any content. A piece that yields no byte at a position inside the
/// content is a read error: the stream fails with LSDiskError instead of ending quietly.
class QIStreamDataSource : public QIStream
{
protected:
  Ref<IFileBuffer> _source;

public:
  QIStreamDataSource() = default;
  ~QIStreamDataSource() override
  {
    _piece._buffer.Free();
    _source.Free();
  }

  /// Drops the current piece and reads the given content from now on.
  void AttachBuffer(IFileBuffer *content);
  /// Releases the current piece; read position 0.
  void DropPiece();
  IFileBuffer *GetSource() const { return _source.GetRef(); }

  QIStreamPiece ReadBuffer(QIStreamPiece &current, int64_t position) override;
  bool RequestRange(RequestableObject *request, int32_t value, int32_t second, int64_t position,
                    int32_t size) override
  {
    return _source ? _source->RequestRange(request, value, second, position, size) : true;
  }
  void PrefetchAhead(int32_t count) override
  {
    if (_source) _source->Prefetch(TellG(), count);
  }
  int64_t GetDataSize() const override { return _source ? _source->GetSize() : 0; }
};

/// A file input stream. One that failed to open has the fail flag set, the error the
/// system reported (LSNoSuchFile for a missing file) and reads as empty.
class QIFStream : public QIStreamDataSource
{
public:
  QIFStream() = default;
  explicit QIFStream(const char *name, uint32_t start = 0, uint32_t size = QFileRest) { Open(name, start, size); }

  /// Opens a file or a part of it; QFileRest as the size means the rest of the file.
  void Open(const char *name, uint32_t start = 0, uint32_t size = QFileRest);
  /// Opens a regular file whole, for a text read in whole (a script, an include, a list
  /// of names): a folder, a pipe, a device or a socket does not open, and the open never
  /// waits. After a failure Platform::LastFileError tells why (FileProblem.hpp words it).
  void OpenRegularFile(const char *name);
  /// Releases the piece and the content.
  void Close();

private:
  void OpenContent(const char *name, uint32_t start, uint32_t size, bool regularOnly);
};
