/*
 * Hands a handle to another process together with a message that announces it. Open comes first,
 * then Duplicate, then Post; when the post fails, CloseThere takes the copy back, since nobody in
 * the peer would know of it. The process handle from Open stays the caller's to close.
 */
#include "materialhost/win32/PeerWin32.hpp"

namespace PackagePeer
{

HANDLE Open(HWND window, DWORD thread)
{
  DWORD process = 0;
  // The window decides when both are given, while Post prefers the thread, so the two must belong
  // to one process.
  if (window) GetWindowThreadProcessId(window, &process);
  else if (thread)
  {
    HANDLE t = OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, thread);
    if (t)
    {
      process = GetProcessIdOfThread(t);
      CloseHandle(t);
    }
  }
  if (!process) return nullptr;
  return OpenProcess(PROCESS_DUP_HANDLE, FALSE, process);
}

HANDLE Duplicate(HANDLE peer, HANDLE handle, bool closeLocal)
{
  HANDLE copy = nullptr;
  DWORD options = DUPLICATE_SAME_ACCESS | (closeLocal ? DUPLICATE_CLOSE_SOURCE : 0);
  if (!handle || !DuplicateHandle(GetCurrentProcess(), handle, peer, &copy, 0, TRUE, options)) return nullptr;
  return copy;
}

void CloseThere(HANDLE peer, HANDLE duplicated)
{
  // Brought back here and closed: wine does not close a source handle duplicated into no
  // process.
  HANDLE back = nullptr;
  if (DuplicateHandle(peer, duplicated, GetCurrentProcess(), &back, 0, FALSE,
                      DUPLICATE_CLOSE_SOURCE | DUPLICATE_SAME_ACCESS))
    CloseHandle(back);
}

bool Post(HWND window, DWORD thread, UINT message, WPARAM wParam, LPARAM lParam)
{
  if (thread) return PostThreadMessageA(thread, message, wParam, lParam) != FALSE;
  return window && PostMessageA(window, message, wParam, lParam) != FALSE;
}

} // namespace PackagePeer
