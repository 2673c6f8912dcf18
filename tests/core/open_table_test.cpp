// The open table and the keyed mixer of numbers: what the table's users rely on (finding,
// adding, growing, sweeping, forgetting by a stamp), and keys built to share one bucket
// or one run of slots under the hashes that tables of a level's numbers used to have
// (the number itself, a fixed multiply), which the keyed mixer spreads: the work stays
// a few probes a key, counted, not timed.
#include "Es/Containers/NumberHash.hpp"
#include "Es/Containers/OpenTable.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{

/// The number itself as the hash: what the standard library's hash of an integer is.
struct IdentityTraits : NumberSlotTraits
{
  static constexpr TableHash HashChoice = TableHash::Fixed;
  static uint64_t Hash(uint64_t key) { return key; }
};
/// The fixed multiply that the table of normal cells had (the high half of the product).
struct MultiplyTraits : NumberSlotTraits
{
  static constexpr TableHash HashChoice = TableHash::Fixed;
  static uint64_t Hash(uint64_t key) { return (key * 0x9E3779B97F4A7C15ull) >> 32; }
};

/// The bucket count of a standard table of count numbers, as the library grows it.
size_t StandardBuckets(size_t count)
{
  std::unordered_map<uint64_t, int> table;
  for (size_t k = 0; k < count; ++k) table.emplace(k, 0);
  return table.bucket_count();
}

struct Crafted
{
  const char *what;
  std::vector<uint64_t> keys;
};

/// Sets of count keys, each built to share a bucket under a fixed hash.
std::vector<Crafted> CraftedSets(size_t count)
{
  std::vector<Crafted> sets;
  Crafted high{"edges of one point (keys that differ in the high half only)", {}};
  Crafted lowZero{"multiples of 2^20 (low bits all zero)", {}};
  Crafted cells{"normal cells that differ in x only (x in bits 42 up)", {}};
  Crafted prime{"edges in one bucket of a standard table (multiples of its prime)", {}};
  const uint64_t buckets = StandardBuckets(count);
  for (uint64_t k = 0; k < count; ++k)
  {
    high.keys.push_back((k + 1) << 32 | 0x12345u);
    lowZero.keys.push_back((k + 1) << 20);
    cells.keys.push_back((k & 0x1FFFFF) << 42 | uint64_t(7) << 21 | 9);
    prime.keys.push_back((k + 1) * buckets);
  }
  sets.push_back(high);
  sets.push_back(lowZero);
  sets.push_back(cells);
  sets.push_back(prime);
  return sets;
}

/// The probes of adding every key (each once) and finding each again.
template <class Traits>
uint64_t ProbesOf(const std::vector<uint64_t> &keys)
{
  OpenTable<NumberSlot, Traits> table;
  for (uint64_t key : keys)
  {
    bool added;
    NumberSlot &slot = table.FindOrAdd(key, added);
    EXPECT_TRUE(added);
    slot = NumberSlot{key, int32_t(table.Count())};
  }
  for (uint64_t key : keys) EXPECT_NE(table.Find(key), nullptr);
  return table.Probes();
}

TEST(OpenTable, FindsAddsAndGrowsAtHalfLoad)
{
  NumberTable table(16);
  EXPECT_EQ(table.Find(5), nullptr);
  for (uint64_t k = 0; k < 1000; ++k) table.Add(k * 7) = NumberSlot{k * 7, int32_t(k)};
  EXPECT_EQ(table.Count(), 1000u);
  EXPECT_EQ(table.Size(), 2048u); // the first power of two that 1000 fill at most half
  for (uint64_t k = 0; k < 1000; ++k)
  {
    const NumberSlot *slot = table.Find(k * 7);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->value, int32_t(k));
  }
  EXPECT_EQ(table.Find(3), nullptr);
  bool added;
  EXPECT_EQ(table.FindOrAdd(14, added).value, 2);
  EXPECT_FALSE(added);
  table.FindOrAdd(15, added);
  EXPECT_TRUE(added);
  int seen = 0;
  table.ForEach([&](NumberSlot &) { ++seen; });
  EXPECT_EQ(seen, 1000); // (the slot of 15 is still free: the caller fills it)
  table.Reserve(5000);
  EXPECT_EQ(table.Size(), 16384u);
  EXPECT_NE(table.Find(6993), nullptr);
  table.Clear();
  EXPECT_EQ(table.Count(), 0u);
  EXPECT_EQ(table.Find(14), nullptr);
}

