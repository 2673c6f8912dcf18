#pragma once
// The Windows transports of the inter-process packages: paging-file mappings, delivery
// of shared-memory packages by window or thread message, and the pipe packages with
// their connection and receiver.

#include "materialhost/Packages.hpp"
#include "materialhost/SharedMemPackage.hpp"

#include <windows.h>

/// Paging-file mappings. A view's size is the size of the pages it covers (VirtualQuery).
class Win32SharedMemory : public ISharedMemory
{
public:
  intptr_t Create(uint32_t size) override;
  void *Map(intptr_t mapping, bool writable, uint32_t &viewSize) override;
  void Unmap(void *view) override;
  void Close(intptr_t mapping) override;
};
Win32SharedMemory &TheSharedMemory();

/// Where a connection sends: a window, or a thread's queue, and the message id.
class PackageTarget
{
public:
  PackageTarget(HWND window, UINT message) : _window(window), _thread(0), _message(message) {}
  PackageTarget(DWORD thread, UINT message) : _window(nullptr), _thread(thread), _message(message) {}

protected:
  HWND _window;
  DWORD _thread;
  UINT _message;
};

/// Sends shared-memory packages to a window or to a thread's queue.
class ConnectionSharedMem : public IConnection, private PackageTarget
{
public:
  using PackageTarget::PackageTarget;

  ISendPackage *CreatePackage() override;
  /// Closes a mapped view, duplicates the mapping into the target's process and posts
  /// the message (to the thread when one is set, else to the window), or sends it to the
  /// window when a reply word is set (options 100 and 101; the low 32 bits of the
  /// window procedure's result land in the word). True when the message went out. The
  /// duplicated handle is closed in the target again when the message could not go out;
  /// after a time-out it stays, since the target may still take it.
  bool Send(ISendPackage *package) override;
};

/// An outgoing pipe package: the first GetBuffer makes the pipe, hands its read end to
/// the target's process and posts the message; the data follow as a stream that ends
/// when the package is deleted.
class SendPackagePipe : public ISendPackage
{
public:
  SendPackagePipe(HWND window, UINT message, DWORD thread) : _window(window), _message(message), _thread(thread) {}
  ~SendPackagePipe() override;
  SendPackagePipe(const SendPackagePipe &) = delete;
  SendPackagePipe &operator=(const SendPackagePipe &) = delete;

  /// A staging buffer of size bytes (zeroed); null when one is already out or the pipe
  /// could not be opened.
  void *GetBuffer(uint32_t size) override;
  /// Writes size bytes of the staging buffer (0: all of it) and frees it; false when
  /// size exceeds it.
  bool Finish(uint32_t size) override;
  uint32_t Write(const void *data, uint32_t size, bool blocking) override;
  bool IsFailed() override { return _state == StateFailed; }
  bool SetOption(int id, uintptr_t value) override;

  bool IsOpen() const { return _state == StateOpen; }

private:
  enum State : uint8_t
  {
    StateNew,
    StateOpen,
    StateFailed,
  };
  bool Open();

  HWND _window;
  UINT _message;
  DWORD _thread;
  WPARAM _wParam = 0;
  HANDLE _writeEnd = nullptr;
  char *_staging = nullptr;
  uint32_t _stagingSize = 0;
  State _state = StateNew;
  bool _blocking = true;
};

class ReceivedPackagePipe : public IReceivedPackage
{
public:
  explicit ReceivedPackagePipe(HANDLE readEnd) : _readEnd(readEnd) {}
  ~ReceivedPackagePipe() override;
  ReceivedPackagePipe(const ReceivedPackagePipe &) = delete;
  ReceivedPackagePipe &operator=(const ReceivedPackagePipe &) = delete;

  uint32_t GetSize() override { return 0; }
  bool IsStream() override { return true; }
  /// Reads from the pipe; 0 once a read has failed (the writer has gone).
  uint32_t Read(void *buffer, uint32_t size, bool blocking) override;
  bool AtEnd() override { return _failed; }
  const void *GetData() override { return nullptr; }
  uint32_t GetTypeId() override { return PackageTypePipe; }

private:
  HANDLE _readEnd;
  bool _failed = false;
  bool _blocking = true;
};

class ConnReceiverPipe : public PackageHolder
{
public:
  IReceivedPackage *Receive(intptr_t handle, bool detached) override;
  /// Deletes a pipe package unless it is the held one; false for another transport.
  bool Release(IReceivedPackage *package) override;
};

/// Sends pipe packages to a window or a thread's queue. Send finishes a staging buffer
/// still out, ends the stream by deleting the package and tells whether the pipe was
/// opened and every write went through.
class ConnectionPipe : public IConnection, private PackageTarget
{
public:
  using PackageTarget::PackageTarget;

  ISendPackage *CreatePackage() override;
  bool Send(ISendPackage *package) override;
};
