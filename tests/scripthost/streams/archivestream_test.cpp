// The byte streams: memory, file and console streams, the base Skip and the shared
// blocks they live in.

#include "common/TempFolder.hpp"
#include "scripthost/streams/ArchiveStream.hpp"
#include "scripthost/streams/GdIOStream.hpp"
#include "support/platform/Handles.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{

// Three of the five bytes asked for are there: they are copied, _lastCount says 3 and the transfer
// counts as short. That error blocks later transfers until ClearError; only then does a read with
// nothing left report the end of the data.
TEST(MemoryStreams, ShortReadThenEnd)
{
  ArchiveStreamMemoryIn in("abc");
  char buffer[8] = {};
  EXPECT_EQ(in.DataExchange(buffer, 5), StreamShortTransfer);
  EXPECT_EQ(std::string(buffer, 3), "abc");
  EXPECT_EQ(in._lastCount, 3);
  EXPECT_EQ(in.DataExchange(buffer, 1), StreamShortTransfer); // the error stays
  in.ClearError();
  EXPECT_EQ(in.DataExchange(buffer, 1), StreamEndOfData);
}

// Origins 0, 1 and 2 count from the start, the current position and the end. An offset that leads
// before the start lands on the end, not on 0: -1 from the start of "hello" gives 5, just as 9
// does. The unknown origin 3 leaves a new stream at 0.
TEST(MemoryStreams, SeekIsClampedToTheSize)
{
  struct SeekCase
  {
    int64_t offset;
    int origin;
    int64_t position;
  };
  const SeekCase cases[] = {{2, 0, 2}, {-1, 0, 5}, {9, 0, 5}, {-2, 2, 3}, {1, 2, 5}, {-1, 1, 5}, {7, 3, 0}};
  for (const SeekCase &c : cases)
  {
    ArchiveStreamMemoryIn in("hello");
    in.Seek(c.offset, c.origin);
    EXPECT_EQ(in.Tell(), c.position) << c.offset << " from " << c.origin;
  }
  ArchiveStreamMemoryIn in("hello");
  in.Seek(2, 0);
  char c = 0;
  in.DataExchange(&c, 1);
  EXPECT_EQ(c, 'l');
  in.Reset();
  EXPECT_EQ(in.Tell(), 0);
}

// Unlike Seek, Skip does not clamp. With one byte left after the first skip, a skip of 2 is an
// error, and Tell answers -1 from then on.
TEST(MemoryStreams, SkipPastTheEnd)
{
  ArchiveStreamMemoryIn in("abcd");
  EXPECT_EQ(in.Skip(3), StreamOK);
  EXPECT_EQ(in.Tell(), 3);
  EXPECT_EQ(in.Skip(2), StreamIOFailed);
  EXPECT_EQ(in.Tell(), -1);
}

TEST(MemoryStreams, OutputGrowsByDoubling)
{
  ArchiveStreamMemoryOut out;
  std::string bytes(17, 'x');
  EXPECT_EQ(out.DataExchange(bytes.data(), 17), StreamOK);
  // Doubling leads to 32, the first power of two that holds 17 bytes, so the 18th byte needs no
  // new block.
  EXPECT_EQ(out._capacity, 32u);
  EXPECT_EQ(out.DataExchange(bytes.data(), 1), StreamOK);
  EXPECT_EQ(out._capacity, 32u);
  EXPECT_EQ(out.Size(), 18u);
  // Writing at a position overwrites; the size stays the larger.
  out.Seek(1, 0);
  char y = 'y';
  out.DataExchange(&y, 1);
  EXPECT_EQ(std::string(out.Data(), out.Size()), "xy" + std::string(16, 'x'));
  // Reset drops the content but keeps the block, so a stream used again need not grow from
  // nothing.
  out.Reset();
  EXPECT_EQ(out.Size(), 0u);
  EXPECT_EQ(out._capacity, 32u);
}

// A memory output that records the size of every transfer.
class RecordingOut : public ArchiveStreamMemoryOut
{
public:
  std::vector<int> _transfers;
  // The base Skip reaches the stream through this virtual method, which is how its chunks become
  // visible here.
  int DataExchange(void *buffer, int count) override
  {
    _transfers.push_back(count);
    return ArchiveStreamMemoryOut::DataExchange(buffer, count);
  }
};

