/*
 * Carries a package as a byte stream through an anonymous pipe. The first GetBuffer creates the
 * pipe, puts the read end into the receiving process and posts it as the LPARAM, so the receiver
 * can read while the sender still writes. GetBuffer and Finish then alternate, and Send flushes
 * what is left and closes the write end, which is the reader's end of stream. A failure puts the
 * sender into StateFailed, where writes return 0.
 */
#include "materialhost/win32/PackagesWin32.hpp"
#include "materialhost/win32/PeerWin32.hpp"
#include "support/platform/Handles.hpp"

#include <cstdint>
#include <cstdlib>

namespace
{

/// Switches a pipe end between blocking and non-blocking when it is not so yet.
void SetBlocking(HANDLE pipe, bool &current, bool blocking)
{
  if (current == blocking) return;
  DWORD mode = blocking ? PIPE_WAIT : PIPE_NOWAIT;
  SetNamedPipeHandleState(pipe, &mode, nullptr, nullptr);
  current = blocking;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Writing side

SendPackagePipe::~SendPackagePipe()
{
  free(_staging);
  if (_writeEnd) CloseHandle(_writeEnd);
}

bool SendPackagePipe::Open()
{
  // Window, thread, message and wParam are used here, so options set after the first GetBuffer no
  // longer reach the receiver.
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, nullptr, 0)) return false;
  HANDLE peer = PackagePeer::Open(_window, _thread);
  if (!peer)
  {
    CloseHandle(readEnd);
    CloseHandle(writeEnd);
    return false;
  }
  // Duplicate closes the local read end even on failure. With no reader left in this process, a
  // write fails once the receiver closes its copy instead of waiting for ever.
  HANDLE copy = PackagePeer::Duplicate(peer, readEnd, true);
  bool posted = copy && PackagePeer::Post(_window, _thread, _message, _wParam, reinterpret_cast<LPARAM>(copy));
  if (copy && !posted) PackagePeer::CloseThere(peer, copy);
  CloseHandle(peer);
  if (!posted)
  {
    CloseHandle(writeEnd);
    return false;
  }
  _writeEnd = writeEnd;
  return true;
}

void *SendPackagePipe::GetBuffer(uint32_t size)
{
  if (_state == StateNew) _state = Open() ? StateOpen : StateFailed;
  // One buffer at a time: a second call before Finish gets null.
  if (_state != StateOpen || _staging) return nullptr;
  // A request for 0 bytes still allocates one, so null keeps meaning failure.
  _staging = static_cast<char *>(calloc(size ? size : 1, 1));
  if (!_staging) return nullptr;
  _stagingSize = size;
  return _staging;
}

bool SendPackagePipe::Finish(uint32_t size)
{
  // The staging buffer survives this refusal, and Finish can be called again with a valid size.
  if (size > _stagingSize) return false;
  // Only the bytes the caller says it filled go out.
  uint32_t count = size ? size : _stagingSize;
  // Of a 100-byte buffer, Finish(40) sends 40 bytes and Finish(0) all 100. A short write counts as
  // failure because the unsent rest is freed just below.
  if (count && Write(_staging, count, _blocking) != count) _state = StateFailed;
  free(_staging);
  _staging = nullptr;
  _stagingSize = 0;
  return true;
}

uint32_t SendPackagePipe::Write(const void *data, uint32_t size, bool blocking)
{
  if (_state == StateFailed) return 0;
  if (!_writeEnd)
  {
    _state = StateFailed;
    return 0;
  }
  SetBlocking(_writeEnd, _blocking, blocking);
  // Through the platform's write, which goes in pieces that wine's pipes take whole.
  const Platform::FileHandle handle = HandleToLong(_writeEnd);
  const char *bytes = static_cast<const char *>(data);
  uint32_t total = 0;
  do
  {
    const uint32_t left = size - total;
    // Capped because the result is signed, with negative values meaning an error; a larger block
    // goes out in several rounds.
    const int32_t written = Platform::WriteAtPointer(handle, bytes + total, int32_t(left < INT32_MAX ? left : INT32_MAX));
    if (written < 0)
    {
      _state = StateFailed;
      break;
    }
    total += uint32_t(written);
    if (written == 0) break; // a pipe that does not wait takes nothing more now
  } while (total < size);
  return total;
}

bool SendPackagePipe::SetOption(int id, uintptr_t value)
{
  switch (id)
  {
  case PackageOptionWParam: _wParam = WPARAM(value); return true;
  case PackageOptionMessage: _message = UINT(value); return true;
  default: return false;
  }
}

ISendPackage *ConnectionPipe::CreatePackage()
{
  return new SendPackagePipe(_window, _message, _thread);
}

bool ConnectionPipe::Send(ISendPackage *package)
{
  auto *pipe = dynamic_cast<SendPackagePipe *>(package);
  if (!pipe) return false; // another transport's package stays the caller's
  // Sends a buffer the caller filled but did not finish; without one the count is 0 and nothing is
  // written.
  pipe->Finish(0);
  bool sent = pipe->IsOpen();
  delete pipe; // closing the write end ends the stream
  return sent;
}

// ---------------------------------------------------------------------------------------
// Reading side

ReceivedPackagePipe::~ReceivedPackagePipe()
{
  if (_readEnd) CloseHandle(_readEnd);
}

uint32_t ReceivedPackagePipe::Read(void *buffer, uint32_t size, bool blocking)
{
  if (_failed) return 0;
  SetBlocking(_readEnd, _blocking, blocking);
  DWORD read = 0;
  // The writer closing its end also makes ReadFile fail, so the end of the stream sets _failed
  // too.
  if (!ReadFile(_readEnd, buffer, size, &read, nullptr)) _failed = true;
  return read;
}

IReceivedPackage *ConnReceiverPipe::Receive(intptr_t handle, bool detached)
{
  return Take(new ReceivedPackagePipe(reinterpret_cast<HANDLE>(handle)), detached);
}

bool ConnReceiverPipe::Release(IReceivedPackage *package)
{
  if (!package || package->GetTypeId() != PackageTypePipe) return false;
  // The held package is not deleted here, yet the call still reports success.
  if (package != _held) delete package;
  return true;
}
