#pragma once
// Storage policies of AutoArray. Each policy has a nested For<T>, the state that the
// array carries for elements of type T, with three operations:
//
//   void *Alloc(int &n, size_t elemSize)   storage for n > 0 elements; n becomes the
//                                          capacity granted (never less than asked)
//   bool ResizeInPlace(void *mem, int &n, size_t elemSize)
//                                          changes the capacity of mem to n without moving
//   void Free(void *mem)                   gives storage back
//
// and two constants: MinGrowth, the smallest step by which a full array grows, and
// Relocatable, whether an array with this state may itself be moved bytewise.
//
// All heap storage comes from the current MemFunctions object.

#include "Es/Memory/MemFunctions.hpp"
#include "support/base/AppFrame.hpp"
#include "support/base/Fatal.hpp"

#include <cstddef>
#include <cstdint>

/// Bytes of n elements; a size that does not fit the address space ends the program as
/// any other failed allocation would.
inline size_t ArrayBytes(int n, size_t elemSize)
{
  if (n <= 0) return 0;
  if (size_t(n) > SIZE_MAX / elemSize) FatalOutOfMemory(SIZE_MAX);
  return size_t(n) * elemSize;
}

/// The default policy: the heap through MemFunctions, which is offered to resize in
/// place before every reallocation.
struct MemAllocD
{
  template <class T>
  struct For
  {
    static constexpr int MinGrowth = 32;
    static constexpr bool Relocatable = true;

    void *Alloc(int &n, size_t elemSize) { return SafeMemAlloc(ArrayBytes(n, elemSize)); }
    bool ResizeInPlace(void *mem, int &n, size_t elemSize)
    {
      return CurrentMemFunctions->ResizeInPlace(mem, ArrayBytes(n, elemSize)) != 0;
    }
    void Free(void *mem) { SafeMemFree(mem); }
  };
};

/// Storage for N elements inside the array object, used while it is free and large
/// enough; the heap otherwise. A full array grows by half its capacity, at least by 1.
template <int N>
struct InlineStorageAlloc
{
  static_assert(N > 0);

  template <class T>
  class For
  {
    alignas(T) unsigned char _storage[N * sizeof(T)];
    bool _used = false; ///< the inline storage holds the array's data

  public:
    static constexpr int MinGrowth = 1;
    /// The data may point into the object itself.
    static constexpr bool Relocatable = false;

    For() {}
    /// A copy of an array has storage of its own.
    For(const For &) {}
    For &operator=(const For &) { return *this; }

    /// The inline storage when it is free and n fits, with capacity N; else the heap.
    void *Alloc(int &n, size_t elemSize)
    {
      if (n <= N && !_used)
      {
        _used = true;
        n = N;
        return _storage;
      }
      return SafeMemAlloc(ArrayBytes(n, elemSize));
    }
    bool ResizeInPlace(void *mem, int &n, size_t elemSize)
    {
      if (mem == _storage) return n <= N;
      return CurrentMemFunctions->ResizeInPlace(mem, ArrayBytes(n, elemSize)) != 0;
    }
    void Free(void *mem)
    {
      if (mem == _storage) _used = false;
      else SafeMemFree(mem);
    }
    bool IsInlineUsed() const { return _used; }
  };
};

/// Source name in the report of a block still in use when its array goes away.
inline constexpr const char *LocalStorageSourceName = "Es/Containers/Allocators.hpp";

/// A block supplied by the array's user (typically a buffer on the caller's stack),
/// used while it is free and large enough; the heap otherwise. _size is the block's size
/// in bytes, stored negated while the block holds the array's data.
struct LocalStorageAlloc
{
  template <class T>
  class For
  {
    void *_mem = nullptr;
    int _size = 0;

  public:
    static constexpr int MinGrowth = 32;
    /// The data lies outside the object.
    static constexpr bool Relocatable = true;

    For() = default;
    /// A copy of an array has no block of its own.
    For(const For &) {}
    For &operator=(const For &) { return *this; }
    /// Moving an array moves its block, in use or not, with its data.
    For(For &&src) noexcept : _mem(src._mem), _size(src._size) { src._mem = nullptr, src._size = 0; }
    For &operator=(For &&src) noexcept
    {
      Free();
      _mem = src._mem;
      _size = src._size;
      src._mem = nullptr;
      src._size = 0;
      return *this;
    }
    /// Forgets the block (see Free()).
    ~For() { Free(); }

    void SetStorage(void *mem, int size)
    {
      _mem = mem;
      _size = mem ? size : 0;
    }
    /// The block when it is free and n elements fit, with the whole block as capacity.
    void *Alloc(int &n, size_t elemSize)
    {
      if (_size > 0 && ArrayBytes(n, elemSize) <= size_t(_size))
      {
        n = int(size_t(_size) / elemSize);
        _size = -_size;
        return _mem;
      }
      return SafeMemAlloc(ArrayBytes(n, elemSize));
    }
    /// The block never grows, and heap storage is not offered for resizing.
    bool ResizeInPlace(void *, int &, size_t) { return false; }
    void Free(void *mem)
    {
      if (mem && mem == _mem && _size < 0) _size = -_size;
      else SafeMemFree(mem);
    }
    /// Forgets the block; a block still marked in use is reported, then forgotten.
    void Free()
    {
      if (_mem && _size < 0)
        FailureMessage("%s(%d) : Assertion failed '%s'", LocalStorageSourceName, 339, "_size>=0");
      _mem = nullptr;
      _size = 0;
    }
    int GetSize() const { return _size; }
  };
};
