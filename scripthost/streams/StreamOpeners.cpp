// The openers of IOStream values: console, file, memory, TCP client and server, and the
// pipe to a child process with the thread that waits for it.

#include "scripthost/streams/GdIOStream.hpp"

#include "scripthost/streams/StreamLimits.hpp"
#include "support/platform/Handles.hpp"
#include "support/platform/Processes.hpp"

#include <cstring>

namespace
{

// A new input and a new output built from the same arguments.
template <class In, class Out, class... Args>
void SetNewStreams(GdIOStream &stream, Args... args)
{
  SharedBlockPtr<ArchiveStream> input = SharedBlockPtr<ArchiveStream>::Make<In>(args...);
  SharedBlockPtr<ArchiveStream> output = SharedBlockPtr<ArchiveStream>::Make<Out>(args...);
  stream.SetStreams(input.Get(), output.Get());
}

// With sharedPointer, both handles are on one open file of the disk: the output settles
// the input's read-ahead before it writes or moves the file pointer, and the file's size
// bounds where either may seek.
void SetHandleStreams(GdIOStream &stream, Platform::FileHandle input, Platform::FileHandle output,
                      bool sharedPointer)
{
  auto in = SharedBlockPtr<ArchiveStreamWindowsFileIn>::Make(input, true);
  auto out = SharedBlockPtr<ArchiveStreamWindowsFileOut>::Make(output, true);
  if (sharedPointer)
  {
    out->_reader = in;
    in->_diskFile = out->_diskFile = true;
  }
  stream.SetStreams(in.Get(), out.Get());
}

// The time-out of a connection's waits: 0 means the longest wait there is (about 49.7
// days).
uint32_t ConnectionTimeout(int timeoutMs)
{
  return timeoutMs == 0 ? 0xFFFFFFFFu : uint32_t(timeoutMs);
}

// Both directions of one connection on copies of one socket.
void SetSocketStreams(GdIOStream &stream, const SharedSocket &socket, int timeoutMs)
{
  uint32_t timeout = ConnectionTimeout(timeoutMs);
  SetNewStreams<ArchiveStreamTCPIn, ArchiveStreamTCPOut>(stream, socket, timeout, false,
                                                          ArchiveStreamTCP::TimeoutHook(nullptr),
                                                          static_cast<void *>(nullptr));
}

// The port after the colon as a 16-bit number ("%hd": blanks, a sign, then the digits up
// to the first other character; a number past 16 bits keeps its low 16 bits). 0 when no
// digit follows.
uint16_t ReadPort(const char *text)
{
  while (*text == ' ' || (*text >= '\t' && *text <= '\r')) text++;
  bool negative = *text == '-';
  if (*text == '-' || *text == '+') text++;
  uint32_t value = 0;
  for (; *text >= '0' && *text <= '9'; text++) value = (value * 10 + uint32_t(*text - '0')) & 0xFFFF;
  return uint16_t(negative ? 0x10000 - value : value);
}

/// What the waiter thread of a pipe owns: the child's ends of both pipes and the child.
struct PipeWaiterRecord
{
  Platform::FileHandle _childInput;
  Platform::FileHandle _childOutput;
  Platform::ProcessHandle _process;
};

// Waits for the child without limit, then closes its ends: the program's reads see the
// end of the data only once the child has ended and its output has been read.
void PipeWaiterThread(void *argument)
{
  PipeWaiterRecord *record = static_cast<PipeWaiterRecord *>(argument);
  Platform::WaitChildProcess(record->_process);
  Platform::CloseFile(record->_childInput);
  Platform::CloseFile(record->_childOutput);
  delete record;
}

} // namespace

bool OpenConsoleStreams(GdIOStream &stream)
{
  SetNewStreams<ArchiveStreamConsoleIn, ArchiveStreamConsoleOut>(stream);
  stream._name = "Standard";
  return true;
}

bool OpenConsoleErrorStreams(GdIOStream &stream)
{
  SetNewStreams<ArchiveStreamConsoleIn, ArchiveStreamConsoleError>(stream);
  stream._name = "Standard+Error";
  return true;
}

