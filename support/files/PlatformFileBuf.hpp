#pragma once
// A standard stream buffer over a file of the platform layer, so that readers and
// writers written against the standard library's binary streams open files by the
// system's own paths ("\" separators, mapped drives).
//
// Reading: buffered, seekable in both directions, the size known from the open.
// Writing: the file is replaced only by Commit; until then the content goes to a
// temporary file beside it, and Discard (or destruction without Commit) throws it away,
// so that a failed write leaves the old file whole.

#include "support/platform/Files.hpp"

#include <streambuf>
#include <vector>

class PlatformFileBuf : public std::streambuf
{
public:
  PlatformFileBuf() = default;
  ~PlatformFileBuf() override;
  PlatformFileBuf(const PlatformFileBuf &) = delete;
  PlatformFileBuf &operator=(const PlatformFileBuf &) = delete;

  /// An existing file for reading; false when it does not open.
  bool OpenRead(const char *path);
  /// A file to be replaced by what is written; false when it cannot be created.
  bool OpenReplace(const char *path);
  bool IsOpen() const { return Platform::IsValidFileHandle(_handle); }
  /// Writes what is buffered and puts the new content in place of the file; false (the
  /// old file untouched) when anything failed.
  bool Commit();
  /// Closes; what was written is thrown away.
  void Discard();

protected:
  int_type underflow() override;
  int_type overflow(int_type c) override;
  int sync() override;
  pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override;
  pos_type seekpos(pos_type pos, std::ios_base::openmode which) override;

private:
  bool Flush();

  Platform::FileHandle _handle = Platform::InvalidFileHandle;
  bool _writing = false;
  bool _failed = false;
  int64_t _bufferPos = 0; // file position of the buffer's first byte
  int64_t _size = 0;      // of a file opened for reading
  std::vector<char> _buffer;
};