TEST(OpenTable, AFirstSizeOfOneOrOfNoPowerOfTwoLeavesAFreeSlotForEveryLookup)
{
  // One slot would hold the first key with no free slot left where a lookup of another
  // key ends; a size of 3 would probe two of its slots only.
  for (size_t first : {size_t(0), size_t(1), size_t(2), size_t(3), size_t(5)})
  {
    SCOPED_TRACE(first);
    NumberTable table(first);
    table.Add(7) = NumberSlot{7, 0};
    EXPECT_GE(table.Size(), 2u);
    EXPECT_EQ(table.Size() & (table.Size() - 1), 0u);
    EXPECT_EQ(table.Find(8), nullptr);
    ASSERT_NE(table.Find(7), nullptr);
    for (uint64_t k = 100; k < 140; ++k) table.Add(k) = NumberSlot{k, int32_t(k)};
    for (uint64_t k = 140; k < 180; ++k) EXPECT_EQ(table.Find(k), nullptr);
    EXPECT_EQ(table.Find(139)->value, 139);
  }
  NumberTable reserved(1);
  reserved.Reserve(0);
  EXPECT_EQ(reserved.Find(1), nullptr);
}

TEST(OpenTable, EveryNumberIsAKeyOfANumberTableAllOnesAndZeroToo)
{
  // The edge between two points numbered -1 has the key of all ones.
  const uint64_t ones = ~uint64_t(0);
  NumberTable table(2);
  EXPECT_EQ(table.Find(ones), nullptr);
  EXPECT_EQ(table.Find(0), nullptr);
  bool added = false;
  table.FindOrAdd(ones, added) = NumberSlot{ones, 11};
  EXPECT_TRUE(added);
  EXPECT_EQ(table.Find(0), nullptr);
  table.FindOrAdd(0, added) = NumberSlot{0, 12};
  EXPECT_TRUE(added);
  for (uint64_t k = 1; k < 50; ++k) table.Add(ones - k) = NumberSlot{ones - k, int32_t(k)};
  EXPECT_EQ(table.Count(), 51u);
  ASSERT_NE(table.Find(ones), nullptr);
  EXPECT_EQ(table.Find(ones)->value, 11);
  EXPECT_EQ(table.Find(0)->value, 12);
  EXPECT_EQ(table.FindOrAdd(ones, added).value, 11);
  EXPECT_FALSE(added);
  int seen = 0;
  table.ForEach([&](NumberSlot &) { ++seen; });
  EXPECT_EQ(seen, 51);
  table.Clear();
  EXPECT_EQ(table.Find(ones), nullptr);
}

/// A table of names that sweeps those whose count fell to 0.
struct CountedSlot
{
  static constexpr uint64_t NoKey = ~uint64_t(0);
  uint64_t key = NoKey;
  int count = 0;
};
struct CountedTraits : NumberKeyTraits
{
  static uint64_t KeyOf(const CountedSlot &slot) { return slot.key; }
  static bool IsFree(const CountedSlot &slot) { return slot.key == CountedSlot::NoKey; }
  static bool Holds(const CountedSlot &slot, uint64_t key) { return slot.key == key; }
  static void Sweep(CountedSlot *slots, size_t size)
  {
    for (size_t i = 0; i < size; ++i)
      if (slots[i].count == 0) slots[i] = CountedSlot();
  }
};

TEST(OpenTable, SweepsAtItsFloorAndAtTwiceWhatTheLastSweepLeft)
{
  OpenTable<CountedSlot, CountedTraits> table(16, 8);
  for (uint64_t k = 0; k < 8; ++k) table.Add(k) = CountedSlot{k, k < 2 ? 1 : 0};
  EXPECT_EQ(table.Count(), 8u);
  table.Add(100) = CountedSlot{100, 1}; // the ninth: the six unheld go first
  EXPECT_EQ(table.Count(), 3u);
  EXPECT_NE(table.Find(1), nullptr);
  EXPECT_EQ(table.Find(5), nullptr);
}

