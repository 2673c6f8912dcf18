// The volume index at the end of a carrier: the ranges it gives, the trailers that are
// not trusted, selection, and mutated trailers.

#include "common/MessageCapture.hpp"
#include "common/TempFolder.hpp"
#include "common/VolumeWriter.hpp"
#include "setup/VolumeTable.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace
{

// Builds carriers with volumes and an index at their end and checks which byte ranges are read
// back. ThreeVolumes is the good carrier: 9400 own bytes, 600 bytes of volumes, an index of 21
// bytes and its 4-byte length, 10025 in all. The tests read it as it is, spoil single fields, or
// change random bytes. A refused trailer shows as an empty list of entries, while IsLoaded is true
// after each Read here, even for a missing file.
TestVolumes::Carrier ThreeVolumes()
{
  TestVolumes::Carrier c;
  c.own = std::string(9400, 'c');
  for (size_t size : {100, 200, 300}) c.volumes.push_back(std::string(size, 'v'));
  return c;
}

TEST(VolumeTable, ThreeVolumesEndAtTheIndex)
{
  TempFolder dir;
  dir.Write("carrier.exe", ThreeVolumes().Build());
  MessageCapture messages;
  VolumeTable table;
  table.Read(dir.Path("carrier.exe").c_str());
  EXPECT_TRUE(table.IsLoaded());
  // The index holds sizes but no starts, so these follow from where it begins: 10000 - 600 = 9400,
  // then 9400 + 100 = 9500 and 9500 + 200 = 9700.
  EXPECT_EQ(table.Entries(), (std::vector<VolumeRange>{{9400, 100}, {9500, 200}, {9700, 300}}));
  EXPECT_EQ(messages.Joined(), "setup01.bin start=9400 size=100\n"
                               "setup02.bin start=9500 size=200\n"
                               "setup03.bin start=9700 size=300\n");

  struct Case
  {
    int volume;
    uint32_t start, size;
  };
  // Volumes count from 1. The bad numbers come after volume 3, so they also show that a failed
  // selection clears the earlier range.
  for (Case c : {Case{1, 9400, 100}, Case{3, 9700, 300}, Case{0, 0, 0}, Case{-1, 0, 0}, Case{4, 0, 0}})
  {
    table.Select(c.volume);
    EXPECT_EQ(table.CurrentStart(), c.start) << c.volume;
    EXPECT_EQ(table.CurrentSize(), c.size) << c.volume;
  }
}

TEST(VolumeTable, UntrustedTrailersGiveNoIndex)
{
  struct Case
  {
    const char *what;
    void (*change)(TestVolumes::Carrier &);
    bool accepted;
  };
  // The index has 21 bytes: a 9-byte head and three sizes of 4. Four sizes would need 25. The
  // sizes 9400, 300 and 301 add up to 10001, one more than lies before the index. Two cases would
  // pass in 32-bit arithmetic: 0x40000000 * 4 wraps to 0, and 100 + 0xFFFFFFFF + 300 wraps to 399.
  const Case cases[] = {
    {"as written", [](TestVolumes::Carrier &) {}, true},
    {"index longer than it needs", [](TestVolumes::Carrier &c) { c.padding = "xyz"; }, true},
    {"no volumes", [](TestVolumes::Carrier &c) { c.volumes.clear(); }, true},
    {"lower-case tag", [](TestVolumes::Carrier &c) { c.tag = "bank"; }, false},
    {"other tag", [](TestVolumes::Carrier &c) { c.tag = "BANX"; }, false},
    {"length past the start", [](TestVolumes::Carrier &c) { c.length = 10100; }, false},
    {"length 0xFFFFFFFF", [](TestVolumes::Carrier &c) { c.length = 0xFFFFFFFF; }, false},
    {"length below the head", [](TestVolumes::Carrier &c) { c.length = 8; }, false},
    {"more sizes than the index holds", [](TestVolumes::Carrier &c) { c.count = 4; }, false},
    {"count 0x40000000", [](TestVolumes::Carrier &c) { c.count = 0x40000000; }, false},
    {"volumes larger than the carrier", [](TestVolumes::Carrier &c) { c.sizes = {{9400, 300, 301}}; }, false},
    {"one size of 0xFFFFFFFF", [](TestVolumes::Carrier &c) { c.sizes = {{100, 0xFFFFFFFF, 300}}; }, false},
  };
  for (const Case &c : cases)
  {
    TestVolumes::Carrier carrier = ThreeVolumes();
    c.change(carrier);
    TempFolder dir;
    dir.Write("carrier.exe", carrier.Build());
    MessageCapture quiet;
    VolumeTable table;
    table.Read(dir.Path("carrier.exe").c_str());
    EXPECT_TRUE(table.IsLoaded()) << c.what;
    // A carrier without volumes has no entries even when accepted, so it is counted as accepted
    // here.
    EXPECT_EQ(!table.Entries().empty() || carrier.volumes.empty(), c.accepted) << c.what;
    EXPECT_EQ(VolumeTable::ParseCarrier(carrier.Build()), table.Entries()) << c.what;
  }
}

// A trailer whose index would take more than one read of 2^31 bytes (the carrier is
// sparse: 2.25 GB of which only the tag, the count and the length are written) is not
// read, nor its room made.
TEST(VolumeTable, IndexPastOneReadIsNotRead)
{
  TempFolder dir;
  // The count fits the length, with 3 bytes to spare, so the trailer agrees with itself and only
  // its size of 2^31 + 256 bytes speaks against reading it.
  const uint64_t size = 0x90000000, length = 0x80000100, count = (length - 9) / 4;
  auto le32 = [](uint64_t v) {
    return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char((v >> 24) & 0xFF)};
  };
  {
    std::ofstream out(dir.SlashPath("huge.exe"), std::ios::binary);
    out.seekp(std::streamoff(size - 4 - length));
    out << std::string("BANK", 4) << '\0' << le32(count);
    out.seekp(std::streamoff(size - 4));
    out << le32(length);
  }
  // The inner block has closed the stream, so everything is on disk by now.
  ASSERT_EQ(std::filesystem::file_size(dir.SlashPath("huge.exe")), size);
  VolumeTable table;
  table.Read(dir.Path("huge.exe").c_str());
  EXPECT_TRUE(table.IsLoaded());
  EXPECT_TRUE(table.Entries().empty());
}

