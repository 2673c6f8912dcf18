// The farthest of a row of planes that a point lies beyond (HullFarthestPlane.hpp), by
// the plain route and two planes at a time: the rows Quickhull sorts points into, the
// new faces around an eye (4 to 64 of them, about 6 on the closed shapes of modelgrid),
// and points around it, most beyond one of them.

#include "modellib/tools/hull/HullFarthestPlane.hpp"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <vector>

namespace
{

using namespace KorvaneLib;

struct Row
{
  PlaneRow planes;
  std::vector<std::array<double, 3>> points;
};

// count planes through the origin, their normals around a cone about +z, and points
// scattered above and around it.
Row Cone(int count)
{
  Row row;
  row.planes.Resize(count);
  for (int i = 0; i < count; ++i)
  {
    const double a = 2 * 3.141592653589793 * i / count;
    row.planes.Set(i, 0.8 * std::cos(a), 0.8 * std::sin(a), 0.6, 0);
  }
  uint32_t seed = 7;
  auto random = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return double(seed >> 8) / double(1 << 24) * 2 - 1;
  };
  for (int k = 0; k < 4096; ++k) row.points.push_back({random(), random(), random()});
  return row;
}

template <int (*Route)(const PlaneRow &, double, double, double, double)>
void HullFarthestPlane(benchmark::State &state)
{
  const Row row = Cone(int(state.range(0)));
  for (auto _ : state)
  {
    int sum = 0;
    for (const auto &p : row.points) sum += Route(row.planes, p[0], p[1], p[2], 1e-9);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(row.points.size()));
}

BENCHMARK_TEMPLATE(HullFarthestPlane, FarthestPlanePlain)->Arg(4)->Arg(6)->Arg(9)->Arg(16)->Arg(64);
BENCHMARK_TEMPLATE(HullFarthestPlane, FarthestPlane)->Arg(4)->Arg(6)->Arg(9)->Arg(16)->Arg(64);

} // namespace
