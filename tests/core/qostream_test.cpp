/*
 * Checks the in-memory output stream: how its buffer grows, how the write position and the length
 * differ, and how text comes out again. The position can move back to overwrite or past the end to
 * leave a gap, while the length keeps the furthest point written.
 */
#include "El/QStream/QIStream.hpp"
#include "El/QStream/QOStream.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

TEST(QOStrStream, GrowsByDoubling)
{
  QOStrStream out;
  EXPECT_EQ(out.GetBuffer()->GetSize(), 65536);
  std::vector<char> block(70000);
  for (size_t i = 0; i < block.size(); i++) block[i] = char(i % 251);
  EXPECT_EQ(out.Write(block.data(), 70000), 70000);
  EXPECT_EQ(out.GetBuffer()->GetSize(), 131072);
  EXPECT_EQ(out.GetLength(), 70000);
  EXPECT_EQ(memcmp(out.Str(), block.data(), block.size()), 0);

  QOStrStream bytes; // the same growth one byte at a time
  // 65537 bytes are one more than the first buffer holds, so the last Put alone forces the
  // doubling.
  for (int i = 0; i < 65537; i++) bytes.Put(char(i));
  EXPECT_EQ(bytes.GetBuffer()->GetSize(), 131072);
  EXPECT_EQ(bytes.GetLength(), 65537);
  EXPECT_EQ(bytes.Str()[65536], char(65536 % 256));
}

TEST(QOStrStream, SetPositionRewritesInPlace)
{
  QOStrStream out;
  out << "0123456789";
  out.SetPosition(3);
  // Write returns the new position, 3 + 4 = 7, not the count of bytes.
  EXPECT_EQ(out.Write("abcd", 4), 7);
  EXPECT_EQ(out.TellP(), 7);
  EXPECT_EQ(out.GetLength(), 10);
  EXPECT_EQ(std::string(out.Str(), 10), "012abcd789");
  out.SetPosition(10);
  // The buffer has no terminator of its own here; EXPECT_STREQ needs this zero.
  out.Put(0);
  EXPECT_STREQ(out.Str(), "012abcd789");
}

TEST(QOStrStream, PositionPastTheBufferGrowsIt)
{
  QOStrStream out;
  out << "ab";
  out.SetPosition(200000);
  EXPECT_EQ(out.Put('z'), 200001);
  EXPECT_EQ(out.GetLength(), 200001);
  EXPECT_GE(out.GetBuffer()->GetSize(), 200001);
  EXPECT_EQ(std::string(out.Str(), 3), std::string("ab\0", 3)); // the gap reads as zeros
  EXPECT_EQ(out.Str()[200000], 'z');
  out.SetPosition(-4);
  EXPECT_EQ(out.TellP(), 0);
}

TEST(QOStrStream, ChainedTextAndReadBack)
{
  QOStrStream out;
  (out << "x = " << "1;") << "\n";
  // A null text adds nothing, so the length stays 7.
  out << nullptr;
  EXPECT_EQ(out.GetLength(), 7);
  EXPECT_FALSE(out.IsFailed());
  EXPECT_EQ(out.Close(), 0);
  QIStrStream in(out);
  char buf[8] = {};
  EXPECT_EQ(in.Read(buf, 8), 7);
  EXPECT_STREQ(buf, "x = 1;\n");
}

} // namespace
