#pragma once
// Shared-memory packages: the writing side grows its mapping as data come; the reading
// side maps the received handle and reads the length and the data that follow it.

#include "materialhost/Packages.hpp"
#include "materialhost/SharedMemory.hpp"

/// An outgoing shared-memory package. Windows and thread ids are kept as 32-bit values.
class SendPackageSharedMem : public ISendPackage
{
public:
  SendPackageSharedMem(ISharedMemory &memory, uint32_t window, uint32_t thread, uint32_t message);
  ~SendPackageSharedMem() override;
  SendPackageSharedMem(const SendPackageSharedMem &) = delete;
  SendPackageSharedMem &operator=(const SendPackageSharedMem &) = delete;

  /// The data area of a view of at least size bytes: the mapped one when it is large
  /// enough, else the mapping mapped again, or a larger mapping that takes over the
  /// length and the data written so far. Null when no mapping or view can be made (what
  /// was written stays).
  void *GetBuffer(uint32_t size) override;
  /// Stores the length, the larger of size and the bytes written, and unmaps the view;
  /// false without a view. Size 0 means the largest size asked of GetBuffer; a size
  /// past the mapping counts as the mapping's size.
  bool Finish(uint32_t size) override;
  /// Appends at the length, doubling the mapping when it is full.
  uint32_t Write(const void *data, uint32_t size, bool blocking) override;
  bool IsFailed() override { return false; }
  bool SetOption(int id, uintptr_t value) override;

  // What the transport needs to deliver the package.
  intptr_t Mapping() const { return _mapping; }
  bool HasView() const { return _view != nullptr; }
  uint32_t Length() const { return _length; }
  uint32_t Message() const { return _message; }
  uint32_t WParam() const { return _wParam; }
  uint32_t Window() const { return _window; }
  uint32_t Thread() const { return _thread; }
  uint32_t Timeout() const { return _timeout; }
  uint32_t *Reply() const { return _reply; }

private:
  /// The data area of at least size bytes (GetBuffer without counting the request).
  char *Reserve(uint32_t size);
  /// Maps the whole mapping (read/write); null when the view is smaller than it must be.
  char *MapWhole(intptr_t mapping, uint32_t dataSize);

  ISharedMemory &_memory;
  intptr_t _mapping = 0;
  uint32_t _length = 0;   ///< data bytes, written or closed by Finish
  uint32_t _reserved = 0; ///< data bytes the mapping holds
  char *_view = nullptr;
  uint32_t _mappedSize = 0; ///< data bytes of the current view
  uint32_t _message;
  uint32_t _wParam = 0;
  uint32_t _window;
  uint32_t _thread;
  uint32_t _timeout = 0xFFFFFFFF;
  uint32_t *_reply = nullptr;
  uint32_t _asked = 0; ///< the largest size asked of GetBuffer
};

/// A received shared-memory package: the mapping of the handle, read-only. A view that
/// cannot be made, or one too small for the length field, reads as empty; a length past
/// the view reads only what the view holds.
class ReceivedPackageSharedMem : public IReceivedPackage
{
public:
  ReceivedPackageSharedMem(ISharedMemory &memory, intptr_t handle);
  /// Unmaps the view and closes the handle; a handle that could not be mapped stays open.
  ~ReceivedPackageSharedMem() override;
  ReceivedPackageSharedMem(const ReceivedPackageSharedMem &) = delete;
  ReceivedPackageSharedMem &operator=(const ReceivedPackageSharedMem &) = delete;

  uint32_t GetSize() override { return _length; }
  bool IsStream() override { return false; }
  uint32_t Read(void *buffer, uint32_t size, bool blocking) override;
  bool AtEnd() override { return _position >= _length; }
  const void *GetData() override { return _data; }
  uint32_t GetTypeId() override { return PackageTypeSharedMem; }

private:
  ISharedMemory &_memory;
  uint32_t _position = 0;
  uint32_t _length = 0;
  const char *_data = nullptr;
  void *_view = nullptr;
  intptr_t _mapping;
};

/// The part the receivers of both transports share: the package received not detached,
/// deleted when the next one comes and at the end.
class PackageHolder : public IConnReceiver
{
public:
  PackageHolder() = default;
  ~PackageHolder() override { delete _held; }
  PackageHolder(const PackageHolder &) = delete;
  PackageHolder &operator=(const PackageHolder &) = delete;

protected:
  /// Returns the package; not detached, it replaces (and deletes) the one held so far.
  IReceivedPackage *Take(IReceivedPackage *package, bool detached)
  {
    if (detached) return package;
    delete _held;
    return _held = package;
  }
  IReceivedPackage *_held = nullptr;
};

class ConnReceiverSharedMem : public PackageHolder
{
public:
  explicit ConnReceiverSharedMem(ISharedMemory &memory) : _memory(memory) {}

  IReceivedPackage *Receive(intptr_t handle, bool detached) override;
  /// Deletes a shared-memory package (the held one too); false for another transport.
  bool Release(IReceivedPackage *package) override;

private:
  ISharedMemory &_memory;
};
