#include "Es/Containers/MapStringToClass.hpp"
#include "common/CollidingNames.hpp"
#include "support/base/RString.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace maptest
{
struct Item
{
  RString name;
  int value = 0;
  const char *GetKey() const { return name; }
};
} // namespace maptest
LIB_RELOCATABLE(maptest::Item);

namespace
{
using maptest::Item;
using Map = MapStringToClass<Item>;

std::string Key(int i)
{
  return "name" + std::to_string(i);
}

TEST(MapStringToClass, GrowsAtThe241stItemAndFindsEverything)
{
  Map map;
  EXPECT_FALSE(map.HasTable());
  EXPECT_EQ(map.NTables(), 15);
  for (int i = 0; i < 240; ++i) map.Add({Key(i).c_str(), i});
  EXPECT_EQ(map.NTables(), 15);
  EXPECT_EQ(map.NItems(), 240);
  map.Add({Key(240).c_str(), 240});
  EXPECT_EQ(map.NTables(), 31);
  for (int i = 0; i <= 240; ++i)
  {
    const Item &item = map.Get(Key(i).c_str());
    ASSERT_TRUE(map.NotNull(item)) << i;
    EXPECT_EQ(item.value, i);
  }
  for (int i = 241; i < 497; ++i) map.Add({Key(i).c_str(), i});
  EXPECT_EQ(map.NTables(), 63); // the 497th item passes 31 * 16
}

TEST(MapStringToClass, AddingAPresentKeyReplacesTheItem)
{
  Map map;
  int bucket = map.Add({"key", 1});
  EXPECT_EQ(int(map.HashKey("key")), bucket);
  EXPECT_EQ(map.Add({"key", 2}), bucket);
  EXPECT_EQ(map.NItems(), 1);
  EXPECT_EQ(map.Get("key").value, 2);
  EXPECT_TRUE(map.IsNull(map.Get("KEY")));
  EXPECT_TRUE(map.IsNull(map.Get("")));
}

TEST(MapStringToClass, TheLastRemovalFreesTheBuckets)
{
  Map map;
  for (int i = 0; i < 300; ++i) map.Add({Key(i).c_str(), i});
  EXPECT_EQ(map.NTables(), 31);
  EXPECT_FALSE(map.Remove("absent"));
  for (int i = 0; i < 299; ++i) ASSERT_TRUE(map.Remove(Key(i).c_str()));
  EXPECT_TRUE(map.HasTable());
  EXPECT_EQ(map.NTables(), 31);
  EXPECT_TRUE(map.Remove(Key(299).c_str()));
  EXPECT_FALSE(map.HasTable());
  EXPECT_EQ(map.NTables(), 15);
  EXPECT_FALSE(map.Remove(Key(299).c_str()));
  EXPECT_TRUE(map.IsNull(map.Get(Key(1).c_str())));
}

TEST(MapStringToClass, BucketsDoubleAndReserveRehashes)
{
  Map map;
  EXPECT_EQ(map.Reserve(100), 240);
  EXPECT_EQ(map.Reserve(241), 31 * 16);
  EXPECT_EQ(map.NTables(), 31);
  EXPECT_FALSE(map.HasTable());
  map.Rehash(1);
  for (int i = 0; i < 5; ++i) map.Add({Key(i).c_str(), i});
  EXPECT_EQ(map.GetTable(0).MaxSize(), 8);
  map.Rehash(7);
  EXPECT_EQ(map.NTables(), 7);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(map.Get(Key(i).c_str()).value, i);
  map.Clear(false);
  EXPECT_EQ(map.NTables(), 7);
  map.Clear();
  EXPECT_EQ(map.NTables(), 15);
}

TEST(MapStringToClass, TableRehashedToNoBucketsGrowsAgain)
{
  Map map;
  map.Rehash(0);
  map.Add({"a", 1});
  EXPECT_EQ(map.NTables(), 1);
  EXPECT_EQ(map.Get("a").value, 1);
}

TEST(MapStringToClass, ForEachLetsTheCallbackRemoveAndAdd)
{
  // How often the callback runs depends on where the twins land, before or after the
  // bucket being walked: the fixed hash puts them in the same buckets in every run.
  using Map = MapStringToClass<Item, AutoArray<Item>, MapClassTraitsFixed<Item>>;
  Map map;
  for (int i = 0; i < 50; ++i) map.Add({Key(i).c_str(), i});
  std::vector<int> seen;
  map.ForEach(
    [&](Item &item, Map *m, void *) {
      seen.push_back(item.value);
      RString name = item.name; // the item goes away with the removal
      m->Remove(name);
    });
  EXPECT_EQ(seen.size(), 50u);
  EXPECT_EQ(map.NItems(), 0);

  // every original gains a twin; the table grows past 240 items on the way, which
  // restarts the walk
  for (int i = 0; i < 200; ++i) map.Add({Key(i).c_str(), 0});
  int calls = 0;
  map.ForEach(
    [](Item &item, Map *m, void *context) {
      ++*static_cast<int *>(context);
      if (item.value == 0) m->Add({RString(item.name, "+").Data(), 1});
    },
    &calls);
  EXPECT_EQ(map.NTables(), 31);
  EXPECT_EQ(map.NItems(), 400);
  EXPECT_GE(calls, 400);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(map.Get((Key(i) + "+").c_str()).value, 1) << i;
}

TEST(MapStringToClass, CopiesAreIndependent)
{
  Map map;
  for (int i = 0; i < 20; ++i) map.Add({Key(i).c_str(), i});
  Map copy(map);
  map.Clear();
  EXPECT_EQ(copy.NItems(), 20);
  EXPECT_EQ(copy.Get(Key(7).c_str()).value, 7);
}

TEST(MapStringToClass, CaseInsensitiveTraitsFoldOnlyAsciiLetters)
{
  MapStringToClass<Item, AutoArray<Item>, MapClassTraitsNoCase<Item>> map;
  map.Add({"Name", 1});
  map.Add({"NAME", 2});
  EXPECT_EQ(map.NItems(), 1);
  EXPECT_EQ(map.Get("name").value, 2);
  EXPECT_STREQ(map.Get("nAmE").name, "NAME"); // the new item is assigned over the old
  map.Add({"\xC4pfel", 3});
  EXPECT_TRUE(map.IsNull(map.Get("\xE4pfel")));
  EXPECT_EQ(map.HashKey("ABC", 1000), map.HashKey("abc", 1000));
}

/// The most items a bucket of the map holds after the 4,096 names built to share one
/// h * 33 value are added (511 buckets: about 8 a bucket when they spread).
template <class Map>
int LargestBucketOfCollidingNames()
{
  Map map;
  for (int i = 0; i < 4096; ++i) map.Add({CollidingNames::Name("v", uint64_t(i), 12).c_str(), i});
  EXPECT_EQ(map.NItems(), 4096);
  EXPECT_EQ(map.NTables(), 511);
  int largest = 0;
  for (int b = 0; b < map.NTables(); ++b) largest = std::max(largest, map.GetTable(b).Size());
  for (int i = 0; i < 4096; i += 1001) EXPECT_EQ(map.Get(CollidingNames::Name("v", uint64_t(i), 12).c_str()).value, i);
  return largest;
}

// Names from files and scripts can be built to share a bucket of any fixed hash: the
// maps hash with the keyed hash unless a table chooses the fixed one by name, as the
// tables of the program's own command names do.
TEST(MapStringToClass, NamesBuiltForTheFixedHashSpreadUnlessATableChoosesIt)
{
  using NoCase = MapStringToClass<Item, AutoArray<Item>, MapClassTraitsNoCase<Item>>;
  using Fixed = MapStringToClass<Item, AutoArray<Item>, MapClassTraitsFixed<Item>>;
  static_assert(Map::HashChoice == TableHash::Keyed && NoCase::HashChoice == TableHash::Keyed);
  static_assert(Fixed::HashChoice == TableHash::Fixed);
  EXPECT_LE(LargestBucketOfCollidingNames<Map>(), 48);
  EXPECT_LE(LargestBucketOfCollidingNames<NoCase>(), 48);
  EXPECT_EQ(LargestBucketOfCollidingNames<Fixed>(), 4096);
  // The keyed hash keeps the case rules: case variants share a bucket only when folded.
  EXPECT_EQ(NoCase::KeyHash("Vexa_Name"), NoCase::KeyHash("vEXA_nAME"));
  EXPECT_NE(Map::KeyHash("Vexa_Name"), Map::KeyHash("vEXA_nAME"));
}

} // namespace