TEST(BaseSkip, OutputsWriteZerosInChunks)
{
  struct SkipCase
  {
    int count;
    std::vector<int> transfers;
  };
  // 600 bytes go out as 256 + 256 + 88. An exact multiple such as 512 has no empty transfer at its
  // end, and a count of zero or less transfers nothing yet still succeeds.
  const SkipCase cases[] = {{600, {256, 256, 88}}, {512, {256, 256}}, {1, {1}}, {0, {}}, {-5, {}}};
  for (const SkipCase &c : cases)
  {
    RecordingOut out;
    char one = 'q';
    // The leading byte shows that the zeros are added behind existing content; its own transfer is
    // then cleared from the record.
    out.DataExchange(&one, 1);
    out._transfers.clear();
    EXPECT_EQ(out.Skip(c.count), StreamOK);
    EXPECT_EQ(out._transfers, c.transfers) << c.count;
    // A negative count must become 0 before the cast to size_t below, which would turn it into a
    // huge length.
    int moved = c.count > 0 ? c.count : 0;
    EXPECT_EQ(std::string(out.Data(), out.Size()), "q" + std::string(size_t(moved), '\0')) << c.count;
  }
}

TEST(BaseSkip, InputsReadAndDrop)
{
  // Declared before the stream, so the folder is destroyed after it.
  TempFolder folder;
  folder.Write("f.txt", std::string(300, 'a') + "XYZ");
  Platform::FileHandle h = Platform::OpenFileExclusive(folder.Path("f.txt").c_str(), Platform::AccessRead,
                                                       Platform::FileCreation::OpenExisting);
  ArchiveStreamWindowsFileIn in(h, true);
  EXPECT_EQ(in.Skip(300), StreamOK);
  char buffer[3];
  EXPECT_EQ(in.DataExchange(buffer, 3), StreamOK);
  EXPECT_EQ(std::string(buffer, 3), "XYZ");
  // At the end of a file, a skip reports the end of the data, where the memory stream above
  // reports a failure.
  EXPECT_EQ(in.Skip(1), StreamEndOfData);
}

TEST(SharedBlocks, CountsAndDestruction)
{
  // Static, because a local class cannot use its function's automatic variables. The value
  // outlives a run of the test, hence the reset below.
  static int destroyed = 0;
  struct Probe
  {
    virtual ~Probe() { destroyed++; }
  };
  destroyed = 0;
  SharedBlockPtr<Probe> a = SharedBlockPtr<Probe>::Make();
  EXPECT_EQ(SharedBlock::Count(a.Get()), 1u);
  {
    SharedBlockPtr<Probe> b = a;
    EXPECT_EQ(SharedBlock::Count(a.Get()), 2u);
    b.Assign(b.Get()); // the same object: nothing changes
    EXPECT_EQ(SharedBlock::Count(a.Get()), 2u);
  }
  EXPECT_EQ(SharedBlock::Count(a.Get()), 1u);
  a.Reset();
  EXPECT_EQ(destroyed, 1);

  // A base pointer into a class with two bases finds its block too.
  SharedBlockPtr<ArchiveStream> console = SharedBlockPtr<ArchiveStream>::Make<ArchiveStreamConsoleError>();
  SharedBlockPtr<ArchiveStream> copy = console;
  // The cast to void gives the start of the whole object, which a pointer to one of its bases need
  // not be. The count belongs to that start: two owners, console and copy.
  EXPECT_EQ(SharedBlock::Count(dynamic_cast<void *>(console.Get())), 2u);
}

TEST(SharedBlocks, ASaturatedCountNeverFrees)
{
  static int destroyed = 0;
  struct Probe
  {
    virtual ~Probe() { destroyed++; }
  };
  destroyed = 0;
  Probe *raw;
  {
    SharedBlockPtr<Probe> a = SharedBlockPtr<Probe>::Make();
    raw = a.Get();
    // Make already gave the first reference, so the loop starts at 1 and asks for a total of five
    // above the maximum; the count stops at the maximum.
    for (uint32_t i = 1; i < StreamLimits::MaxSharedBlockReferences + 5; i++) SharedBlock::AddRef(raw);
    EXPECT_EQ(SharedBlock::Count(raw), StreamLimits::MaxSharedBlockReferences);
  }
  // The owner has gone out of scope, but its release neither lowered the saturated count nor
  // destroyed the object, so raw is still valid.
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(SharedBlock::Count(raw), StreamLimits::MaxSharedBlockReferences);
  // No release will end this object any more, so the test does both steps by hand: first the
  // destructor, then the memory.
  raw->~Probe();
  SharedBlock::Free(raw);
}

