// Data banks of many entries named like the files of a game's data: reading the directory
// into the bank's table, and listing the entries (ForEachFile, in the order of the h * 33
// table the bank once kept them in, which the listing puts them in afresh).

#include "El/QStream/FileBuffer.hpp"
#include "El/QStream/QFBank.hpp"
#include "tests/common/BankWriter.hpp"

#include <benchmark/benchmark.h>

#include <string>

namespace
{

std::string BankOf(int64_t entries)
{
  TestBank::Writer writer;
  for (int64_t i = 0; i < entries; i++)
    writer.Add("data\\textures\\set" + std::to_string(i % 64) + "\\texture" + std::to_string(i) + ".paa", "x");
  return writer.Build();
}

void BankLoad(benchmark::State &state)
{
  const std::string bytes = BankOf(state.range(0));
  for (auto _ : state)
  {
    QFBank bank;
    bank.OpenFromBuffer(new FileBufferFromMemory(bytes.data(), int32_t(bytes.size())));
    benchmark::DoNotOptimize(bank.Load());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BankLoad)->Arg(4096)->Arg(65536)->Unit(benchmark::kMillisecond);

void BankListing(benchmark::State &state)
{
  const std::string bytes = BankOf(state.range(0));
  QFBank bank;
  bank.OpenFromBuffer(new FileBufferFromMemory(bytes.data(), int32_t(bytes.size())));
  bank.Load();
  for (auto _ : state)
  {
    int64_t listed = 0;
    bank.ForEachFile([](const RString &, const BankFileInfo &, QFBank &, void *n) { ++*static_cast<int64_t *>(n); },
                     &listed);
    benchmark::DoNotOptimize(listed);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BankListing)->Arg(4096)->Arg(65536)->Unit(benchmark::kMillisecond);

} // namespace
