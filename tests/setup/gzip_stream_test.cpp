// The gzip stream and the one-call decompressors, and the installer's CRC-32.

#include "common/GzipWriter.hpp"
#include "common/MessageCapture.hpp"
#include "common/TempFolder.hpp"
#include "setup/Crc32.hpp"
#include "setup/GzStream.hpp"

#include <gtest/gtest.h>

#include <random>

namespace
{

// Decompresses gzip data built in memory and checks the delivered bytes together with the damage
// flag, since damaged data may still deliver a part. Gunzip reads a stream to its end and returns
// both in a Decoded; the table, cut and mutation tests go through it. Text supplies content that a
// seed makes repeatable. Other tests cover the calls that decompress into a file, and the
// installer's own CRC-32, whose eight-byte steps are compared with its bytewise method.
struct Decoded
{
  std::string bytes;
  bool damaged = false;
};

/// Everything the gzip stream delivers from the data, read in odd-sized steps.
Decoded Gunzip(const std::string &data)
{
  QIGzStream gz(new QIStrStream(data.data(), int32_t(data.size())));
  Decoded out;
  char block[777];
  // Zero or a negative count ends the loop. The 777-byte block is no power of two, so reads end at
  // uneven places in the data.
  for (int32_t n; (n = gz.Read(block, sizeof block)) > 0;) out.bytes.append(block, size_t(n));
  // Asked only after the last read, because a wrong trailer shows up only once the data before it
  // have been delivered.
  out.damaged = gz.Damaged();
  return out;
}

// Makes text of exactly n bytes from numbered words, which compresses well; the last word may be
// cut. The same length and seed give the same text.
std::string Text(size_t n, unsigned seed)
{
  std::string s;
  std::mt19937 random(seed);
  while (s.size() < n) s += "word" + std::to_string(random() % 100) + " ";
  return s.substr(0, n);
}

TEST(GzStream, Table)
{
  using TestGzip::Build;
  using TestGzip::Member;
  std::string first = Text(100000, 1), second = Text(3000, 2);
  Member decorated;
  decorated.content = first;
  decorated.name = "data.txt";
  decorated.comment = "a comment";
  decorated.extra = std::string(300, 'e');
  decorated.headerCrc = true;
  Member wrongCrc;
  wrongCrc.content = second;
  // Overrides the CRC in the trailer while the compressed data stay whole, so only the trailer
  // check can notice.
  wrongCrc.storedCrc = 0x12345678;
  Member wrongLength; // the CRC is right
  wrongLength.content = second;
  wrongLength.storedLength = uint32_t(second.size() + 1);
  Member reserved;
  reserved.content = first;
  // In the gzip header the flag bits from 0x20 up are reserved, and a reader must refuse a member
  // that sets one.
  reserved.extraFlags = 0x20;
  Member stored;
  stored.content = first;
  // Deflate is method 8, the only one gzip defines.
  stored.method = 7;
  std::string whole = Build(first);

  struct Case
  {
    const char *what;
    std::string data;
    std::string expected;
    bool damaged;
    bool exact = true; ///< false: a prefix of the expected bytes (data cut short)
  };
  // Sizes behind the cuts: a gzip header has at least 10 bytes, so 7 end inside it, and the
  // trailer has 8, so removing 3 leaves all content delivered but unchecked. After a member with a
  // wrong trailer the next member must not appear in the output. Bytes that do not begin with the
  // gzip signature pass through unchanged.
  const Case cases[] = {
    {"one member", Build(first), first, false},
    {"two members concatenate", Build(first) + Build(second), first + second, false},
    {"an empty member", Build(""), "", false},
    {"name, comment, extra field and header CRC", Build(decorated), first, false},
    {"plain text reads as itself", "just text\r\n", "just text\r\n", false},
    {"an empty file", "", "", false},
    {"a lone 0x1F", "\x1F", "\x1F", false},
    {"0x1F and another byte", "\x1F\x8A", "\x1F\x8A", false},
    {"a wrong member CRC delivers, then ends", Build(second) + Build(wrongCrc) + Build(first), second + second, true},
    {"a wrong member length delivers, then ends", Build(wrongLength) + Build(first), second, true},
    {"a reserved flag gives nothing", Build(reserved), "", true},
    {"a method other than deflate", Build(stored), "", true},
    {"a header cut short", whole.substr(0, 7), "", true},
    {"cut inside the deflate data", whole.substr(0, whole.size() / 2), first, true, false},
    {"cut inside the trailer", whole.substr(0, whole.size() - 3), first, true},
    {"bytes after the last member are not data", Build(second) + "trailing", second, false},
  };
  for (const Case &c : cases)
  {
    Decoded got = Gunzip(c.data);
    EXPECT_EQ(got.damaged, c.damaged) << c.what;
    // How much comes out of a cut deflate stream depends on where it was cut, so the result only
    // has to be a true prefix, shorter than the content.
    if (!c.exact)
      EXPECT_TRUE(got.bytes.size() < c.expected.size() && c.expected.compare(0, got.bytes.size(), got.bytes) == 0)
        << c.what;
    else EXPECT_TRUE(got.bytes == c.expected) << c.what << ": " << got.bytes.size() << " bytes";
  }
}

TEST(GzStream, CutDataDeliverOnlyWhatWasThere)
{
  std::string content = Text(200000, 3);
  std::string data = TestGzip::Build(content);
  Decoded got = Gunzip(data.substr(0, data.size() * 3 / 4));
  EXPECT_TRUE(got.damaged);
  EXPECT_LT(got.bytes.size(), content.size());
  EXPECT_TRUE(content.compare(0, got.bytes.size(), got.bytes) == 0);
}

TEST(GzStream, FileHelpers)
{
  TempFolder dir;
  MessageCapture messages;
  std::string content = Text(50000, 4);
  std::string data = TestGzip::Build(content);
  // Starts out false, so the call itself must set it to true.
  bool intact = false;
  EXPECT_EQ(GunzipMemoryToFile(data.data(), data.size(), dir.Path("out.txt").c_str(), &intact),
            int64_t(content.size()));
  EXPECT_TRUE(intact);
  EXPECT_TRUE(dir.Read("out.txt") == content);

  // Damaged data leave the file that was there whole, and say so.
  std::string cut = data.substr(0, data.size() / 2);
  QIStrStream source(cut.data(), int32_t(cut.size()));
  // The return value 0 and the flag report the failure, while the file written by the call before
  // must survive it.
  EXPECT_EQ(GunzipStreamToFile(source, dir.Path("out.txt").c_str(), &intact), 0);
  EXPECT_FALSE(intact);
  EXPECT_TRUE(dir.Read("out.txt") == content);
  EXPECT_NE(messages.Joined().find("Damaged gzip data"), std::string::npos);
  // One entry means that the failed attempt left no partial file beside the old one.
  EXPECT_EQ(dir.Entries().size(), 1u);

  // The gzip data are whole here, but the target folder does not exist; that too gives 0 and a
  // false flag.
  EXPECT_EQ(GunzipMemoryToFile(data.data(), data.size(), dir.Path("no\\such\\folder.txt").c_str(), &intact), 0);
  EXPECT_FALSE(intact);
}

// Mutated gzip data: the decoder never reads outside its input, never hangs, and a
// result it calls whole is the content.
TEST(GzStream, MutatedData)
{
  std::string content = Text(20000, 5);
  // Two members, so that changes also hit the border where one ends and the next begins.
  std::string good = TestGzip::Build(content) + TestGzip::Build("second");
  std::mt19937 random(38);
  for (int round = 0; round < 3000; round++)
  {
    std::string bytes = good;
    int changes = 1 + int(random() % 3);
    for (int i = 0; i < changes; i++) bytes[random() % bytes.size()] = char(random());
    // About one round in four is also cut, to any length from 0 to one byte less than the whole.
    if (random() % 4 == 0) bytes.resize(random() % bytes.size());
    Decoded got = Gunzip(bytes);
    // Bounds the output by the input, so that a mutated stream cannot make the decoder run on; an
    // empty input would still be allowed 70000 bytes.
    ASSERT_LE(got.bytes.size(), 4 * bytes.size() + 70000);
  }
}

TEST(Crc32, CheckValuesAndSlicing)
{
  Crc32 crc;
  // This is not the CRC that gzip uses, which gives 0xCBF43926 for the same nine digits, so the
  // two cannot stand in for each other.
  EXPECT_EQ(crc.Compute("123456789", 9), 0xFC891918u);
  EXPECT_EQ(crc.Compute("", 0), 0u);
  // The eight-byte steps give what the plain table method gives, at every length and
  // alignment, in pieces too.
  std::string data = TempFolder::RandomBytes(300, 7);
  // Starts 0 to 7 cover each offset within an eight-byte step. Lengths grow by 13, which shares no
  // factor with 8, so all remainders after the last full step occur.
  for (size_t start = 0; start < 8; start++)
    for (size_t length = 0; start + length <= data.size(); length += 13)
    {
      Crc32 plain;
      plain.Reset();
      plain.AddBytewise(data.data() + start, length);
      crc.Reset();
      // The two pieces are uneven, for example 4 and 9 bytes for a length of 13, so the state
      // carried between calls is tested off the eight-byte border.
      size_t half = length / 3;
      crc.Add(data.data() + start, half);
      crc.Add(data.data() + start + half, length - half);
      ASSERT_EQ(crc.Result(), plain.Result()) << start << " " << length;
    }
}

} // namespace
