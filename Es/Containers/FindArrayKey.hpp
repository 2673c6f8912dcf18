#pragma once
// An AutoArray whose elements are looked up by a key. The traits class tells what the
// key of an element is and when two keys are equal; by default an element is its own
// key and keys compare with ==.

#include "Es/Containers/Array.hpp"

template <class Type>
struct FindArrayKeyTraits
{
  using KeyType = const Type &;
  static bool IsEqual(KeyType a, KeyType b) { return a == b; }
  static KeyType GetKey(const Type &item) { return item; }
};

template <class Type, class Traits = FindArrayKeyTraits<Type>, class Allocator = MemAllocD>
class FindArrayKey : public AutoArray<Type, Allocator>
{
  using Base = AutoArray<Type, Allocator>;

public:
  using KeyType = typename Traits::KeyType;

  /// Index of the first element with the key, -1 when there is none.
  int FindKey(KeyType key) const
  {
    for (int i = 0; i < this->Size(); ++i)
      if (Traits::IsEqual(Traits::GetKey((*this)[i]), key)) return i;
    return -1;
  }
  /// Index of the element with the item's key; the item is appended when none has it.
  int AddUnique(const Type &item)
  {
    int index = FindKey(Traits::GetKey(item));
    return index >= 0 ? index : Base::Add(item);
  }
  /// Deletes the first element with the key; false when there is none.
  bool DeleteKey(KeyType key)
  {
    int index = FindKey(key);
    if (index < 0) return false;
    Base::Delete(index);
    return true;
  }
};
