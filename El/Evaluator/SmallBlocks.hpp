#pragma once
// Per-thread lists of freed small blocks, one list per size class, for the engine's
// short-lived small objects: script values (GameData, whose delete knows the size) and,
// through the storage policy of AutoArray below (Es/Containers/Allocators.hpp), the
// items of script arrays and the buckets and bucket tables of variable spaces, made and
// dropped by the thousand while blocks run. A freed block waits, up to a number per
// list, for the next block of its class on the thread; larger ones come from the heap.
// The blocks of the policy carry their size class in a header of their own. Any thread
// may free any block. The address sanitizer builds go straight to the heap, so that it
// still sees every free.

#include "Es/Containers/Allocators.hpp"

#include <cstdlib>

namespace SmallBlocks
{
#if defined(__SANITIZE_ADDRESS__)
constexpr bool On = false;
#else
constexpr bool On = true;
#endif
constexpr size_t Granule = 16;
constexpr size_t Classes = 32;
constexpr size_t MaxBytes = Granule * Classes;
/// The header before each block: its class (Classes for a block of the heap).
constexpr size_t HeaderBytes = 16;

/// A block of bytes, freed by FreeSized with the same size.
void *AllocateSized(size_t bytes);
void FreeSized(void *block, size_t bytes);
/// A block of at least bytes (granted: how many), freed by Free.
void *Allocate(size_t bytes, size_t &granted);
void Free(void *block);
/// The bytes a block can hold.
size_t Capacity(const void *block);
} // namespace SmallBlocks

struct SmallBlockAlloc
{
  template <class T>
  struct For
  {
    static constexpr int MinGrowth = 32;
    static constexpr bool Relocatable = true;

    void *Alloc(int &n, size_t elemSize)
    {
      size_t granted;
      void *block = SmallBlocks::Allocate(ArrayBytes(n, elemSize), granted);
      if (elemSize && granted / elemSize > size_t(n) && granted / elemSize <= size_t(INT32_MAX))
        n = int(granted / elemSize);
      return block;
    }
    bool ResizeInPlace(void *mem, int &n, size_t elemSize)
    {
      size_t bytes = ArrayBytes(n, elemSize);
      return bytes <= SmallBlocks::Capacity(mem) && bytes > SmallBlocks::Capacity(mem) / 2;
    }
    void Free(void *mem) { SmallBlocks::Free(mem); }
  };
};
