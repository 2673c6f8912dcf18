#include "support/platform/Processes.hpp"
#include "support/platform/Sockets.hpp"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Platform
{

namespace
{

thread_local int TheLastSocketError = 0;

// errno as the Windows Sockets code of the same meaning (WSABASEERR 10000 + the BSD
// number for most of them).
int WsaCode(int err)
{
  switch (err)
  {
  case EINTR: return 10004;
  case EBADF: return 10009;
  case EACCES: return 10013;
  case EFAULT: return 10014;
  case EINVAL: return 10022;
  case EMFILE: return 10024;
  case EAGAIN: return SocketWouldBlock;
  case EINPROGRESS: return 10036;
  case EALREADY: return 10037;
  case ENOTSOCK: return 10038;
  case EMSGSIZE: return 10040;
  case EADDRINUSE: return 10048;
  case EADDRNOTAVAIL: return 10049;
  case ENETDOWN: return 10050;
  case ENETUNREACH: return 10051;
  case ECONNABORTED: return 10053;
  case ECONNRESET:
  case EPIPE: return SocketConnReset;
  case ENOBUFS: return 10055;
  case EISCONN: return 10056;
  case ENOTCONN: return SocketNotConnected;
  case ETIMEDOUT: return 10060;
  case ECONNREFUSED: return 10061;
  case EHOSTUNREACH: return 10065;
  default: return 10022;
  }
}

bool Fail()
{
  TheLastSocketError = WsaCode(errno);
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

int Fd(SocketHandle s) { return int(s); }

} // namespace

int SocketsStartup(uint16_t)
{
  IgnoreBrokenPipeSignal();
  return 0;
}

void SocketsCleanup() {}

SocketHandle CreateTcpSocket()
{
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return Fail(), InvalidSocket;
  return SocketHandle(fd);
}

void CloseSocket(SocketHandle s)
{
  if (s != InvalidSocket) close(Fd(s));
}

int LastSocketError() { return TheLastSocketError; }

bool ConnectSocket(SocketHandle s, uint32_t ip, uint16_t port)
{
  sockaddr_in address = Address(ip, port);
  while (connect(Fd(s), reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0)
    if (errno != EINTR) return Fail();
  return true;
}

bool BindSocket(SocketHandle s, uint32_t ip, uint16_t port)
{
  sockaddr_in address = Address(ip, port);
  if (bind(Fd(s), reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0) return Fail();
  return true;
}

bool ListenSocket(SocketHandle s, int backlog)
{
  if (listen(Fd(s), backlog) != 0) return Fail();
  return true;
}

SocketHandle AcceptSocket(SocketHandle s, uint32_t &peerIp, uint16_t &peerPort)
{
  sockaddr_in address;
  socklen_t length = sizeof(address);
  memset(&address, 0, sizeof(address));
  int fd;
  while ((fd = accept4(Fd(s), reinterpret_cast<sockaddr *>(&address), &length, SOCK_CLOEXEC)) < 0)
    if (errno != EINTR) return Fail(), InvalidSocket;
  peerIp = address.sin_addr.s_addr;
  peerPort = ntohs(address.sin_port);
  return SocketHandle(fd);
}

bool SetSocketNonBlocking(SocketHandle s, bool nonBlocking)
{
  int flags = fcntl(Fd(s), F_GETFL);
  if (flags < 0) return Fail();
  flags = nonBlocking ? flags | O_NONBLOCK : flags & ~O_NONBLOCK;
  if (fcntl(Fd(s), F_SETFL, flags) != 0) return Fail();
  return true;
}

uint16_t SocketLocalPort(SocketHandle s)
{
  sockaddr_in address;
  socklen_t length = sizeof(address);
  memset(&address, 0, sizeof(address));
  if (getsockname(Fd(s), reinterpret_cast<sockaddr *>(&address), &length) != 0) return Fail(), 0;
  return ntohs(address.sin_port);
}

int32_t ReceiveSocket(SocketHandle s, void *data, int32_t size)
{
  ssize_t n;
  while ((n = recv(Fd(s), data, size_t(size > 0 ? size : 0), 0)) < 0)
    if (errno != EINTR) return Fail(), -1;
  return int32_t(n);
}

int32_t SendSocket(SocketHandle s, const void *data, int32_t size)
{
  ssize_t n;
  while ((n = send(Fd(s), data, size_t(size > 0 ? size : 0), MSG_NOSIGNAL)) < 0)
    if (errno != EINTR) return Fail(), -1;
  return int32_t(n);
}

int WaitSocket(SocketHandle s, bool forWriting, uint32_t seconds, uint32_t microseconds)
{
  // poll takes whole milliseconds up to INT_MAX; longer waits are waited in pieces.
  uint64_t remainingUs = uint64_t(seconds) * 1000000u + microseconds;
  for (;;)
  {
    uint64_t pieceMs = (remainingUs + 999) / 1000;
    if (pieceMs > 0x7FFFFFFF) pieceMs = 0x7FFFFFFF;
    pollfd entry = {Fd(s), short(forWriting ? POLLOUT : POLLIN), 0};
    int n = poll(&entry, 1, int(pieceMs));
    if (n < 0)
    {
      if (errno == EINTR) continue;
      Fail();
      return -1;
    }
    if (n > 0) return (entry.revents & POLLNVAL) ? (TheLastSocketError = 10038, -1) : 1;
    uint64_t waitedUs = pieceMs * 1000;
    if (waitedUs >= remainingUs) return 0;
    remainingUs -= waitedUs;
  }
}

uint32_t ParseDottedAddress(const char *text)
{
  return inet_addr(text);
}

uint32_t LookUpHostAddress(const char *name)
{
  addrinfo hints;
  memset(&hints, 0, sizeof(hints));
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo *found = nullptr;
  if (getaddrinfo(name, nullptr, &hints, &found) != 0 || !found) return NoAddress;
  uint32_t ip = reinterpret_cast<sockaddr_in *>(found->ai_addr)->sin_addr.s_addr;
  freeaddrinfo(found);
  return ip;
}

int LookUpHostName(uint32_t ip, char *buffer, int size)
{
  sockaddr_in address = Address(ip, 0);
  char name[NI_MAXHOST];
  if (getnameinfo(reinterpret_cast<sockaddr *>(&address), sizeof(address), name, sizeof(name), nullptr, 0,
                  NI_NAMEREQD) != 0)
    return 0;
  int length = int(strlen(name));
  if (length + 1 > size) return -1;
  memcpy(buffer, name, size_t(length) + 1);
  return length;
}

void FormatDottedAddress(uint32_t ip, char *buffer)
{
  in_addr address;
  address.s_addr = ip;
  inet_ntop(AF_INET, &address, buffer, 16);
}

} // namespace Platform
