#pragma once
// The hash of the tables whose keys come from outside input: names that scripts make
// from data, member names of config files. It is FNV-1a over the bytes, with A-Z folded
// to lower case, then murmur3's final mix, so that every byte of the name reaches every
// bit of the result. A hash that adds byte by byte (h * 33 + byte) lets names be built
// to collide by construction (two-character blocks that add the same, "az" and "c8",
// put any string of them in one slot); a table of such names would cost as many
// comparisons per lookup as it holds names.
//
// Tables whose keys are the program's own (command names) and whose order a script
// can see keep their byte-by-byte hash (MapKeyHash).

#include <cstdint>

/// The hash of a name, A-Z folded to lower case (so names that differ only there hash
/// alike, whether or not the table compares them without regard to case).
inline uint32_t NameHash(const char *text)
{
  uint32_t h = 2166136261u;
  for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p; ++p)
  {
    unsigned char c = *p >= 'A' && *p <= 'Z' ? static_cast<unsigned char>(*p + 32) : *p;
    h = (h ^ c) * 16777619u;
  }
  h ^= h >> 16;
  h *= 0x85ebca6bu;
  h ^= h >> 13;
  h *= 0xc2b2ae35u;
  h ^= h >> 16;
  return h;
}
