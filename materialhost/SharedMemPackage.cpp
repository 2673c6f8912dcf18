/*
 * Carries a package in one shared mapping: a four-byte length, then the data. On the sending side
 * GetBuffer and Write both rely on Reserve to map, remap or enlarge the mapping. Write counts only
 * in _length; the length reaches the mapping when Finish stores it and unmaps the view, so Finish
 * has to come last before delivery. The reading side maps the handle once, in the constructor, and
 * serves every read from that view.
 */
#include "materialhost/SharedMemPackage.hpp"

#include <algorithm>
#include <cstring>

namespace
{

/// The length field before the data.
constexpr uint32_t HeaderSize = 4;

// Lowest byte first whatever the machine's byte order: 258 is stored as 02 01 00 00.
void StoreLength(char *view, uint32_t length)
{
  for (int i = 0; i < 4; i++) view[i] = char((length >> (8 * i)) & 0xFF);
}

uint32_t LoadLength(const void *view)
{
  // Unsigned bytes keep values from 0x80 up from being sign-extended into the higher bits.
  const unsigned char *p = static_cast<const unsigned char *>(view);
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Writing side

SendPackageSharedMem::SendPackageSharedMem(ISharedMemory &memory, uint32_t window, uint32_t thread,
                                           uint32_t message)
    : _memory(memory), _message(message), _window(window), _thread(thread)
{
}

SendPackageSharedMem::~SendPackageSharedMem()
{
  if (_view) _memory.Unmap(_view);
  if (_mapping) _memory.Close(_mapping);
}

char *SendPackageSharedMem::MapWhole(intptr_t mapping, uint32_t dataSize)
{
  uint32_t viewSize = 0;
  void *view = _memory.Map(mapping, true, viewSize);
  // The sum cannot wrap, since Reserve refuses sizes that leave no room for the header.
  if (view && viewSize < dataSize + HeaderSize)
  {
    _memory.Unmap(view);
    return nullptr;
  }
  return static_cast<char *>(view);
}

void *SendPackageSharedMem::GetBuffer(uint32_t size)
{
  _asked = std::max(_asked, size);
  return Reserve(size);
}

char *SendPackageSharedMem::Reserve(uint32_t size)
{
  if (size > UINT32_MAX - HeaderSize) return nullptr;
  if (_view && size <= _mappedSize) return _view + HeaderSize;
  if (!_mapping)
  {
    intptr_t mapping = _memory.Create(size + HeaderSize);
    if (!mapping) return nullptr;
    char *view = MapWhole(mapping, size);
    if (!view)
    {
      _memory.Close(mapping);
      return nullptr;
    }
    _mapping = mapping, _view = view;
    _mappedSize = _reserved = size;
    return _view + HeaderSize;
  }
  // Stores the length in the old mapping before its view goes, so that the copy below carries it
  // along. Pointers handed out earlier are invalid from here on.
  if (_view) Finish(0);
  if (size <= _reserved)
  {
    _view = MapWhole(_mapping, size);
    if (!_view) return nullptr;
    _mappedSize = size;
    return _view + HeaderSize;
  }
  // A larger mapping takes over the length field and the data.
  char *oldView = MapWhole(_mapping, _reserved);
  if (!oldView) return nullptr;
  // The old mapping is given up only once the new one is mapped, so a failure here loses no data.
  intptr_t mapping = _memory.Create(size + HeaderSize);
  char *view = mapping ? MapWhole(mapping, size) : nullptr;
  if (!view)
  {
    if (mapping) _memory.Close(mapping);
    _memory.Unmap(oldView);
    return nullptr;
  }
  memcpy(view, oldView, size_t(_length) + HeaderSize); // _length never exceeds _reserved
  _memory.Unmap(oldView);
  _memory.Close(_mapping);
  _mapping = mapping, _view = view;
  _mappedSize = _reserved = size;
  return _view + HeaderSize;
}

uint32_t SendPackageSharedMem::Write(const void *data, uint32_t size, bool)
{
  // The subtraction cannot wrap: _length stays within _reserved, which itself leaves room for the
  // header.
  if (size > UINT32_MAX - HeaderSize - _length) return 0;
  // With 100 bytes reserved and written and no view, writing 10 more enlarges the mapping to 200.
  // A failed doubling is ignored, because the next Reserve still tries the exact size.
  if (!_view && _reserved && _length + size > _reserved && _reserved <= (UINT32_MAX - HeaderSize) / 2)
    Reserve(2 * _reserved);
  char *area = Reserve(_length + size);
  if (!area) return 0;
  memcpy(area + _length, data, size);
  _length += size;
  return size;
}

bool SendPackageSharedMem::Finish(uint32_t size)
{
  if (!_view) return false;
  // Only what was written or asked for counts: the spare room of a doubled mapping is
  // not data, and the length is where the next Write goes.
  if (size == 0) size = _asked;
  // With _reserved 200 and _length 110, a size of 20 keeps 110 and a size of 500 gives 200.
  _length = std::max(std::min(size, _reserved), _length);
  StoreLength(_view, _length);
  _memory.Unmap(_view);
  _view = nullptr;
  _mappedSize = 0;
  return true;
}

bool SendPackageSharedMem::SetOption(int id, uintptr_t value)
{
  switch (id)
  {
  case PackageOptionWParam: _wParam = uint32_t(value); return true;
  case PackageOptionMessage: _message = uint32_t(value); return true;
  case PackageOptionTimeout: _timeout = uint32_t(value); return true;
  case PackageOptionReply: _reply = reinterpret_cast<uint32_t *>(value); return true;
  default: return false;
  }
}

// ---------------------------------------------------------------------------------------
// Reading side

ReceivedPackageSharedMem::ReceivedPackageSharedMem(ISharedMemory &memory, intptr_t handle)
    : _memory(memory), _mapping(handle)
{
  uint32_t viewSize = 0;
  _view = _memory.Map(handle, false, viewSize);
  // The length stays 0 and the data null, so reads find nothing; a view that is too small is still
  // unmapped by the destructor.
  if (!_view || viewSize < HeaderSize) return;
  // The stored length comes from another process and is cut to the view: 5000 in a view of 4096
  // bytes gives 4092.
  _length = std::min(LoadLength(_view), viewSize - HeaderSize);
  _data = static_cast<const char *>(_view) + HeaderSize;
}

ReceivedPackageSharedMem::~ReceivedPackageSharedMem()
{
  // A handle that could not be mapped is left alone: it need not be a mapping handed to
  // us at all, since any process may post a message naming some handle of ours.
  if (!_view) return;
  _memory.Unmap(_view);
  if (_mapping) _memory.Close(_mapping);
}

uint32_t ReceivedPackageSharedMem::Read(void *buffer, uint32_t size, bool)
{
  // _position never passes _length, so the difference cannot wrap; at the end n is 0.
  uint32_t n = std::min(size, _length - _position);
  if (n) memcpy(buffer, _data + _position, n);
  _position += n;
  return n;
}

// ---------------------------------------------------------------------------------------
// Receiver

IReceivedPackage *ConnReceiverSharedMem::Receive(intptr_t handle, bool detached)
{
  return Take(new ReceivedPackageSharedMem(_memory, handle), detached);
}

bool ConnReceiverSharedMem::Release(IReceivedPackage *package)
{
  if (!package || package->GetTypeId() != PackageTypeSharedMem) return false;
  // Forgotten before the delete, or the next Take or the destructor would delete it a second time.
  if (package == _held) _held = nullptr;
  delete package;
  return true;
}
