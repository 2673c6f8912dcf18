// The order in which a data bank lists its entries (ForEachFile, the order in which the
// installer unpacks a data block), and banks of names built to share one hash.
//
// The bank's table hashes entry names with the keyed hash; its listing keeps the order
// of the table it had before, one hashed with h = h * 33 + byte. That table is rebuilt
// here the way the bank filled it (room for every directory entry first, then each
// entry added in directory order, a later entry of a name replacing the earlier one in
// its place) and walked bucket by bucket: the bank must list the same records in the
// same order.

#include "El/QStream/FileBuffer.hpp"
#include "El/QStream/QFBank.hpp"
#include "common/BankWriter.hpp"
#include "common/CollidingNames.hpp"
#include "common/MessageCapture.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace
{

/// What the listing shows of an entry: its table name and its record's time stamp, which
/// each test entry sets to its place in the directory.
struct ListedEntry
{
  std::string name;
  int32_t time;
  bool operator==(const ListedEntry &) const = default;
};

std::vector<ListedEntry> ListBank(const std::string &bytes)
{
  QFBank bank;
  std::vector<ListedEntry> listed;
  EXPECT_TRUE(bank.OpenFromBuffer(new FileBufferFromMemory(bytes.data(), int32_t(bytes.size()))));
  bank.ForEachFile(
    [](const RString &name, const BankFileInfo &info, QFBank &, void *context) {
      static_cast<std::vector<ListedEntry> *>(context)->push_back({name.Data(), info.time});
    },
    &listed);
  bank.Close();
  return listed;
}

/// The listing of the h * 33 table, filled as the bank filled it.
std::vector<ListedEntry> FixedHashListing(const TestBank::Writer &writer)
{
  MapStringToClass<BankFileInfo, AutoArray<BankFileInfo>, MapClassTraitsFixed<BankFileInfo>> table;
  table.Reserve(int(writer.entries.size()));
  for (const TestBank::Entry &entry : writer.entries)
  {
    BankFileInfo info;
    std::string name = entry.name;
    for (char &c : name)
    {
      if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
      if (c == '/') c = '\\';
    }
    info.name = name.c_str();
    info.time = int32_t(entry.timeStamp);
    table.Add(info);
  }
  std::vector<ListedEntry> listed;
  table.ForEach([&](BankFileInfo &info, auto *, void *) { listed.push_back({info.name.Data(), info.time}); });
  return listed;
}

/// count entries of random names from a small alphabet (so that some names repeat, also
/// in another case or with "/" for "\"), their time stamps their places.
TestBank::Writer RandomBank(std::mt19937 &random, int count, bool header)
{
  const char letters[] = "abAB\\/_.0";
  TestBank::Writer writer;
  writer.header = header;
  if (header) writer.properties = {{"product", "vexa"}};
  for (int i = 0; i < count; ++i)
  {
    std::string name = "d";
    int length = 1 + int(random() % (count > 200 ? 9 : 3));
    for (int k = 0; k < length; ++k) name += letters[random() % (sizeof letters - 1)];
    writer.Add(name, std::to_string(i));
    writer.entries.back().timeStamp = uint32_t(i);
  }
  return writer;
}

TEST(BankListing, FollowsTheOrderOfTheFixedHashTable)
{
  MessageCapture quiet;
  std::mt19937 random(20240611);
  // Sizes on both sides of each growth of the table (240 entries keep 15 buckets).
  for (int count : {1, 7, 240, 241, 496, 497, 3000})
    for (bool header : {false, true})
    {
      TestBank::Writer writer = RandomBank(random, count, header);
      std::vector<ListedEntry> expected = FixedHashListing(writer);
      EXPECT_EQ(ListBank(writer.Build()), expected) << count << " entries, header " << header;
    }
}

// 4,096 names of one h * 33 value: every name is found, and since they share one bucket
// of the fixed hash, the listing gives them in directory order.
TEST(BankListing, NamesBuiltToShareOneHash)
{
  MessageCapture quiet;
  TestBank::Writer writer;
  std::vector<ListedEntry> directoryOrder;
  for (int i = 0; i < 4096; ++i)
  {
    std::string name = CollidingNames::Name("data\\v", uint64_t(i), 12);
    writer.Add(name, std::to_string(i));
    writer.entries.back().timeStamp = uint32_t(i);
    directoryOrder.push_back({name, i});
  }
  std::string bytes = writer.Build();
  EXPECT_EQ(ListBank(bytes), directoryOrder);
  QFBank bank;
  ASSERT_TRUE(bank.OpenFromBuffer(new FileBufferFromMemory(bytes.data(), int32_t(bytes.size()))));
  for (int i = 0; i < 4096; i += 97)
  {
    const BankFileInfo *info = bank.FindEntry(CollidingNames::Name("DATA\\V", uint64_t(i), 12).c_str());
    ASSERT_NE(info, nullptr) << i;
    EXPECT_EQ(info->time, i);
  }
  EXPECT_EQ(bank.GetEntryCount(), 4096);
}

} // namespace
