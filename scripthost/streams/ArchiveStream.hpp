#pragma once
// The byte streams behind the script type IOStream: one small class family over file
// and pipe handles, the console, memory buffers and TCP sockets, each with an input and
// an output variant. Every stream lives in a shared block (SharedBlock.hpp) and closes
// what it owns when its last pointer goes.
//
// Each stream has one error code. Once it is not 0, every transfer returns it at once
// and moves nothing, until ClearError.
//
// Inputs over handles and sockets read ahead into a buffer of their own (InputBuffer):
// one system call brings whatever is there, up to StreamLimits::ReadBufferSize bytes,
// and never waits for more than one byte. Their positions count only what was handed
// out, so the read-ahead is not seen from outside the stream.

#include "scripthost/streams/SharedBlock.hpp"
#include "scripthost/streams/SharedSocket.hpp"
#include "scripthost/streams/StreamLimits.hpp"
#include "support/platform/Files.hpp"

#include <cstdint>
#include <cstring>
#include <utility>

/// Error codes of the streams; positive codes are socket errors (receive, send) or
/// system errors (Flush).
enum ArchiveStreamError
{
  StreamOK = 0,
  StreamIOFailed = -1,      ///< a read, write or seek failed; a memory input skipped past its end
  StreamNoMemory = -2,      ///< a memory output could not grow
  StreamShortTransfer = -3, ///< fewer bytes moved than asked (_lastCount holds how many)
  StreamEndOfData = -4,     ///< an input had nothing left, or the peer closed the connection
  StreamNotSeekable = -1001,
  StreamPeerTookNothing = -1002,
  StreamWaitTimedOut = -1003,
  StreamWaitFailed = -1004,
};

class InputBuffer;

class ArchiveStream
{
public:
  /// Bytes moved by the last transfer that moved fewer than asked.
  int32_t _lastCount = 0;
  /// What an input read ahead, when it reads ahead: a reader may take held bytes from
  /// it directly, as ReadSome would hand them out.
  InputBuffer *_readAhead = nullptr;

  ArchiveStream() = default;
  ArchiveStream(const ArchiveStream &) = delete;
  ArchiveStream &operator=(const ArchiveStream &) = delete;

  /// Inputs read count bytes into buffer, outputs write count bytes from it; returns the
  /// error code after the transfer (0: all moved). A negative count moves nothing.
  virtual int DataExchange(void *buffer, int count) = 0;
  /// Inputs: reads at least one and at most count bytes, waiting only for the first one:
  /// the count read, or 0 with the error set (at the end of the data -4). Reads one byte
  /// through DataExchange unless a class reads more at once.
  virtual int ReadSome(char *buffer, int count);
  /// Inputs: the bytes that ReadSome hands out next without waiting, to look at before
  /// taking them (count gets how many); null when there are none to look at.
  virtual const char *Ready(int &count)
  {
    count = 0;
    return nullptr;
  }
  virtual int GetError() const = 0;
  virtual void SetError(int error) = 0;
  virtual void ClearError() = 0;
  /// The current position, -1 when there is none.
  virtual int64_t Tell() = 0;
  /// Origin 0 from the start, 1 from the current position, 2 from the end.
  virtual void Seek(int64_t offset, int origin) = 0;
  /// Where the data ends, for a stream over data of a known size (a file of the disk, a
  /// memory block): the last position a seek may reach. -1 when the stream has no such
  /// end (a pipe, the console, a connection) or it cannot be had.
  virtual int64_t End() { return -1; }
  virtual bool IsOutput() const = 0;
  virtual bool IsSpecial() const { return false; }
  /// Moves count bytes past: inputs read and drop them, outputs write zero bytes, in
  /// transfers of at most 256 bytes. Returns the error code.
  virtual int Skip(int count);
  /// Forces written data out.
  virtual void Flush() {}
  virtual ~ArchiveStream() = default;
};

/// Bytes an input read ahead of its reader.
class InputBuffer
{
public:
  InputBuffer() = default;
  InputBuffer(const InputBuffer &) = delete;
  InputBuffer &operator=(const InputBuffer &) = delete;
  ~InputBuffer();

  /// Bytes read ahead and not handed out yet.
  int Held() const { return _end - _start; }
  /// The held bytes, Held() of them.
  const char *Next() const { return _data + _start; }
  /// Forgets what is held.
  void Drop() { _start = _end = 0; }
  /// The held bytes to look at, as ArchiveStream::Ready gives them.
  const char *Ready(int &count) const
  {
    count = Held();
    return count > 0 ? Next() : nullptr;
  }
  /// Hands out up to count held bytes: the count.
  int Give(char *destination, int count)
  {
    int n = count < Held() ? count : Held();
    if (n <= 0) return 0;
    memcpy(destination, _data + _start, size_t(n));
    _start += n;
    if (_start == _end) Drop();
    return n;
  }
  /// Hands out count bytes: the held ones first; when none is held, one fill(to, room)
  /// brings more (a request of a whole buffer or more goes straight to the caller's
  /// buffer). fill returns the count it read, or 0 when it failed or found the end. The
  /// count handed out, 0 when fill gave nothing.
  template <class Fill>
  int Read(char *destination, int count, Fill fill);

private:
  /// The buffer, allocated by the first fill; null when no memory can be had.
  char *Room();

