#pragma once
// A hash table of items keyed by their names.
//
// The table is an array of buckets, each an AutoArray of items stored by value. Keys go
// to bucket hash modulo the bucket count. The table holds about 16 items a bucket before
// it grows: bucket counts run 15, 31, 63, 127 ... A bucket that is full doubles its
// capacity.
//
// The hash is the traits' choice (HashChoice). By default it is the keyed hash of
// NameHash.hpp, since the keys of most tables come from files and scripts, where names
// can be built to share one bucket of any fixed hash. A table of the program's own keys
// (the command tables) may choose the fixed h = h * 33 + byte (unsigned, 32-bit wrap),
// MapClassTraitsFixed, whose order does not change from run to run.
//
// The bucket array is allocated at the first insertion and freed when the last item
// leaves, so an empty table holds no memory. Lookups that fail return the traits' one
// static null item.

#include "Es/Containers/Array.hpp"
#include "Es/Containers/NameHash.hpp"
#include "Es/Memory/MemFunctions.hpp"
#include "support/base/EarlyInit.hpp"

#include <cstdint>
#include <cstring>
#include <new>

/// The fixed hash of a key compared byte for byte: h = h * 33 + byte.
inline uint32_t MapKeyHash(const char *key)
{
  uint32_t h = 0;
  for (const unsigned char *p = reinterpret_cast<const unsigned char *>(key); *p; ++p) h = h * 33 + *p;
  return h;
}

/// How a map sees its items: their key text, hashing and comparing keys, the null item.
/// The default takes the key from the item's GetKey(), compares byte for byte and hashes
/// with the keyed hash.
template <class Type>
struct MapClassTraits
{
  using KeyType = const char *;
  static constexpr TableHash HashChoice = TableHash::Keyed;

  static unsigned int CalculateHashValue(KeyType key) { return NameHash(key, NameCase::Exact); }
  static int CmpKey(KeyType a, KeyType b) { return strcmp(a, b); }
  static KeyType GetKey(const Type &item) { return item.GetKey(); }
  /// The item every failed lookup returns; built on first use, never destroyed.
  static Type &NullItem()
  {
    static NeverDestroyed<Type> null;
    return null.value;
  }
};

/// Keys that match without regard to case: A-Z fold to lower case in the hash and in
/// comparisons (no other letters).
template <class Type>
struct MapClassTraitsNoCase : MapClassTraits<Type>
{
  using KeyType = const char *;

  static char Fold(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }
  static unsigned int CalculateHashValue(KeyType key) { return NameHash(key, NameCase::Fold); }
  static int CmpKey(KeyType a, KeyType b)
  {
    for (;; ++a, ++b)
    {
      int d = static_cast<unsigned char>(Fold(*a)) - static_cast<unsigned char>(Fold(*b));
      if (d != 0 || !*a) return d;
    }
  }
};

/// The fixed hash, for a table whose keys are the program's own and never come from a
/// file or a script: the same buckets, so the same order, in every run.
template <class Type>
struct MapClassTraitsFixed : MapClassTraits<Type>
{
  static constexpr TableHash HashChoice = TableHash::Fixed;

  static unsigned int CalculateHashValue(const char *key) { return MapKeyHash(key); }
};

template <class Type, class Container = AutoArray<Type>, class Traits = MapClassTraits<Type>,
          class Allocator = MemAllocD>
class MapStringToClass
{
public:
  using KeyType = typename Traits::KeyType;
  /// Which hash the table uses (TableHash).
  static constexpr TableHash HashChoice = Traits::HashChoice;
  static constexpr int InitialBuckets = 15;
  /// Average items a bucket holds before the table grows.
  static constexpr int BucketLoad = 16;

protected:
  Container *_table = nullptr;
  int _tableCount = InitialBuckets;
  int _count = 0;
  /// Bit (hash % 64) is set for the hash of every key added since the table was last
  /// emptied: a clear bit answers a lookup without touching the buckets.
  uint64_t _hashBits = 0;

  static uint64_t HashBit(unsigned int hash) { return uint64_t(1) << (hash & 63); }

  using BucketAlloc = typename Allocator::template For<Container>;

