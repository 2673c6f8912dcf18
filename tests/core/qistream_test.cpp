/*
 * Checks the input streams: plain reads, seeks and copies over pieces, the error texts and codes,
 * and the stream that counts source lines. PagedStream supplies text in small pieces, so that one
 * read has to fetch several; QIStrStream holds its whole text as a single piece. Most stream tests
 * move the read position step by step, and each later check depends on the flags and the piece
 * that earlier calls left behind.
 */
#include "El/QStream/QIStream.hpp"
#include "El/QStream/QOStream.hpp"
#include "common/MessageCapture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

/// A stream over a text that hands it out in pieces of `pieceSize` bytes, each in a
/// buffer of its own, the way file content arrives.
class PagedStream : public QIStream
{
  std::string _text;
  int _pieceSize;

public:
  int reads = 0;
  PagedStream(std::string text, int pieceSize) : _text(std::move(text)), _pieceSize(pieceSize) {}

  // Rounds the position down to a piece boundary: with 10 bytes in pieces of 4, position 9 gives
  // the piece [8, 10), whose length is cut to 2. The old buffer's reference is dropped first, so
  // its bytes must not be used after this call.
  QIStreamPiece ReadBuffer(QIStreamPiece &current, int64_t position) override
  {
    reads++;
    current._buffer.Free();
    int64_t start = position - position % _pieceSize;
    // The test is on the start, not on the position. Position 10 of a 10-byte text in pieces of 4
    // rounds down to 8 and gets the last piece again, with nothing left to read in it; position 12
    // gets an empty piece.
    if (start >= int64_t(_text.size())) return QIStreamPiece::Empty(position);
    int32_t n = int32_t(std::min<int64_t>(_pieceSize, int64_t(_text.size()) - start));
    auto *buffer = new QIStreamBuffer(n);
    memcpy(buffer->Data(), _text.data() + start, size_t(n));
    return QIStreamPiece(buffer, start, n);
  }
  // The whole text is in memory, so any range counts as ready.
  bool RequestRange(RequestableObject *, int32_t, int32_t, int64_t, int32_t) override { return true; }
  int64_t GetDataSize() const override { return int64_t(_text.size()); }
};

// Reads from the current position, not from the start. The result of Get stays an int until it is
// tested, so that the negative end value is not confused with a byte.
std::string ReadAll(QIStream &in)
{
  std::string out;
  for (int c; (c = in.Get()) >= 0;) out += char(c);
  return out;
}

struct ReadCase
{
  int seekTo;     // -1: no seek
  int preRead;    // bytes read before the measured read
  int count;      // bytes asked for
  int expect;     // bytes got
  bool eof, fail; // flags after the read
};

TEST(QIStream, ReadFlagsTable)
{
  const ReadCase cases[] = {
    {-1, 0, 10, 4, true, true},   // part of what was asked: end and failure
    {-1, 4, 10, 0, true, false},  // nothing left: only the end
    {-1, 0, 4, 4, false, false},  // exactly all
    {-1, 0, 0, 0, false, false},  // nothing asked
    {2, 0, 2, 2, false, false},   // from the middle
    {9, 0, 1, 0, true, false},    // seek past the end lands on the size
  };
  for (const ReadCase &c : cases)
  {
    const char data[] = "abcd";
    // The length 4 leaves out the terminating zero of the literal. Each row has a new stream, so
    // no flags carry over from the row before.
    QIStrStream in(data, 4);
    char buf[16];
    if (c.seekTo >= 0) in.SeekG(c.seekTo);
    if (c.preRead)
    {
      // A short read here would move the start of the measured read, so the test stops instead of
      // going on.
      ASSERT_EQ(in.Read(buf, c.preRead), c.preRead);
    }
    EXPECT_EQ(in.Read(buf, c.count), c.expect) << c.seekTo << "/" << c.preRead << "/" << c.count;
    EXPECT_EQ(in.Eof(), c.eof) << c.seekTo << "/" << c.preRead << "/" << c.count;
    EXPECT_EQ(in.Fail(), c.fail) << c.seekTo << "/" << c.preRead << "/" << c.count;
  }
}