TEST(VolumeTable, ShortAndMissingCarriers)
{
  TempFolder dir;
  // Two carriers too short for the length field, and one that is nothing but a length of 0.
  for (std::string bytes : {std::string(), std::string("BAN"), std::string(4, '\0')})
  {
    dir.Write("short.exe", bytes);
    VolumeTable table;
    table.Read(dir.Path("short.exe").c_str());
    EXPECT_TRUE(table.IsLoaded());
    EXPECT_TRUE(table.Entries().empty()) << bytes.size();
  }
  MessageCapture quiet;
  VolumeTable table;
  table.Read(dir.Path("missing.exe").c_str());
  EXPECT_TRUE(table.IsLoaded());
  EXPECT_TRUE(table.Entries().empty());
}

// Mutated trailers: whatever the bytes say, every range lies before the index.
TEST(VolumeTable, MutatedTrailersStayInsideTheCarrier)
{
  std::string good = ThreeVolumes().Build();
  // The fixed seed gives the same rounds on every run, so a failure can be repeated.
  std::mt19937 random(37);
  for (int round = 0; round < 20000; round++)
  {
    std::string bytes = good;
    int changes = 1 + int(random() % 4);
    // The last 32 bytes cover the length, the index and 7 bytes of the last volume. The frequent
    // 0xFF leads to very large lengths, counts and sizes.
    for (int i = 0; i < changes; i++)
      bytes[bytes.size() - 1 - random() % 32] = char(random() % 4 == 0 ? 0xFF : random());
    if (random() % 8 == 0) bytes.resize(random() % bytes.size());
    std::vector<VolumeRange> entries = VolumeTable::ParseCarrier(bytes);
    // 64 bits wide, so that a start plus a size past 2^32 does not wrap and slip through the
    // checks.
    uint64_t end = 0;
    for (const VolumeRange &r : entries)
    {
      ASSERT_GE(r.start, end);
      end = uint64_t(r.start) + r.size;
    }
    if (!entries.empty())
    {
      // After the last range there must be room for the length (4), the head (9) and the sizes.
      // The unchanged carrier meets this exactly: 10000 + 4 + 9 + 12 = 10025.
      ASSERT_LE(end + 4 + 9 + 4 * entries.size(), bytes.size());
    }
  }
}

} // namespace
