/*
 * Carries IPv4 TCP sockets and name lookups over Winsock, which SocketsStartup must have started
 * first. Socket calls that fail pass through SocketCallFailed, which stores the Winsock error for
 * the layer before the caller gets false, -1 or an invalid socket. Name lookups report failure by
 * their result alone. Addresses stay in network byte order, while an accepted peer's port is
 * turned into host order.
 */
#include "support/platform/SocketsCommon.hpp"

#include <cstring>

namespace Platform
{

// Returns false so that a caller can record the error and fail in one statement.
bool SocketCallFailed()
{
  SetLastSocketError(WSAGetLastError());
  return false;
}

int SocketsStartup(uint16_t version)
{
  // The holder of the start-up data is the caller's; the data itself is not needed.
  WSADATA data;
  return WSAStartup(version, &data);
}

void SocketsCleanup()
{
  WSACleanup();
}

SocketHandle CreateTcpSocket()
{
  SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
  if (s == INVALID_SOCKET) return SocketCallFailed(), InvalidSocket;
  // Clears inheritance, since a child holding a copy would keep the connection open after this
  // program closes it.
  SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
  return SocketHandle(s);
}

void CloseSocket(SocketHandle s)
{
  if (s != InvalidSocket) closesocket(Native(s));
}

// Connects within a time limit by making the socket non-blocking for the attempt. On failure the
// socket stays open and may still be non-blocking, so the caller has to close it.
bool ConnectSocket(SocketHandle s, uint32_t ip, uint16_t port, uint32_t timeoutMs)
{
  sockaddr_in address = SocketAddress(ip, port);
  if (!SetSocketNonBlocking(s, true)) return false;
  if (connect(Native(s), reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0)
  {
    // This error means the connection is under way; select then waits for its outcome.
    if (WSAGetLastError() != WSAEWOULDBLOCK) return SocketCallFailed();
    // Writable: connected; in the exception set: refused or failed.
    fd_set writable, failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(Native(s), &writable);
    FD_SET(Native(s), &failed);
    timeval timeout;
    // 2500 ms becomes 2 seconds and 500000 microseconds.
    timeout.tv_sec = long(timeoutMs / 1000);
    timeout.tv_usec = long((timeoutMs % 1000) * 1000);
    int n = select(0, nullptr, &writable, &failed, &timeout);
    if (n == SOCKET_ERROR) return SocketCallFailed();
    if (n == 0)
    {
      SetLastSocketError(SocketTimedOut);
      return false;
    }
    if (FD_ISSET(Native(s), &failed))
    {
      // The failed attempt's reason is kept on the socket, not in WSAGetLastError.
      int error = 0;
      int length = sizeof(error);
      getsockopt(Native(s), SOL_SOCKET, SO_ERROR, reinterpret_cast<char *>(&error), &length);
      SetLastSocketError(error ? error : SocketNotConnected);
      return false;
    }
  }
  return SetSocketNonBlocking(s, false);
}

bool AllowAddressReuse(SocketHandle)
{
  // Nothing to set: Windows lets a listener bind again while old connections linger, and
  // SO_REUSEADDR here would let two sockets share a port.
  return true;
}

SocketHandle AcceptSocket(SocketHandle s, uint32_t &peerIp, uint16_t &peerPort)
{
  sockaddr_in address;
  int length = sizeof(address);
  memset(&address, 0, sizeof(address));
  SOCKET accepted = accept(Native(s), reinterpret_cast<sockaddr *>(&address), &length);
  if (accepted == INVALID_SOCKET) return SocketCallFailed(), InvalidSocket;
  SetHandleInformation(reinterpret_cast<HANDLE>(accepted), HANDLE_FLAG_INHERIT, 0);
  peerIp = address.sin_addr.s_addr;
  peerPort = ntohs(address.sin_port);
  return SocketHandle(accepted);
}

bool SetSocketNonBlocking(SocketHandle s, bool nonBlocking)
{
  u_long value = nonBlocking ? 1 : 0;
  if (ioctlsocket(Native(s), FIONBIO, &value) != 0) return SocketCallFailed();
  return true;
}

int32_t ReceiveSocket(SocketHandle s, void *data, int32_t size)
{
  // A negative size counts as 0. For a non-zero size, a result of 0 means the peer has closed its
  // side.
  int n = recv(Native(s), static_cast<char *>(data), size > 0 ? size : 0, 0);
  if (n == SOCKET_ERROR) return SocketCallFailed(), -1;
  return n;
}

int32_t SendSocket(SocketHandle s, const void *data, int32_t size)
{
  // A non-blocking socket may take fewer bytes than asked; the result tells how many.
  int n = send(Native(s), static_cast<const char *>(data), size > 0 ? size : 0, 0);
  if (n == SOCKET_ERROR) return SocketCallFailed(), -1;
  return n;
}

// Gives 1 when ready, 0 on timeout and -1 on failure. Ready to read includes a closed connection.
int WaitSocket(SocketHandle s, bool forWriting, uint32_t seconds, uint32_t microseconds)
{
  fd_set set;
  FD_ZERO(&set);
  FD_SET(Native(s), &set);
  timeval timeout;
  timeout.tv_sec = long(seconds);
  timeout.tv_usec = long(microseconds);
  // Winsock ignores the first argument, so 0 serves.
  int n = select(0, forWriting ? nullptr : &set, forWriting ? &set : nullptr, nullptr, &timeout);
  if (n == SOCKET_ERROR)
  {
    SocketCallFailed();
    return -1;
  }
  return n > 0 ? 1 : 0;
}

uint32_t LookUpHostAddress(const char *name)
{
  hostent *host = gethostbyname(name);
  if (!host || host->h_addrtype != AF_INET || !host->h_addr_list || !host->h_addr_list[0]) return NoAddress;
  uint32_t ip;
  memcpy(&ip, host->h_addr_list[0], sizeof(ip));
  return ip;
}

int LookUpHostName(uint32_t ip, char *buffer, int size)
{
  hostent *host = gethostbyaddr(reinterpret_cast<const char *>(&ip), 4, AF_INET);
  if (!host || !host->h_name) return 0;
  return CopyHostName(host->h_name, buffer, size);
}

void FormatDottedAddress(uint32_t ip, char *buffer)
{
  in_addr address;
  address.s_addr = ip;
  const char *text = inet_ntoa(address);
  strcpy(buffer, text ? text : "");
}

} // namespace Platform
