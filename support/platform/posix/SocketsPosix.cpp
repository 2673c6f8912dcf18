/*
 * Provides IPv4 TCP sockets and host lookups over the BSD calls, with errors told as Windows
 * Sockets codes. A failed call goes straight to SocketCallFailed, which turns errno into the last
 * socket error and so must run before anything else changes errno. Addresses are passed in network
 * byte order, as they stand in s_addr, while AcceptSocket gives the port in host order.
 * ConnectSocket uses SetSocketNonBlocking and WaitSocket to put a bound on its wait.
 */
#include "support/platform/Processes.hpp"
#include "support/platform/SocketsCommon.hpp"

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
  // Sending to a connection the peer has closed reads as a reset, so callers have one case to
  // handle.
  case EPIPE: return SocketConnReset;
  case ENOBUFS: return 10055;
  case EISCONN: return 10056;
  case ENOTCONN: return SocketNotConnected;
  case ETIMEDOUT: return 10060;
  case ECONNREFUSED: return 10061;
  case EHOSTUNREACH: return 10065;
  // Any errno not listed reads the same as EINVAL.
  default: return 10022;
  }
}

} // namespace

bool SocketCallFailed()
{
  SetLastSocketError(WsaCode(errno));
  // The constant false lets bool callers return this call directly; others follow it with their
  // own failure value after a comma.
  return false;
}

int SocketsStartup(uint16_t)
{
  IgnoreBrokenPipeSignal();
  return 0;
}

void SocketsCleanup() {}

SocketHandle CreateTcpSocket()
{
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return SocketCallFailed(), InvalidSocket;
  return SocketHandle(fd);
}

void CloseSocket(SocketHandle s)
{
  if (s != InvalidSocket) close(Native(s));
}

bool ConnectSocket(SocketHandle s, uint32_t ip, uint16_t port, uint32_t timeoutMs)
{
  sockaddr_in address = SocketAddress(ip, port);
  // On a non-blocking socket connect returns at once with EINPROGRESS, which leaves the length of
  // the wait to timeoutMs.
  if (!SetSocketNonBlocking(s, true)) return false;
  bool connected = connect(Native(s), reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
  // After EINTR the attempt goes on in the background, so it is waited for just like EINPROGRESS.
  if (!connected && errno != EINPROGRESS && errno != EINTR) return SocketCallFailed();
  if (!connected)
  {
    // 2500 ms is passed as 2 seconds and 500000 microseconds.
    int ready = WaitSocket(s, true, timeoutMs / 1000, (timeoutMs % 1000) * 1000);
    if (ready <= 0)
    {
      // For a negative result WaitSocket has already set the error; only the timeout still needs
      // its code.
      if (ready == 0) SetLastSocketError(SocketTimedOut);
      return false;
    }
    int error = 0;
    socklen_t length = sizeof(error);
    // Being writable only says that the attempt is over. SO_ERROR tells how it ended, and goes
    // through errno to reach the common mapping.
    if (getsockopt(Native(s), SOL_SOCKET, SO_ERROR, &error, &length) != 0) return SocketCallFailed();
    if (error != 0)
    {
      errno = error;
      return SocketCallFailed();
    }
  }
  return SetSocketNonBlocking(s, false);
}

bool AllowAddressReuse(SocketHandle s)
{
  int on = 1;
  // Lets a listener bind its port again while old connections on it are still in TIME_WAIT.
  if (setsockopt(Native(s), SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on)) != 0) return SocketCallFailed();
  return true;
}

SocketHandle AcceptSocket(SocketHandle s, uint32_t &peerIp, uint16_t &peerPort)
{
  sockaddr_in address;
  socklen_t length = sizeof(address);
  memset(&address, 0, sizeof(address));
  int fd;
  while ((fd = accept4(Native(s), reinterpret_cast<sockaddr *>(&address), &length, SOCK_CLOEXEC)) < 0)
    if (errno != EINTR) return SocketCallFailed(), InvalidSocket;
  peerIp = address.sin_addr.s_addr;
  peerPort = ntohs(address.sin_port);
  return SocketHandle(fd);
}

