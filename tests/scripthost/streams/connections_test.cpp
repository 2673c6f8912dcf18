// TCP streams against a loopback peer, and pipes to a child process (tests/tools/
// pipechild.cpp). Every wait is bounded: a fault ends a test with a failure, not a hang.

#include "common/PeerWait.hpp"
#include "scripthost/streams/GdIOStream.hpp"
#include "support/platform/Files.hpp"
#include "support/platform/Sockets.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace
{

const uint32_t Loopback = Platform::ParseDottedAddress("127.0.0.1");

// A port nobody listens on now.
int FreePort()
{
  EnsureWinsock();
  Platform::SocketHandle s = Platform::CreateTcpSocket();
  Platform::BindSocket(s, Loopback, 0);
  int port = Platform::SocketLocalPort(s);
  Platform::CloseSocket(s);
  return port;
}

// Reads what a stream gives until its input ends.
std::string ReadAll(GdIOStream &stream)
{
  std::string text;
  char c;
  while (stream._input->DataExchange(&c, 1) == StreamOK) text += c;
  return text;
}

// A server stream and a client stream connected over loopback.
struct Connection
{
  Ref<GdIOStream> server = new GdIOStream;
  Ref<GdIOStream> client = new GdIOStream;
  std::string clientAddress;

  explicit Connection(int timeoutMs = 5000)
  {
    int port = FreePort();
    clientAddress = "127.0.0.1:" + std::to_string(port);
    std::future<bool> accepted =
      std::async(std::launch::async, [&] { return OpenTcpServerStreams(*server, port, timeoutMs); });
    bool connected = false;
    for (int attempt = 0; attempt < 100 && !connected; attempt++)
    {
      connected = OpenTcpClientStreams(*client, clientAddress.c_str(), timeoutMs);
      if (!connected) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(connected);
    EXPECT_TRUE(accepted.get());
  }
};

TEST(TcpStreams, ClientAndServerOverLoopback)
{
  Connection c;
  ASSERT_TRUE(c.server->_input && c.client->_output);
  EXPECT_STREQ(c.client->_name, ("connection:" + c.clientAddress).c_str());
  std::string serverName = c.server->_name.Data();
  EXPECT_TRUE(serverName == "connection:127.0.0.1" || serverName == "connection:localhost") << serverName;

  char hello[] = "hello";
  EXPECT_EQ(c.client->_output->DataExchange(hello, 5), StreamOK);
  EXPECT_TRUE(c.server->MatchPattern("hel+o"));
  EXPECT_EQ(c.server->_tested, 5);
  char back[] = "back";
  EXPECT_EQ(c.server->_output->DataExchange(back, 4), StreamOK);
  char got[4];
  EXPECT_EQ(c.client->_input->DataExchange(got, 4), StreamOK);
  EXPECT_EQ(std::string(got, 4), "back");

  // Not seekable: -1 and -1001, which stays.
  EXPECT_EQ(c.client->_input->Tell(), -1);
  EXPECT_EQ(c.client->_input->GetError(), StreamNotSeekable);
  EXPECT_EQ(c.client->_input->Tell(), -1);
  EXPECT_EQ(c.client->_input->GetError(), StreamNotSeekable);
  c.client->_output->Seek(0, 0);
  EXPECT_EQ(c.client->_output->GetError(), StreamNotSeekable);

  // The client goes: the server's reads end.
  c.client = nullptr;
  char one;
  EXPECT_EQ(c.server->_input->DataExchange(&one, 1), StreamEndOfData);
}

// A line is there as soon as it came: reading ahead waits for no more than one byte. A
// line longer than what one read brings is whole.
TEST(TcpStreams, ALineIsThereAsSoonAsItCame)
{
  Connection c(2000);
  char line[] = "one\n";
  ASSERT_EQ(c.client->_output->DataExchange(line, 4), StreamOK);
  EXPECT_EQ(c.server->LineLength(100), 3);
  char got[3];
  EXPECT_EQ(c.server->Take(3, got), 3);
  EXPECT_EQ(std::string(got, 3), "one");
  EXPECT_TRUE(c.server->MatchPattern("[\\n]"));
  c.server->Take(0, nullptr);
  std::string longLine(300000, 'x');
  longLine += "\r\n";
  ASSERT_EQ(c.client->_output->DataExchange(longLine.data(), int(longLine.size())), StreamOK);
  EXPECT_EQ(c.server->LineLength(1000000), 300000);
  EXPECT_EQ(c.server->_input->GetError(), StreamOK);
  EXPECT_EQ(c.server->LineLength(1000), -1); // longer than the limit: nothing read
  EXPECT_EQ(c.server->AheadSize(), 300001); // the line and the carriage return after it
}

// The connect is bounded by the time-out too: a server whose queue of waiting connections
// is full drops further connects unanswered.
TEST(TcpStreams, ConnectBoundedByTheTimeout)
{
  EnsureWinsock();
  SharedSocket listening;
  ASSERT_TRUE(listening.Create());
  SocketAddress address;
  address._ip = Loopback;
  address._port = 0;
  ASSERT_TRUE(listening.Bind(address));
  ASSERT_TRUE(Platform::ListenSocket(listening._socketHandle, 1));
  std::string server = "127.0.0.1:" + std::to_string(Platform::SocketLocalPort(listening._socketHandle));
  std::vector<Ref<GdIOStream>> waiting;
  bool refused = false;
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 20 && !refused; i++)
  {
    Ref<GdIOStream> client = new GdIOStream;
    refused = !OpenTcpClientStreams(*client, server.c_str(), 300);
    waiting.push_back(client);
  }
  EXPECT_TRUE(refused);
  EXPECT_EQ(Platform::LastSocketError(), Platform::SocketTimedOut);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(TcpStreams, WaitLongerThanTheTimeout)
{
  Connection c;
  ArchiveStreamTCP *server = static_cast<ArchiveStreamTCP *>(c.server->_input.Get());
  ArchiveStreamTCPIn shortWait(server->_socket, 200, false, nullptr, nullptr);
  char one;
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(shortWait.DataExchange(&one, 1), StreamWaitTimedOut);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));
}

