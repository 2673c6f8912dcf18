// The CRC list given to the queued files: one table of the files' names beside the walk
// over the files for every line, for lists of 5,000 to 20,000 files and as many lines
// (the lines in the opposite order, their names in capitals with ".gz": the walk's worst
// order and the comparison it makes of every pair).

#include "setup/SetupObject.hpp"

#include <benchmark/benchmark.h>

#include <string>

namespace
{

void Fill(CSetupObject &setup, int count)
{
  setup._fileItems.clear();
  setup._crcList.clear();
  for (int i = 0; i < count; i++)
  {
    setup._fileItems.push_back(std::make_unique<CSetupFileItem>());
    setup._fileItems.back()->_sourceName = Widen(("data\\file" + std::to_string(i) + ".txt").c_str());
  }
  for (int i = count - 1; i >= 0; i--)
    setup._crcList.push_back(
      std::make_unique<CCrcFile>(CCrcFile{Widen(("DATA\\FILE" + std::to_string(i) + ".TXT.GZ").c_str()), uint32_t(i)}));
}

void Crcs(benchmark::State &state, bool walk)
{
  CSetupObject setup;
  const int count = int(state.range(0));
  Fill(setup, count);
  for (auto _ : state)
  {
    if (walk) setup.AssignCrcsPlain(0, count);
    else setup.AssignCrcs(0, count);
    benchmark::DoNotOptimize(setup._fileItems.front()->_expectedCrc);
  }
}

void AssignCrcsByTable(benchmark::State &state) { Crcs(state, false); }
void AssignCrcsByWalk(benchmark::State &state) { Crcs(state, true); }

BENCHMARK(AssignCrcsByTable)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(AssignCrcsByWalk)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
