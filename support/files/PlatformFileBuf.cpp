/*
 * Adapts platform file handles to the standard stream buffer interface, one direction per open,
 * through a single buffer shared by reading and writing. Reads load a block at the file position
 * held in _bufferPos, so a seek only moves pointers or that position. Writes collect in the put
 * area and go out through Flush when it fills, on sync or on Commit. A written file needs Commit,
 * since the destructor discards whatever is still open.
 */
#include "support/files/PlatformFileBuf.hpp"

namespace
{
constexpr int32_t BufferSize = 1 << 16;
}

PlatformFileBuf::~PlatformFileBuf()
{
  Discard();
}

bool PlatformFileBuf::OpenRead(const char *path)
{
  Discard();
  _handle = Platform::OpenFileRead(path);
  if (!IsOpen()) return false;
  _size = Platform::FileSize(_handle);
  if (_size < 0)
  {
    Discard();
    return false;
  }
  _writing = false;
  _buffer.resize(BufferSize);
  setg(_buffer.data(), _buffer.data(), _buffer.data());
  return true;
}

bool PlatformFileBuf::OpenReplace(const char *path)
{
  Discard();
  _handle = Platform::OpenFileReplace(path);
  if (!IsOpen()) return false;
  _writing = true;
  _failed = false;
  _buffer.resize(BufferSize);
  setp(_buffer.data(), _buffer.data() + _buffer.size());
  return true;
}

bool PlatformFileBuf::Commit()
{
  if (!IsOpen()) return false;
  bool ok = !_writing || Flush();
  if (!ok)
  {
    Discard();
    return false;
  }
  ok = Platform::CloseFile(_handle);
  _handle = Platform::InvalidFileHandle;
  // With null pointers, later stream calls land in underflow or overflow, which refuse a closed
  // file.
  setp(nullptr, nullptr);
  setg(nullptr, nullptr, nullptr);
  return ok;
}

void PlatformFileBuf::Discard()
{
  if (IsOpen()) Platform::DiscardFile(_handle);
  _handle = Platform::InvalidFileHandle;
  _bufferPos = 0;
  _size = 0;
  setp(nullptr, nullptr);
  setg(nullptr, nullptr, nullptr);
}

// A failure sticks: later calls write nothing and return false, so Commit discards instead of
// replacing the file with a gap in it.
bool PlatformFileBuf::Flush()
{
  int32_t n = int32_t(pptr() - pbase());
  if (n > 0 && !_failed && !Platform::WriteFileData(_handle, pbase(), n)) _failed = true;
  _bufferPos += n;
  setp(_buffer.data(), _buffer.data() + _buffer.size());
  return !_failed;
}

PlatformFileBuf::int_type PlatformFileBuf::underflow()
{
  if (!IsOpen() || _writing) return traits_type::eof();
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  // The next block starts where the consumed one ended: position 0 with 65536 bytes loaded gives
  // 65536. An empty get area adds 0, which is how a seek target is read unchanged.
  int64_t pos = _bufferPos + (egptr() - eback());
  _bufferPos = pos;
  char *b = _buffer.data();
  int32_t n = pos < _size ? Platform::ReadFileAt(_handle, pos, b, BufferSize) : 0;
  if (n <= 0)
  {
    setg(b, b, b);
    return traits_type::eof();
  }
  setg(b, b, b + n);
  return traits_type::to_int_type(*gptr());
}

PlatformFileBuf::int_type PlatformFileBuf::overflow(int_type c)
{
  if (!IsOpen() || !_writing || !Flush()) return traits_type::eof();
  if (!traits_type::eq_int_type(c, traits_type::eof()))
  {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  // Success must differ from eof even when c is eof, which asks only for a flush.
  return traits_type::not_eof(c);
}

int PlatformFileBuf::sync()
{
  if (!IsOpen()) return -1;
  return !_writing || Flush() ? 0 : -1;
}

PlatformFileBuf::pos_type PlatformFileBuf::seekoff(off_type off, std::ios_base::seekdir dir,
                                                   std::ios_base::openmode)
{
  const pos_type failed = pos_type(off_type(-1));
  if (!IsOpen()) return failed;
  if (_writing)
  {
    // Only the position can be told: the file is written straight through.
    if (off != 0 || dir != std::ios_base::cur) return failed;
    return pos_type(off_type(_bufferPos + (pptr() - pbase())));
  }
  int64_t here = _bufferPos + (gptr() - eback());
  int64_t target = dir == std::ios_base::beg ? off : dir == std::ios_base::cur ? here + off : _size + off;
  if (target < 0) return failed;
  int64_t filled = egptr() - eback();
  // The end is included: the get area is then used up, and the next read loads the following
  // block.
  if (target >= _bufferPos && target <= _bufferPos + filled)
    setg(eback(), eback() + (target - _bufferPos), egptr());
  else
  {
    _bufferPos = target;
    setg(_buffer.data(), _buffer.data(), _buffer.data());
  }
  return pos_type(off_type(target));
}

PlatformFileBuf::pos_type PlatformFileBuf::seekpos(pos_type pos, std::ios_base::openmode which)
{
  return seekoff(off_type(pos), std::ios_base::beg, which);
}