// A seek is limited to the range from 0 to the size, and it touches the flags only when it leaves
// the piece the stream holds.
TEST(QIStream, SeekInsideThePieceKeepsFlagsOutsideClearsThem)
{
  const char data[] = "abcd";
  QIStrStream mem(data, 4);
  char buf[8];
  // Asking for 8 of 4 bytes sets both flags, which the seeks below must then keep.
  EXPECT_EQ(mem.Read(buf, 8), 4);
  mem.SeekG(100);
  EXPECT_EQ(mem.TellG(), 4);
  mem.SeekG(1); // inside the only piece: the flags stay
  EXPECT_TRUE(mem.Eof());
  EXPECT_TRUE(mem.Fail());
  EXPECT_EQ(mem.Get(), 'b');

  PagedStream paged("0123456789", 4);
  EXPECT_EQ(paged.Read(buf, 8), 8); // pieces [0,4) and [4,8)
  EXPECT_EQ(paged.Get(), '8');
  EXPECT_EQ(paged.Get(), '9');
  EXPECT_EQ(paged.Get(), -1);
  EXPECT_TRUE(paged.Eof());
  paged.SeekG(9); // inside the last piece [8, 10): the flags stay
  EXPECT_TRUE(paged.Eof());
  EXPECT_EQ(paged.Get(), '9');
  paged.SeekG(1); // elsewhere: flags cleared
  EXPECT_FALSE(paged.Eof());
  EXPECT_FALSE(paged.Fail());
  EXPECT_EQ(paged.TellG(), 1);
  // Reading on from 1 to the end shows that the pieces are fetched anew after the seek back.
  EXPECT_EQ(ReadAll(paged), "123456789");
  paged.SeekG(-5);
  EXPECT_EQ(paged.TellG(), 0);
}

TEST(QIStream, ReadAcrossPieces)
{
  std::string text;
  // The alphabet's 26 letters do not divide evenly into the 64-byte pieces, so a piece skipped or
  // read twice would shift the letters and show in the comparison.
  for (int i = 0; i < 1000; i++) text += char('a' + i % 26);
  PagedStream in(text, 64);
  std::vector<char> buf(1000);
  // 700 is 10 * 64 + 60, so this read takes ten whole pieces and stops inside the eleventh. The
  // next read must start there and finds only 300 bytes.
  EXPECT_EQ(in.Read(buf.data(), 700), 700);
  EXPECT_EQ(std::string(buf.data(), 700), text.substr(0, 700));
  EXPECT_EQ(in.TellG(), 700);
  EXPECT_EQ(in.Read(buf.data(), 1000), 300);
  EXPECT_TRUE(in.Fail());
  EXPECT_EQ(std::string(buf.data(), 300), text.substr(700));
}

TEST(QIStream, UnGetReadsTheSameByteAgainButNotBeforeThePiece)
{
  PagedStream in("abcdef", 3);
  EXPECT_EQ(in.Get(), 'a');
  in.UnGet();
  EXPECT_EQ(in.Get(), 'a');
  EXPECT_EQ(in.Get(), 'b');
  EXPECT_EQ(in.Get(), 'c');
  EXPECT_EQ(in.Get(), 'd'); // new piece at 3; read position 1 inside it
  // This step goes back over 'd' to position 3. The second one would need the piece before, which
  // is no longer held.
  in.UnGet();
  in.UnGet(); // at the start of the piece: nothing
  EXPECT_EQ(in.TellG(), 3);
  EXPECT_EQ(in.Get(), 'd');
}

TEST(QIStream, CopyToPumpsEverything)
{
  std::string text(10000, 'x');
  // The factor 7 is odd, so the bytes run through all 256 values, zero included. A copy that
  // treated them as text would stop early.
  for (size_t i = 0; i < text.size(); i++) text[i] = char(i * 7);
  PagedStream in(text, 1000);
  QOStrStream out;
  out << "head:";
  // The result is the output's position after the copy, with the 5 bytes of "head:" counted in,
  // not the number of bytes copied.
  EXPECT_EQ(in.CopyTo(out), 5 + 10000);
  EXPECT_EQ(std::string(out.Str() + 5, 10000), text);
  EXPECT_TRUE(in.Eof());
}

TEST(QIStrStream, ReadsBackAnOutputStreamWithoutCopy)
{
  QOStrStream out;
  out << "hello " << "world";
  QIStrStream in(out);
  // The size is the 11 bytes written, not the larger size of the shared buffer.
  EXPECT_EQ(in.GetDataSize(), 11);
  EXPECT_EQ(in.CurrentPiece()._buffer.GetRef(), out.GetBuffer());
  EXPECT_EQ(ReadAll(in), "hello world");
  // ReadAll has already met the end; asking again gives -1 once more and sets no failure.
  EXPECT_EQ(in.Get(), -1);
  EXPECT_TRUE(in.Eof());
  EXPECT_FALSE(in.Fail());
}

