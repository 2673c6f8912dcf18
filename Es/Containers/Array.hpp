#pragma once
// Growable arrays.
//
// Array<T> is a read-only view: a pointer to the elements and a count. AutoArray<T>
// owns its elements: {data, count, capacity}, empty as (null, 0, 0). Elements 0 to
// count - 1 are constructed, the rest of the storage is raw.
//
// When storage moves, elements are relocated by a plain byte copy, with no copy
// constructor and no destructor call: element types must be trivially relocatable (see
// support/base/Relocatable.hpp); the operations that move elements check it at compile time.
//
// Growth: a full array that needs n elements gets room for n - 1 + max(capacity / 2,
// step), where the step is 32 with the default storage policy, so capacities run 32, 64,
// 96, 144... An array never shrinks by itself: only Realloc, Reserve and Clear lower
// the capacity. Copies allocate exactly what they hold.

#include "Es/Containers/Allocators.hpp"
#include "support/base/AppFrame.hpp"
#include "support/base/Relocatable.hpp"

#include <climits>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

/// Source name and line in the report of an index out of range.
inline constexpr const char *ArraySourceName = "Es/Containers/Array.hpp";
inline constexpr int ArrayIndexErrorLine = 844;

// Element helpers: every array operation that creates, copies or destroys elements
// goes through these.

/// Default-constructs n elements: handles become null, plain numbers stay uninitialised.
template <class T>
void ConstructRange(T *dst, int n)
{
  for (int i = 0; i < n; ++i) new (static_cast<void *>(dst + i)) T;
}

template <class T>
void CopyConstructRange(T *dst, const T *src, int n)
{
  for (int i = 0; i < n; ++i) new (static_cast<void *>(dst + i)) T(src[i]);
}

template <class T>
void DestructRange(T *dst, int n)
{
  for (int i = 0; i < n; ++i) dst[i].~T();
}

template <class T>
class Array
{
protected:
  T *_data = nullptr;
  int _n = 0;

public:
  constexpr Array() = default;
  constexpr Array(T *data, int n) : _data(data), _n(n) {}

  int Size() const { return _n; }
  bool IsEmpty() const { return _n == 0; }
  T *Data() { return _data; }
  const T *Data() const { return _data; }
  /// No bounds check.
  T &operator[](int i) { return _data[i]; }
  const T &operator[](int i) const { return _data[i]; }
  T &Last() { return _data[_n - 1]; }
  const T &Last() const { return _data[_n - 1]; }

  T *begin() { return _data; }
  T *end() { return _data + _n; }
  const T *begin() const { return _data; }
  const T *end() const { return _data + _n; }

  /// Index of the first element equal to item, -1 when there is none.
  int Find(const T &item) const
  {
    for (int i = 0; i < _n; ++i)
      if (_data[i] == item) return i;
    return -1;
  }
};

template <class T, class Allocator = MemAllocD>
class AutoArray : public Array<T>
{
public:
  using AllocState = typename Allocator::template For<T>;

protected:
  using Array<T>::_data;
  using Array<T>::_n;
  int _maxN = 0;
  [[no_unique_address]] AllocState _alloc;

  int Growth() const
  {
    int half = _maxN / 2;
    return half > AllocState::MinGrowth ? half : AllocState::MinGrowth;
  }
  /// Capacity for a full array that needs `needed` elements.
  int GrowTarget(int needed) const
  {
    int64_t target = int64_t(needed) - 1 + Growth();
    return target > INT_MAX ? INT_MAX : int(target);
  }
  /// Index of item when it lies in this array's elements, -1 otherwise; an item that is
  /// about to move with the storage is read again from its new place.
  int IndexOf(const T *item) const
  {
    auto p = reinterpret_cast<uintptr_t>(item);
    auto first = reinterpret_cast<uintptr_t>(_data);
    if (!_data || p < first || p >= first + uintptr_t(_n) * sizeof(T)) return -1;
    return int((p - first) / sizeof(T));
  }
  /// Room for one more element at the end. An array of INT_MAX elements cannot count
  /// another: that ends the program as a failed allocation would.
  void GrowForOne()
  {
    if (_n < _maxN) return;
    if (_n == INT_MAX) FatalOutOfMemory(SIZE_MAX);
    Realloc(_maxN > INT_MAX - Growth() ? INT_MAX : _n + Growth());
  }

public:
  AutoArray() = default;
  AutoArray(const AutoArray &src) : Array<T>() { Copy(src.Data(), src.Size()); }
  /// Takes the source's storage; the source is left empty. Only where the storage
  /// policy lets an array be moved (not with inline storage, which copies).
  AutoArray(AutoArray &&src) noexcept
    requires AllocState::Relocatable
    : Array<T>(src._data, src._n), _maxN(src._maxN), _alloc(std::move(src._alloc))
  {
    src.Forget();
  }
  /// An empty array that first uses the given block (LocalStorageAlloc).
  AutoArray(void *storage, int size)
    requires requires(AllocState s, void *p, int n) { s.SetStorage(p, n); }
  {
    _alloc.SetStorage(storage, size);
  }
  ~AutoArray() { Clear(); }

  AutoArray &operator=(const AutoArray &src)
  {
    if (this != &src) Copy(src.Data(), src.Size());
    return *this;
  }
  AutoArray &operator=(AutoArray &&src) noexcept
    requires AllocState::Relocatable
  {
    if (this != &src)
    {
      Clear();
      _data = src._data;
      _n = src._n;
      _maxN = src._maxN;
      // the storage state travels with the data (a LocalStorageAlloc block in use)
      _alloc = std::move(src._alloc);
      src.Forget();
    }
    return *this;
  }