// The file streams of one opener, as the commands see them.
struct FileCase
{
  int mode;
  bool exists;       ///< the file is there before
  bool opens;
  std::string after; ///< the file's content after writing "new" and reading one byte
  int readError;     ///< the error after reading one byte
};

TEST(FileStreams, Modes)
{
  // In modes 0 and 7 the write changes nothing and the read finds no data. Mode 1 only reads, mode
  // 2 empties or creates the file, mode 3 needs an existing one, and mode 4 creates it if absent
  // but keeps old content.
  const FileCase cases[] = {
    {0, true, true, "olddata", StreamEndOfData},
    {0, false, false, "", 0},
    {1, true, true, "olddata", StreamOK},
    {1, false, false, "", 0},
    {2, true, true, "new", StreamEndOfData},
    {2, false, true, "new", StreamEndOfData},
    {3, true, true, "newdata", StreamOK}, // the read follows the write (one file pointer)
    {3, false, false, "", 0},
    {4, true, true, "newdata", StreamOK},
    {4, false, true, "new", StreamEndOfData},
    {7, true, true, "olddata", StreamEndOfData},
  };
  for (const FileCase &c : cases)
  {
    TempFolder folder;
    if (c.exists) folder.Write("f.txt", "olddata");
    Ref<GdIOStream> stream = new GdIOStream;
    bool opened = OpenFileStreams(*stream, folder.Path("f.txt").c_str(), c.mode);
    EXPECT_EQ(opened, c.opens) << "mode " << c.mode;
    if (!opened)
    {
      EXPECT_FALSE(stream->_input);
      // A refused open must not leave a new file behind.
      EXPECT_FALSE(folder.Exists("f.txt")) << "mode " << c.mode;
      continue;
    }
    EXPECT_STREQ(stream->_name, folder.Path("f.txt").c_str());
    char text[] = "new";
    stream->_output->DataExchange(text, 3);
    char c1 = 0;
    stream->_input->DataExchange(&c1, 1);
    EXPECT_EQ(stream->_input->GetError(), c.readError) << "mode " << c.mode;
    // Mode 1 ignores the write, so the read gets the first byte of "olddata". In modes 3 and 4 the
    // write moved the shared pointer to 3, where 'd' stands.
    if (c.readError == StreamOK) { EXPECT_EQ(c1, c.mode == 1 ? 'o' : 'd') << "mode " << c.mode; }
    // Dropping the last reference ends the streams and closes the file, which is opened
    // exclusively, before its content is read back.
    stream = nullptr;
    EXPECT_EQ(folder.Read("f.txt"), c.after) << "mode " << c.mode;
  }
}

// Input and output move one file pointer: -2 from the end of ten bytes is 8 for both, and 1 from
// the start then 2 onwards is 3. A seek before the start fails here instead of being clamped.
TEST(FileStreams, PositionsAreShared)
{
  TempFolder folder;
  folder.Write("f.txt", "0123456789");
  Ref<GdIOStream> stream = new GdIOStream;
  ASSERT_TRUE(OpenFileStreams(*stream, folder.Path("f.txt").c_str(), 3));
  stream->_output->Seek(-2, 2);
  EXPECT_EQ(stream->_input->Tell(), 8);
  stream->_input->Seek(1, 0);
  EXPECT_EQ(stream->_output->Tell(), 1);
  stream->_input->Seek(2, 1);
  EXPECT_EQ(stream->_input->Tell(), 3);
  stream->_input->Seek(5, 9); // an unknown origin moves nothing
  EXPECT_EQ(stream->_input->Tell(), 3);
  stream->_input->Seek(-10, 1); // before the start: fails
  EXPECT_EQ(stream->_input->GetError(), StreamIOFailed);
  EXPECT_EQ(stream->_input->Tell(), -1);
}

