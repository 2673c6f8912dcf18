#include "El/Evaluator/SmallBlocks.hpp"

#include "support/base/Fatal.hpp"

namespace SmallBlocks
{
namespace
{
struct FreeBlock
{
  FreeBlock *next;
};

struct Pool
{
  FreeBlock *lists[Classes] = {};
  int counts[Classes] = {};
  ~Pool();
};

thread_local Pool ThePool;
// Set once the thread's pool has been destroyed: blocks freed later (by other thread-
// local or static objects) go straight back to the heap.
thread_local bool ThePoolGone = false;

Pool::~Pool()
{
  for (size_t c = 0; c < Classes; c++)
    while (FreeBlock *block = lists[c])
    {
      lists[c] = block->next;
      free(block);
    }
  ThePoolGone = true;
}

// The many small values wait in longer lists than the rarer larger blocks.
int KeepOf(size_t sizeClass)
{
  return sizeClass < 8 ? 4096 : 1024;
}

void *FromHeap(size_t bytes)
{
  void *block = malloc(bytes);
  if (!block) FatalOutOfMemory(bytes);
  return block;
}

size_t &ClassOf(const void *block)
{
  return *reinterpret_cast<size_t *>(const_cast<char *>(static_cast<const char *>(block)) - HeaderBytes);
}
} // namespace

void *AllocateSized(size_t bytes)
{
  size_t sizeClass = bytes ? (bytes - 1) / Granule : 0;
  if (!On || sizeClass >= Classes) return FromHeap(bytes);
  // A block of a class has the class's size even from the heap: another thread may
  // keep it in its lists.
  if (ThePoolGone) return FromHeap((sizeClass + 1) * Granule);
  Pool &pool = ThePool;
  if (FreeBlock *block = pool.lists[sizeClass])
  {
    pool.lists[sizeClass] = block->next;
    pool.counts[sizeClass]--;
    return block;
  }
  return FromHeap((sizeClass + 1) * Granule);
}

void FreeSized(void *block, size_t bytes)
{
  if (!block) return;
  size_t sizeClass = bytes ? (bytes - 1) / Granule : 0;
  if (!On || sizeClass >= Classes || ThePoolGone)
  {
    free(block);
    return;
  }
  Pool &pool = ThePool;
  if (pool.counts[sizeClass] >= KeepOf(sizeClass))
  {
    free(block);
    return;
  }
  auto *freed = static_cast<FreeBlock *>(block);
  freed->next = pool.lists[sizeClass];
  pool.lists[sizeClass] = freed;
  pool.counts[sizeClass]++;
}

void *Allocate(size_t bytes, size_t &granted)
{
  size_t total = HeaderBytes + bytes;
  size_t sizeClass = (total - 1) / Granule;
  if (!On || sizeClass >= Classes)
  {
    granted = bytes;
    sizeClass = Classes; // a block of the heap
  }
  else granted = (sizeClass + 1) * Granule - HeaderBytes;
  char *raw = static_cast<char *>(AllocateSized(HeaderBytes + granted));
  *reinterpret_cast<size_t *>(raw) = sizeClass;
  return raw + HeaderBytes;
}

void Free(void *block)
{
  if (!block) return;
  size_t sizeClass = ClassOf(block);
  char *raw = static_cast<char *>(block) - HeaderBytes;
  if (sizeClass >= Classes) free(raw);
  else FreeSized(raw, (sizeClass + 1) * Granule);
}

size_t Capacity(const void *block)
{
  size_t sizeClass = ClassOf(block);
  return sizeClass < Classes ? (sizeClass + 1) * Granule - HeaderBytes : 0;
}
} // namespace SmallBlocks
