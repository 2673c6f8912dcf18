#pragma once
// TCP sockets over IPv4 (Windows Sockets 1.1 on Windows, BSD sockets on POSIX).
//
// Errors are Windows Sockets codes on both sides (the POSIX side maps errno to them).
// Addresses are IPv4 addresses in network byte order; ports in host byte order.

#include <cstdint>

namespace Platform
{

using SocketHandle = intptr_t;
constexpr SocketHandle InvalidSocket = -1;

/// Windows Sockets error codes that callers look at.
enum : int
{
  SocketWouldBlock = 10035,  ///< WSAEWOULDBLOCK: a non-blocking call has nothing to do yet
  SocketConnReset = 10054,   ///< WSAECONNRESET
  SocketTimedOut = 10060,    ///< WSAETIMEDOUT
  SocketNotConnected = 10057 ///< WSAENOTCONN
};

/// The address meaning "none" (INADDR_NONE).
constexpr uint32_t NoAddress = 0xFFFFFFFFu;

/// Windows: WSAStartup with the version asked (0x0101 = 1.1); the start-up result.
/// POSIX: 0 and nothing else (SIGPIPE is ignored from then on).
int SocketsStartup(uint16_t version);
/// Windows: WSACleanup. POSIX: nothing.
void SocketsCleanup();

/// A new TCP socket (IPv4, stream), blocking, not inherited by children.
SocketHandle CreateTcpSocket();
void CloseSocket(SocketHandle s);
/// The Windows Sockets error of the last failed call of this layer.
int LastSocketError();

/// Connects, waiting at most timeoutMs for the peer to answer (the error then is
/// SocketTimedOut); the socket is blocking again afterwards.
bool ConnectSocket(SocketHandle s, uint32_t ip, uint16_t port, uint32_t timeoutMs);
bool BindSocket(SocketHandle s, uint32_t ip, uint16_t port);
bool ListenSocket(SocketHandle s, int backlog);
/// Lets a listening socket bind a port whose last connection is still waiting out its
/// close (TIME_WAIT), so that a server can take clients in turn on one port. POSIX:
/// SO_REUSEADDR. Windows binds such a port as it is, and its SO_REUSEADDR would let
/// another program take a port in use: nothing there.
bool AllowAddressReuse(SocketHandle s);
/// Accepts a waiting connection: the new socket (InvalidSocket on failure) and the peer.
SocketHandle AcceptSocket(SocketHandle s, uint32_t &peerIp, uint16_t &peerPort);
bool SetSocketNonBlocking(SocketHandle s, bool nonBlocking);
/// The local port a socket is bound to (host order); 0 on failure.
uint16_t SocketLocalPort(SocketHandle s);

/// recv and send with no flags: the count moved, 0 when the peer closed (recv) or took
/// nothing (send), -1 on error (LastSocketError).
int32_t ReceiveSocket(SocketHandle s, void *data, int32_t size);
int32_t SendSocket(SocketHandle s, const void *data, int32_t size);

/// Waits until the socket can be read (or, with forWriting, written; a listening socket
/// is readable when a connection waits), at most seconds + microseconds: 1 ready, 0 timed
/// out, -1 failed.
int WaitSocket(SocketHandle s, bool forWriting, uint32_t seconds, uint32_t microseconds);

/// inet_addr: a dotted IPv4 text to an address; NoAddress when the text is not one.
uint32_t ParseDottedAddress(const char *text);
/// The first IPv4 address of a host name; NoAddress when the name is unknown.
uint32_t LookUpHostAddress(const char *name);
/// The host name of an address into buffer (size bytes with the terminator): the length
/// written; 0 when the address has no name; -1 when the name does not fit.
int LookUpHostName(uint32_t ip, char *buffer, int size);
/// The dotted form of an address ("127.0.0.1") into a buffer of at least 16 bytes.
void FormatDottedAddress(uint32_t ip, char *buffer);

} // namespace Platform
