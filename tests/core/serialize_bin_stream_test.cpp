// The binary serialisation stream: strings both ways, strings cut by the end of the
// data, back-patched offsets, and operations used in the wrong direction.

#include "El/QStream/QIStream.hpp"
#include "El/QStream/QOStream.hpp"
#include "El/QStream/SerializeBinStream.hpp"
#include "common/MessageCapture.hpp"

#include <gtest/gtest.h>

#include <string>

namespace
{

// The length is passed explicitly because the data holds zero bytes, at which a plain C string
// would end.
std::string Written(const QOStrStream &out)
{
  return std::string(out.Str(), size_t(out.GetLength()));
}

/// Failure reports without their source position.
std::string Reports(const MessageCapture &capture)
{
  std::string all;
  for (const MessageCapture::Line &l : capture.lines)
  {
    // The text starts four characters after the match, the length of ") : ". A report without that
    // mark is kept whole.
    size_t at = l.text.find(") : ");
    all += l.kind + ":" + (at == std::string::npos ? l.text : l.text.substr(at + 4)) + "\n";
  }
  return all;
}

TEST(SerializeBinStream, EmptyStringThenAbc)
{
  QOStrStream out;
  SerializeBinStream writer(&out);
  RStringB empty, abc("abc");
  writer.TransferString(empty);
  writer.TransferString(abc);
  // Five bytes: one zero for the empty string, then three letters and their zero. The count is
  // needed because the literal itself starts with a zero.
  EXPECT_EQ(Written(out), std::string("\0abc\0", 5));

  QIStrStream in(out);
  SerializeBinStream reader(&in);
  // Starts with text, so that reading an empty string has to clear it and not merely leave the
  // target alone.
  RStringB first("not yet"), second;
  reader.TransferString(first);
  reader.TransferString(second);
  EXPECT_STREQ(first, "");
  EXPECT_STREQ(second, "abc");
  EXPECT_EQ(reader.GetError(), 0);
  // Read strings are interned: they share the block of an equal text.
  EXPECT_EQ(second.GetRef(), abc.GetRef());
}

TEST(SerializeBinStream, StringCutByTheEndOfTheData)
{
  // There is no terminator within the two bytes. The characters read so far are kept, and the cut
  // shows both in GetError and in the report.
  QIStrStream in("ab", 2);
  SerializeBinStream reader(&in);
  MessageCapture capture;
  RStringB text;
  reader.TransferString(text);
  EXPECT_STREQ(text, "ab");
  EXPECT_EQ(reader.GetError(), 4);
  EXPECT_EQ(Reports(capture), "failure:EOF in string\n");
}

TEST(SerializeBinStream, LongStringsLeaveTheInnerBuffer)
{
  // With its terminator a text of 4095 characters takes 4096 bytes and one of 4096 takes 4097, so
  // the first two lengths lie on either side of that size.
  for (int length : {4095, 4096, 5000, 20000})
  {
    std::string text(size_t(length), 'q');
    // Distinct first and last characters make a byte lost or shifted at either end visible.
    text[0] = 'A';
    text.back() = 'Z';
    QOStrStream out;
    SerializeBinStream writer(&out);
    RStringB s(text.c_str());
    writer.TransferString(s);
    QIStrStream in(out);
    SerializeBinStream reader(&in);
    RStringB back;
    reader.TransferString(back);
    EXPECT_EQ(std::string(back), text) << length;
  }
}

// The offset is reserved where it belongs; the placeholder takes four bytes of its own,
// so the position stored is the one after it and after what was written since.
TEST(SerializeBinStream, BackPatchedOffset)
{
  QOStrStream out;
  SerializeBinStream writer(&out);
  writer.TransferBinary(const_cast<char *>("12345678"), 8);
  int32_t at = writer.ReserveOffset();
  EXPECT_EQ(at, 8);
  EXPECT_EQ(writer.TellP(), 12);
  writer.TransferBinary(const_cast<char *>("data"), 4);
  // Stores the current position, 16, in the four bytes at 8, low byte first: 10 00 00 00. The
  // write position must then be back at 16, or later output would overwrite the data.
  writer.WriteOffsetAt(at);
  EXPECT_EQ(writer.TellP(), 16);
  EXPECT_EQ(Written(out), std::string("12345678\x10\0\0\0data", 16));

  QIStrStream in(out);
  SerializeBinStream reader(&in);
  reader.SeekG(8);
  int32_t offset = 0;
  reader.Transfer(offset);
  EXPECT_EQ(offset, 16);
  reader.SeekG(offset);
  EXPECT_EQ(reader.TellG(), 16);
}

TEST(SerializeBinStream, UnwrittenPlaceholderAndIntegers)
{
  QOStrStream out;
  SerializeBinStream writer(&out);
  // Never filled in, so it stays as four FF bytes, which the reader below gets back as -1.
  writer.ReserveOffset();
  int32_t value = 0x12345678;
  unsigned char byte = 0xAB;
  writer.Transfer(value);
  writer.Transfer(byte);
  EXPECT_EQ(Written(out), std::string("\xFF\xFF\xFF\xFF\x78\x56\x34\x12\xAB", 9));

  QIStrStream in(out);
  SerializeBinStream reader(&in);
  int32_t a = 0, b = 0;
  unsigned char c = 0, end = 0;
  reader.Transfer(a);
  reader.Transfer(b);
  reader.Transfer(c);
  // All nine bytes are used up by now. A byte read past the end comes back as 255, which cannot be
  // told from a stored FF by its value.
  reader.Transfer(end);
  EXPECT_EQ(a, -1);
  EXPECT_EQ(b, 0x12345678);
  EXPECT_EQ(c, 0xAB);
  EXPECT_EQ(end, 255); // past the end
}

TEST(SerializeBinStream, WrongDirectionOnlyReports)
{
  // Must exist before the calls below, as it collects their reports. Each of the six wrong calls
  // gives one report, in call order, and those that return a value return 0.
  MessageCapture capture;
  QOStrStream out;
  SerializeBinStream writer(&out);
  EXPECT_EQ(writer.TellG(), 0);
  writer.SeekG(3);
  QIStrStream in("abc", 3);
  SerializeBinStream reader(&in);
  EXPECT_EQ(reader.TellP(), 0);
  reader.SeekP(2);
  EXPECT_EQ(reader.ReserveOffset(), 0);
  reader.WriteOffsetAt(0);
  EXPECT_EQ(Reports(capture), "failure:File is not readable\n"
                              "failure:Cannot SeekG on output stream\n"
                              "failure:File is not writeable\n"
                              "failure:Cannot SeekP on input stream\n"
                              "failure:File is not writeable\n"
                              "failure:File is not writeable\n");
  // Neither stream may have changed: nothing was written, and the read position is still at the
  // start.
  EXPECT_EQ(out.GetLength(), 0);
  EXPECT_EQ(in.TellG(), 0);
}

} // namespace
