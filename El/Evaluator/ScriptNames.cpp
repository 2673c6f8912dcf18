#include "El/Evaluator/ScriptNames.hpp"

#include "Es/Containers/MapStringToClass.hpp"
#include "support/base/EarlyInit.hpp"

#include <mutex>

namespace
{
struct NameTraits : MapClassTraits<RString>
{
  static const char *GetKey(const RString &item) { return item.Data(); }
};

// The names in use; each entry holds one count of its block.
struct NameTable
{
  MapStringToClass<RString, AutoArray<RString>, NameTraits> names;
  /// Names the table may hold before the next sweep.
  int sweepAt = 4096;
  std::mutex lock;

  // Drops the names that nothing but the table holds.
  void Sweep()
  {
    AutoArray<RString> kept;
    names.ForEach([&kept](RString &name, auto *, void *) {
      if (name.RefCounter() > 1) kept.Add(name);
    });
    names.Clear(true);
    for (int i = 0; i < kept.Size(); i++) names.Add(kept[i]);
    int survivors = names.NItems();
    sweepAt = survivors * 2 > 4096 ? survivors * 2 : 4096;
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
  NameTable &table = Names();
  std::lock_guard<std::mutex> guard(table.lock);
  const RString &found = table.names.Get(text);
  if (table.names.NotNull(found)) return found;
  if (table.names.NItems() >= table.sweepAt) table.Sweep();
  RString name(text);
  table.names.Add(name);
  return name;
}
