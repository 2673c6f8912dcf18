#pragma once
// The open-addressed table of the programs: every table that looks for its keys from a
// home slot on is this one. A power of two of slots, at most half of them used, each key
// looked for from its home slot on to the first free one (linear probing).
//
// The hash is the traits' choice, by name, as the name maps choose theirs (HashChoice,
// NameHash.hpp): Keyed for keys that a file, a script or a level makes (texts under
// NameHash, numbers under KeyedMix), Fixed only for keys that are the program's own (the
// addresses of its texts). A fixed hash of a level's numbers lets a level be built whose
// keys share one run of slots, and every lookup then walks the run.
//
// The traits are an object that the table holds (stateless traits have static members;
// the traits of a table of indices hold where their keys are):
//   Key                                       what a lookup is by
//   static constexpr TableHash HashChoice     Keyed or Fixed
//   uint64_t Hash(const Key &)                its low bits pick the home slot
//   Key KeyOf(const Slot &)                   the key of a used slot (growth hashes it again)
//   bool IsFree(const Slot &)                 a value-initialised slot is free
//   bool Holds(const Slot &, const Key &)     false for a free slot (looked at first)
//   void Sweep(Slot *slots, size_t size)      only for a table made with a sweep floor:
//                                             frees the slots of entries to let go of
//
// What its users need of it:
//   - the names of scripts (ScriptNames.cpp): texts under NameHash; before an entry would
//     make the table hold sweepFloor entries, or twice as many as its last sweep left,
//     the names that nothing else holds are swept out;
//   - the parsed blocks of scripts (ScriptBlock.hpp): the addresses of texts, Fixed, swept
//     likewise;
//   - the welding's cells (weld/): slots of cell indices whose keys live in the user's
//     cells; room made for a count at once (Reserve), and the slots looked at counted
//     (Probes), for the binning gives up where lookups cost too many;
//   - the shadow level's indexes of normals (ShadowLod.cpp): the cell of a normal, a key
//     of its three cell numbers, to the index of its list of faces;
//   - the polygon regions (PolygonRegion.cpp): the edges of one region, forgotten when
//     the next region starts without touching the slots (the traits' stamp is raised,
//     Forget), and the numbers of every edge of a level.
//
// Probes: every slot that Find and FindOrAdd look at, and every slot that Add, and the
// spreading of entries when the table grows, passes over before a free one. A table adds
// its probes to the process's total (OpenTableProbes) when it goes, so that a test can
// tell the work of the tables of a whole command without a counter in their loops.

#include "Es/Containers/NameHash.hpp"
#include "Es/Containers/NumberHash.hpp"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

/// The probes of every open table that has gone so far in this process.
inline std::atomic<uint64_t> &OpenTableProbes()
{
  static std::atomic<uint64_t> total{0};
  return total;
}

template <class Slot, class Traits>
class OpenTable
{
public:
  using Key = typename Traits::Key;
  static constexpr TableHash HashChoice = Traits::HashChoice;

  /// An empty table that takes firstSize slots at its first entry (the power of two at or
  /// above it, 2 at the least: one slot would be filled by the first key, and a lookup
  /// that finds no free slot never ends); with a sweep floor above 0 it sweeps
  /// (Traits::Sweep) as the header says.
  explicit OpenTable(size_t firstSize = 16, int sweepFloor = 0, Traits traits = Traits())
    : _traits(std::move(traits)), _firstSize(FirstSize(firstSize)), _sweepAt(sweepFloor), _sweepFloor(sweepFloor)
  {
  }
  OpenTable(OpenTable &&other) noexcept { *this = std::move(other); }
  OpenTable &operator=(OpenTable &&other) noexcept
  {
    if (this == &other) return *this;
    OpenTableProbes() += _probes;
    _traits = std::move(other._traits);
    _slots = std::move(other._slots);
    _size = std::exchange(other._size, 0);
    _count = std::exchange(other._count, 0);
    _firstSize = other._firstSize;
    _sweepAt = other._sweepAt;
    _sweepFloor = other._sweepFloor;
    _probes = std::exchange(other._probes, 0);
    return *this;
  }
  ~OpenTable() { OpenTableProbes() += _probes; }
  OpenTable(const OpenTable &) = delete;
  OpenTable &operator=(const OpenTable &) = delete;

  Traits &GetTraits() { return _traits; }
  const Traits &GetTraits() const { return _traits; }
  /// The entries, the slots, and the slots looked at so far.
  size_t Count() const { return _count; }
  size_t Size() const { return _size; }
  uint64_t Probes() const { return _probes; }

  /// The slot that holds key, null when none does; hash is the traits' hash of key, for
  /// a caller that has it already.
  Slot *Find(const Key &key) const { return Find(key, _traits.Hash(key)); }
  Slot *Find(const Key &key, uint64_t hash) const
  {
    if (!_size) return nullptr;
    const size_t mask = _size - 1;
    for (size_t i = size_t(hash) & mask;; i = (i + 1) & mask)
    {
      ++_probes;
      Slot &slot = _slots[i];
      if (_traits.Holds(slot, key)) return &slot;
      if (_traits.IsFree(slot)) return nullptr;
    }
  }

