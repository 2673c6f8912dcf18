#include "El/Evaluator/ScriptNames.hpp"

#include "Es/Containers/OpenTable.hpp"
#include "support/base/EarlyInit.hpp"

#include <cstring>
#include <mutex>

namespace
{
// A slot of the names in use; each slot holds one count of its name's block.
struct NameSlot
{
  RString name; ///< empty in a free slot
  uint32_t hash = 0;
};

struct NameSlotTraits
{
  using Key = NameKey;
  static constexpr TableHash HashChoice = TableHash::Keyed; // (the names' NameHash)
  static uint64_t Hash(const NameKey &key) { return key.hash; }
  static NameKey KeyOf(const NameSlot &slot) { return NameKey{slot.name, slot.hash}; }
  static bool IsFree(const NameSlot &slot) { return !slot.name.GetRef(); }
  static bool Holds(const NameSlot &slot, const NameKey &key)
  {
    return slot.hash == key.hash && slot.name.GetRef() && strcmp(slot.name, key.text) == 0;
  }
  /// Drops the names that nothing but the table holds.
  static void Sweep(NameSlot *slots, size_t size)
  {
    for (size_t i = 0; i < size; i++)
      if (slots[i].name.GetRef() && slots[i].name.RefCounter() <= 1) slots[i].name = RString();
  }
};

// The names in use: 1024 slots at first, a sweep when 4096 names or twice as many as the
// last sweep left are there.
struct NameTable
{
  OpenTable<NameSlot, NameSlotTraits> slots{1024, 4096};
  std::mutex lock;
};

// Built on first use (the program-wide GameState registers its names while the program
// starts) and never destroyed: names may be let go of by any static object at exit.
NameTable &Names()
{
  static NeverDestroyed<NameTable> table;
  return table.value;
}
} // namespace

RString InternName(const char *text)
{
  if (!text || !*text) return RString();
  NameKey key{text, NameHash(text)};
  NameTable &table = Names();
  std::lock_guard<std::mutex> guard(table.lock);
  if (NameSlot *slot = table.slots.Find(key)) return slot->name;
  NameSlot &slot = table.slots.Add(key);
  slot.name = RString(text);
  slot.hash = key.hash;
  return slot.name;
}
