// namecraft: names built to share one bucket of a name table, for the name benchmarks
// (bench/run-names.sh, bench/run-config.sh). Writes COUNT names of one length, one a
// line, all of lower-case letters and digits and beginning with "v":
//
//   namecraft fnv COUNT       names whose hash under the former name hash (FNV-1a over
//                             the bytes, then murmur3's final mix) is one and the same:
//                             15 or more blocks of 4 characters, each block one of two
//                             that take the FNV state to the same value (found by a
//                             birthday search from the state before it), so every choice
//                             of blocks gives the same state: 2^blocks names
//   namecraft keyed COUNT [K0 K1]
//                             names built the same way by a reader of today's hash who
//                             guesses its key (K0 and K1 in hex, 0 when not given): no
//                             state to steer, so each name is searched for until its
//                             NameHash under that key falls in bucket 0 of a table of
//                             COUNT names (15, 31, 63 ... buckets, 16 names a bucket)
//   namecraft h33 COUNT       names whose h = h * 33 + byte is one and the same (each of
//                             16 or more blocks "az" or "c8", which add the same), as
//                             data bank entry names and string-table identifiers were
//                             hashed: 2^blocks names
//   namecraft ordinary COUNT [LENGTH]
//                             names of the same length as fnv's (or of LENGTH) from a
//                             running number
//   namecraft bank NAMES BANK writes a data bank (a data volume of the installer) with an
//                             entry for each line of the file NAMES, in that order, each
//                             holding its own name
//
// A tool for benchmarks, not a test.

#include "Es/Containers/NameHash.hpp"
#include "common/BankWriter.hpp"
#include "common/CollidingNames.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{

const char Alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr int AlphabetSize = 36;
constexpr int BlockLength = 4;

uint32_t FnvStep(uint32_t h, const std::string &text)
{
  for (unsigned char c : text) h = (h ^ c) * 16777619u;
  return h;
}

uint32_t FormerNameHash(const std::string &text)
{
  uint32_t h = FnvStep(2166136261u, text);
  h ^= h >> 16;
  h *= 0x85ebca6bu;
  h ^= h >> 13;
  h *= 0xc2b2ae35u;
  h ^= h >> 16;
  return h;
}

std::string Block(uint64_t n, int length)
{
  std::string s(size_t(length), 'a');
  for (int i = 0; i < length; i++)
  {
    s[size_t(i)] = Alphabet[n % AlphabetSize];
    n /= AlphabetSize;
  }
  return s;
}

/// Blocks needed for count names.
int BlocksFor(int count)
{
  int blocks = 15;
  while ((int64_t(1) << blocks) < count) blocks++;
  return blocks;
}

int NameLength(int count) { return 1 + BlocksFor(count) * BlockLength; }

/// Two blocks that take state h to one state, and that state.
void CollidingPair(uint32_t h, std::string &a, std::string &b, uint32_t &next)
{
  std::unordered_map<uint32_t, uint64_t> seen;
  for (uint64_t n = 0;; n++)
  {
    uint32_t s = FnvStep(h, Block(n, BlockLength));
    auto found = seen.find(s);
    if (found != seen.end())
    {
      a = Block(found->second, BlockLength);
      b = Block(n, BlockLength);
      next = s;
      return;
    }
    seen.emplace(s, n);
  }
}

int Fnv(int count)
{
  int blocks = BlocksFor(count);
  std::vector<std::string> pairs[2];
  uint32_t h = FnvStep(2166136261u, "v");
  for (int i = 0; i < blocks; i++)
  {
    std::string a, b;
    CollidingPair(h, a, b, h);
    pairs[0].push_back(a);
    pairs[1].push_back(b);
  }
  uint32_t first = 0;
  for (int i = 0; i < count; i++)
  {
    std::string name = "v";
    for (int k = 0; k < blocks; k++) name += pairs[(i >> k) & 1][size_t(k)];
    uint32_t hash = FormerNameHash(name);
    if (i == 0) first = hash;
    if (hash != first)
    {
      fprintf(stderr, "namecraft: %s does not collide\n", name.c_str());
      return 1;
    }
    puts(name.c_str());
  }
  return 0;
}

