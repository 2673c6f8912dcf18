/*
 * Runs the file streams, the buffers below them and the file server against real files in a
 * temporary folder. Writing is checked as a transaction: the target keeps its old content until
 * the stream closes successfully, and a failure or a discard leaves no extra file. Reading is
 * checked for the difference between the end of the data and an error, and for windows that show
 * only part of a file. Tests that need faults or a record of requests install their own server
 * through a ServerScope, declared after the server so that it goes away first.
 */
#include "El/QStream/FileBuffer.hpp"
#include "El/QStream/FileServer.hpp"
#include "El/QStream/QOStream.hpp"
#include "common/FaultyFileServer.hpp"
#include "common/MessageCapture.hpp"
#include "common/TempFolder.hpp"
#include "support/files/FileProblem.hpp"
#include "support/platform/Files.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>
#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace
{

// Reads blocks of 1000 bytes until one comes back short. A short block means either the end or an
// error, so callers that care must ask the stream afterwards. Data whose size is a multiple of
// 1000 takes one more read, which returns 0.
std::string ReadStream(QIStream &in)
{
  std::string out;
  char block[1000];
  for (;;)
  {
    int32_t n = in.Read(block, sizeof(block));
    out.append(block, size_t(n));
    if (n < int32_t(sizeof(block))) break;
  }
  return out;
}

TEST(FileStreams, CopyThroughStreamsIsByteIdentical)
{
  TempFolder dir;
  const std::string data = TempFolder::RandomBytes(200000, 7);
  dir.Write("source.bin", data);
  struct Names
  {
    std::string in, out;
  };
  // Names written with "\" and with "/" reach the same files.
  const Names cases[] = {
    {dir.Path("source.bin"), dir.Path("copy1.bin")},
    {dir.SlashPath("source.bin"), dir.SlashPath("copy2.bin")},
  };
  for (const Names &n : cases)
  {
    QIFStream in(n.in.c_str());
    ASSERT_FALSE(in.Fail()) << n.in;
    EXPECT_EQ(in.GetDataSize(), 200000);
    QOFStream out(n.out.c_str());
    ASSERT_FALSE(out.IsFailed()) << n.out;
    EXPECT_EQ(in.CopyTo(out), 200000);
    EXPECT_EQ(out.Close(), 1);
    in.Close();
  }
  EXPECT_EQ(dir.Read("copy1.bin"), data);
  EXPECT_EQ(dir.Read("copy2.bin"), data);

  EXPECT_TRUE(GFileServerFunctions->CopyFile(dir.SlashPath("source.bin").c_str(), dir.Path("copy3.bin").c_str()));
  EXPECT_EQ(dir.Read("copy3.bin"), data);
  // The count is shared by all streams, so a page reference still held by any of the closed
  // streams or copies would show here.
  EXPECT_EQ(QIStreamBufferPage::LiveCount(), 0);
}

TEST(FileStreams, CopyOfAMissingSourceLeavesTheDestination)
{
  TempFolder dir;
  dir.Write("dest.txt", "keep me");
  // Two cases: an existing destination must not be truncated, and a new one must not be created,
  // before the source is known to be readable.
  EXPECT_FALSE(GFileServerFunctions->CopyFile(dir.Path("missing.txt").c_str(), dir.Path("dest.txt").c_str()));
  EXPECT_EQ(dir.Read("dest.txt"), "keep me");
  EXPECT_FALSE(GFileServerFunctions->CopyFile(dir.Path("missing.txt").c_str(), dir.Path("new.txt").c_str()));
  EXPECT_FALSE(dir.Exists("new.txt"));
  // A folder is no readable source either.
  std::filesystem::create_directory(dir.Native("sub"));
  EXPECT_FALSE(GFileServerFunctions->CopyFile(dir.Path("sub").c_str(), dir.Path("dest.txt").c_str()));
  EXPECT_EQ(dir.Read("dest.txt"), "keep me");
}

TEST(FileStreams, CopyOntoItselfInAnotherCaseDoesNothing)
{
  TempFolder dir;
  dir.Write("Same.txt", "content");
  std::string upper = dir.Path("Same.txt"), lower = upper;
  // The folder part of the path is lowered too, so the whole path has to be matched without regard
  // to case.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) { return char(tolower(c)); });
  EXPECT_TRUE(GFileServerFunctions->CopyFile(upper.c_str(), lower.c_str()));
  EXPECT_EQ(dir.Read("Same.txt"), "content");
  // On a case-sensitive file system a plain copy would leave a second file, "same.txt", beside the
  // first.
  EXPECT_EQ(dir.Entries().size(), 1u);
}

TEST(FileStreams, ReadErrorIsAnErrorNotTheEnd)
{
  TempFolder dir;
  const std::string data = TempFolder::RandomBytes(20000);
  dir.Write("data.bin", data);
  dir.Write("dest.bin", "old");
  FaultyServer server;
  // Two whole pages of 4096 bytes can be read; everything behind them fails.
  server.failReadsFrom = 8192;
  ServerScope scope(&server);

  QIFStream in(dir.Path("data.bin").c_str());
  ASSERT_FALSE(in.Fail());
  std::string got = ReadStream(in);
  // Eight full blocks and 192 bytes of the ninth arrive: what was read before the fault is still
  // delivered.
  EXPECT_EQ(got, data.substr(0, 8192));
  EXPECT_TRUE(in.Fail());
  EXPECT_EQ(in.GetError(), LSDiskError);

  QIFStream bytes(dir.Path("data.bin").c_str());
  bytes.SeekG(8191);
  // Get returns bytes as 0 to 255 and keeps -1 for "no byte", hence the unsigned cast. Offset 8191
  // is the last good byte, so the next Get crosses into the failing page.
  EXPECT_EQ(bytes.Get(), (unsigned char)data[8191]);
  EXPECT_EQ(bytes.Get(), -1);
  EXPECT_TRUE(bytes.Fail());
  EXPECT_EQ(bytes.GetError(), LSDiskError);

  EXPECT_FALSE(GFileServerFunctions->CopyFile(dir.Path("data.bin").c_str(), dir.Path("dest.bin").c_str()));
  EXPECT_EQ(dir.Read("dest.bin"), "old");
  EXPECT_EQ(dir.Entries().size(), 2u); // no temporary file left behind
}

TEST(FileStreams, OldContentStaysWholeUntilTheNewIsComplete)
{
  TempFolder dir;
  dir.Write("f.txt", "old content");
  {
    QOFStream out(dir.Path("f.txt").c_str());
    std::string big(200000, 'n');
    out.Write(big.data(), int32_t(big.size())); // flushed to disk in part
    // The size matters: data has already left the stream's buffer, yet a reader of the target must
    // not see any of it.
    EXPECT_EQ(dir.Read("f.txt"), "old content");
    out.Discard();
  }
  EXPECT_EQ(dir.Read("f.txt"), "old content");
  EXPECT_EQ(dir.Entries().size(), 1u);

  FaultyServer server;
  ServerScope scope(&server);
  {
    QOFStream out(dir.Path("f.txt").c_str());
    out << "new content";
    // Switched on only after the open and the first write, so the fault strikes in the middle of a
    // stream that was healthy so far.
    server.failWrites = true;
    out.SetPosition(100000); // the flush fails
    EXPECT_TRUE(out.IsFailed());
    // The failure sticks: later writes cannot revive the stream, and Close returns 0 instead of
    // putting half the data in place.
    out << "more";
    EXPECT_EQ(out.Close(), 0);
  }
  EXPECT_EQ(dir.Read("f.txt"), "old content");
  EXPECT_EQ(dir.Entries().size(), 1u);

  {
    QOFStream out(dir.Path("f.txt").c_str());
    out << "new";
  } // the destructor closes
  EXPECT_EQ(dir.Read("f.txt"), "new");
}

TEST(FileStreams, ReadOnlyTargetIsRefused)
{
  TempFolder dir;
  dir.Write("ro.txt", "locked");
  ASSERT_TRUE(Platform::SetFileReadOnly(dir.Path("ro.txt").c_str(), true));
  EXPECT_NE(Platform::FileAttributes(dir.Path("ro.txt").c_str()) & Platform::AttributeReadOnly, 0u);
  QOFStream out(dir.Path("ro.txt").c_str());
  EXPECT_TRUE(out.IsFailed());
  // The refusal comes at the open, before any data is written, so a caller can report it early.
  EXPECT_EQ(out.GetError(), LSAccessDenied);
  out << "x";
  EXPECT_EQ(out.Close(), 0);
  EXPECT_EQ(dir.Read("ro.txt"), "locked");
  ASSERT_TRUE(Platform::SetFileReadOnly(dir.Path("ro.txt").c_str(), false));
  EXPECT_EQ(Platform::FileAttributes(dir.Path("ro.txt").c_str()) & Platform::AttributeReadOnly, 0u);
}

TEST(QOFStream, SetPositionRewritesWithoutTruncating)
{
  TempFolder dir;
  {
    QOFStream out(dir.Path("a.bin").c_str());
    out << "0123456789";
    // Four bytes at offset 3 replace "3456"; "789" behind them survives, because the length is the
    // furthest point written and not the last position.
    out.SetPosition(3);
    out.Write("abcd", 4);
    EXPECT_EQ(out.Close(), 1);
  }
  EXPECT_EQ(dir.Read("a.bin"), "012abcd789");

  std::string big = TempFolder::RandomBytes(100000, 3);
  {
    QOFStream out(dir.Path("b.bin").c_str());
    out.Write(big.data(), int32_t(big.size())); // one buffer went out already
    out.SetPosition(10);                        // outside the buffer: moves the file pointer
    out.Write("WXYZ", 4);
    out.SetPosition(99998); // back near the end, then past it
    out.Write("end!", 4);
    // Four bytes from 99998 end at 100002, two past the old end.
    EXPECT_EQ(out.GetLength(), 100002);
    EXPECT_EQ(out.Close(), 1);
  }
  big.replace(10, 4, "WXYZ");
  // Only two old bytes are left at 99998, so replacing them with four also grows the expected
  // string to 100002.
  big.replace(99998, 2, "end!");
  EXPECT_EQ(dir.Read("b.bin"), big);
}

TEST(QOFStream, ClosedAndFailedStreams)
{
  QOFStream never;
  // A stream that was never opened has nothing to complete, so Close returns 0, but that is not
  // counted as a failure.
  EXPECT_EQ(never.Close(), 0);
  EXPECT_FALSE(never.IsFailed());

  TempFolder dir;
  QOFStream out(dir.Path("no\\such\\folder\\f.txt").c_str());
  EXPECT_TRUE(out.IsFailed());
  EXPECT_NE(out.GetError(), LSNoError);
  // Larger than one buffer, so the write cannot just sit in memory: the flush path has to cope
  // with a file that never opened.
  std::string block(100000, 'x');
  out.Write(block.data(), int32_t(block.size()));
  out.SetPosition(5);
  out.Put('y');
  EXPECT_EQ(out.Close(), 0);
  EXPECT_TRUE(dir.Entries().empty());
}

TEST(QIFStream, OpenEdgeCases)
{
  TempFolder dir;
  dir.Write("empty.bin", "");
  std::string data;
  // Each byte holds its own offset, so a value read back tells where in the file it came from.
  for (int i = 0; i < 120; i++) data += char(i);
  dir.Write("120.bin", data);

  QIFStream empty(dir.Path("empty.bin").c_str());
  EXPECT_FALSE(empty.Fail());
  EXPECT_EQ(empty.Get(), -1);
  // Reaching the end sets Eof alone; Fail stays clear, even for a file with no bytes at all.
  EXPECT_TRUE(empty.Eof());
  EXPECT_FALSE(empty.Fail());

  QIFStream part(dir.Path("120.bin").c_str(), 100, 50);
  EXPECT_FALSE(part.Fail());
  // 50 bytes are asked for from offset 100, but the file ends at 120, so the window shrinks to 20.
  EXPECT_EQ(part.GetDataSize(), 20);
  EXPECT_EQ(ReadStream(part), data.substr(100));
  EXPECT_EQ(part.GetError(), LSNoError);

  QIFStream middle(dir.Path("120.bin").c_str(), 10, 5);
  EXPECT_EQ(ReadStream(middle), data.substr(10, 5));
  middle.SeekG(2);
  // Seeking counts from the start of the window: 10 + 2 gives offset 12 of the file.
  EXPECT_EQ(middle.Get(), 12);

  QIFStream missing(dir.Path("missing.bin").c_str());
  EXPECT_TRUE(missing.Fail());
  EXPECT_EQ(missing.GetError(), LSNoSuchFile);
  EXPECT_EQ(missing.GetDataSize(), 0);
  EXPECT_EQ(missing.Get(), -1);
  // Even after a failed open there is a source object to ask, so callers need no null check here.
  EXPECT_TRUE(missing.GetSource()->IsError());

  // Reopening a stream that reached its end reads the new file from its start.
  empty.Open(dir.Path("120.bin").c_str());
  // The Get above left Eof set, so Open has to clear it. The first byte is 0, which is a valid
  // byte and distinct from -1.
  EXPECT_FALSE(empty.Eof());
  EXPECT_EQ(empty.Get(), 0);
}

TEST(QIFStream, ARegularFileOnlyOpensAndTheRestSaysWhatItIs)
{
  TempFolder dir;
  dir.Write("text.txt", "abc");
  std::filesystem::create_directories(dir.Native("folder"));
  QIFStream text;
  text.OpenRegularFile(dir.Path("text.txt").c_str());
  ASSERT_FALSE(text.Fail());
  EXPECT_EQ(ReadStream(text), "abc");
  struct Refused
  {
    std::string path;
    const char *words;
  } const refused[] = {
    {dir.Path("missing.txt"), "there is no such file"},
    {dir.Path("folder"), "it is a folder"},
#ifndef _WIN32
    {"/dev/null", "it is a pipe or a device, not a file"},
#else
    {"NUL", "it is a pipe or a device, not a file"},
#endif
  };
  for (const Refused &r : refused)
  {
    SCOPED_TRACE(r.path);
    QIFStream stream;
    // The stream only says that it failed; the reason in words comes from ReadProblem, which looks
    // at the path by itself.
    stream.OpenRegularFile(r.path.c_str());
    EXPECT_TRUE(stream.Fail());
    EXPECT_STREQ(ReadProblem(r.path.c_str()), r.words);
  }
#ifndef _WIN32
  // A named pipe with no writer: the open neither waits for one nor takes it.
  ASSERT_EQ(mkfifo(dir.Native("pipe").c_str(), 0600), 0);
  QIFStream pipe;
  pipe.OpenRegularFile(dir.Path("pipe").c_str());
  EXPECT_TRUE(pipe.Fail());
  // Read directly after the stream's open, before another platform call can replace the code.
  EXPECT_EQ(Platform::LastFileError(), Platform::ErrorBadFileType);
  // The platform call refuses the pipe too, so the rule does not depend on the stream above it.
  EXPECT_EQ(Platform::OpenRegularFileRead(dir.Path("pipe").c_str()), Platform::InvalidFileHandle);
#endif
}

TEST(FileBuffer, PagesAndWindows)
{
  TempFolder dir;
  const std::string data = TempFolder::RandomBytes(10000);
  dir.Write("f.bin", data);
  Ref<FileBufferLoading> file = new FileBufferLoading(dir.Path("f.bin").c_str());
  ASSERT_FALSE(file->IsError());
  EXPECT_EQ(file->GetSize(), 10000);
  EXPECT_TRUE(GFileServerFunctions->IsHandleValid(file->GetFileHandle()));
  QIStreamPiece piece;
  piece = file->ReadBuffer(piece, 5000);
  // Positions are rounded down to a page: 5000 lies in the page from 4096 to 8191.
  EXPECT_EQ(piece.start, 4096);
  EXPECT_EQ(piece.length, 4096);
  piece = file->ReadBuffer(piece, 9000);
  EXPECT_EQ(piece.start, 8192);
  // The last page is cut at the end of the file, which leaves 1808 bytes.
  EXPECT_EQ(piece.length, 10000 - 8192);
  piece = file->ReadBuffer(piece, 20000);
  // A position past the end yields the last page again, so callers must compare the position with
  // the piece's range before using it.
  EXPECT_EQ(piece.start, 8192);
  EXPECT_EQ(piece.length, 10000 - 8192);
  EXPECT_EQ(QIStreamBufferPage::LiveCount(), 1); // every read released the page before
  // Drops the reference to the file's page before the same variable is used with another buffer.
  piece = QIStreamPiece();

  std::vector<char> buf(3000);
  EXPECT_EQ(file->Read(buf.data(), 3000, 3000), 3000);
  EXPECT_EQ(std::string(buf.data(), 3000), data.substr(3000, 3000));
  // Only 1000 bytes remain behind 9000; the count returned tells how much of the caller's buffer
  // is filled.
  EXPECT_EQ(file->Read(buf.data(), 9000, 3000), 1000);

  {
    MessageCapture capture;
    // A file read page by page has no single block of memory to point to, so the call returns null
    // and reports one message.
    EXPECT_EQ(file->GetData(), nullptr);
    ASSERT_EQ(capture.lines.size(), 1u);
    EXPECT_NE(capture.lines[0].text.find(") : Cannot return data"), std::string::npos);
  }

  Ref<FileBufferMemory> memory = new FileBufferMemory(70000);
  // 253 does not divide the page sizes (65536 % 253 is 9), so data taken from the wrong page would
  // not match.
  for (int i = 0; i < 70000; i++) memory->Data()[i] = char(i % 253);
  Ref<FileBufferSub> window = new FileBufferSub(memory.GetRef(), 69990, 100);
  // 100 bytes are asked for, but 70000 - 69990 leaves 10.
  EXPECT_EQ(window->GetSize(), 10);
  // The window points into its parent's memory and copies nothing.
  EXPECT_EQ(window->GetData(), memory->GetData() + 69990);
  piece = memory->ReadBuffer(piece, 1000);
  // Pieces of a memory buffer are up to 65536 bytes long, not the 4096 of a file's page.
  EXPECT_EQ(piece.length, 65536);
  QIStreamDataSource stream;
  stream.AttachBuffer(window.GetRef());
  std::string windowBytes = ReadStream(stream);
  ASSERT_EQ(windowBytes.size(), 10u);
  for (int i = 0; i < 10; i++) EXPECT_EQ(windowBytes[size_t(i)], char((69990 + i) % 253));
  EXPECT_EQ(stream.GetError(), LSNoError); // the short last read fails, but it is no error

  Ref<FileBufferSub> clipped = new FileBufferSub(memory.GetRef(), 80000, 5);
  // A start behind the parent's end gives an empty window, never a negative size.
  EXPECT_EQ(clipped->GetSize(), 0);
}

/// Records the requests that reach the file server.
class RecordingServer : public QIFileServerFunctions
{
public:
  // Position in the file and size of each request, in order of arrival.
  std::vector<std::pair<int64_t, int32_t>> ranges;
  bool RequestRange(RequestableObject *request, int32_t value, int32_t second, QFileHandle handle,
                    int64_t position, int32_t size) override
  {
    // Recorded first, then passed on to the base class, so the request is still carried out and
    // its callback runs.
    ranges.push_back({position, size});
    return QIFileServerFunctions::RequestRange(request, value, second, handle, position, size);
  }
};

// Collects the value and reason of each callback, so a test can check both how often it ran and
// with what.
struct Done : RequestableObject
{
  std::vector<std::pair<int32_t, int>> calls;
  void RequestDone(int32_t value, int reason) override { calls.push_back({value, reason}); }
};

TEST(FileServer, RequestsAndPrefetch)
{
  TempFolder dir;
  dir.Write("f.bin", TempFolder::RandomBytes(100000));
  RecordingServer server;
  ServerScope scope(&server);
  QIFStream in(dir.Path("f.bin").c_str(), 1000, QFileRest);
  Done done;
  EXPECT_TRUE(in.RequestRange(&done, 42, 1, 98000, 5000)); // clipped to the window
  ASSERT_EQ(server.ranges.size(), 1u);
  // The window starts at 1000, so its position 98000 is 99000 in the file. Only 1000 of the 5000
  // bytes are left before the end at 100000.
  EXPECT_EQ(server.ranges[0], (std::pair<int64_t, int32_t>(99000, 1000)));
  // The callback has already run when RequestRange returns, exactly once, with the first value,
  // 42, handed back.
  EXPECT_EQ(done.calls, (std::vector<std::pair<int32_t, int>>{{42, 0}}));

  server.ranges.clear();
  in.PrefetchAhead(70000); // chunks of 32768 from 1000 in the file
  // Two full chunks cover 65536 bytes and the third takes the remaining 4464, ending at 1000 +
  // 70000 = 71000.
  EXPECT_EQ(server.ranges, (std::vector<std::pair<int64_t, int32_t>>{{1000, 32768}, {33768, 32768}, {66536, 4464}}));
}

TEST(FileServer, DefaultOperations)
{
  QIFileServerFunctions &server = DefaultFileServerFunctions();
  // Both 0 and -1 count as invalid, so either can mark a handle that is not open.
  EXPECT_FALSE(server.IsHandleValid(0));
  EXPECT_FALSE(server.IsHandleValid(-1));
  EXPECT_TRUE(server.IsHandleValid(1));
  EXPECT_TRUE(server.IsHandleValid(0x1234));
  EXPECT_STREQ(server.GetHandleName(0x1f), "Handle 1f");
  EXPECT_EQ(server.GetPageSize(), 4096);
  EXPECT_TRUE(server.PrepareForWrite("x"));

  TempFolder dir;
  dir.Write("t.bin", "0123456789");
  ASSERT_TRUE(Platform::SetFileWriteTime(dir.Path("t.bin").c_str(), 10));
  QFileHandle h = server.OpenReadHandle(dir.Path("t.bin").c_str());
  ASSERT_TRUE(server.IsHandleValid(h));
  EXPECT_EQ(server.GetFileTime(h), 10u);
  EXPECT_EQ(server.GetFileSize(h), 10u);
  QIStreamPiece at = server.ReadBlock(h, 4, 100);
  // ReadBlock starts exactly where asked, without rounding to a page as ReadBuffer does, and is
  // cut to the 6 bytes left.
  EXPECT_EQ(at.start, 4);
  EXPECT_EQ(at.length, 6);
  EXPECT_EQ(std::string(at._buffer->Data(), 6), "456789");
  // 10 is exactly the end and 50 lies beyond it; both give an empty piece that keeps the requested
  // position.
  for (int64_t pos : {10, 50})
  {
    QIStreamPiece past = server.ReadBlock(h, pos, 100);
    EXPECT_EQ(past.start, pos);
    EXPECT_EQ(past.length, 0);
  }
  EXPECT_TRUE(server.CloseFileHandle("t.bin", h));

  EXPECT_TRUE(CanOpenFile(dir.Path("t.bin").c_str()));
  EXPECT_FALSE(CanOpenFile(dir.Path("none.bin").c_str()));
  EXPECT_STREQ(ReplaceChars("a/b/c", '/', '\\'), "a\\b\\c");
  EXPECT_STREQ(ReplaceChars("abc", '/', '\\'), "abc");

  QFileHandle append = server.OpenAppendHandle(dir.Path("t.bin").c_str());
  ASSERT_TRUE(server.IsHandleValid(append));
  EXPECT_TRUE(Platform::WriteFileData(append, "AB", 2));
  EXPECT_TRUE(server.CloseFileHandle("t.bin", append));
  // Read only after the handle is closed; the new bytes follow the old ones, which stay unchanged.
  EXPECT_EQ(dir.Read("t.bin"), "0123456789AB");
}

#if !defined(_WIN32)
// Holds while no folder is mapped to C. A backslash is an ordinary character in POSIX file names,
// so without this rule the write could create a file literally named "C:\out.txt" in the current
// folder.
TEST(FileServer, DrivePathsFailAsMissingFilesOnPosix)
{
  QIFStream in("C:\\autoexec.bat");
  EXPECT_TRUE(in.Fail());
  EXPECT_EQ(in.GetError(), LSNoSuchFile);
  QOFStream out("C:\\out.txt");
  EXPECT_TRUE(out.IsFailed());
  EXPECT_EQ(out.GetError(), LSNoSuchFile);
}
#endif

} // namespace