  /// n empty buckets in one block (none for n <= 0).
  static Container *NewTable(int n)
  {
    if (n <= 0) return nullptr;
    BucketAlloc alloc;
    int granted = n;
    auto *table = static_cast<Container *>(alloc.Alloc(granted, sizeof(Container)));
    for (int i = 0; i < n; ++i) new (static_cast<void *>(table + i)) Container();
    return table;
  }
  /// Destroys n buckets (their items and storage) and frees the block.
  static void DeleteTable(Container *table, int n)
  {
    if (!table) return;
    DestructRange(table, n);
    BucketAlloc alloc;
    alloc.Free(table);
  }
  /// Appends a copy of item to bucket, doubling the bucket when it is full.
  static void AddToBucket(Container &bucket, const Type &item)
  {
    if (bucket.Size() + 1 > bucket.MaxSize())
    {
      int64_t capacity = 1;
      while (capacity < int64_t(bucket.Size()) + 1) capacity *= 2;
      bucket.Realloc(capacity > INT_MAX ? INT_MAX : int(capacity));
    }
    bucket.Add(item);
  }
  /// Bucket count (n - 1 of the doubling rule) for a table that is to hold `needed` items.
  int GrownBucketCount(int needed) const
  {
    int64_t n = _tableCount > 0 ? int64_t(_tableCount) + 1 : 1;
    do n *= 2;
    while (needed > BucketLoad * n - BucketLoad);
    return n - 1 > INT32_MAX ? INT32_MAX : int(n - 1);
  }
  /// Position of the item with the key: bucket and index, false when absent.
  bool Locate(KeyType key, int &bucket, int &index) const
  {
    if (_count <= 0 || !_table) return false;
    return LocateHashed(key, Traits::CalculateHashValue(key), bucket, index);
  }
  /// Locate, with the key's hash already known.
  bool LocateHashed(KeyType key, unsigned int hash, int &bucket, int &index) const
  {
    if (_count <= 0 || !_table || !(_hashBits & HashBit(hash))) return false;
    bucket = int(hash % unsigned(_tableCount));
    const Container &items = _table[bucket];
    for (int i = 0; i < items.Size(); ++i)
      if (Traits::CmpKey(Traits::GetKey(items[i]), key) == 0)
      {
        index = i;
        return true;
      }
    return false;
  }

  /// LocateHashed for keys that are interned: one address per distinct text, so that
  /// keys compare by address.
  bool LocateInterned(KeyType key, unsigned int hash, int &bucket, int &index) const
  {
    if (!(_hashBits & HashBit(hash)) || _count <= 0 || !_table) return false;
    bucket = int(hash % unsigned(_tableCount));
    const Container &items = _table[bucket];
    for (int i = 0; i < items.Size(); ++i)
      if (Traits::GetKey(items[i]) == key)
      {
        index = i;
        return true;
      }
    return false;
  }

public:
  MapStringToClass() = default;
  MapStringToClass(const MapStringToClass &src) { CopyFrom(src); }
  MapStringToClass &operator=(const MapStringToClass &src)
  {
    if (this != &src)
    {
      Clear(true);
      CopyFrom(src);
    }
    return *this;
  }
  ~MapStringToClass() { Clear(true); }

  int NItems() const { return _count; }
  int NTables() const { return _tableCount; }
  /// Bucket i; only while the table exists (i below NTables()).
  Container &GetTable(int i) { return _table[i]; }
  const Container &GetTable(int i) const { return _table[i]; }
  bool HasTable() const { return _table != nullptr; }

  /// The hash of a key (Traits::CalculateHashValue), for GetHashed, AddAbsent and the
  /// interned lookups.
  static unsigned int KeyHash(KeyType key) { return Traits::CalculateHashValue(key); }
  /// Bucket of a key: hash modulo the modulus, or the bucket count when it is not
  /// positive.
  unsigned int HashKey(KeyType key, int modulus = 0) const
  {
    unsigned int m = unsigned(modulus > 0 ? modulus : _tableCount);
    return m ? Traits::CalculateHashValue(key) % m : 0;
  }

  static Type &Null() { return Traits::NullItem(); }
  bool IsNull(const Type &item) const { return &item == &Traits::NullItem(); }
  bool NotNull(const Type &item) const { return !IsNull(item); }

