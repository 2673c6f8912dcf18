/*
 * Maps member names to member positions through a table of buckets, so that a lookup scans one
 * bucket and not the whole member list. The table is allocated on the first Add or Reserve, is
 * replaced by a larger one as items are added, and is dropped when the last item is removed.
 * Adding, finding and removing must all pick a bucket the same way, by the hash modulo the current
 * bucket count. A class fills its index from its own member list, in order.
 */
#include "El/ParamFile/ParamEntryIndex.hpp"

#include "El/ParamFile/ParamClass.hpp"
#include "Es/Containers/NameHash.hpp"

namespace
{

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }

// Folds the same A-Z range as the hash; a wider folding here would call names equal that the hash
// puts in different buckets.
bool SameName(const char *a, const char *b)
{
  for (;; a++, b++)
  {
    char ca = Lower(*a), cb = Lower(*b);
    if (ca != cb) return false;
    // Both characters are equal at this point, so one test finds the end of both names.
    if (!ca) return true;
  }
}

} // namespace

uint32_t ParamEntryIndex::Hash(const char *name)
{
  return NameHash(name);
}

ParamEntryIndex::ParamEntryIndex(const ParamClass &cls)
{
  int n = cls.GetEntryCount();
  Reserve(n);
  for (int i = 0; i < n; i++) Add(cls.GetEntry(i)->GetName(), i);
  Compact();
}

void ParamEntryIndex::Append(Bucket &bucket, const Item &item)
{
  // Compact can leave a bucket with no storage at all, and doubling 0 would stay 0, hence the 1.
  if (bucket.Size() >= bucket.MaxSize()) bucket.Realloc(bucket.MaxSize() > 0 ? bucket.MaxSize() * 2 : 1);
  bucket.Add(item);
}

void ParamEntryIndex::Rehash(int bucketCount)
{
  auto *buckets = new Bucket[size_t(bucketCount)];
  if (_buckets)
  {
    for (int b = 0; b < _bucketCount; b++)
      for (const Item &item : _buckets[b]) Append(buckets[Hash(item.name) % uint32_t(bucketCount)], item);
    delete[] _buckets;
  }
  _buckets = buckets;
  _bucketCount = bucketCount;
}

void ParamEntryIndex::GrowFor(int n)
{
  if (_bucketCount <= 0) return;
  // The table is first allocated here, at its starting size, even when n is 0.
  if (!_buckets) Rehash(_bucketCount);
  if (n <= ItemsPerBucket * _bucketCount) return;
  int64_t count = int64_t(_bucketCount) + 1;
  // Works with bucket count + 1, a power of two: from 15 buckets (240 items), n = 241 gives 32 - 1
  // = 31, and n = 1000 passes 31 * 16 = 496 and gives 63.
  int64_t grown = count * 2;
  while (n > ItemsPerBucket * grown - ItemsPerBucket) grown *= 2;
  Rehash(int(grown - 1));
}

int ParamEntryIndex::Find(const char *name) const
{
  if (!_buckets || _bucketCount <= 0) return -1;
  const Bucket &bucket = _buckets[Hash(name) % uint32_t(_bucketCount)];
  for (const Item &item : bucket)
    if (SameName(item.name, name)) return item.position;
  return -1;
}

int ParamEntryIndex::Add(const char *name, int position)
{
  if (!_buckets && _bucketCount <= 0) return -1;
  if (_buckets)
  {
    Bucket &bucket = _buckets[Hash(name) % uint32_t(_bucketCount)];
    for (Item &item : bucket)
    {
      if (SameName(item.name, name))
      {
        item.position = position;
        return position;
      }
    }
  }
  // Growing may free the table searched above, so the bucket is picked again afterwards with the
  // new count.
  GrowFor(_itemCount + 1);
  Append(_buckets[Hash(name) % uint32_t(_bucketCount)], Item{RString(name), position});
  _itemCount++;
  return position;
}

bool ParamEntryIndex::Remove(const char *name)
{
  if (!_buckets || _bucketCount <= 0) return false;
  Bucket &bucket = _buckets[Hash(name) % uint32_t(_bucketCount)];
  for (int i = 0; i < bucket.Size(); i++)
  {
    if (!SameName(bucket[i].name, name)) continue;
    // The other items keep their stored positions; nothing is renumbered here.
    bucket.Delete(i);
    if (--_itemCount == 0) Clear();
    return true;
  }
  return false;
}

void ParamEntryIndex::Compact()
{
  if (!_buckets) return;
  for (int b = 0; b < _bucketCount; b++) _buckets[b].Realloc(_buckets[b].Size());
}

void ParamEntryIndex::Clear()
{
  delete[] _buckets;
  _buckets = nullptr;
  // With the count back at its start value the index can be used again: the next Add allocates a
  // new table.
  _bucketCount = InitialBuckets;
  _itemCount = 0;
}

void ParamClass::OptimizeFind()
{
  if (CanBeUnloaded())
  {
    ErrorMessage("%s: Cannot optimize entry find for restorable classes", GetContext().Data());
    return;
  }
  BuildIndex();
}

void ParamClass::BuildIndex()
{
  // the new index is built by the member list alone, then takes the old one's place
  // (read from the member list itself: placeholders of unloaded classes stay as they are)
  ParamEntryIndex *index = _index;
  _index = nullptr;
  delete index;
  index = new ParamEntryIndex;
  int n = _entries.Size();
  // Sizing the table for all members first means that no Add below has to rehash.
  index->Reserve(n);
  for (int i = 0; i < n; i++) index->Add(_entries[i]->GetName(), i);
  index->Compact();
  _index = index;
}
