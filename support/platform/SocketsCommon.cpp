/*
 * Makes the socket calls that are the same on both systems, turning each failure into false or 0
 * through SocketCallFailed, whose code LastSocketError then returns.
 */
#include "support/platform/SocketsCommon.hpp"

#include <cstring>

namespace Platform
{

namespace
{
// Kept per thread, so a failure elsewhere cannot replace it; successful calls here leave the old
// code standing.
thread_local int TheLastSocketError = 0;
} // namespace

void SetLastSocketError(int code)
{
  TheLastSocketError = code;
}

int LastSocketError() { return TheLastSocketError; }

sockaddr_in SocketAddress(uint32_t ip, uint16_t port)
{
  sockaddr_in address;
  memset(&address, 0, sizeof(address));
  address.sin_family = AF_INET;
  // Only the port is swapped, since ip already comes in network order.
  address.sin_port = htons(port);
  address.sin_addr.s_addr = ip;
  return address;
}

int CopyHostName(const char *name, char *buffer, int size)
{
  int length = int(strlen(name));
  // The terminator counts: "localhost" (9 characters) needs size 10; at 9 the buffer stays
  // untouched.
  if (length + 1 > size) return -1;
  memcpy(buffer, name, size_t(length) + 1);
  return length;
}

bool BindSocket(SocketHandle s, uint32_t ip, uint16_t port)
{
  sockaddr_in address = SocketAddress(ip, port);
  if (bind(Native(s), reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0) return SocketCallFailed();
  return true;
}

bool ListenSocket(SocketHandle s, int backlog)
{
  if (listen(Native(s), backlog) != 0) return SocketCallFailed();
  return true;
}

uint16_t SocketLocalPort(SocketHandle s)
{
  sockaddr_in address;
  SocketLength length = sizeof(address);
  memset(&address, 0, sizeof(address));
  // The comma keeps the error code first, then yields 0 as the port.
  if (getsockname(Native(s), reinterpret_cast<sockaddr *>(&address), &length) != 0) return SocketCallFailed(), 0;
  return ntohs(address.sin_port);
}

uint32_t ParseDottedAddress(const char *text)
{
  return inet_addr(text);
}

} // namespace Platform
