// Packages of both transports delivered to pkgpeer, a process of its own that prints
// every package it takes.

#include "common/PeerProcess.hpp"
#include "common/PeerWait.hpp"
#include "materialhost/win32/PackagesWin32.hpp"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{

constexpr UINT MessageSharedMem = 0xA000;
constexpr UINT MessagePipe = 0xA001;

/// pkgpeer started with its standard output read line by line on a thread of its own.
class Peer
{
public:
  HWND window = nullptr;
  DWORD thread = 0, idle = 0;

  explicit Peer(const std::string &arguments)
  {
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string program = self;
    program = program.substr(0, program.find_last_of('\\') + 1) + "pkgpeer.exe";
    HANDLE readEnd, writeEnd;
    CreatePipe(&readEnd, &writeEnd, nullptr, 0);
    std::string command = "\"" + program + "\" " + arguments;
    PROCESS_INFORMATION process = {};
    bool started = StartPeer(command, "", writeEnd, process);
    CloseHandle(writeEnd);
    if (!started)
    {
      CloseHandle(readEnd);
      ADD_FAILURE() << "pkgpeer does not start: " << program;
      return;
    }
    CloseHandle(process.hThread);
    _process = process.hProcess;
    _reader = std::thread([this, readEnd] { ReadLines(readEnd); });
    std::string ready = NextLine();
    long w = 0;
    unsigned long t = 0, i = 0;
    if (sscanf(ready.c_str(), "ready window=%ld thread=%lu idle=%lu", &w, &t, &i) == 3)
      window = static_cast<HWND>(LongToHandle(w)), thread = t, idle = i;
    else ADD_FAILURE() << "pkgpeer said: " << ready;
  }
  ~Peer()
  {
    if (_process)
    {
      if (WaitForSingleObject(_process, 5000) != WAIT_OBJECT_0) TerminateProcess(_process, 1);
      CloseHandle(_process);
    }
    if (_reader.joinable()) _reader.join();
  }

  /// The next line it printed; "" after PeerWaitMs without one.
  std::string NextLine()
  {
    std::unique_lock<std::mutex> hold(_lock);
    _more.wait_for(hold, std::chrono::milliseconds(PeerWaitMs), [&] { return !_lines.empty() || _ended; });
    if (_lines.empty()) return "";
    std::string line = _lines.front();
    _lines.erase(_lines.begin());
    return line;
  }

private:
  void ReadLines(HANDLE readEnd)
  {
    std::string pending;
    char block[65536];
    DWORD n;
    while (ReadFile(readEnd, block, sizeof(block), &n, nullptr) && n)
    {
      pending.append(block, n);
      for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
      {
        std::lock_guard<std::mutex> hold(_lock);
        size_t length = end > 0 && pending[end - 1] == '\r' ? end - 1 : end; // text-mode output
        _lines.push_back(pending.substr(0, length));
        _more.notify_all();
      }
    }
    CloseHandle(readEnd);
    std::lock_guard<std::mutex> hold(_lock);
    _ended = true;
    _more.notify_all();
  }

  HANDLE _process = nullptr;
  std::thread _reader;
  std::mutex _lock;
  std::condition_variable _more;
  std::vector<std::string> _lines;
  bool _ended = false;
};

/// Mappings with a name, so that a test can tell whether any handle still keeps one.
class NamedSharedMemory : public Win32SharedMemory
{
public:
  std::string name = "Local\\vexa-package-" + std::to_string(GetCurrentProcessId());
  intptr_t Create(uint32_t size) override
  {
    return reinterpret_cast<intptr_t>(
        CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size, name.c_str()));
  }
};

std::string Hex(const std::string &bytes)
{
  std::string hex;
  static const char digits[] = "0123456789ABCDEF";
  for (unsigned char c : bytes) hex += digits[c >> 4], hex += digits[c & 15];
  return hex;
}

