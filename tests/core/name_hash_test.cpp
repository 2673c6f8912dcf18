// The keyed name hash: SipHash-1-3 of the text (A-Z folded when asked), under the
// process's random key or a given one.

#include "Es/Containers/NameHash.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// SipHash-1-3 under the key 0, 0, its two halves exclusive-or'ed: the 64-bit values are
// those of a second implementation of SipHash-1-3 (Python's hash of bytes with its seed
// set to 0).
TEST(NameHash, KnownValuesUnderAGivenKey)
{
  const struct
  {
    const char *text;
    uint32_t hash;
  } cases[] = {
    {"a", 0xf8ef50c1u},                         // 0x407448d2b89b1813
    {"abcdefg", 0xfdc1dfa8u},                   // 0x6db12aae9070f506: one word, not full
    {"abcdefgh", 0x34f5b176u},                  // 0x3f7b849c0b8e35ea: one full word
    {"abcdefghi", 0x29858246u},                 // 0xf89b34a3d11eb6e5
    {"vexa_names_and_variables", 0xdd016f3fu}, // 0x777e5291aa7f3dae: three full words
  };
  NameHashKey zero;
  for (const auto &c : cases)
  {
    EXPECT_EQ(NameHash(c.text, NameCase::Exact, zero), c.hash) << c.text;
    EXPECT_EQ(NameHash(c.text, NameCase::Fold, zero), c.hash) << c.text;
    EXPECT_EQ(NameHash(c.text, strlen(c.text), NameCase::Exact, zero), c.hash) << c.text;
  }
}

// Texts with a length (the standard containers' keys) are hashed whole, zero bytes too.
TEST(NameHash, TextsWithALengthAreHashedWhole)
{
  const std::string a("name\0a", 6), b("name\0b", 6);
  EXPECT_NE(NameHasher()(a), NameHasher()(b));
  EXPECT_EQ(NameHasher()(a), NameHash(a.data(), a.size(), NameCase::Exact));
  EXPECT_EQ(NameHasher()(std::string("Name")), NameHash("Name", NameCase::Exact));
  EXPECT_NE(NameHasher()(std::string("Name")), NameHasher()(std::string("name")));
}

TEST(NameHash, FoldsAToZOnly)
{
  NameHashKey key{0x0123456789abcdefull, 0xfedcba9876543210ull};
  EXPECT_EQ(NameHash("Hello_World", NameCase::Fold, key), NameHash("hello_world", NameCase::Fold, key));
  EXPECT_NE(NameHash("Hello_World", NameCase::Exact, key), NameHash("hello_world", NameCase::Exact, key));
  // Bytes past 'Z' and above 127 stay as they are.
  EXPECT_NE(NameHash("\xC4", NameCase::Fold, key), NameHash("\xE4", NameCase::Fold, key));
  EXPECT_NE(NameHash("[", NameCase::Fold, key), NameHash("{", NameCase::Fold, key));
  // The process's key: the same text always gives the same hash.
  EXPECT_EQ(NameHash("Some Name"), NameHash("some name"));
  EXPECT_EQ(NameHash("Some Name", NameCase::Exact), NameHash("Some Name", NameCase::Exact));
}

/// The most names that one of buckets buckets holds.
int LargestBucket(const std::vector<std::string> &names, uint32_t buckets, const NameHashKey *key)
{
  std::vector<int> counts(buckets);
  for (const std::string &name : names)
  {
    uint32_t h = key ? NameHash(name.c_str(), NameCase::Fold, *key) : NameHash(name.c_str());
    counts[h % buckets]++;
  }
  return *std::max_element(counts.begin(), counts.end());
}

// Names searched for one bucket under a key that a reader of the code guesses are spread
// by any other key: 1,024 names that share bucket 0 of 63 under the key 0, 0 spread over
// the 63 buckets under the process's key and under a second fixed key (16 a bucket on
// average; a bucket of 40 would take odds far below one in a billion).
TEST(NameHash, NamesBuiltForOneKeyAreSpreadByAnother)
{
  const uint32_t buckets = 63;
  NameHashKey guessed;
  std::vector<std::string> names;
  for (int n = 0; names.size() < 1024; n++)
  {
    std::string name = "v" + std::to_string(n);
    if (NameHash(name.c_str(), NameCase::Fold, guessed) % buckets == 0) names.push_back(name);
  }
  EXPECT_EQ(LargestBucket(names, buckets, &guessed), 1024);
  NameHashKey other{1, 0};
  EXPECT_LT(LargestBucket(names, buckets, &other), 40);
  EXPECT_LT(LargestBucket(names, buckets, nullptr), 40);
}

} // namespace