  char *_data = nullptr;
  int _start = 0;
  int _end = 0;
};

/// A stream over a file or pipe handle.
class ArchiveStreamWindowsFile : public ArchiveStream
{
public:
  Platform::FileHandle _handle;
  int _error = StreamOK;
  bool _ownsHandle;
  /// A file of the disk (openFile), not a pipe or the console: its size is its End.
  bool _diskFile = false;
  /// The system's error code (LastFileError) of the write that failed, 0 when it wrote
  /// nothing without one.
  uint32_t _systemError = 0;

  /// Error -1 at once when the handle is not valid.
  ArchiveStreamWindowsFile(Platform::FileHandle handle, bool ownsHandle);
  ~ArchiveStreamWindowsFile() override;

  int GetError() const override { return _error; }
  void SetError(int error) override { _error = error; }
  void ClearError() override { _error = StreamOK; }
  /// The handle's file pointer; -1 with an error set or on a handle that has none (a
  /// pipe or a terminal).
  int64_t Tell() override;
  /// A failed move sets error -1; origins other than 0, 1, 2 do nothing.
  void Seek(int64_t offset, int origin) override;
  /// The file's size now, for a file of the disk.
  int64_t End() override { return _diskFile ? Platform::FileSize(_handle) : -1; }
};

class ArchiveStreamWindowsFileIn : public ArchiveStreamWindowsFile
{
public:
  ArchiveStreamWindowsFileIn(Platform::FileHandle handle, bool ownsHandle) : ArchiveStreamWindowsFile(handle, ownsHandle)
  {
    _readAhead = _buffer;
  }
  /// Reads until count bytes came or the data ended. Nothing read: -4 (also after a
  /// failed read); fewer bytes: -3.
  int DataExchange(void *buffer, int count) override;
  /// A failed read sets -1, the end of the data -4.
  int ReadSome(char *buffer, int count) override;
  const char *Ready(int &count) override;
  bool IsOutput() const override { return false; }
  /// The position of the next byte handed out (the file pointer less what is held).
  int64_t Tell() override;
  /// Forgets what is held once the file pointer moved.
  void Seek(int64_t offset, int origin) override;
  /// Gives what is held back to the file pointer, which the output of a file shares:
  /// a write then lands where reading stands.
  void Settle();

protected:
  /// The standard input's streams share one buffer, so that none reads ahead of another.
  InputBuffer _ownBuffer;
  InputBuffer *_buffer = &_ownBuffer;
};

class ArchiveStreamWindowsFileOut : public ArchiveStreamWindowsFile
{
public:
  /// The input on the same open file, when there is one: it settles before every write
  /// and every use of the shared file pointer.
  SharedBlockPtr<ArchiveStreamWindowsFileIn> _reader;

  ArchiveStreamWindowsFileOut(Platform::FileHandle handle, bool ownsHandle) : ArchiveStreamWindowsFile(handle, ownsHandle) {}
  /// Writes until all is written (a system call may take only a part); a write that
  /// fails or takes nothing: -1, and _systemError tells why.
  int DataExchange(void *buffer, int count) override;
  bool IsOutput() const override { return true; }
  int64_t Tell() override;
  void Seek(int64_t offset, int origin) override;
  /// A failure sets the system's error code.
  void Flush() override;

protected:
  /// The loop of DataExchange.
  int WriteAll(const char *data, int count);
};

/// A user of the console: attaches on construction, releases on destruction.
class ArchiveStreamConsole
{
public:
  ArchiveStreamConsole();
  ~ArchiveStreamConsole();
  ArchiveStreamConsole(const ArchiveStreamConsole &) = delete;
  ArchiveStreamConsole &operator=(const ArchiveStreamConsole &) = delete;
};

/// Console streams on the standard handles (not owned).
class ArchiveStreamConsoleIn : public ArchiveStreamConsole, public ArchiveStreamWindowsFileIn
{
public:
  /// Reads ahead into the buffer that every console input shares.
  ArchiveStreamConsoleIn();
};

class ArchiveStreamConsoleOut : public ArchiveStreamConsole, public ArchiveStreamWindowsFileOut
{
public:
  ArchiveStreamConsoleOut();
  /// Writes in pieces of at most StreamLimits::ConsoleWriteChunk bytes, each with one
  /// system call where the system takes it whole; a failed piece sets -1 and ends.
  int DataExchange(void *buffer, int count) override;
};

class ArchiveStreamConsoleError : public ArchiveStreamConsole, public ArchiveStreamWindowsFileOut
{
public:
  ArchiveStreamConsoleError();
};

/// The count of console users: the first user with no standard handle at all makes a
/// console of its own (and swallows its control events), which the last user frees.
/// With inherited standard handles the console is never freed.
void ConsoleAttach();
void ConsoleRelease();
int ConsoleUsers();

