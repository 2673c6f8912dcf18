/*
 * Keeps one TCP socket open across copies of its holder and converts between host text and
 * addresses. Copies share a counted record next to the handle, and its count tells ReleaseSocket
 * whether to close. Assign and AssignFrom let go of the old socket that way before taking the new
 * one. Connect, Bind, Accept and WaitReadable work on the handle already held. Apart from the
 * holders, one global object keeps Windows Sockets started between EnsureWinsock and
 * CWSAReleaseGlobal.
 */
#include "scripthost/streams/SharedSocket.hpp"

#include "scripthost/streams/SharedBlock.hpp"
#include "scripthost/streams/StreamLimits.hpp"

#include <cstring>
#include <string>

SharedSocket::SharedSocket() : _info(new SharedResourceInfo)
{
}

SharedSocket::SharedSocket(const SharedSocket &src) : _socketHandle(src._socketHandle), _info(src._info)
{
}

void SharedSocket::ReleaseSocket()
{
  if (_info && _info->RefCounter() == 1 && _socketHandle != Platform::InvalidSocket)
    Platform::CloseSocket(_socketHandle);
  // Has to follow the count test: once this reference is gone, the holder cannot tell whether it
  // was the last.
  _info.Free();
}

void SharedSocket::AssignFrom(const SharedSocket &other)
{
  if (_info.GetRef() == other._info.GetRef()) return;
  Ref<SharedResourceInfo> info = other._info; // other may be released below
  Platform::SocketHandle handle = other._socketHandle;
  ReleaseSocket();
  _socketHandle = handle;
  _info = info;
}

void SharedSocket::Assign(Platform::SocketHandle rawSocket)
{
  ReleaseSocket();
  _socketHandle = rawSocket;
  _info = new SharedResourceInfo;
}

bool SharedSocket::Create()
{
  if (_info && !_info->_closed)
  {
    _info->_closed = true;
    if (_socketHandle != Platform::InvalidSocket) Platform::CloseSocket(_socketHandle);
  }
  Assign(Platform::InvalidSocket);
  Assign(Platform::CreateTcpSocket());
  return _socketHandle != Platform::InvalidSocket && !_info->_closed;
}

bool SharedSocket::Connect(const SocketAddress &address, uint32_t timeoutMs)
{
  return Platform::ConnectSocket(_socketHandle, address._ip, address._port, timeoutMs);
}

bool SharedSocket::Bind(const SocketAddress &address)
{
  return Platform::BindSocket(_socketHandle, address._ip, address._port);
}

SharedSocket SharedSocket::Accept(SocketAddress &peer)
{
  // The default constructor gives it a fresh record, so its lifetime is independent of the
  // listening socket's.
  SharedSocket accepted;
  accepted._socketHandle = Platform::AcceptSocket(_socketHandle, peer._ip, peer._port);
  return accepted;
}

int SharedSocket::WaitReadable(uint32_t ms)
{
  // Whole seconds and the rest in microseconds: 2500 gives 2 and 500000.
  return Platform::WaitSocket(_socketHandle, false, ms / 1000, (ms % 1000) * 1000);
}

namespace
{

/// The start-up record; its destruction ends the use of Windows Sockets.
class CWSA
{
public:
  int _startupResult;
  CWSA() : _startupResult(Platform::SocketsStartup(0x0101)) {}
  virtual ~CWSA() { Platform::SocketsCleanup(); }
};

// Released at exit at the latest, which ends the use of Windows Sockets.
SharedBlockPtr<CWSA> TheWinsock;

} // namespace

void EnsureWinsock()
{
  if (TheWinsock) return;
  SharedBlockPtr<CWSA> holder = SharedBlockPtr<CWSA>::Make();
  CWSAReleaseGlobal();
  // The copy raises the count to 2 and the local holder's end lowers it to 1, so a later Reset
  // runs the clean-up.
  TheWinsock = holder;
}

void CWSAReleaseGlobal()
{
  TheWinsock.Reset();
}

bool WinsockStarted()
{
  return bool(TheWinsock);
}

uint32_t ResolveHost(const char *text)
{
  std::string host = text ? text : "";
  size_t colon = host.find(':');
  if (colon != std::string::npos) host.resize(colon);
  uint32_t ip = Platform::ParseDottedAddress(host.c_str());
  if (ip == Platform::NoAddress) ip = Platform::LookUpHostAddress(host.c_str());
  return ip;
}

bool FormatPeerAddress(const SocketAddress &address, char *text)
{
  if (address._ip == Platform::NoAddress)
  {
    strcpy(text, "???.???.???.???");
    return true;
  }
  char name[StreamLimits::PeerNameSize];
  int length = Platform::LookUpHostName(address._ip, name, sizeof(name));
  // The name went into a local buffer, which is why text is still untouched here.
  if (length < 0) return false;
  if (length == 0) Platform::FormatDottedAddress(address._ip, name);
  strcpy(text, name);
  return true;
}
