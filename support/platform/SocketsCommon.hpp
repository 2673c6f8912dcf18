#pragma once
// Inside the socket layer: the system's socket declarations, and what each side gives
// the steps that are the same call on both systems (SocketsCommon.cpp; Windows Sockets
// keeps the BSD names and arguments).

#include "support/platform/Sockets.hpp"

#ifdef _WIN32
#include <winsock2.h>
#include <windows.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

namespace Platform
{

#ifdef _WIN32
using NativeSocket = SOCKET;
using SocketLength = int;
#else
using NativeSocket = int;
using SocketLength = socklen_t;
#endif

inline NativeSocket Native(SocketHandle s) { return NativeSocket(s); }

/// Each side: keeps the system's error of the call that just failed, as a Windows
/// Sockets code, for LastSocketError. Returns false.
bool SocketCallFailed();
/// Keeps the code for LastSocketError.
void SetLastSocketError(int code);

/// An IPv4 address (network order) and port (host order).
sockaddr_in SocketAddress(uint32_t ip, uint16_t port);
/// Copies a host name into buffer (size bytes with the terminator): the length, -1 when
/// the name does not fit.
int CopyHostName(const char *name, char *buffer, int size);

} // namespace Platform
