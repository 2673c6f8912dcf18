#include "support/platform/Sockets.hpp"

#include <winsock2.h>
#include <windows.h>

#include <cstring>

namespace Platform
{

namespace
{
thread_local int TheLastSocketError = 0;

SOCKET Win(SocketHandle s) { return SOCKET(s); }

bool Fail()
{
  TheLastSocketError = WSAGetLastError();
  return false;
}

sockaddr_in Address(uint32_t ip, uint16_t port)
{
  sockaddr_in address;
  memset(&address, 0, sizeof(address));
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = ip;
  return address;
}
} // namespace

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
  if (s == INVALID_SOCKET) return Fail(), InvalidSocket;
  SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
  return SocketHandle(s);
}

void CloseSocket(SocketHandle s)
{
  if (s != InvalidSocket) closesocket(Win(s));
}

int LastSocketError() { return TheLastSocketError; }

bool ConnectSocket(SocketHandle s, uint32_t ip, uint16_t port)
{
  sockaddr_in address = Address(ip, port);
  if (connect(Win(s), reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0) return Fail();
  return true;
}

bool BindSocket(SocketHandle s, uint32_t ip, uint16_t port)
{
  sockaddr_in address = Address(ip, port);
  if (bind(Win(s), reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0) return Fail();
  return true;
}

bool ListenSocket(SocketHandle s, int backlog)
{
  if (listen(Win(s), backlog) != 0) return Fail();
  return true;
}

SocketHandle AcceptSocket(SocketHandle s, uint32_t &peerIp, uint16_t &peerPort)
{
  sockaddr_in address;
  int length = sizeof(address);
  memset(&address, 0, sizeof(address));
  SOCKET accepted = accept(Win(s), reinterpret_cast<sockaddr *>(&address), &length);
  if (accepted == INVALID_SOCKET) return Fail(), InvalidSocket;
  SetHandleInformation(reinterpret_cast<HANDLE>(accepted), HANDLE_FLAG_INHERIT, 0);
  peerIp = address.sin_addr.s_addr;
  peerPort = ntohs(address.sin_port);
  return SocketHandle(accepted);
}

bool SetSocketNonBlocking(SocketHandle s, bool nonBlocking)
{
  u_long value = nonBlocking ? 1 : 0;
  if (ioctlsocket(Win(s), FIONBIO, &value) != 0) return Fail();
  return true;
}

uint16_t SocketLocalPort(SocketHandle s)
{
  sockaddr_in address;
  int length = sizeof(address);
  memset(&address, 0, sizeof(address));
  if (getsockname(Win(s), reinterpret_cast<sockaddr *>(&address), &length) != 0) return Fail(), 0;
  return ntohs(address.sin_port);
}

int32_t ReceiveSocket(SocketHandle s, void *data, int32_t size)
{
  int n = recv(Win(s), static_cast<char *>(data), size > 0 ? size : 0, 0);
  if (n == SOCKET_ERROR) return Fail(), -1;
  return n;
}

int32_t SendSocket(SocketHandle s, const void *data, int32_t size)
{
  int n = send(Win(s), static_cast<const char *>(data), size > 0 ? size : 0, 0);
  if (n == SOCKET_ERROR) return Fail(), -1;
  return n;
}

int WaitSocket(SocketHandle s, bool forWriting, uint32_t seconds, uint32_t microseconds)
{
  fd_set set;
  FD_ZERO(&set);
  FD_SET(Win(s), &set);
  timeval timeout;
  timeout.tv_sec = long(seconds);
  timeout.tv_usec = long(microseconds);
  int n = select(0, forWriting ? nullptr : &set, forWriting ? &set : nullptr, nullptr, &timeout);
  if (n == SOCKET_ERROR)
  {
    Fail();
    return -1;
  }
  return n > 0 ? 1 : 0;
}

uint32_t ParseDottedAddress(const char *text)
{
  return inet_addr(text);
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
  int length = int(strlen(host->h_name));
  if (length + 1 > size) return -1;
  memcpy(buffer, host->h_name, size_t(length) + 1);
  return length;
}

void FormatDottedAddress(uint32_t ip, char *buffer)
{
  in_addr address;
  address.s_addr = ip;
  const char *text = inet_ntoa(address);
  strcpy(buffer, text ? text : "");
}

} // namespace Platform
