#pragma once
// A small open-addressed table: a power of two of slots, at most half of them used, each
// key looked for from its home slot on to the first free one (linear probing). It only
// grows. Before an entry would make the table hold sweepFloor entries, or twice as many
// as its last sweep left, it sweeps: the traits empty the slots of the entries that are
// no longer wanted, and the others are spread over the slots again.
//
// The traits, all static:
//   Key                                    what a lookup is by
//   uint32_t Home(const Key &)             the key's hash, spread; masked to the home slot
//   Key KeyOf(const Slot &)                the key of a used slot
//   bool IsFree(const Slot &)              a value-initialised slot is free
//   bool Holds(const Slot &, const Key &)  false for a free slot (looked at first)
//   void Sweep(Slot *slots, size_t size)   frees the slots to let go of

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

template <class Slot, class Traits>
class OpenTable
{
public:
  using Key = typename Traits::Key;

  /// An empty table that takes firstSize slots (a power of two) at its first entry.
  OpenTable(size_t firstSize, int sweepFloor) : _firstSize(firstSize), _sweepAt(sweepFloor), _sweepFloor(sweepFloor) {}
  OpenTable(const OpenTable &) = delete;
  OpenTable &operator=(const OpenTable &) = delete;

  /// The slot that holds key, null when none does.
  Slot *Find(const Key &key)
  {
    if (!_size) return nullptr;
    size_t mask = _size - 1;
    for (size_t i = Traits::Home(key) & mask;; i = (i + 1) & mask)
    {
      Slot &slot = _slots[i];
      if (Traits::Holds(slot, key)) return &slot;
      if (Traits::IsFree(slot)) return nullptr;
    }
  }

  /// The free slot where key, which the table does not hold, goes, after a sweep or
  /// growth when one is due (slots move then): the caller fills it.
  Slot &Add(const Key &key)
  {
    if (_count >= _sweepAt)
    {
      Rebuild(_size, true);
      _sweepAt = _count * 2 > _sweepFloor ? _count * 2 : _sweepFloor;
    }
    if (size_t(_count + 1) * 2 > _size) Rebuild(_size ? _size * 2 : _firstSize, false);
    _count++;
    return FreeSlotFrom(Traits::Home(key));
  }

  /// Calls f(slot) for every used slot.
  template <class F>
  void ForEach(F f)
  {
    for (size_t i = 0; i < _size; i++)
      if (!Traits::IsFree(_slots[i])) f(_slots[i]);
  }

private:
  std::unique_ptr<Slot[]> _slots;
  size_t _size = 0; ///< a power of two, or 0
  int _count = 0;
  size_t _firstSize;
  int _sweepAt;
  int _sweepFloor;

  Slot &FreeSlotFrom(uint32_t home)
  {
    size_t mask = _size - 1;
    size_t i = home & mask;
    while (!Traits::IsFree(_slots[i])) i = (i + 1) & mask;
    return _slots[i];
  }

  /// Spreads the entries over size slots again; with sweep, the traits first free the
  /// slots of the entries to let go of.
  void Rebuild(size_t size, bool sweep)
  {
    if (sweep) Traits::Sweep(_slots.get(), _size);
    std::unique_ptr<Slot[]> old(new Slot[size]());
    old.swap(_slots);
    size_t oldSize = _size;
    _size = size;
    _count = 0;
    for (size_t i = 0; i < oldSize; i++)
    {
      if (Traits::IsFree(old[i])) continue;
      FreeSlotFrom(Traits::Home(Traits::KeyOf(old[i]))) = std::move(old[i]);
      _count++;
    }
  }
};