TEST(TcpStreams, ASocketClosesWithItsLastHolder)
{
  Connection c;
  ArchiveStreamTCP *server = static_cast<ArchiveStreamTCP *>(c.server->_input.Get());
  ArchiveStreamTCPIn probe(server->_socket, 100, false, nullptr, nullptr);
  char one;
  // Only the input direction goes: the client's socket stays open.
  c.client->SetStreams(nullptr, c.client->_output.Get());
  EXPECT_EQ(probe.DataExchange(&one, 1), StreamWaitTimedOut);
  probe.ClearError();
  c.client->SetStreams(nullptr, nullptr);
  EXPECT_EQ(probe.DataExchange(&one, 1), StreamEndOfData);
}

TEST(TcpStreams, OpenersThatFail)
{
  int port = FreePort();
  Ref<GdIOStream> s = new GdIOStream;
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(OpenTcpServerStreams(*s, port, 0)); // no client waits: at once
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_FALSE(s->_input);
  EXPECT_FALSE(OpenTcpClientStreams(*s, "127.0.0.1", 100));     // no port
  EXPECT_FALSE(OpenTcpClientStreams(*s, "127.0.0.1:0", 100));   // port 0
  EXPECT_FALSE(OpenTcpClientStreams(*s, "127.0.0.1:x", 100));   // no number
  EXPECT_FALSE(OpenTcpClientStreams(*s, "127.0.0.1:65536", 100)); // 16 bits: port 0
  EXPECT_FALSE(OpenTcpClientStreams(*s, ("127.0.0.1:" + std::to_string(port)).c_str(), 100)); // refused
  EXPECT_FALSE(s->_input);
  EXPECT_TRUE(WinsockStarted());
}