#ifdef _WIN32
// Even two readers exclude each other; the file can be opened again once the first stream object
// is released.
TEST(FileStreams, NoOtherOpenWhileAStreamLives)
{
  TempFolder folder;
  folder.Write("f.txt", "data");
  Ref<GdIOStream> first = new GdIOStream;
  Ref<GdIOStream> second = new GdIOStream;
  ASSERT_TRUE(OpenFileStreams(*first, folder.Path("f.txt").c_str(), 1));
  EXPECT_FALSE(OpenFileStreams(*second, folder.Path("f.txt").c_str(), 1));
  first = nullptr;
  EXPECT_TRUE(OpenFileStreams(*second, folder.Path("f.txt").c_str(), 1));
}
#endif

TEST(FileStreams, InvalidHandles)
{
  ArchiveStreamWindowsFileIn in(Platform::InvalidFileHandle, false);
  EXPECT_EQ(in.GetError(), StreamIOFailed);
  ArchiveStreamWindowsFileOut out(0, true);
  char c = 'x';
  EXPECT_EQ(out.DataExchange(&c, 1), StreamIOFailed);
  EXPECT_EQ(out.Tell(), -1);
}

TEST(ConsoleStreams, InheritedHandlesKeepTheConsole)
{
  // The test program runs with its standard handles: the first user counts twice, and
  // the count never drops to 0 again.
  ASSERT_NE(Platform::StandardHandle(Platform::StandardError), 0);
  int before = ConsoleUsers();
  // From a count of 0, the first stream adds 2 and the next three add 1 each, giving 5. The four
  // releases then leave 1, the extra count that keeps the console.
  int first = before == 0 ? 2 : 1;
  {
    Ref<GdIOStream> a = new GdIOStream;
    Ref<GdIOStream> b = new GdIOStream;
    EXPECT_TRUE(OpenConsoleStreams(*a));
    EXPECT_EQ(ConsoleUsers(), before + first + 1);
    EXPECT_TRUE(OpenConsoleErrorStreams(*b));
    EXPECT_EQ(ConsoleUsers(), before + first + 3);
    EXPECT_STREQ(a->_name, "Standard");
    EXPECT_STREQ(b->_name, "Standard+Error");
    EXPECT_EQ(a->_output->GetError(), StreamOK);
    char empty = 0;
    // An empty transfer tests the error output without writing to the test's log.
    EXPECT_EQ(b->_output->DataExchange(&empty, 0), StreamOK);
  }
  EXPECT_EQ(ConsoleUsers(), before + first - 1);
  EXPECT_GE(ConsoleUsers(), 1);
  EXPECT_NE(Platform::StandardHandle(Platform::StandardError), 0);
}

// Run in a child process of its own (a fresh count of console users).
void ConsoleOfItsOwn()
{
  // With the inherited handles cleared, the first user gets no extra count, so the count can
  // return to 0.
  for (Platform::StandardStream which : {Platform::StandardInput, Platform::StandardOutput, Platform::StandardError})
    Platform::SetStandardHandle(which, 0);
  bool ok = ConsoleUsers() == 0;
  {
    Ref<GdIOStream> stream = new GdIOStream;
    OpenConsoleStreams(*stream);
    ok = ok && ConsoleUsers() == 2; // its input and its output
  }
  // The last user let the console go and cleared the standard handles.
  ok = ok && ConsoleUsers() == 0;
  for (Platform::StandardStream which : {Platform::StandardInput, Platform::StandardOutput, Platform::StandardError})
    ok = ok && Platform::StandardHandle(which) == 0;
  // The exit code is the only result the parent checks. _Exit ends the child at once, without
  // running static destructors or exit handlers.
  std::_Exit(ok ? 0 : 1);
}

TEST(ConsoleStreams, WithoutStandardHandlesTheLastUserLetsGo)
{
  // This style starts the test program anew for the child instead of only forking, so the count of
  // console users there does not carry over from earlier tests.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(ConsoleOfItsOwn(), ::testing::ExitedWithCode(0), "");
}

} // namespace
