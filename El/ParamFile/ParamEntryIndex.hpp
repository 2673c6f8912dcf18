#pragma once
// A hash index of a class's member names, for classes with many members: names map to
// member positions. Member names come from files: the hash is NameHash (A-Z folded to
// lower case, keyed with the process's random key), so that names built to share a bucket
// cost no more than others; names compare without regard to case. Nothing walks the
// buckets: the members' order is the class's own. The
// index starts with 15 buckets; when the items would pass 16 per bucket, the bucket
// count grows to (count + 1) * 2^k - 1 (15, 31, 63, 127, ...) and every item is rehashed.

#include "Es/Containers/Array.hpp"
#include "Es/Containers/NameHash.hpp"
#include "support/base/RString.hpp"

#include <cstdint>

class ParamClass;

class ParamEntryIndex
{
public:
  struct Item
  {
    RString name;
    int32_t position;
  };

private:
  /// One bucket; its storage grows by doubling from 1.
  using Bucket = AutoArray<Item>;

  Bucket *_buckets = nullptr;
  int _bucketCount = InitialBuckets;
  int _itemCount = 0;

  static constexpr int InitialBuckets = 15;
  static constexpr int ItemsPerBucket = 16;

public:
  /// A class keeps an index of its own once it has this many members, so that parsing or
  /// reading a class of N members costs O(N), not O(N^2).
  static constexpr int OwnIndexFrom = 64;
  /// The hash of a name: NameHash, folding A-Z.
  static constexpr TableHash HashChoice = TableHash::Keyed;
  static uint32_t Hash(const char *name);

private:
  /// Grows the bucket table so that n items keep to 16 a bucket.
  void GrowFor(int n);
  void Rehash(int bucketCount);
  static void Append(Bucket &bucket, const Item &item);

public:
  ParamEntryIndex() = default;
  ParamEntryIndex(const ParamEntryIndex &) = delete;
  ParamEntryIndex &operator=(const ParamEntryIndex &) = delete;
  ~ParamEntryIndex() { Clear(); }

  /// An index of every member of the class by its position.
  explicit ParamEntryIndex(const ParamClass &cls);

  /// Position of the name (any case), -1 when absent.
  int Find(const char *name) const;
  /// Adds the pair, or updates the position of a name already present. Returns the
  /// position, or -1 when the index has no buckets to add to.
  int Add(const char *name, int position);
  /// Removes the name; true when it was present. Removing the last item frees all
  /// buckets and resets the bucket count to 15.
  bool Remove(const char *name);
  /// Room for n items without growing the table again.
  void Reserve(int n) { GrowFor(n); }
  /// Every bucket's storage becomes its item count.
  void Compact();
  void Clear();

  int GetBucketCount() const { return _bucketCount; }
  int GetItemCount() const { return _itemCount; }
};

LIB_RELOCATABLE(ParamEntryIndex::Item);