TEST(TcpStreams, AddressHelpers)
{
  EnsureWinsock();
  EXPECT_EQ(ResolveHost("127.0.0.1:80"), Loopback);
  EXPECT_EQ(ResolveHost("127.0.0.1"), Loopback);
  EXPECT_EQ(ResolveHost("localhost:80"), Loopback);
  char text[StreamLimits::PeerNameSize] = "unchanged";
  SocketAddress none;
  EXPECT_TRUE(FormatPeerAddress(none, text));
  EXPECT_STREQ(text, "???.???.???.???");
}

// --- pipes ---------------------------------------------------------------------------------

// The command line that starts the child program beside this test program.
std::string Child(const std::string &arguments)
{
  char self[4096];
  uint32_t length = Platform::ModuleFileName(nullptr, self, sizeof(self));
  std::string path(self, length);
  path = path.substr(0, path.rfind('\\') + 1) + "pipechild";
#ifdef _WIN32
  path += ".exe";
#endif
  return "\"" + path + "\" " + arguments;
}

TEST(PipeStreams, ChildOutputThenEnd)
{
  Ref<GdIOStream> s = new GdIOStream;
  std::string command = Child("lines");
  ASSERT_TRUE(OpenPipeStreams(*s, command.c_str()));
  EXPECT_STREQ(s->_name, ("PipeTo:" + command).c_str());
  EXPECT_EQ(ReadAll(*s), "first line\nsecond line\n");
  EXPECT_EQ(s->_input->GetError(), StreamEndOfData);
  // The child has ended and its ends are closed: writing fails.
  char c = 'x';
  EXPECT_EQ(s->_output->DataExchange(&c, 1), StreamIOFailed);
}

TEST(PipeStreams, ChildReadsWhatIsWritten)
{
  Ref<GdIOStream> s = new GdIOStream;
  ASSERT_TRUE(OpenPipeStreams(*s, Child("echo").c_str()));
  char text[] = "ping\n";
  EXPECT_EQ(s->_output->DataExchange(text, 5), StreamOK);
  EXPECT_TRUE(s->MatchPattern("ping[\\n]"));
  s->Take(0, nullptr);
  // Dropping the output ends the child's input, and so the child.
  s->SetStreams(s->_input.Get(), nullptr);
  EXPECT_EQ(ReadAll(*s), "");
  EXPECT_EQ(s->_input->GetError(), StreamEndOfData);
}

TEST(PipeStreams, CommandLineWords)
{
  Ref<GdIOStream> s = new GdIOStream;
  ASSERT_TRUE(OpenPipeStreams(*s, Child("args a \"b c\" d\\\"e \"f\\\\\" g\"\"h").c_str()));
  EXPECT_EQ(ReadAll(*s), "[a]\n[b c]\n[d\"e]\n[f\\]\n[gh]\n");
}

TEST(PipeStreams, ProgramThatCannotStart)
{
  Ref<GdIOStream> s = new GdIOStream;
  ASSERT_TRUE(OpenPipeStreams(*s, "vexa-no-such-program-here --x"));
  char c = 'x';
  EXPECT_EQ(s->_input->DataExchange(&c, 1), StreamEndOfData);
  EXPECT_EQ(s->_output->DataExchange(&c, 1), StreamIOFailed);
}

TEST(PipeStreams, AChildHoldsNoOtherChildsPipe)
{
  // The first child echoes until its input ends; the second waits for its input and
  // would hold the first one's output open if it had inherited it.
  Ref<GdIOStream> first = new GdIOStream;
  Ref<GdIOStream> second = new GdIOStream;
  ASSERT_TRUE(OpenPipeStreams(*first, Child("echo").c_str()));
  ASSERT_TRUE(OpenPipeStreams(*second, Child("wait").c_str()));
  char text[] = "one";
  first->_output->DataExchange(text, 3);
  first->SetStreams(first->_input.Get(), nullptr);
  std::future<std::string> read = std::async(std::launch::async, [&] { return ReadAll(*first); });
  bool ended = read.wait_for(std::chrono::milliseconds(PeerWaitMs)) == std::future_status::ready;
  EXPECT_TRUE(ended) << "the first child's output stayed open";
  second = nullptr; // ends the second child, and with it any read still waiting
  EXPECT_EQ(read.get(), "one");
}

} // namespace
