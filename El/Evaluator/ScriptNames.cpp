#include "El/Evaluator/ScriptNames.hpp"

#include "support/base/EarlyInit.hpp"

#include <cstring>
#include <mutex>
#include <vector>

namespace
{
// The names in use, in an open-addressed table of slots (a power of two, at most half
// of them used) that keep each name's hash; each slot holds one count of its block.
struct NameTable
{
  struct Slot
  {
    RString name; ///< empty in a free slot
    uint32_t hash = 0;
  };
  static constexpr size_t FirstSize = 1024;

  std::vector<Slot> slots;
  int count = 0;
  /// Names the table may hold before the next sweep.
  int sweepAt = 4096;
  std::mutex lock;

  /// The slot of the text: the one that holds it, else the free one where it belongs.
  Slot &Probe(const char *text, uint32_t hash)
  {
    size_t mask = slots.size() - 1;
    for (size_t i = (hash ^ (hash >> 15)) & mask;; i = (i + 1) & mask)
    {
      Slot &slot = slots[i];
      if (!slot.name.GetRef()) return slot;
      if (slot.hash == hash && strcmp(slot.name, text) == 0) return slot;
    }
  }

  /// Spreads the names over size slots again; with sweep, drops the names that nothing
  /// but the table holds.
  void Rebuild(size_t size, bool sweep)
  {
    std::vector<Slot> old(size);
    old.swap(slots);
    count = 0;
    for (Slot &slot : old)
    {
      if (!slot.name.GetRef() || (sweep && slot.name.RefCounter() <= 1)) continue;
      Probe(slot.name, slot.hash) = std::move(slot);
      count++;
    }
  }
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
  uint32_t hash = ScriptNameHash(text);
  NameTable &table = Names();
  std::lock_guard<std::mutex> guard(table.lock);
  if (table.slots.empty()) table.slots.resize(NameTable::FirstSize);
  NameTable::Slot *slot = &table.Probe(text, hash);
  if (slot->name.GetRef()) return slot->name;
  if (table.count >= table.sweepAt)
  {
    table.Rebuild(table.slots.size(), true);
    table.sweepAt = table.count * 2 > 4096 ? table.count * 2 : 4096;
  }
  if (size_t(table.count + 1) * 2 > table.slots.size()) table.Rebuild(table.slots.size() * 2, false);
  slot = &table.Probe(text, hash);
  slot->name = RString(text);
  slot->hash = hash;
  table.count++;
  return slot->name;
}
