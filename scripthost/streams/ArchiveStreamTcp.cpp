// TCP streams: non-blocking transfers with a bounded wait for the socket between tries.

#include "scripthost/streams/ArchiveStream.hpp"

// Moves bytes over a non-blocking TCP socket for an input and an output stream, both through
// Transfer, which tries the socket first and waits only when it would block. The timeout is kept
// split, so 2500 ms becomes 2 seconds and 500000 microseconds. Once _error is set, later transfers
// return 0 without touching the socket. When a wait runs out, the hook decides whether to wait
// again; without a hook the transfer fails.
ArchiveStreamTCP::ArchiveStreamTCP(const SharedSocket &socket, uint32_t timeoutMs, bool closeOnDestroy,
                                   TimeoutHook hook, void *hookContext)
  : _socket(socket), _timeoutSeconds(timeoutMs / 1000), _timeoutMicroseconds((timeoutMs % 1000) * 1000),
    _closeOnDestroy(closeOnDestroy), _hook(hook), _hookContext(hookContext)
{
  Platform::SetSocketNonBlocking(_socket._socketHandle, true);
}

ArchiveStreamTCP::~ArchiveStreamTCP()
{
  if (_closeOnDestroy && _socket._socketHandle != Platform::InvalidSocket)
  {
    if (_socket._info) _socket._info->_closed = true;
    Platform::CloseSocket(_socket._socketHandle);
    _socket._socketHandle = Platform::InvalidSocket;
  }
}

int64_t ArchiveStreamTCP::Tell()
{
  if (!_error) _error = StreamNotSeekable;
  return -1;
}

void ArchiveStreamTCP::Seek(int64_t, int)
{
  if (!_error) _error = StreamNotSeekable;
}

bool ArchiveStreamTCP::GetTimeout(uint64_t &waitMicroseconds, int waitCount)
{
  return _hook ? _hook(_hookContext, waitMicroseconds, waitCount) : false;
}

// Returns the bytes moved, which can be fewer than count when an error ends the transfer. With all
// false it stops after the first piece: asked for 100 bytes, it returns 30 if 30 arrive, while
// with all true it goes on for the other 70.
int ArchiveStreamTCP::Transfer(char *buffer, int count, bool sending, bool all)
{
  if (_error) return 0;
  uint64_t wait = uint64_t(_timeoutSeconds) * 1000000u + _timeoutMicroseconds;
  int waitCount = 0;
  int moved = 0;
  while (moved < count && (all || moved == 0))
  {
    int32_t n = sending ? Platform::SendSocket(_socket._socketHandle, buffer + moved, count - moved)
                        : Platform::ReceiveSocket(_socket._socketHandle, buffer + moved, count - moved);
    if (n == 0)
    {
      _error = sending ? StreamPeerTookNothing : StreamEndOfData;
      return moved;
    }
    if (n > 0)
    {
      moved += n;
      continue;
    }
    int code = Platform::LastSocketError();
    if (code != Platform::SocketWouldBlock)
    {
      _error = code;
      return moved;
    }
    // Only waits that ran out are counted, and waitCount runs on through the whole call, not from
    // zero at each block.
    for (;;)
    {
      int ready = Platform::WaitSocket(_socket._socketHandle, sending, uint32_t(wait / 1000000u),
                                       uint32_t(wait % 1000000u));
      if (ready < 0)
      {
        _error = StreamWaitFailed;
        return moved;
      }
      if (ready > 0) break;
      if (!GetTimeout(wait, ++waitCount))
      {
        _error = StreamWaitTimedOut;
        return moved;
      }
      if (_error) return moved;
    }
  }
  return moved;
}

int ArchiveStreamTCPIn::ReadSome(char *buffer, int count)
{
  if (_error) return 0;
  return _buffer.Read(buffer, count, [this](char *to, int size) { return Transfer(to, size, false, false); });
}

const char *ArchiveStreamTCPIn::Ready(int &count)
{
  count = 0;
  return _error ? nullptr : _buffer.Ready(count);
}

int ArchiveStreamTCPIn::DataExchange(void *buffer, int count)
{
  char *to = static_cast<char *>(buffer);
  // ReadSome may bring less than asked for, so only 0 ends the loop early.
  for (int got = 0, n; got < count && (n = ReadSome(to + got, count - got)) > 0;) got += n;
  return _error;
}

int ArchiveStreamTCPOut::DataExchange(void *buffer, int count)
{
  Transfer(static_cast<char *>(buffer), count, true, true);
  return _error;
}