bool OpenFileStreams(GdIOStream &stream, const char *fileName, int mode)
{
  uint32_t access = 0;
  Platform::FileCreation creation = Platform::FileCreation::OpenExisting;
  switch (mode)
  {
  case 1: access = Platform::AccessRead; break;
  case 2:
    access = Platform::AccessWrite;
    creation = Platform::FileCreation::CreateAlways;
    break;
  case 3: access = Platform::AccessRead | Platform::AccessWrite; break;
  case 4:
    access = Platform::AccessRead | Platform::AccessWrite;
    creation = Platform::FileCreation::OpenAlways;
    break;
  default: break; // no data access: the file must exist
  }
  Platform::FileHandle handle = Platform::OpenFileExclusive(fileName, access, creation);
  if (!Platform::IsValidFileHandle(handle)) return false;
  // Two handles on one open file share its file pointer: writing moves the reading
  // position, and seeking either moves both.
  Platform::FileHandle duplicate = Platform::DuplicateFileHandle(handle);
  SetHandleStreams(stream, handle, duplicate, true);
  stream._name = fileName;
  return true;
}

bool OpenMemoryStreams(GdIOStream &stream, const char *text)
{
  SharedBlockPtr<ArchiveStream> input = SharedBlockPtr<ArchiveStream>::Make<ArchiveStreamMemoryIn>(text);
  SharedBlockPtr<ArchiveStream> output = SharedBlockPtr<ArchiveStream>::Make<ArchiveStreamMemoryOut>();
  stream.SetStreams(input.Get(), output.Get());
  stream._name = "MemoryStream";
  return true;
}

bool OpenTcpClientStreams(GdIOStream &stream, const char *server, int timeoutMs)
{
  EnsureWinsock();
  SocketAddress address;
  address._ip = ResolveHost(server);
  const char *colon = server ? strchr(server, ':') : nullptr;
  address._port = colon ? ReadPort(colon + 1) : 0;
  if (address._ip == Platform::NoAddress || address._port == 0) return false;

  SharedSocket socket;
  // The connect waits as long as any wait of the connection may.
  if (!socket.Create() || !socket.Connect(address, ConnectionTimeout(timeoutMs))) return false;
  SetSocketStreams(stream, socket, timeoutMs);
  stream._name = RString("connection:", server);
  return true;
}

bool OpenTcpServerStreams(GdIOStream &stream, int port, int timeoutMs)
{
  EnsureWinsock();
  // The listening socket closes when this returns: one call accepts one connection.
  SharedSocket listening;
  SocketAddress any;
  any._ip = 0;
  any._port = uint16_t(port & 0xFFFF);
  // The port of a connection closed a moment ago stays bindable: a script serves clients
  // in turn by opening the server again for each.
  if (!listening.Create() || !Platform::AllowAddressReuse(listening._socketHandle) || !listening.Bind(any) ||
      !Platform::ListenSocket(listening._socketHandle, StreamLimits::ListenBacklog))
    return false;
  Platform::SetSocketNonBlocking(listening._socketHandle, true);
  // Here a time-out of 0 means no waiting at all.
  if (listening.WaitReadable(uint32_t(timeoutMs)) != 1) return false;
  SocketAddress peer;
  SharedSocket client = listening.Accept(peer);
  if (client._socketHandle == Platform::InvalidSocket) return false;
  SetSocketStreams(stream, client, timeoutMs);
  char name[StreamLimits::PeerNameSize];
  // A host name too long for the text: the dotted address stands for it.
  if (!FormatPeerAddress(peer, name)) Platform::FormatDottedAddress(peer._ip, name);
  stream._name = RString("connection:", name);
  return true;
}

bool OpenPipeStreams(GdIOStream &stream, const char *command)
{
  // Pipe A carries the child's output to the program, pipe B the program's output to
  // the child. No end is inheritable: the child is given its two ends explicitly.
  Platform::FileHandle aRead, aWrite, bRead, bWrite;
  bool madeA = Platform::CreatePipePair(aRead, aWrite);
  bool madeB = madeA && Platform::CreatePipePair(bRead, bWrite);
  if (!madeB)
  {
    if (madeA)
    {
      Platform::CloseFile(aRead);
      Platform::CloseFile(aWrite);
    }
    return false;
  }
  Platform::ProcessHandle process = Platform::StartChildProcess(command, bRead, aWrite);
  PipeWaiterRecord *record = process ? new PipeWaiterRecord{bRead, aWrite, process} : nullptr;
  // A child that did not start has nothing to wait for: its ends close at once, so that
  // reading sees the end of the data and writing fails, without a thread that could
  // still be starting up when the program ends.
  if (!record || !Platform::StartDetachedThread(PipeWaiterThread, record))
  {
    // No thread to wait: a started child keeps its own copies of its ends.
    Platform::CloseFile(bRead);
    Platform::CloseFile(aWrite);
    if (record) Platform::ReleaseChildProcess(process);
    delete record;
  }
  SetHandleStreams(stream, aRead, bWrite, false);
  stream._name = RString("PipeTo:", command);
  return true;
}
