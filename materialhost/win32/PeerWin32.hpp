#pragma once
// The receiving process of a package: found from a window or a thread, opened to take a
// duplicated handle, and told by a posted message.

#include <windows.h>

namespace PackagePeer
{

/// The process that owns the window (when set) or the thread, opened with the right to
/// duplicate handles; null when there is none or it cannot be opened.
HANDLE Open(HWND window, DWORD thread);
/// A copy of handle valid in the peer process (inheritable, same access); the local
/// handle is closed too when closeLocal is set (also on failure). Null on failure.
HANDLE Duplicate(HANDLE peer, HANDLE handle, bool closeLocal);
/// Closes a handle that was duplicated into the peer and will not be taken there.
void CloseThere(HANDLE peer, HANDLE duplicated);
/// Posts to the thread when one is set, else to the window.
bool Post(HWND window, DWORD thread, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace PackagePeer
