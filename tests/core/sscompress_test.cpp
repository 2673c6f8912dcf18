// The LZSS decoder of bank entries: small hex fixtures, a round trip through the test
// encoder, and damaged input that must fail cleanly.

#include "El/QStream/QIStream.hpp"
#include "El/QStream/SSCompress.hpp"
#include "common/LzssEncoder.hpp"
#include "common/MessageCapture.hpp"
#include "support/base/PerfCounters.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace
{

struct DecodeResult
{
  bool ok;
  std::string out;
  std::string messages;
  int64_t readTo; ///< stream position after decoding
};

DecodeResult DecodeBytes(const std::vector<unsigned char> &code, int32_t size, char fill = '#')
{
  MessageCapture capture;
  QIStrStream in(code.data(), int32_t(code.size()));
  std::vector<char> dest(size_t(size > 0 ? size : 0), fill);
  SSCompress decoder;
  bool ok = decoder.Decode(dest.data(), size, in);
  // Failure reports start with the source position; keep only the text.
  std::string messages;
  for (const MessageCapture::Line &l : capture.lines)
  {
    size_t at = l.text.find(") : ");
    messages += l.kind + ":" + (at == std::string::npos ? l.text : l.text.substr(at + 4)) + "\n";
  }
  return {ok, std::string(dest.begin(), dest.end()), messages, in.TellG()};
}

const std::vector<unsigned char> LettersAtoH = {0xFF, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x24, 0x02, 0x00, 0x00};

struct Case
{
  const char *name;
  std::vector<unsigned char> code;
  int32_t size;
  bool ok;
  std::string out; ///< the whole destination afterwards ('#' where nothing was written)
  const char *message;
};

TEST(SSCompress, HexFixtures)
{
  const Case cases[] = {
    {"eight literals", LettersAtoH, 8, true, "ABCDEFGH", ""},
    // Distance 1 as the very first item copies from 4077 (a space) and then from the
    // two positions it has just written itself.
    {"first item reference", {0x00, 0x01, 0x00, 0x60, 0, 0, 0}, 3, true, "   ", ""},
    // Overlapping reference: one literal repeated five times more.
    {"pattern repeat", {0x01, 'a', 0x01, 0x02, 0x46, 0x02, 0, 0}, 6, true, "aaaaaa", ""},
    // Distance 4095 from the first write position reaches the window's tail, which
    // starts as zeros.
    {"window tail is zero", {0x00, 0xFF, 0xF0, 0, 0, 0, 0}, 3, true, std::string(3, '\0'), ""},
    // Distance 0 reads the position it is about to write.
    {"distance zero", {0x00, 0x00, 0x00, 0, 0, 0, 0}, 3, true, std::string(3, '\0'), ""},
    // A reference of three bytes when two remain: refused before any byte is written.
    {"overflow", {0x00, 0x01, 0x00, 0x60, 0, 0, 0}, 2, false, "##", "failure:LZW overflow\n"},
    {"overflow after a literal", {0x01, 'x', 0x01, 0x00}, 3, false, "x##", "failure:LZW overflow\n"},
    {"no checksum", {0xFF, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48}, 8, false, "ABCDEFGH",
     "failure:LZW: end of stream\n"},
    {"half a checksum", {0xFF, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x24, 0x02}, 8, false, "ABCDEFGH",
     "failure:LZW: end of stream\n"},
    {"wrong checksum", {0xFF, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x25, 0x02, 0x00, 0x00}, 8, false,
     "ABCDEFGH", "failure:Checksum\n"},
    {"empty stream", {}, 4, false, "####", "failure:LZW: stream read failed\n"},
    {"ends before a literal", {0xFF, 0x41}, 4, false, "A###", "failure:LZW: stream read failed\n"},
    {"ends inside a reference", {0x00, 0x01}, 4, false, "####", "failure:LZW: stream read failed\n"},
    {"ends before the second flag byte", {0xFF, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48}, 9, false,
     "ABCDEFGH#", "failure:LZW: stream read failed\n"},
    {"size 0", LettersAtoH, 0, true, "", ""},
    {"negative size", LettersAtoH, -5, true, "", ""},
  };
  for (const Case &c : cases)
  {
    DecodeResult r = DecodeBytes(c.code, c.size);
    EXPECT_EQ(r.ok, c.ok) << c.name;
    EXPECT_EQ(r.out, c.out) << c.name;
    EXPECT_EQ(r.messages, c.message) << c.name;
  }
}

// Every decode is a timed section of the counter "ssDec" in the group "other": not a
// starred group, so it is sampled only while the timed set times all threads.
TEST(SSCompress, TimesItselfAsSsDec)
{
  struct Restore
  {
    ~Restore()
    {
      GPerfTimedCounters.SetTimeAllThreads(false);
      GPerfTimedCounters.BeginFrame();
    }
  } restore;
  for (bool allThreads : {false, true})
  {
    GPerfTimedCounters.SetTimeAllThreads(allThreads);
    GPerfTimedCounters.BeginFrame();
    EXPECT_TRUE(DecodeBytes(LettersAtoH, 8).ok);
    int index = GPerfTimedCounters.Find("ssDec");
    ASSERT_GE(index, 0);
    EXPECT_STREQ(GPerfTimedCounters.Record(index)._group, "other");
    ASSERT_EQ(GPerfTimedCounters.SampleCount(), allThreads ? 1 : 0);
    if (allThreads)
    {
      EXPECT_EQ(GPerfTimedCounters.Sample(0)._counter, index);
    }
  }
}

TEST(SSCompress, SizeZeroReadsNothing)
{
  DecodeResult r = DecodeBytes(LettersAtoH, 0);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.readTo, 0);
}