std::string Line(const char *type, size_t length, unsigned wParam, const std::string &data)
{
  return std::string("package type=") + type + " length=" + std::to_string(length) +
         " wparam=" + std::to_string(wParam) + " data=" + Hex(data);
}

std::string Counting(int from, int n)
{
  std::string s;
  for (int i = 0; i < n; i++) s += char((from + i) & 0xFF);
  return s;
}

TEST(Packages, SharedMemoryByWindowAndThread)
{
  Peer peer("--count 2");
  ASSERT_TRUE(peer.window);
  ConnectionSharedMem byWindow(peer.window, MessageSharedMem);
  ISendPackage *package = byWindow.CreatePackage();
  EXPECT_TRUE(package->SetOption(PackageOptionWParam, 7));
  EXPECT_EQ(package->Write(Counting(0, 10).data(), 10, true), 10u);
  EXPECT_EQ(package->Write(Counting(10, 6).data(), 6, true), 6u);
  EXPECT_TRUE(byWindow.Send(package));
  EXPECT_EQ(peer.NextLine(), Line("11CE", 16, 7, Counting(0, 16)));

  // A thread id alone: the package is posted, the reply word stays as it was.
  ConnectionSharedMem byThread(peer.thread, MessageSharedMem);
  uint32_t reply = 0;
  package = byThread.CreatePackage();
  package->SetOption(PackageOptionReply, reinterpret_cast<uintptr_t>(&reply));
  package->Write("xyz", 3, true);
  EXPECT_TRUE(byThread.Send(package));
  EXPECT_EQ(peer.NextLine(), Line("11CE", 3, 0, "xyz"));
  EXPECT_EQ(reply, 0u);
}

TEST(Packages, SendsThatFailOrAreRefused)
{
  Peer peer("--count 1");
  ASSERT_TRUE(peer.window);
  ConnectionSharedMem shared(peer.window, MessageSharedMem);
  EXPECT_FALSE(shared.Send(shared.CreatePackage())) << "an empty package has no mapping to hand over";

  // A thread without a queue takes no posts; the handle duplicated for it is closed again:
  // once the package is gone, no handle keeps its (named) mapping alive.
  NamedSharedMemory named;
  ConnectionSharedMem idle(peer.idle, MessageSharedMem);
  ISendPackage *package = new SendPackageSharedMem(named, 0, peer.idle, MessageSharedMem);
  package->Write("a", 1, true);
  EXPECT_FALSE(idle.Send(package));
  HANDLE left = OpenFileMappingA(FILE_MAP_READ, FALSE, named.name.c_str());
  EXPECT_EQ(left, nullptr) << "the peer still holds the mapping";
  if (left) CloseHandle(left);
  ConnectionPipe idlePipes(peer.idle, MessagePipe);
  ISendPackage *idlePipe = idlePipes.CreatePackage();
  EXPECT_EQ(idlePipe->GetBuffer(4), nullptr);
  EXPECT_TRUE(idlePipe->IsFailed());
  EXPECT_FALSE(idlePipes.Send(idlePipe));

  // Packages of the other transport are refused and stay the caller's.
  ConnectionPipe pipes(peer.window, MessagePipe);
  ISendPackage *pipe = pipes.CreatePackage();
  ISendPackage *memory = shared.CreatePackage();
  EXPECT_FALSE(shared.Send(pipe));
  EXPECT_FALSE(pipes.Send(memory));
  EXPECT_FALSE(pipes.Send(pipes.CreatePackage())) << "a pipe never opened delivers nothing";
  memory->Write("b", 1, true);
  EXPECT_TRUE(shared.Send(memory));
  EXPECT_EQ(peer.NextLine(), Line("11CE", 1, 0, "b"));
  delete pipe;
}

