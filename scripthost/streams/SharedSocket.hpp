#pragma once
// The socket holder shared by the two directions of one TCP connection, the process-wide
// Windows Sockets start-up holder and the address helpers of the TCP openers.

#include "support/base/RefCount.hpp"
#include "support/platform/Sockets.hpp"

#include <cstdint>

/// Shared by every copy of one SharedSocket (counted with interlocked operations).
class SharedResourceInfo : public RefCount
{
public:
  bool _closed = false;
};

/// An IPv4 address (network byte order; NoAddress for none) and a port (host order).
struct SocketAddress
{
  uint32_t _ip = Platform::NoAddress;
  uint16_t _port = 0;
};

/// A socket handle with a shared record: copies share the socket, and the copy released
/// last closes it.
class SharedSocket
{
public:
  Platform::SocketHandle _socketHandle = Platform::InvalidSocket;
  Ref<SharedResourceInfo> _info;

  SharedSocket();
  SharedSocket(const SharedSocket &src);
  SharedSocket &operator=(const SharedSocket &src)
  {
    AssignFrom(src);
    return *this;
  }
  ~SharedSocket() { ReleaseSocket(); }

  /// Shares other's socket (nothing when both already share one).
  void AssignFrom(const SharedSocket &other);
  /// Holds rawSocket with a record of its own.
  void Assign(Platform::SocketHandle rawSocket);
  /// Closes the socket held (when the record is not marked closed yet) and holds a new
  /// TCP socket; true when there is one.
  bool Create();
  /// connect, waiting at most timeoutMs for the peer, and bind; the socket stays
  /// blocking.
  bool Connect(const SocketAddress &address, uint32_t timeoutMs);
  bool Bind(const SocketAddress &address);
  /// Accepts a connection: the new holder has the accepted socket (or none) and a record
  /// of its own.
  SharedSocket Accept(SocketAddress &peer);
  /// Waits at most ms milliseconds until the socket can be read (a listening socket: a
  /// connection waits): 1 ready, 0 timed out, -1 failed.
  int WaitReadable(uint32_t ms);

private:
  /// Closes the socket when this is the last holder, then drops the record.
  void ReleaseSocket();
};

/// Starts Windows Sockets (version 1.1) once; the holder lives until CWSAReleaseGlobal,
/// which also runs at program exit.
void EnsureWinsock();
void CWSAReleaseGlobal();
/// Whether the start-up holder exists (tests).
bool WinsockStarted();

/// The address of the host part of text (before the first ':'): a dotted address, or the
/// first address of the host name; NoAddress when none is found.
uint32_t ResolveHost(const char *text);
/// The peer's host name, or its dotted form when it has none, into text (PeerNameSize
/// bytes); "???.???.???.???" for NoAddress. False, text unchanged, when the name does not
/// fit.
bool FormatPeerAddress(const SocketAddress &address, char *text);