bool SetSocketNonBlocking(SocketHandle s, bool nonBlocking)
{
  int flags = fcntl(Native(s), F_GETFL);
  if (flags < 0) return SocketCallFailed();
  // The other status flags are read first and kept; only O_NONBLOCK changes.
  flags = nonBlocking ? flags | O_NONBLOCK : flags & ~O_NONBLOCK;
  if (fcntl(Native(s), F_SETFL, flags) != 0) return SocketCallFailed();
  return true;
}

int32_t ReceiveSocket(SocketHandle s, void *data, int32_t size)
{
  ssize_t n;
  // 0 means that the peer has closed its side, or that size was 0 or less.
  while ((n = recv(Native(s), data, size_t(size > 0 ? size : 0), 0)) < 0)
    if (errno != EINTR) return SocketCallFailed(), -1;
  return int32_t(n);
}

int32_t SendSocket(SocketHandle s, const void *data, int32_t size)
{
  ssize_t n;
  // Fewer bytes than size may be taken; the count returned tells where to go on. MSG_NOSIGNAL
  // turns a closed connection into EPIPE instead of a signal.
  while ((n = send(Native(s), data, size_t(size > 0 ? size : 0), MSG_NOSIGNAL)) < 0)
    if (errno != EINTR) return SocketCallFailed(), -1;
  return int32_t(n);
}

int WaitSocket(SocketHandle s, bool forWriting, uint32_t seconds, uint32_t microseconds)
{
  // poll takes whole milliseconds up to INT_MAX; longer waits are waited in pieces.
  uint64_t remainingUs = uint64_t(seconds) * 1000000u + microseconds;
  for (;;)
  {
    // Rounded up, so that a wait of 1 microsecond lasts 1 ms instead of becoming a mere poll; 0
    // stays 0. A wait of 3000000 seconds takes two pieces, 2147483647 ms and then 852516353 ms.
    uint64_t pieceMs = (remainingUs + 999) / 1000;
    if (pieceMs > 0x7FFFFFFF) pieceMs = 0x7FFFFFFF;
    pollfd entry = {Native(s), short(forWriting ? POLLOUT : POLLIN), 0};
    int n = poll(&entry, 1, int(pieceMs));
    if (n < 0)
    {
      if (errno == EINTR) continue;
      SocketCallFailed();
      return -1;
    }
    // POLLERR and POLLHUP count as ready too, so that the caller's next call meets the error.
    // POLLNVAL means the descriptor is not open.
    if (n > 0) return (entry.revents & POLLNVAL) ? (SetLastSocketError(10038), -1) : 1;
    uint64_t waitedUs = pieceMs * 1000;
    if (waitedUs >= remainingUs) return 0;
    remainingUs -= waitedUs;
  }
}

uint32_t LookUpHostAddress(const char *name)
{
  addrinfo hints;
  memset(&hints, 0, sizeof(hints));
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo *found = nullptr;
  if (getaddrinfo(name, nullptr, &hints, &found) != 0 || !found) return NoAddress;
  // The AF_INET hint makes this cast valid. Only the first address is used, copied before the list
  // is freed.
  uint32_t ip = reinterpret_cast<sockaddr_in *>(found->ai_addr)->sin_addr.s_addr;
  freeaddrinfo(found);
  return ip;
}

int LookUpHostName(uint32_t ip, char *buffer, int size)
{
  sockaddr_in address = SocketAddress(ip, 0);
  char name[NI_MAXHOST];
  // NI_NAMEREQD makes an address without a name fail instead of coming back as digits.
  if (getnameinfo(reinterpret_cast<sockaddr *>(&address), sizeof(address), name, sizeof(name), nullptr, 0,
                  NI_NAMEREQD) != 0)
    return 0;
  return CopyHostName(name, buffer, size);
}

void FormatDottedAddress(uint32_t ip, char *buffer)
{
  in_addr address;
  address.s_addr = ip;
  inet_ntop(AF_INET, &address, buffer, 16);
}

} // namespace Platform
