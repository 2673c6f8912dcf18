// The file list codec and the table reader against damaged and random input.

#include "El/QStream/QIStream.hpp"
#include "El/Stringtable/Stringtable.hpp"
#include "common/FileListWriter.hpp"
#include "common/MessageCapture.hpp"
#include "setup/FileList.hpp"
#include "setup/SetupLimits.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace
{

// Feeds the file list decoder and the string table reader first with chosen bytes, then with
// thousands of random ones. Lists are encoded through TestFileList, decoded again, and compared by
// entry or by the exact reason in the refusal message. The random tests use fixed seeds, so a
// round that fails fails again on the next run, and they check bounds that must hold for whatever
// was decoded instead of exact results. The string table test works on process-wide state and
// resets it at its end.
std::string Int(uint32_t v)
{
  std::string out;
  TestFileList::AddInt(out, v);
  return out;
}

TEST(FileList, DecodesAndRefusesDamagedLists)
{
  // The entries sit at the edges of what is accepted: an empty name, the largest signed 32-bit
  // size and a negative volume.
  const std::string good = TestFileList::Build({{"data\\a.pbo", 1234, 0}, {"", 0, 1}, {"big.bin", 0x7FFFFFFF, -3}});
  std::vector<FileListEntry> list;
  ASSERT_TRUE(DecodeFileList(good.data(), uint32_t(good.size()), list));
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0]._name, "data\\a.pbo");
  EXPECT_EQ(list[0]._size, 1234);
  EXPECT_EQ(list[1]._volume, 1);
  EXPECT_EQ(list[2]._size, 0x7FFFFFFF);
  EXPECT_EQ(list[2]._volume, -3);

  struct Case
  {
    const char *what;
    std::string bytes;
    const char *reason; ///< null: decodes
  } const cases[] = {
    {"no entries", Int(0), nullptr},
    {"trailing bytes ignored", Int(0) + "xyz", nullptr},
    {"nothing", "", "no count"},
    {"short count", "\x01\x00", "no count"},
    {"negative count", Int(0xFFFFFFFF), "the count does not fit the bytes"},
    {"count past the bytes", Int(1000000) + std::string(100, 'a'), "the count does not fit the bytes"},
    {"huge count", Int(0x7FFFFFFF), "the count does not fit the bytes"},
    {"name past the end", Int(1) + "abcdef", "a name runs past the end"},
    {"size cut off", Int(1) + std::string("ab\0\x01\x02\x03\x04", 7), "an entry runs past the end"},
    {"second entry cut off", TestFileList::Build({{"a", 1, 0}, {"b", 2, 0}}).substr(0, 16),
     "an entry runs past the end"},
    {"negative size", TestFileList::Build({{"a", -1, 0}}), "a size is negative"},
  };
  for (const Case &c : cases)
  {
    MessageCapture messages;
    // Two stale entries go in beforehand, so the list ends up empty only if the decoder clears it,
    // both when it refuses the data and when the count is zero.
    list.assign(2, FileListEntry{});
    bool ok = DecodeFileList(c.bytes.data(), uint32_t(c.bytes.size()), list);
    EXPECT_EQ(ok, c.reason == nullptr) << c.what;
    EXPECT_TRUE(list.empty()) << c.what;
    if (c.reason)
    {
      // The whole message is compared, so a case refused for a different reason than the one meant
      // fails here.
      EXPECT_EQ(messages.Joined(),
                "File list SETUP_FILE_LIST is damaged (" + std::string(c.reason) + "): no volumes are known\n")
        << c.what;
    }
  }
  // The count fits exactly when every entry has an empty name.
  std::string tight = Int(3) + std::string(3 * MinFileListEntryBytes, '\0');
  // Zero bytes make entries with an empty name, size 0 and volume 0, so three smallest entries use
  // up the data exactly.
  EXPECT_TRUE(DecodeFileList(tight.data(), uint32_t(tight.size()), list));
  EXPECT_EQ(list.size(), 3u);
  // One byte short of four smallest entries: the count must already be refused here.
  std::string over = Int(4) + std::string(3 * MinFileListEntryBytes + MinFileListEntryBytes - 1, '\0');
  MessageCapture quiet;
  EXPECT_FALSE(DecodeFileList(over.data(), uint32_t(over.size()), list));
}

