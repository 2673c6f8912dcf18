#include "Es/Containers/NameHash.hpp"
#include "Es/Containers/NumberHash.hpp"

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

/// SipHash-1-3 of length bytes, little-endian words, A-Z folded to a-z with Fold.
template <bool Fold>
uint64_t SipHashBytes(const char *text, size_t length, const NameHashKey &key)
{
  SipState s(key);
  const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
  for (size_t left = length;; left -= 8, p += 8)
  {
    size_t n = left < 8 ? left : 8;
    uint64_t word = 0;
    for (size_t i = 0; i < n; i++)
    {
      unsigned char c = p[i];
      if (Fold && c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c + 32);
      word |= uint64_t(c) << (8 * i);
    }
    if (n < 8) return s.Finish(word | (uint64_t(length) << 56));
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

uint32_t NameHash(const char *text, size_t length, NameCase mode, const NameHashKey &key)
{
  uint64_t h = mode == NameCase::Fold ? SipHashBytes<true>(text, length, key) : SipHashBytes<false>(text, length, key);
  return uint32_t(h ^ (h >> 32));
}

uint32_t NameHash(const char *text, NameCase mode, const NameHashKey &key)
{
  return NameHash(text, strlen(text), mode, key);
}

uint32_t NameHash(const char *text, NameCase mode)
{
  return NameHash(text, strlen(text), mode, ProcessKey());
}

uint32_t NameHash(const char *text, size_t length, NameCase mode)
{
  return NameHash(text, length, mode, ProcessKey());
}

const NameHashKey &NumberHashKey()
{
  // two words of the SipHash of fixed texts under the process's key
  static const NameHashKey key = [] {
    const NameHashKey &process = ProcessKey();
    NameHashKey k;
    k.k0 = SipHashBytes<false>("numbers, first word", strlen("numbers, first word"), process);
    k.k1 = SipHashBytes<false>("numbers, second word", strlen("numbers, second word"), process);
    return k;
  }();
  return key;
}