/// The bucket count of a name table that holds count names.
uint32_t BucketsFor(int count)
{
  int64_t n = 15;
  while (count > 16 * n) n = (n + 1) * 2 - 1;
  return uint32_t(n);
}

int Keyed(int count, const NameHashKey &key)
{
  uint32_t buckets = BucketsFor(count);
  std::string name = "v" + Block(0, NameLength(count) - 1);
  // The characters after "v" count up as the digits of a number, the first the lowest.
  auto next = [&name] {
    for (size_t i = 1; i < name.size(); i++)
    {
      const char *at = strchr(Alphabet, name[i]);
      if (at[1])
      {
        name[i] = at[1];
        return;
      }
      name[i] = Alphabet[0];
    }
  };
  for (int i = 0; i < count; i++)
  {
    while (NameHash(name.c_str(), NameCase::Fold, key) % buckets != 0) next();
    puts(name.c_str());
    next();
  }
  return 0;
}

/// Blocks of the h33 names: 16 at least, so that their length does not vary much.
int H33Blocks(int count)
{
  return std::max(16, CollidingNames::BlocksFor(uint64_t(count)));
}

int H33(int count)
{
  int blocks = H33Blocks(count);
  for (int i = 0; i < count; i++) puts(CollidingNames::Name("v", uint64_t(i), blocks).c_str());
  return 0;
}

int Ordinary(int count, int length)
{
  // A running number spread over the whole name, so that names differ early and late.
  for (int i = 0; i < count; i++)
  {
    uint64_t n = uint64_t(i) * 2654435761u + 12345;
    puts(("v" + Block(n, length - 1)).c_str());
  }
  return 0;
}

int Bank(const char *namesFile, const char *bankFile)
{
  std::ifstream in(namesFile);
  if (!in)
  {
    fprintf(stderr, "namecraft: cannot read %s\n", namesFile);
    return 1;
  }
  TestBank::Writer writer;
  for (std::string name; std::getline(in, name);) writer.Add(name, name);
  if (!writer.WriteFile(bankFile))
  {
    fprintf(stderr, "namecraft: cannot write %s\n", bankFile);
    return 1;
  }
  return 0;
}

} // namespace

int main(int argc, char **argv)
{
  if (argc == 4 && strcmp(argv[1], "bank") == 0) return Bank(argv[2], argv[3]);
  if (argc < 3)
  {
    fprintf(stderr, "usage: namecraft fnv|keyed|h33|ordinary COUNT [K0 K1 | LENGTH]\n"
                    "       namecraft bank NAMES BANK\n");
    return 2;
  }
  int count = atoi(argv[2]);
  if (count <= 0 || count > (1 << 24))
  {
    fprintf(stderr, "namecraft: bad count %s\n", argv[2]);
    return 2;
  }
  if (strcmp(argv[1], "fnv") == 0) return Fnv(count);
  if (strcmp(argv[1], "h33") == 0) return H33(count);
  if (strcmp(argv[1], "ordinary") == 0)
  {
    int length = argc >= 4 ? atoi(argv[3]) : NameLength(count);
    if (length < 2 || length > 4096)
    {
      fprintf(stderr, "namecraft: bad length %s\n", argv[3]);
      return 2;
    }
    return Ordinary(count, length);
  }
  if (strcmp(argv[1], "keyed") == 0)
  {
    NameHashKey key;
    if (argc >= 5)
    {
      key.k0 = strtoull(argv[3], nullptr, 16);
      key.k1 = strtoull(argv[4], nullptr, 16);
    }
    return Keyed(count, key);
  }
  fprintf(stderr, "namecraft: unknown kind %s\n", argv[1]);
  return 2;
}
