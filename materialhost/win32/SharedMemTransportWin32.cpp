/*
 * Delivers a package as a paging-file mapping that both processes can open. Send finishes a view
 * that is still open, and Deliver then duplicates the mapping handle into the receiver and passes
 * it as the LPARAM. With a reply wanted and a window known the message is sent and waited for,
 * otherwise it is posted. Send deletes its package even when delivery fails.
 */
#include "materialhost/win32/PackagesWin32.hpp"
#include "materialhost/win32/PeerWin32.hpp"

#include <algorithm>

// ---------------------------------------------------------------------------------------
// Paging-file mappings

intptr_t Win32SharedMemory::Create(uint32_t size)
{
  // The high half of the size is 0, so a mapping stays below 4 GB; a failure comes back as 0.
  HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size, nullptr);
  return reinterpret_cast<intptr_t>(mapping);
}

void *Win32SharedMemory::Map(intptr_t mapping, bool writable, uint32_t &viewSize)
{
  void *view = MapViewOfFile(reinterpret_cast<HANDLE>(mapping), writable ? FILE_MAP_ALL_ACCESS : FILE_MAP_READ, 0,
                             0, 0);
  if (!view) return nullptr;
  MEMORY_BASIC_INFORMATION info;
  if (VirtualQuery(view, &info, sizeof(info)) != sizeof(info))
  {
    UnmapViewOfFile(view);
    return nullptr;
  }
  // The region is counted in whole pages: with 4096-byte pages, a mapping created with 100 bytes
  // reports 4096. viewSize is written only on success.
  viewSize = uint32_t(std::min<SIZE_T>(info.RegionSize, UINT32_MAX));
  return view;
}

void Win32SharedMemory::Unmap(void *view)
{
  UnmapViewOfFile(view);
}

void Win32SharedMemory::Close(intptr_t mapping)
{
  CloseHandle(reinterpret_cast<HANDLE>(mapping));
}

Win32SharedMemory &TheSharedMemory()
{
  static Win32SharedMemory memory;
  return memory;
}

// ---------------------------------------------------------------------------------------
// Delivery

ISendPackage *ConnectionSharedMem::CreatePackage()
{
  // Window handles have 32 significant bits, so the package can keep one as a number; Deliver
  // sign-extends it back.
  return new SendPackageSharedMem(TheSharedMemory(), uint32_t(HandleToLong(_window)), _thread, _message);
}

namespace
{

bool Deliver(const SendPackageSharedMem &package)
{
  HWND window = static_cast<HWND>(LongToHandle(LONG(package.Window())));
  DWORD thread = package.Thread();
  HANDLE peer = PackagePeer::Open(window, thread);
  if (!peer) return false;
  // The local handle stays open for the package; the peer's copy keeps the mapping alive by
  // itself.
  HANDLE copy = PackagePeer::Duplicate(peer, reinterpret_cast<HANDLE>(package.Mapping()), false);
  if (!copy)
  {
    CloseHandle(peer);
    return false;
  }
  WPARAM wParam = package.WParam();
  LPARAM lParam = reinterpret_cast<LPARAM>(copy);
  bool sent;
  // A posted message returns no result, so a reply needs the window, even when a thread is set as
  // well.
  if (package.Reply() && window)
  {
    DWORD_PTR result = 0;
    sent = SendMessageTimeoutA(window, package.Message(), wParam, lParam, SMTO_NORMAL, package.Timeout(), &result) != 0;
    if (sent) *package.Reply() = uint32_t(result);
    // After a time-out the window may still take the handle: it stays there.
    else if (GetLastError() != ERROR_TIMEOUT) PackagePeer::CloseThere(peer, copy);
  }
  else
  {
    sent = PackagePeer::Post(window, thread, package.Message(), wParam, lParam);
    if (!sent) PackagePeer::CloseThere(peer, copy);
  }
  CloseHandle(peer);
  return sent;
}

} // namespace

bool ConnectionSharedMem::Send(ISendPackage *package)
{
  auto *shared = dynamic_cast<SendPackageSharedMem *>(package);
  if (!shared) return false; // another transport's package stays the caller's
  if (shared->HasView()) shared->Finish(0);
  bool sent = Deliver(*shared);
  delete shared;
  return sent;
}