TEST(FileList, RandomInputNeverCrashes)
{
  MessageCapture quiet;
  std::mt19937 rng(36);
  const std::string base = TestFileList::Build({{"data\\a.pbo", 10, 0}, {"b", 20, 1}, {"c\\d.gz", 30, 2}});
  for (int round = 0; round < 5000; round++)
  {
    std::string bytes = base;
    int flips = 1 + int(rng() % 4);
    for (int i = 0; i < flips; i++) bytes[rng() % bytes.size()] = char(rng());
    // The new length runs from 0 to the full size, so this can cut the data but never lengthen it.
    if (round % 3 == 0) bytes.resize(rng() % (bytes.size() + 1));
    // These rounds drop the mutated list and use 0 to 63 random bytes, so that the count itself is
    // usually nonsense.
    if (round % 7 == 0)
    {
      bytes.assign(rng() % 64, '\0');
      for (char &c : bytes) c = char(rng());
    }
    // A copy in memory of its own size, so that any overrun is caught.
    std::vector<char> exact(bytes.begin(), bytes.end());
    std::vector<FileListEntry> list;
    bool ok = DecodeFileList(exact.data(), uint32_t(exact.size()), list);
    ASSERT_TRUE(ok || list.empty()) << "round " << round;
    // Adds up the fewest input bytes the decoded entries can have come from, beginning with the
    // four of the count.
    size_t total = 4;
    for (const FileListEntry &e : list)
    {
      ASSERT_GE(e._size, 0);
      total += e._name.size() + MinFileListEntryBytes;
    }
    // Entries may not claim more bytes than were given. An empty list still totals 4, even for
    // input shorter than a count, hence the allowance of 4: with no input at all the check is 4 <=
    // 0 + 4.
    ASSERT_LE(total, exact.size() + (list.empty() ? 4 : 0)) << "round " << round;
  }
}

TEST(StringtableFuzz, RandomInputNeverCrashes)
{
  MessageCapture quiet;
  std::mt19937 rng(3612);
  const char *const pieces[] = {"LANGUAGE", ",", "\"", "\"\"", "\n", "\r", "\r\n", " ", "\t", "English",
                                "Czech",    "COMMENT", "a", "text", "\\n", "\x01", "\xff", ""};
  GLanguage = "Czech";
  for (int round = 0; round < 3000; round++)
  {
    // Odd rounds start with a valid header, so the random part reaches the row parsing; even
    // rounds leave the header to chance as well.
    std::string csv = round % 2 ? "LANGUAGE,English,Czech\n" : "";
    int n = int(rng() % 60);
    for (int i = 0; i < n; i++)
    {
      // Every fifth round uses raw bytes. The others join pieces that matter to a CSV reader, such
      // as quotes, line ends and keywords, which random bytes would seldom form.
      if (round % 5 == 0) csv += char(rng());
      else csv += pieces[rng() % (sizeof(pieces) / sizeof(pieces[0]))];
    }
    // Adds a field of 5000 to 5099 characters, far longer than the other pieces can make.
    if (round % 11 == 0) csv += "," + std::string(5000 + rng() % 100, 'z');
    std::vector<char> exact(csv.begin(), csv.end());
    QIStrStream in(exact.data(), int32_t(exact.size()));
    AddStringtable("fuzz", in, 0, true, false);
    // Still one table after every round: adding under the same name again must not pile up tables,
    // and even unusable text leaves one behind.
    ASSERT_EQ(GStringtableSet.tables.Size(), 1);
    ASSERT_LE(GStringtableSet.tables[0].Count(), int(exact.size()));
  }
  // The tables and the language are global, so later tests in the same program would otherwise see
  // the fuzz data.
  ClearStringtables();
  GLanguage = RString();
}

} // namespace