/// Slots of a stamp: raising it frees them all without touching them.
struct StampSlot
{
  uint64_t key = 0;
  uint32_t stamp = 0;
};
struct StampTraits : NumberKeyTraits
{
  uint32_t current = 1;
  static uint64_t KeyOf(const StampSlot &slot) { return slot.key; }
  bool IsFree(const StampSlot &slot) const { return slot.stamp != current; }
  bool Holds(const StampSlot &slot, uint64_t key) const { return slot.stamp == current && slot.key == key; }
};

TEST(OpenTable, ForgetsEveryEntryWhenTheTraitsRaiseTheirStamp)
{
  OpenTable<StampSlot, StampTraits> table(16);
  for (uint64_t k = 0; k < 100; ++k) table.Add(k) = StampSlot{k, table.GetTraits().current};
  ++table.GetTraits().current;
  table.Forget();
  EXPECT_EQ(table.Count(), 0u);
  EXPECT_EQ(table.Find(3), nullptr);
  bool added;
  StampSlot &slot = table.FindOrAdd(3, added);
  EXPECT_TRUE(added);
  slot = StampSlot{3, table.GetTraits().current};
  EXPECT_NE(table.Find(3), nullptr);
  EXPECT_EQ(table.Size(), 256u); // the slots of the last round are kept
}

TEST(OpenTable, KeysBuiltToShareARunUnderAFixedHashCostAFewProbesEachUnderTheKeyedMixer)
{
  const size_t count = 1000;
  for (const Crafted &set : CraftedSets(count))
  {
    SCOPED_TRACE(set.what);
    const double keyed = double(ProbesOf<NumberSlotTraits>(set.keys)) / double(2 * count);
    EXPECT_LT(keyed, 3.0);
    // the same keys under the fixed hashes they were built against walk long runs
    const double fixed =
      std::max(double(ProbesOf<IdentityTraits>(set.keys)), double(ProbesOf<MultiplyTraits>(set.keys))) / double(2 * count);
    if (std::string(set.what).find("prime") == std::string::npos)
    {
      EXPECT_GT(fixed, 100.0);
    }
  }
}

TEST(OpenTable, EveryProbeReachesTheProcesssTotalWhenATableGoes)
{
  const uint64_t before = OpenTableProbes();
  uint64_t probes = 0;
  {
    NumberTable table;
    for (uint64_t k = 0; k < 100; ++k) table.Add(k) = NumberSlot{k, 0};
    for (uint64_t k = 0; k < 200; ++k) table.Find(k);
    probes = table.Probes();
    NumberTable moved(std::move(table));
  }
  EXPECT_GE(probes, 200u);
  EXPECT_EQ(OpenTableProbes() - before, probes);
}

TEST(NumberHasher, StandardTablesOfCraftedKeysKeepTheirBucketsShort)
{
  const size_t count = 2000;
  for (const Crafted &set : CraftedSets(count))
  {
    SCOPED_TRACE(set.what);
    std::unordered_map<uint64_t, int, NumberHasher> keyed;
    for (uint64_t key : set.keys) keyed.emplace(key, 0);
    size_t longest = 0;
    for (size_t b = 0; b < keyed.bucket_count(); ++b) longest = std::max(longest, keyed.bucket_size(b));
    EXPECT_LE(longest, 12u);
  }
  // (the multiples of the prime all share one bucket of a table that hashes a number as
  // itself)
  const std::vector<Crafted> sets = CraftedSets(count);
  std::unordered_map<uint64_t, int> plain;
  for (uint64_t key : sets.back().keys) plain.emplace(key, 0);
  EXPECT_EQ(plain.bucket_size(plain.bucket(plain.begin()->first)), count);
}

TEST(KeyedMix, DependsOnItsKeyAndOnEveryBitOfTheNumber)
{
  const KeyedMix zero(NameHashKey{}), other(NameHashKey{1, 2});
  EXPECT_NE(zero(42), other(42));
  EXPECT_EQ(zero(42), KeyedMix(NameHashKey{})(42));
  EXPECT_EQ(NumberHasher()(42), size_t(KeyedMix()(42))); // the process's key
  for (int bit = 0; bit < 64; ++bit)
  {
    // a flip of any one bit changes about half the bits of the hash, the low ones too
    const uint64_t a = zero(0x0123456789abcdefull), b = zero(0x0123456789abcdefull ^ (uint64_t(1) << bit));
    EXPECT_GE(__builtin_popcountll(a ^ b), 12) << bit;
    EXPECT_NE(a & 0x3FF, b & 0x3FF) << bit;
  }
}

} // namespace
