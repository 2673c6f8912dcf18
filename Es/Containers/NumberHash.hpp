#pragma once
// The hash of the tables whose keys are numbers that data makes: the cells, edges,
// points and faces of a level. A level can be numbered in any way, so a fixed hash of
// its numbers (the number itself, as the standard library hashes integers, or a fixed
// multiply) lets one be built whose keys share one bucket or one run of slots: the
// numbers of points chosen so that one edge of every triangle lands in one bucket turn
// every lookup into a walk over all of them.
//
// So the mixer is keyed, as the name tables' hash is (NameHash.hpp): two rounds of a
// xor with a 64-bit word of a key, a multiply by an odd constant and a fold of the high
// half into the low one. The key is drawn from the process's random key once, at the
// first use; nothing that the program writes may depend on it (a walk over such a table
// that reaches a file or a listing puts its items in an order of their own first).
//
// KeyedMix is for the open tables (OpenTable.hpp): a table's traits hold one, taken at
// construction, so that a hash is a few instructions inline. NumberHasher gives it to
// the standard containers (std::unordered_map<uint64_t, V, NumberHasher>).

#include "Es/Containers/NameHash.hpp"

#include <cstddef>
#include <cstdint>

/// The key of the number mixer, drawn from the process's key at the first call (the
/// process's key itself is never handed out).
const NameHashKey &NumberHashKey();

/// The keyed mixer of numbers.
struct KeyedMix
{
  static constexpr TableHash HashChoice = TableHash::Keyed;
  uint64_t k0, k1;

  /// Under the process's key, or a given one (tests that build keys against a known key).
  KeyedMix() : KeyedMix(NumberHashKey()) {}
  explicit KeyedMix(const NameHashKey &key) : k0(key.k0), k1(key.k1) {}

  /// The hash of one number; every bit of it depends on every bit of x.
  uint64_t operator()(uint64_t x) const
  {
    uint64_t h = (x ^ k0) * 0x9E3779B97F4A7C15ull;
    h = ((h ^ (h >> 32)) ^ k1) * 0xD6E8FEB86659FD93ull;
    return h ^ (h >> 32);
  }
  /// The hash of two numbers (a key of two words, as a cell's four numbers are).
  uint64_t operator()(uint64_t a, uint64_t b) const { return (*this)((*this)(a) ^ b); }
};

/// The keyed mixer for the standard containers whose keys are numbers from data.
struct NumberHasher
{
  static constexpr TableHash HashChoice = TableHash::Keyed;
  KeyedMix mix;

  size_t operator()(uint64_t x) const { return size_t(mix(x)); }
};