  int MaxSize() const { return _maxN; }
  AllocState &GetAllocator() { return _alloc; }
  const AllocState &GetAllocator() const { return _alloc; }

  /// Makes the capacity exactly n (more when the storage policy grants a whole block):
  /// surplus elements are destroyed first; the storage is resized in place when the
  /// policy can, else new storage is taken, the elements moved bytewise and the old
  /// storage given back.
  void Realloc(int n)
  {
    static_assert(IsTriviallyRelocatable<T>,
                  "AutoArray moves its elements bytewise: the element type must be trivially relocatable "
                  "(see support/base/Relocatable.hpp)");
    if (n < 0) n = 0;
    if (n == _maxN) return;
    if (n < _n) Resize(n);
    if (_data && n > 0)
    {
      int granted = n;
      if (_alloc.ResizeInPlace(_data, granted, sizeof(T)))
      {
        _maxN = granted;
        return;
      }
    }
    T *data = nullptr;
    int capacity = n;
    if (n > 0) data = static_cast<T *>(_alloc.Alloc(capacity, sizeof(T)));
    if (_n > 0) std::memcpy(static_cast<void *>(data), static_cast<const void *>(_data), size_t(_n) * sizeof(T));
    if (_data) _alloc.Free(_data);
    _data = data;
    _maxN = data ? capacity : 0;
  }

  /// Makes count n: grows with the growth rule when n exceeds the capacity; new elements
  /// are default-constructed, removed ones destroyed.
  void Resize(int n)
  {
    if (n < 0) n = 0;
    if (n > _maxN) Realloc(GrowTarget(n));
    if (n > _n) ConstructRange(_data + _n, n - _n);
    else if (n < _n) DestructRange(_data + n, _n - n);
    _n = n;
  }

  /// Reallocates to max when the capacity is below min or above max.
  void Reserve(int min, int max)
  {
    if (_maxN < min || _maxN > max) Realloc(max);
  }

  /// Appends a copy of item; returns its index. item may be an element of this array.
  int Add(const T &item)
  {
    if (_n >= _maxN)
    {
      int self = IndexOf(&item);
      GrowForOne();
      new (static_cast<void *>(_data + _n)) T(self >= 0 ? _data[self] : item);
    }
    else new (static_cast<void *>(_data + _n)) T(item);
    return _n++;
  }
  int Add(T &&item)
  {
    if (_n >= _maxN)
    {
      int self = IndexOf(&item);
      GrowForOne();
      new (static_cast<void *>(_data + _n)) T(std::move(self >= 0 ? _data[self] : item));
    }
    else new (static_cast<void *>(_data + _n)) T(std::move(item));
    return _n++;
  }

  /// Appends a default-constructed element and returns it.
  T &Append()
  {
    GrowForOne();
    new (static_cast<void *>(_data + _n)) T;
    return _data[_n++];
  }

  /// Appends a default-constructed element in room the caller has reserved; returns its
  /// index. (A full array still grows rather than write past its storage.)
  int AddReserved()
  {
    GrowForOne();
    new (static_cast<void *>(_data + _n)) T;
    return _n++;
  }

  /// Inserts a copy of item at index (0 to count); later elements move up bytewise.
  /// An index out of range is reported and changes nothing.
  void Insert(int index, const T &item)
  {
    if (index < 0 || index > _n)
    {
      ReportIndexOutOfRange();
      return;
    }
    T copy(item); // item may be an element that is about to move
    GrowForOne();
    std::memmove(static_cast<void *>(_data + index + 1), static_cast<const void *>(_data + index),
                 size_t(_n - index) * sizeof(T));
    new (static_cast<void *>(_data + index)) T(std::move(copy));
    ++_n;
  }

  /// Makes the array a copy of n source elements; takes exactly n when it needs room.
  void Copy(const T *src, int n)
  {
    if (n < 0) n = 0;
    if (_maxN < n) Realloc(n);
    int common = n < _n ? n : _n;
    for (int i = 0; i < common; ++i) _data[i] = src[i];
    if (n > _n) CopyConstructRange(_data + _n, src + _n, n - _n);
    else if (n < _n) DestructRange(_data + n, _n - n);
    _n = n;
  }

  /// Destroys n elements from index and moves the later ones down bytewise. A range
  /// outside the array is reported and changes nothing.
  void Delete(int index, int n = 1)
  {
    static_assert(IsTriviallyRelocatable<T>,
                  "AutoArray moves its elements bytewise: the element type must be trivially relocatable "
                  "(see support/base/Relocatable.hpp)");
    if (index < 0 || n < 0 || int64_t(index) + n > _n)
    {
      ReportIndexOutOfRange();
      return;
    }
    DestructRange(_data + index, n);
    std::memmove(static_cast<void *>(_data + index), static_cast<const void *>(_data + index + n),
                 size_t(_n - index - n) * sizeof(T));
    _n -= n;
  }

  /// Destroys every element and gives the storage back: (null, 0, 0).
  void Clear()
  {
    DestructRange(_data, _n);
    if (_data) _alloc.Free(_data);
    _data = nullptr;
    _n = 0;
    _maxN = 0;
  }

private:
  static void ReportIndexOutOfRange()
  {
    FailureMessage("%s(%d) : %s", ArraySourceName, ArrayIndexErrorLine, "Array index out of range");
  }
  /// After a move: the elements belong to another array now.
  void Forget()
  {
    _data = nullptr;
    _n = 0;
    _maxN = 0;
  }
};

/// An array is relocatable when its storage lies outside the array object.
template <class T, class Allocator>
struct TriviallyRelocatable<AutoArray<T, Allocator>>
  : std::bool_constant<AutoArray<T, Allocator>::AllocState::Relocatable>
{
};