TEST(QIStreamBuffer, ReallocKeepsWhatIsAsked)
{
  Ref<QIStreamBuffer> b = new QIStreamBuffer(4);
  memcpy(b->Data(), "abcd", 4);
  // The first argument is the new size, the second the number of bytes to keep: "abc" stays, 'd'
  // is dropped and the rest reads as zeros.
  b->Realloc(8, 3);
  EXPECT_EQ(b->GetSize(), 8);
  EXPECT_EQ(std::string(b->Data(), 8), std::string("abc\0\0\0\0\0", 8));
  b->Realloc(2, 0);
  EXPECT_EQ(b->GetSize(), 2);
}

TEST(LSError, Texts)
{
  EXPECT_STREQ(LSErrorText(LSNoError), "No error");
  EXPECT_STREQ(LSErrorText(LSBadFile), "Bad file (CRC, ...)");
  EXPECT_STREQ(LSErrorText(LSDiskFull), "No such file");
  EXPECT_STREQ(LSErrorText(LSAccessDenied), "Access denied");
  // Captures from here on, so the single line counted below belongs to the unknown code.
  MessageCapture capture;
  EXPECT_STREQ(LSErrorText(LSError(11)), "Unknown error");
  ASSERT_EQ(capture.lines.size(), 1u);
  EXPECT_NE(capture.lines[0].text.find(" : LSError"), std::string::npos);
}

TEST(LSError, FromWin32)
{
  const std::pair<uint32_t, LSError> cases[] = {
    {2, LSNoSuchFile},    {3, LSUnknownError},  {5, LSAccessDenied}, {19, LSAccessDenied},
    {32, LSAccessDenied}, {33, LSAccessDenied}, {65, LSAccessDenied}, {23, LSDiskError},
    {29, LSDiskError},    {30, LSDiskError},    {39, LSDiskFull},     {0, LSUnknownError},
  };
  for (auto [code, expect] : cases) EXPECT_EQ(LSErrorFromWin32(code), expect) << code;
}

// The line number is that of the byte read last. A newline still belongs to the line it ends, so
// the number goes up only when 'b' is read.
TEST(QIPreprocessedStream, LineNumbersFollowTheLineEnds)
{
  const char text[] = "a\nb";
  QIPreprocessedStream in(new QIStrStream(text, 3));
  EXPECT_EQ(in.GetSourceLocation().second, 1);
  EXPECT_EQ(in.Get(), 'a');
  EXPECT_EQ(in.CurrentPiece().length, 2); // the first piece ends with the newline
  EXPECT_EQ(in.GetSourceLocation().second, 1);
  EXPECT_EQ(in.Get(), '\n');
  EXPECT_EQ(in.GetSourceLocation().second, 1);
  EXPECT_EQ(in.Get(), 'b');
  EXPECT_EQ(in.CurrentPiece().length, 3);
  EXPECT_EQ(in.GetSourceLocation().second, 2);
  EXPECT_EQ(in.Get(), -1);
  EXPECT_TRUE(in.Eof());
  EXPECT_EQ(in.GetDataSize(), 3);
}

TEST(QIPreprocessedStream, LinesOfALongerTextAndSourceLocation)
{
  const char text[] = "one\n\nthree\r\nfour";
  QIPreprocessedStream in(new QIStrStream(text, int32_t(strlen(text))));
  in.SetSourceLocation("script.zqkvs", 10);
  std::vector<std::pair<char, int>> seen;
  for (int c; (c = in.Get()) >= 0;) seen.push_back({char(c), in.GetSourceLocation().second});
  std::string lines;
  // Writes one digit per byte, its line less the starting 10. The empty line gives the single "1",
  // and "three" with its two line-end bytes gives seven times "2".
  for (auto [c, line] : seen) lines += char('0' + line - 10);
  EXPECT_EQ(lines, "0000" "1" "2222222" "3333");
  EXPECT_STREQ(in.GetSourceLocation().first, "script.zqkvs");
}

// This stream can only go on to the piece that follows; a seek to another place outside the held
// piece makes it read as ended.
TEST(QIPreprocessedStream, SeekElsewhereReadsAsEnded)
{
  const char text[] = "abc\ndef\n";
  QIPreprocessedStream in(new QIStrStream(text, 8));
  EXPECT_EQ(in.Get(), 'a');
  in.SeekG(6); // outside the first piece
  EXPECT_EQ(in.Get(), -1);
  EXPECT_TRUE(in.Eof());
  in.SeekG(0); // back to the start: not the next position either
  EXPECT_EQ(in.Get(), -1);

  // Without a source the stream behaves as an empty one, and a range request still succeeds.
  QIPreprocessedStream none(nullptr);
  EXPECT_EQ(none.Get(), -1);
  EXPECT_EQ(none.GetDataSize(), 0);
  EXPECT_TRUE(none.RequestRange(nullptr, 0, 0, 0, 10));
}

} // namespace
