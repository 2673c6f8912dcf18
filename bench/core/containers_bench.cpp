// Appends to growable arrays (amortised constant thanks to growth by half the
// capacity), name-map lookups at the full load of 16 items a bucket, and interning a
// text that is already in the bank, which must not allocate.

#include "Es/Containers/Array.hpp"
#include "Es/Containers/MapStringToClass.hpp"
#include "support/text/StringBank.hpp"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{

void AppendInts(benchmark::State &state)
{
  const int n = int(state.range(0));
  for (auto _ : state)
  {
    AutoArray<int> a;
    for (int i = 0; i < n; ++i) a.Add(i);
    benchmark::DoNotOptimize(a.Data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(AppendInts)->Arg(1000)->Arg(100000);

void AppendStrings(benchmark::State &state)
{
  RString text("shared text");
  for (auto _ : state)
  {
    AutoArray<RString> a;
    for (int i = 0; i < 10000; ++i) a.Add(text);
    benchmark::DoNotOptimize(a.Data());
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(AppendStrings);

struct Entry
{
  RString name;
  int value = 0;
  const char *GetKey() const { return name; }
};

std::vector<std::string> Names(int n)
{
  std::vector<std::string> names;
  for (int i = 0; i < n; ++i) names.push_back("name_" + std::to_string(i * 7919));
  return names;
}

} // namespace
LIB_RELOCATABLE(Entry);

namespace
{

void NameMapFind(benchmark::State &state)
{
  std::vector<std::string> names = Names(240); // 15 buckets of 16
  MapStringToClass<Entry> map;
  for (const std::string &name : names) map.Add({name.c_str(), 1});
  for (auto _ : state)
    for (const std::string &name : names) benchmark::DoNotOptimize(&map.Get(name.c_str()));
  state.SetItemsProcessed(state.iterations() * int64_t(names.size()));
}
BENCHMARK(NameMapFind);

void InternPresentText(benchmark::State &state)
{
  RStringB held("an interned name");
  for (auto _ : state)
  {
    RStringB again("an interned name");
    benchmark::DoNotOptimize(again.GetRef());
  }
}
BENCHMARK(InternPresentText);

} // namespace
