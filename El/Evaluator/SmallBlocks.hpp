#pragma once
// A storage policy of AutoArray (Es/Containers/Allocators.hpp) for the engine's short-
// lived small arrays: the items of script arrays and the buckets and bucket tables of
// variable spaces, made and dropped by the thousand while blocks run. Freed blocks of up
// to MaxBytes wait in one list per size class, at most Keep a list, for the next array
// of that size on the thread; larger ones come from the heap. Each block carries its
// size class in a header of its own, so that any thread may free it. The address
// sanitizer builds go straight to the heap, so that it still sees every free.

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
constexpr int Keep = 1024;
/// The header before each block: its class (Classes for a block of the heap).
constexpr size_t HeaderBytes = 16;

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
