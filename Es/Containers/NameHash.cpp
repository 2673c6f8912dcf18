#include "Es/Containers/NameHash.hpp"

#include <chrono>
#include <cstring>
#include <random>

namespace
{

uint64_t Rotate(uint64_t x, int bits) { return (x << bits) | (x >> (64 - bits)); }

struct SipState
{
  uint64_t v0, v1, v2, v3;

  explicit SipState(const NameHashKey &key)
    : v0(key.k0 ^ 0x736f6d6570736575ull), v1(key.k1 ^ 0x646f72616e646f6dull), v2(key.k0 ^ 0x6c7967656e657261ull),
      v3(key.k1 ^ 0x7465646279746573ull)
  {
  }
  void Round()
  {
    v0 += v1;
    v1 = Rotate(v1, 13);
    v1 ^= v0;
    v0 = Rotate(v0, 32);
    v2 += v3;
    v3 = Rotate(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = Rotate(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = Rotate(v1, 17);
    v1 ^= v2;
    v2 = Rotate(v2, 32);
  }
  /// One 8-byte word of the message: one compression round (SipHash-1-3).
  void Absorb(uint64_t m)
  {
    v3 ^= m;
    Round();
    v0 ^= m;
  }
  /// The last word holds the length's low byte on top; three finalization rounds.
  uint64_t Finish(uint64_t last)
  {
    Absorb(last);
    v2 ^= 0xff;
    Round();
    Round();
    Round();
    return v0 ^ v1 ^ v2 ^ v3;
  }
};

/// SipHash-1-3 of the bytes of a 0-terminated text, little-endian words, A-Z folded to
/// a-z with fold.
template <bool Fold>
uint64_t SipHashText(const char *text, const NameHashKey &key)
{
  SipState s(key);
  const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
  uint64_t length = 0;
  for (;;)
  {
    uint64_t word = 0;
    int n = 0;
    for (; n < 8 && p[n]; n++)
    {
      unsigned char c = p[n];
      if (Fold && c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c + 32);
      word |= uint64_t(c) << (8 * n);
    }
    length += uint64_t(n);
    p += n;
    if (n < 8) return s.Finish(word | (length << 56));
    s.Absorb(word);
  }
}

/// 128 bits from the system's random source (std::random_device reads getrandom or
/// /dev/urandom on POSIX and rand_s on Windows). Should the source be missing, the clock
/// and an address stand in: still unknown to whoever writes a script in advance.
NameHashKey ReadProcessKey()
{
  uint32_t words[4] = {};
  try
  {
    std::random_device source;
    for (uint32_t &w : words) w = source();
  }
  catch (...)
  {
    uint64_t ticks = uint64_t(std::chrono::high_resolution_clock::now().time_since_epoch().count());
    uint64_t place = uint64_t(reinterpret_cast<uintptr_t>(&words));
    words[0] = uint32_t(ticks);
    words[1] = uint32_t(ticks >> 32);
    words[2] = uint32_t(place);
    words[3] = uint32_t(place >> 32);
  }
  NameHashKey key;
  key.k0 = uint64_t(words[0]) << 32 | words[1];
  key.k1 = uint64_t(words[2]) << 32 | words[3];
  return key;
}

/// Read at the first hash and kept for the life of the process (a table hashed once must
/// find its keys again).
const NameHashKey &ProcessKey()
{
  static const NameHashKey key = ReadProcessKey();
  return key;
}

} // namespace

uint32_t NameHash(const char *text, NameCase mode, const NameHashKey &key)
{
  uint64_t h = mode == NameCase::Fold ? SipHashText<true>(text, key) : SipHashText<false>(text, key);
  return uint32_t(h ^ (h >> 32));
}

uint32_t NameHash(const char *text, NameCase mode)
{
  return NameHash(text, mode, ProcessKey());
}
