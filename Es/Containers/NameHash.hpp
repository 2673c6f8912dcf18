#pragma once
// The hash of the tables whose keys come from outside input: names that scripts make
// from data (the name table and the variable tables), the member index of config
// classes, the string banks that intern config names, the entries of data banks, the
// identifiers of string tables and the names that model and animation files hold.
// Anyone may read this code, so
// a fixed hash, however well mixed, lets names be built that all share one bucket
// (a hash that is steered a byte at a time gives 2^k such names for k short blocks), and
// a table of them costs as many comparisons per lookup as it holds names.
//
// So the hash is keyed: SipHash-1-3 under a 128-bit key that each process reads from the
// system's random source once, at the first hash. Names built for one key are spread by
// another, and without the key the bucket of a name cannot be told. Nothing that the
// program writes may depend on it: a walk over one of these tables that reaches a
// script, a file or a listing puts its items in an order of their own first (by name,
// or the order the listing has always had).
//
// It is the name maps' default (MapStringToClass.hpp), and NameHasher gives it to the
// standard containers. Tables whose keys are the program's own (command names) choose
// the byte-by-byte hash (MapKeyHash) by name: TableHash says which a table uses.

#include <cstddef>
#include <cstdint>
#include <string_view>

/// How a text is hashed: with A-Z counted as a-z (for tables that compare without regard
/// to case), or byte for byte (a table that compares exactly must not fold, or the case
/// variants of one text would all share its bucket).
enum class NameCase
{
  Fold,
  Exact,
};

/// The hash a table of texts uses: Keyed (NameHash) for keys that come from outside,
/// Fixed (MapKeyHash, h * 33 + byte) only for a table of the program's own keys.
enum class TableHash
{
  Keyed,
  Fixed,
};

/// A key of the hash.
struct NameHashKey
{
  uint64_t k0 = 0;
  uint64_t k1 = 0;
};

/// The hash of a text under the process's key.
uint32_t NameHash(const char *text, NameCase mode = NameCase::Fold);

/// The same under a given key (the process's key is never handed out: this is for tests
/// and for tools that build names against a known key).
uint32_t NameHash(const char *text, NameCase mode, const NameHashKey &key);

/// The hash of length bytes (zero bytes among them) under the process's key, and under a
/// given one.
uint32_t NameHash(const char *text, size_t length, NameCase mode);
uint32_t NameHash(const char *text, size_t length, NameCase mode, const NameHashKey &key);

/// The keyed hash for the standard containers whose keys are texts from outside
/// (std::unordered_map<std::string, V, NameHasher>): byte for byte, the whole text.
struct NameHasher
{
  static constexpr TableHash HashChoice = TableHash::Keyed;
  size_t operator()(std::string_view text) const { return NameHash(text.data(), text.size(), NameCase::Exact); }
};
