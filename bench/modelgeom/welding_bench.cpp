// Point welding of a few million points by the plain passes and by the passes as the
// commands choose them: a grid of points where every point has a twin 0.0001 away (so
// half of them weld), against meshoptimizer's vertex remap over the same positions
// (exact duplicates only, by hashing; the positions of the twins are copied exactly for
// it, so both find the same pairs).

#include "modellib/tools/weld/Welding.hpp"

#include <benchmark/benchmark.h>
#include <meshoptimizer.h>

#include <vector>

namespace
{

using namespace KorvaneLib;

// n points on a cubic grid of spacing 1, each followed by its twin.
std::vector<float> TwinGrid(int n, float offset)
{
  std::vector<float> xyz;
  xyz.reserve(size_t(n) * 3);
  int side = 1;
  while (side * side * side * 2 < n) ++side;
  for (int i = 0; int(xyz.size()) < 3 * n; ++i)
  {
    float x = float(i % side), y = float(i / side % side), z = float(i / side / side);
    for (int twin = 0; twin < 2 && int(xyz.size()) < 3 * n; ++twin)
    {
      xyz.push_back(x + twin * offset);
      xyz.push_back(y);
      xyz.push_back(z);
    }
  }
  return xyz;
}

// (the second argument: 0 the plain passes, 1 the passes as the commands choose them)
void WeldMergePoints(benchmark::State &state)
{
  const int n = int(state.range(0));
  const bool chosen = state.range(1) != 0;
  const WeldOptions options{.revisit = chosen,
                            .skipAlone = chosen,
                            .crowds = chosen ? WeldOptions::Crowds::ByCost : WeldOptions::Crowds::Never};
  std::vector<float> xyz = TwinGrid(n, 0.0001f);
  for (auto _ : state)
  {
    state.PauseTiming();
    ObjectData level;
    level.ReservePoints(n);
    for (int i = 0; i < n; ++i) level.Point(i).SetPosition(Vector3P(xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]));
    state.ResumeTiming();
    MergePoints(level, false, nullptr, 0.01, options);
    benchmark::DoNotOptimize(level.NPoints());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(WeldMergePoints)
  ->Args({1 << 20, 0})
  ->Args({1 << 20, 1})
  ->Args({3 << 20, 0})
  ->Args({3 << 20, 1})
  ->Unit(benchmark::kMillisecond);

void WeldMeshoptRemap(benchmark::State &state)
{
  const int n = int(state.range(0));
  std::vector<float> xyz = TwinGrid(n, 0.0f);
  std::vector<unsigned> remap(static_cast<size_t>(n));
  for (auto _ : state)
  {
    size_t unique = meshopt_generateVertexRemap(remap.data(), nullptr, size_t(n), xyz.data(), size_t(n), 3 * sizeof(float));
    benchmark::DoNotOptimize(unique);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(WeldMeshoptRemap)->Arg(1 << 20)->Arg(3 << 20)->Unit(benchmark::kMillisecond);

} // namespace