  /// The item with the key, or the null item.
  Type &Get(KeyType key)
  {
    int bucket, index;
    return Locate(key, bucket, index) ? _table[bucket][index] : Null();
  }
  const Type &Get(KeyType key) const
  {
    int bucket, index;
    return Locate(key, bucket, index) ? _table[bucket][index] : Null();
  }
  /// Get, with the key's hash (Traits::CalculateHashValue) already known: a lookup of
  /// one key in several maps hashes it once.
  Type &GetHashed(KeyType key, unsigned int hash)
  {
    int bucket, index;
    return LocateHashed(key, hash, bucket, index) ? _table[bucket][index] : Null();
  }
  const Type &GetHashed(KeyType key, unsigned int hash) const
  {
    int bucket, index;
    return LocateHashed(key, hash, bucket, index) ? _table[bucket][index] : Null();
  }
  /// Get for a table whose keys are all interned (equal texts share one address), with
  /// the key, interned too, and its hash: keys compare by address.
  Type &GetInterned(KeyType key, unsigned int hash)
  {
    Type *item = FindInterned(key, hash);
    return item ? *item : Null();
  }
  const Type &GetInterned(KeyType key, unsigned int hash) const
  {
    const Type *item = FindInterned(key, hash);
    return item ? *item : Null();
  }
  /// GetInterned, null for a key that is not there.
  Type *FindInterned(KeyType key, unsigned int hash)
  {
    int bucket, index;
    return LocateInterned(key, hash, bucket, index) ? &_table[bucket][index] : nullptr;
  }
  const Type *FindInterned(KeyType key, unsigned int hash) const
  {
    int bucket, index;
    return LocateInterned(key, hash, bucket, index) ? &_table[bucket][index] : nullptr;
  }
  Type &Find(KeyType key) { return Get(key); }
  const Type &Find(KeyType key) const { return Get(key); }

  /// Stores a copy of item; an item with the same key is assigned over. Returns the
  /// bucket index, -1 when the table has no buckets to put it in.
  int Add(const Type &item)
  {
    KeyType key = Traits::GetKey(item);
    int bucket, index;
    if (Locate(key, bucket, index))
    {
      _table[bucket][index] = item;
      return bucket;
    }
    return AddAbsent(item, Traits::CalculateHashValue(key));
  }
  /// Add for an item whose key the table does not hold, with the key's hash
  /// (Traits::CalculateHashValue) already known.
  int AddAbsent(const Type &item, unsigned int hash)
  {
    if (_count + 1 > BucketLoad * _tableCount) Rehash(GrownBucketCount(_count + 1));
    if (!_table)
    {
      if (_tableCount <= 0) return -1;
      _table = NewTable(_tableCount);
    }
    int bucket = int(hash % unsigned(_tableCount));
    AddToBucket(_table[bucket], item);
    _hashBits |= HashBit(hash);
    ++_count;
    return bucket;
  }

  /// Removes the item with the key; the last removal frees the buckets and sets their
  /// count back to 15. False when there is no such item.
  bool Remove(KeyType key)
  {
    int bucket, index;
    if (!Locate(key, bucket, index)) return false;
    _table[bucket].Delete(index);
    if (--_count == 0) Clear(true);
    return true;
  }

  /// Makes room for n items; returns how many the table holds before it grows.
  int Reserve(int n)
  {
    if (int64_t(_tableCount) * BucketLoad >= n) return _tableCount * BucketLoad;
    Rehash(GrownBucketCount(n));
    return _tableCount * BucketLoad;
  }

  /// Redistributes the items, in order, over n buckets; the bucket count becomes n.
  /// With items present, a count below 1 changes nothing (they would have no bucket).
  void Rehash(int n)
  {
    if (_table)
    {
      if (n <= 0) return;
      Container *table = NewTable(n);
      for (int b = 0; b < _tableCount; ++b)
      {
        const Container &items = _table[b];
        for (int i = 0; i < items.Size(); ++i)
          AddToBucket(table[HashKey(Traits::GetKey(items[i]), n)], items[i]);
      }
      DeleteTable(_table, _tableCount);
      _table = table;
    }
    _tableCount = n;
  }

  /// Destroys every item and frees the buckets; with reset the bucket count goes back
  /// to 15.
  void Clear(bool reset = true)
  {
    DeleteTable(_table, _tableCount);
    _table = nullptr;
    _count = 0;
    _hashBits = 0;
    if (reset) _tableCount = InitialBuckets;
  }

  /// Calls func(item, map, context) for every item, bucket by bucket. The callback may
  /// add or remove items: when the bucket count changes the walk starts again from the
  /// first bucket, and when the current bucket changes size it starts again from that
  /// bucket's first item.
  template <class Func>
  void ForEach(Func func, void *context = nullptr)
  {
    for (int b = 0; _table && b < _tableCount;)
    {
      bool restart = false;
      for (int i = 0; _table && i < _table[b].Size();)
      {
        int tables = _tableCount;
        int size = _table[b].Size();
        func(_table[b][i], this, context);
        if (_tableCount != tables)
        {
          restart = true;
          break;
        }
        if (!_table) return;
        if (_table[b].Size() != size) i = 0;
        else ++i;
      }
      b = restart ? 0 : b + 1;
    }
  }

private:
  void CopyFrom(const MapStringToClass &src)
  {
    _tableCount = src._tableCount;
    _count = src._count;
    _hashBits = src._hashBits;
    if (!src._table) return;
    _table = NewTable(_tableCount);
    for (int b = 0; b < _tableCount; ++b) _table[b] = src._table[b];
  }
};