TEST(SSCompress, UnusedFlagBitsAreIgnoredAndTheChecksumFollowsTheLastItem)
{
  // Two literals; the six other bits of the flag byte say literal too but are not used.
  DecodeResult r = DecodeBytes({0xFF, 'h', 'i', 0xD1, 0x00, 0x00, 0x00, 0xEE}, 2);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.out, "hi");
  EXPECT_EQ(r.readTo, 7);
}

TEST(SSCompress, RoundTripOverSeveralWindows)
{
  std::string text;
  std::mt19937 rng(7);
  while (text.size() < 20000)
  {
    // Words from a small vocabulary give plenty of references, long and short.
    static const char *words[] = {"bank ", "entry ", "window ", "\r\n", "data\\readme.txt ", "zz", "\x01\xFF"};
    text += words[rng() % 7];
  }
  std::vector<unsigned char> code = TestLzss::Encode(text);
  ASSERT_LT(code.size(), text.size() / 2);
  DecodeResult r = DecodeBytes(code, int32_t(text.size()));
  EXPECT_TRUE(r.ok) << r.messages;
  EXPECT_EQ(r.out, text);
  EXPECT_EQ(r.readTo, int64_t(code.size()));
}

// Random and damaged input never crashes and never writes outside the destination
// (the destination has exactly the asked size; the sanitizers watch it).
TEST(SSCompress, DamagedInputFailsCleanly)
{
  std::mt19937 rng(12345);
  std::string text = "A bank holds many files; a bank holds many files, stored or packed.";
  std::vector<unsigned char> good = TestLzss::Encode(text);
  for (int round = 0; round < 3000; round++)
  {
    std::vector<unsigned char> code;
    if (round % 2)
    {
      code.resize(rng() % 64);
      for (unsigned char &b : code) b = (unsigned char)rng();
    }
    else
    {
      code = good;
      for (int flips = 1 + rng() % 4; flips > 0; flips--) code[rng() % code.size()] ^= (unsigned char)(1 + rng() % 255);
      if (rng() % 3 == 0) code.resize(rng() % code.size());
    }
    int32_t size = int32_t(rng() % 200);
    DecodeResult r = DecodeBytes(code, size);
    if (!r.ok)
    {
      EXPECT_FALSE(r.messages.empty());
    }
    EXPECT_LE(r.readTo, int64_t(code.size()));
  }
}

} // namespace
