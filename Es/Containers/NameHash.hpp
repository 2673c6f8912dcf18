#pragma once
// The hash of the tables whose keys come from outside input: names that scripts make
// from data, the names of config files (their member index and the string banks that
// intern them). It is FNV-1a over the bytes, then murmur3's final mix, so that every
// byte of the text reaches every bit of the result. A hash that adds byte by byte
// (h * 33 + byte) lets texts be built to collide by construction (two-character blocks
// that add the same, "az" and "c8", put any string of them in one bucket); a table of
// such texts would cost as many comparisons per lookup as it holds texts.
//
// Tables whose keys are the program's own (command names) and whose order a script
// can see keep their byte-by-byte hash (MapKeyHash).

#include <cstdint>

/// The mixed hash of a text; with fold, A-Z count as a-z (for tables that compare
/// without regard to case: a table that compares exactly must not fold, or the case
/// variants of one text would all share its bucket).
template <bool Fold>
inline uint32_t MixedTextHash(const char *text)
{
  uint32_t h = 2166136261u;
  for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p; ++p)
  {
    unsigned char c = *p;
    if (Fold && c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c + 32);
    h = (h ^ c) * 16777619u;
  }
  h ^= h >> 16;
  h *= 0x85ebca6bu;
  h ^= h >> 13;
  h *= 0xc2b2ae35u;
  h ^= h >> 16;
  return h;
}

/// Of a name, A-Z folded to lower case.
inline uint32_t NameHash(const char *text)
{
  return MixedTextHash<true>(text);
}

/// Of a text compared byte for byte.
inline uint32_t TextHash(const char *text)
{
  return MixedTextHash<false>(text);
}
