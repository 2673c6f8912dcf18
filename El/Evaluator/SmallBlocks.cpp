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
      free(reinterpret_cast<char *>(block) - HeaderBytes);
    }
  ThePoolGone = true;
}

size_t &ClassOf(const void *block)
{
  return *reinterpret_cast<size_t *>(const_cast<char *>(static_cast<const char *>(block)) - HeaderBytes);
}

void *FromHeap(size_t bytes, size_t sizeClass)
{
  char *raw = static_cast<char *>(malloc(HeaderBytes + bytes));
  if (!raw) FatalOutOfMemory(HeaderBytes + bytes);
  *reinterpret_cast<size_t *>(raw) = sizeClass;
  return raw + HeaderBytes;
}
} // namespace

void *Allocate(size_t bytes, size_t &granted)
{
  size_t sizeClass = bytes ? (bytes - 1) / Granule : 0;
  if (!On || sizeClass >= Classes || ThePoolGone)
  {
    granted = bytes;
    // The size of a heap block goes in the same header, past the class count.
    void *block = FromHeap(bytes, Classes);
    return block;
  }
  granted = (sizeClass + 1) * Granule;
  Pool &pool = ThePool;
  if (FreeBlock *block = pool.lists[sizeClass])
  {
    pool.lists[sizeClass] = block->next;
    pool.counts[sizeClass]--;
    return block;
  }
  return FromHeap(granted, sizeClass);
}

void Free(void *block)
{
  if (!block) return;
  size_t sizeClass = ClassOf(block);
  if (sizeClass >= Classes || ThePoolGone)
  {
    free(static_cast<char *>(block) - HeaderBytes);
    return;
  }
  Pool &pool = ThePool;
  if (pool.counts[sizeClass] >= Keep)
  {
    free(static_cast<char *>(block) - HeaderBytes);
    return;
  }
  auto *freed = static_cast<FreeBlock *>(block);
  freed->next = pool.lists[sizeClass];
  pool.lists[sizeClass] = freed;
  pool.counts[sizeClass]++;
}

size_t Capacity(const void *block)
{
  size_t sizeClass = ClassOf(block);
  return sizeClass < Classes ? (sizeClass + 1) * Granule : 0;
}
} // namespace SmallBlocks