  /// The free slot where key, which the table does not hold, goes, after a sweep or
  /// growth when one is due (slots move then): the caller fills it.
  Slot &Add(const Key &key) { return Add(key, _traits.Hash(key)); }
  Slot &Add(const Key &key, uint64_t hash)
  {
    (void)key;
    MakeRoomForOne();
    ++_count;
    return FreeSlotFrom(hash);
  }

  /// The slot that holds key; else, with added set, the free slot where it goes after
  /// growth when one is due (the caller fills it).
  Slot &FindOrAdd(const Key &key, bool &added) { return FindOrAdd(key, _traits.Hash(key), added); }
  Slot &FindOrAdd(const Key &key, uint64_t hash, bool &added)
  {
    added = false;
    if (Slot *slot = Find(key, hash)) return *slot;
    added = true;
    return Add(key, hash);
  }

  /// Room for count entries at half load (the old slots go before the new ones come).
  void Reserve(size_t count)
  {
    size_t size = _size ? _size : _firstSize;
    while (size < 2 * count) size *= 2;
    if (size > _size) Rebuild(size, false);
  }

  /// Every slot free, the size kept.
  void Clear()
  {
    for (size_t i = 0; i < _size; i++) _slots[i] = Slot();
    _count = 0;
  }
  /// No entries, for traits that have just made every slot free (a stamp raised): the
  /// slots are not touched.
  void Forget() { _count = 0; }

  /// Calls f(slot) for every used slot, in the order of the slots.
  template <class F>
  void ForEach(F f)
  {
    for (size_t i = 0; i < _size; i++)
      if (!_traits.IsFree(_slots[i])) f(_slots[i]);
  }

private:
  /// The first size of a table asked for `asked` slots: a power of two, at least 2, so
  /// that the half load leaves a free slot where every lookup ends.
  static size_t FirstSize(size_t asked)
  {
    size_t size = 2;
    while (size < asked && size <= (SIZE_MAX >> 2)) size *= 2;
    return size;
  }

  Traits _traits;
  std::unique_ptr<Slot[]> _slots;
  size_t _size = 0; ///< a power of two, or 0
  size_t _count = 0;
  size_t _firstSize = 16;
  size_t _sweepAt = 0;
  size_t _sweepFloor = 0;
  mutable uint64_t _probes = 0;

  void MakeRoomForOne()
  {
    if (_sweepFloor && _count >= _sweepAt)
    {
      Rebuild(_size, true);
      _sweepAt = _count * 2 > _sweepFloor ? _count * 2 : _sweepFloor;
    }
    if ((_count + 1) * 2 > _size) Rebuild(_size ? _size * 2 : _firstSize, false);
  }

  Slot &FreeSlotFrom(uint64_t hash)
  {
    const size_t mask = _size - 1;
    size_t i = size_t(hash) & mask;
    for (; !_traits.IsFree(_slots[i]); i = (i + 1) & mask) ++_probes;
    return _slots[i];
  }

  /// Spreads the entries over size slots again; with sweep, the traits first free the
  /// slots of the entries to let go of.
  void Rebuild(size_t size, bool sweep)
  {
    if constexpr (requires(Slot *slots) { Traits::Sweep(slots, size_t()); })
    {
      if (sweep) Traits::Sweep(_slots.get(), _size);
    }
    std::unique_ptr<Slot[]> old = std::move(_slots);
    _slots.reset(); // (the old slots go before the new ones come where nothing is kept)
    if (!_count) old.reset();
    _slots.reset(new Slot[size]());
    const size_t oldSize = _size;
    _size = size;
    _count = 0;
    for (size_t i = 0; old && i < oldSize; i++)
    {
      if (_traits.IsFree(old[i])) continue;
      FreeSlotFrom(_traits.Hash(_traits.KeyOf(old[i]))) = std::move(old[i]);
      _count++;
    }
  }
};

/// The key and hash of traits whose keys are numbers from data, one 64-bit word each.
struct NumberKeyTraits
{
  using Key = uint64_t;
  static constexpr TableHash HashChoice = TableHash::Keyed;
  KeyedMix mix;
  uint64_t Hash(uint64_t key) const { return mix(key); }
};

/// A slot of the commonest table: a number from data (a key of cell numbers, an edge's
/// two points) to an int (an index, a number given to the key). Every 64-bit number is a
/// key, all ones too (the edge between two points numbered -1), so a slot is told free by
/// a flag of its own, which a slot made with a key sets: a slot is filled whole
/// (slot = NumberSlot{key, value}). The flag lies in the padding after the int, and the
/// slot keeps its 16 bytes.
struct NumberSlot
{
  uint64_t key = 0;
  int32_t value = -1;
  bool used = false;

  NumberSlot() = default;
  NumberSlot(uint64_t slotKey, int32_t slotValue) : key(slotKey), value(slotValue), used(true) {}
};
static_assert(sizeof(NumberSlot) == 16);
struct NumberSlotTraits : NumberKeyTraits
{
  static uint64_t KeyOf(const NumberSlot &slot) { return slot.key; }
  static bool IsFree(const NumberSlot &slot) { return !slot.used; }
  static bool Holds(const NumberSlot &slot, uint64_t key) { return slot.used && slot.key == key; }
};
/// Numbers from data (any 64-bit number) to ints.
using NumberTable = OpenTable<NumberSlot, NumberSlotTraits>;