/// Memory streams. Counts are unsigned 32-bit.
class ArchiveStreamMemory : public ArchiveStream
{
public:
  char *_buffer = nullptr;
  uint32_t _position = 0;
  uint32_t _size = 0;
  uint32_t _capacity = 0;
  uint32_t _reserved = 0;
  int _error = StreamOK;
  bool _flag = false;

  int GetError() const override { return _error; }
  void SetError(int error) override { _error = error; }
  void ClearError() override { _error = StreamOK; }
  int64_t Tell() override { return _error ? -1 : int64_t(_position); }
  /// The new position is taken modulo 2^32 and clamped to the size (so a position before
  /// the start ends at the size too).
  void Seek(int64_t offset, int origin) override;
  int64_t End() override { return int64_t(_size); }
  virtual void Reset() = 0;
};

/// Reads a private copy of a text.
class ArchiveStreamMemoryIn : public ArchiveStreamMemory
{
public:
  explicit ArchiveStreamMemoryIn(const char *text);
  ~ArchiveStreamMemoryIn() override;
  int DataExchange(void *buffer, int count) override;
  int ReadSome(char *buffer, int count) override;
  const char *Ready(int &count) override;
  bool IsOutput() const override { return false; }
  /// Moves the position; past the end: error -1.
  int Skip(int count) override;
  /// Back to the start.
  void Reset() override { _position = 0; }
};

/// Collects what is written, at the position, in a buffer that doubles from 16 bytes.
class ArchiveStreamMemoryOut : public ArchiveStreamMemory
{
public:
  ArchiveStreamMemoryOut() = default;
  ~ArchiveStreamMemoryOut() override;
  int DataExchange(void *buffer, int count) override;
  bool IsOutput() const override { return true; }
  /// Room for more bytes after the size, grown as DataExchange grows it; null (error -2)
  /// when the buffer cannot grow. The caller raises the size over what it wrote there.
  char *Reserve(uint32_t more);
  /// Empty again; the buffer stays allocated.
  void Reset() override { _position = _size = 0; }
  const char *Data() const { return _buffer; }
  uint32_t Size() const { return _size; }
};

/// TCP streams: the two directions of one connection share one SharedSocket. Each wait
/// for the socket is bounded by the time-out; the whole transfer is not.
class ArchiveStreamTCP : public ArchiveStream
{
public:
  /// Asked after a wait timed out: whether to wait again, and how long (wait is in
  /// microseconds and may be changed); waitCount counts the time-outs of this transfer.
  typedef bool (*TimeoutHook)(void *context, uint64_t &waitMicroseconds, int waitCount);

  SharedSocket _socket;
  uint32_t _timeoutSeconds;
  uint32_t _timeoutMicroseconds;
  bool _closeOnDestroy;
  int _error = StreamOK;
  TimeoutHook _hook;
  void *_hookContext;

  /// Switches the socket to non-blocking mode.
  ArchiveStreamTCP(const SharedSocket &socket, uint32_t timeoutMs, bool closeOnDestroy, TimeoutHook hook,
                   void *hookContext);
  ~ArchiveStreamTCP() override;

  int GetError() const override { return _error; }
  void SetError(int error) override { _error = error; }
  void ClearError() override { _error = StreamOK; }
  /// -1; sets -1001 when no error is set.
  int64_t Tell() override;
  /// Moves nothing; sets -1001 when no error is set.
  void Seek(int64_t offset, int origin) override;
  /// Without a hook: false (the transfer ends with -1003).
  virtual bool GetTimeout(uint64_t &waitMicroseconds, int waitCount);

protected:
  /// The loop shared by both directions: transfer (recv or send) until count bytes have
  /// moved (or, with all false, until some have), waiting for the socket between tries.
  /// The count moved; the error tells why it is short.
  int Transfer(char *buffer, int count, bool sending, bool all);
};

class ArchiveStreamTCPIn : public ArchiveStreamTCP
{
public:
  template <class... Args>
  explicit ArchiveStreamTCPIn(Args &&...args) : ArchiveStreamTCP(std::forward<Args>(args)...)
  {
    _readAhead = &_buffer;
  }
  /// Reads until count bytes came. The peer closing: -4; a timed-out wait: -1003.
  int DataExchange(void *buffer, int count) override;
  int ReadSome(char *buffer, int count) override;
  const char *Ready(int &count) override;
  bool IsOutput() const override { return false; }

private:
  InputBuffer _buffer;
};

class ArchiveStreamTCPOut : public ArchiveStreamTCP
{
public:
  using ArchiveStreamTCP::ArchiveStreamTCP;
  /// The peer taking nothing: -1002; a timed-out wait: -1003.
  int DataExchange(void *buffer, int count) override;
  bool IsOutput() const override { return true; }
};

template <class Fill>
int InputBuffer::Read(char *destination, int count, Fill fill)
{
  if (count <= 0) return 0;
  if (Held() == 0)
  {
    char *room = count < StreamLimits::ReadBufferSize ? Room() : nullptr;
    if (!room) return fill(destination, count);
    _start = 0;
    _end = fill(room, StreamLimits::ReadBufferSize);
  }
  return Give(destination, count);
}
