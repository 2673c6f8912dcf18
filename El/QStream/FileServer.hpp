#pragma once
// The file server: the one replaceable object through which the stream library reaches
// files. The default works on the platform's files; a program may install an object of
// a derived class in GFileServerFunctions. Library code calls only through the pointer.
// Handles are opaque 32-bit values, valid when neither 0 nor -1; they belong to the
// server that opened them.

#include "El/QStream/LSError.hpp"
#include "El/QStream/QIStream.hpp"
#include "support/base/RString.hpp"

#include <cstdint>

using QFileHandle = int32_t;
constexpr QFileHandle QInvalidFileHandle = -1;

class QIFileServerFunctions
{
public:
  constexpr QIFileServerFunctions() = default;
  virtual ~QIFileServerFunctions() {}

  /// Called before a file is opened for writing; a derived server may make it writable.
  virtual bool PrepareForWrite(const char *name) { return true; }
  /// Makes a range ready. The default completes at once: the request object (when
  /// given) hears (value, 0).
  virtual bool RequestRange(RequestableObject *request, int32_t value, int32_t second, QFileHandle handle,
                            int64_t position, int32_t size);
  /// A page buffer holding up to `size` bytes of the file from `position`; the piece's
  /// length is the count read (0 when nothing could be read).
  virtual QIStreamPiece ReadBlock(QFileHandle handle, int64_t position, int32_t size);
  virtual QFileHandle OpenReadHandle(const char *name);
  /// A regular file only, for a reader that must never wait (Platform::OpenRegularFileRead):
  /// a folder, a pipe, a device or a socket does not open.
  virtual QFileHandle OpenRegularReadHandle(const char *name);
  /// A file for writing from its start. Its old content stays whole until the handle is
  /// closed with CloseFileHandle; DiscardWriteHandle leaves it as it was.
  virtual QFileHandle OpenWriteHandle(const char *name);
  virtual QFileHandle OpenAppendHandle(const char *name);
  virtual void HandleHook(QFileHandle handle) {}
  /// "Handle %x".
  virtual RString GetHandleName(QFileHandle handle);
  virtual bool CloseFileHandle(const char *name, QFileHandle handle);
  virtual bool IsHandleValid(QFileHandle handle) { return handle != 0 && handle != -1; }
  /// A power of two.
  virtual int32_t GetPageSize() { return 4096; }
  /// Copies a file through the file streams. A source that cannot be read fails and
  /// leaves the destination as it was; copying a file onto itself does nothing.
  virtual bool CopyFile(const char *source, const char *destination);
  /// Last-write time in seconds since 1970-01-01 00:00 UTC (0 when unknown).
  virtual uint64_t GetFileTime(QFileHandle handle);
  /// The size (low 32 bits; 0 when unknown).
  virtual uint32_t GetFileSize(QFileHandle handle);
  /// The platform handle behind a server handle.
  virtual QFileHandle GetSystemHandle(QFileHandle handle) { return handle; }
  /// Closes a write handle and throws away what was written through it.
  virtual void DiscardWriteHandle(const char *name, QFileHandle handle);
};

/// The current file server; points at the default object from the start.
extern QIFileServerFunctions *GFileServerFunctions;
QIFileServerFunctions &DefaultFileServerFunctions();

/// Whether the current file server can open the file for reading.
bool CanOpenFile(const char *name);

/// A copy of a text with every `from` replaced by `to` (file names: '/' to '\\').
RString ReplaceChars(const char *text, char from, char to);
