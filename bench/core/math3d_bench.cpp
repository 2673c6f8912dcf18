// The table-driven reciprocal square root against the square root and division it
// replaces, and the cost of a timing scope that is switched off.

#include "support/math/Math3D.hpp"
#include "support/base/PerfCounters.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{

std::vector<float> Inputs()
{
  std::vector<float> values;
  // Counting from 1 keeps zero out of the divisions; the values run from 0.37 to about 1515.5.
  for (int i = 1; i <= 4096; i++) values.push_back(float(i) * 0.37f);
  return values;
}

void InvSqrtTableLookup(benchmark::State &state)
{
  std::vector<float> values = Inputs();
  for (auto _ : state)
    for (float v : values) benchmark::DoNotOptimize(InvSqrt(v));
  // One item is one root, so the rate compares directly with the division benchmark below.
  state.SetItemsProcessed(state.iterations() * int64_t(values.size()));
}
BENCHMARK(InvSqrtTableLookup);

void InvSqrtBySqrtAndDivision(benchmark::State &state)
{
  std::vector<float> values = Inputs();
  for (auto _ : state)
    for (float v : values) benchmark::DoNotOptimize(1.0f / std::sqrt(v));
  state.SetItemsProcessed(state.iterations() * int64_t(values.size()));
}
BENCHMARK(InvSqrtBySqrtAndDivision);

void NormalizeVector(benchmark::State &state)
{
  Vector3P v(1, 2, 3);
  for (auto _ : state)
  {
    benchmark::DoNotOptimize(v.Normalized());
    // Makes the compiler assume memory was read and written, so it cannot carry values held there
    // across passes.
    benchmark::ClobberMemory();
  }
}
BENCHMARK(NormalizeVector);

void ScopeOfAnUntimedCounter(benchmark::State &state)
{
  // Static because the library may call this function several times while it settles the iteration
  // count; the counter is constructed only once.
  static PerfCounter counter(GPerfTimedCounters, "benchScope", "other");
  for (auto _ : state)
  {
    // IsEnabled is asked in each pass, so its cost is part of the measurement.
    PerfScope scope(counter, counter.IsEnabled());
    benchmark::DoNotOptimize(&scope);
  }
}
BENCHMARK(ScopeOfAnUntimedCounter);

} // namespace