TEST(Packages, ReplyWordAndTimeOut)
{
  // Options 100 (the time-out) and 101: the window procedure's answer lands in the reply
  // word. A peer slower than the time-out makes Send false and leaves the word, but it
  // still takes the package. (A peer that answers at once gets the time a busy machine
  // may need; the slow one takes 1.5 s over a time-out of 0.5 s.)
  struct Case
  {
    const char *peer;
    int timeoutMs;
    bool sent;
    uint32_t reply;
  } cases[] = {
      {"--reply 0x12345678 --count 1", PeerWaitMs, true, 0x12345678},
      {"--reply 5 --delay 1500 --count 1", 500, false, 99},
  };
  for (const Case &c : cases)
  {
    Peer peer(c.peer);
    ASSERT_TRUE(peer.window);
    ConnectionSharedMem connection(peer.window, MessageSharedMem);
    uint32_t reply = 99;
    ISendPackage *package = connection.CreatePackage();
    package->SetOption(PackageOptionTimeout, uintptr_t(c.timeoutMs));
    package->SetOption(PackageOptionReply, reinterpret_cast<uintptr_t>(&reply));
    package->Write("q", 1, true);
    EXPECT_EQ(connection.Send(package), c.sent) << c.peer;
    EXPECT_EQ(reply, c.reply) << c.peer;
    EXPECT_EQ(peer.NextLine(), Line("11CE", 1, 0, "q")) << c.peer;
  }
}

TEST(Packages, PipesCarryLargeStreams)
{
  Peer peer("--count 2");
  ASSERT_TRUE(peer.window);
  ConnectionPipe byWindow(peer.window, MessagePipe);
  ISendPackage *package = byWindow.CreatePackage();
  package->SetOption(PackageOptionWParam, 3);
  const uint32_t size = 200 * 1024;
  char *buffer = static_cast<char *>(package->GetBuffer(size));
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(package->GetBuffer(10), nullptr) << "one staging buffer at a time";
  std::string data = Counting(0, int(size));
  memcpy(buffer, data.data(), size);
  EXPECT_TRUE(package->Finish(size));
  EXPECT_FALSE(package->IsFailed());
  EXPECT_TRUE(byWindow.Send(package));
  EXPECT_TRUE(peer.NextLine() == Line("1421", size, 3, data)) << "200 KB arrive whole and in order";

  // By thread, with Write and a staging buffer only partly used.
  ConnectionPipe byThread(peer.thread, MessagePipe);
  package = byThread.CreatePackage();
  char *part = static_cast<char *>(package->GetBuffer(100));
  ASSERT_NE(part, nullptr);
  memcpy(part, "head", 4);
  EXPECT_FALSE(package->Finish(101));
  EXPECT_TRUE(package->Finish(4));
  EXPECT_EQ(package->Write("tail", 4, true), 4u);
  EXPECT_TRUE(byThread.Send(package));
  EXPECT_EQ(peer.NextLine(), Line("1421", 8, 0, "headtail"));
}

TEST(Packages, ReceiversCheckTheTransport)
{
  ConnReceiverSharedMem shared(TheSharedMemory());
  ConnReceiverPipe pipes;
  HANDLE readEnd, writeEnd;
  ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, nullptr, 0));
  IReceivedPackage *pipe = pipes.Receive(reinterpret_cast<intptr_t>(readEnd), true);
  EXPECT_FALSE(shared.Release(pipe)) << "a pipe package on a shared-memory receiver";
  DWORD written;
  WriteFile(writeEnd, "ok", 2, &written, nullptr);
  CloseHandle(writeEnd);
  char bytes[8];
  EXPECT_EQ(pipe->Read(bytes, sizeof(bytes), true), 2u) << "the package is still whole";
  EXPECT_EQ(pipe->Read(bytes, sizeof(bytes), true), 0u);
  EXPECT_TRUE(pipe->AtEnd());
  EXPECT_TRUE(pipes.Release(pipe));

  HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 8, nullptr);
  IReceivedPackage *memory = shared.Receive(reinterpret_cast<intptr_t>(mapping), true);
  EXPECT_FALSE(pipes.Release(memory));
  EXPECT_EQ(memory->GetSize(), 0u);
  EXPECT_TRUE(shared.Release(memory));
}

} // namespace
