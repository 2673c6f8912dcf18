// The farthest of a row of planes that a point lies beyond (HullFarthestPlane.hpp), by
// the plain route and two planes at a time: the rows Quickhull sorts points into, the
// new faces around an eye (4 to 64 of them, about 6 on the closed shapes of modelgrid),
// and points around it, most beyond one of them. And the nearest of a hull's planes to
// a point (PlaneLookup::NearestOfAll), every plane in order beside the look by cells: a
// cylinder's hull (its sides and two caps) and a ball's (planes tangent all round).

#include "modellib/tools/hull/HullFarthestPlane.hpp"
#include "modellib/tools/hull/HullPlaneLookup.hpp"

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

struct Hull
{
  std::vector<std::array<double, 4>> planes;
  std::vector<Vector3P> points;
};

// A cylinder of radius 10 and height 20 whose sides are sides planes, and the points of
// its surface with some inside; or (ball) sides planes tangent to a ball of radius 10,
// and points inside it near its surface.
Hull Planes(int sides, bool ball)
{
  Hull hull;
  uint32_t seed = 11;
  auto random = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return double(seed >> 8) / double(1 << 24);
  };
  const double pi = 3.141592653589793;
  for (int i = 0; i < sides; ++i)
  {
    if (ball)
    {
      const double z = 2 * random() - 1, a = 2 * pi * random(), r = std::sqrt(1 - z * z);
      hull.planes.push_back({r * std::cos(a), r * std::sin(a), z, 10});
    }
    else
    {
      const double a = 2 * pi * (i + 0.5) / sides;
      hull.planes.push_back({std::cos(a), std::sin(a), 0, 10 * std::cos(pi / sides)});
    }
  }
  if (!ball) hull.planes.push_back({0, 0, 1, 10}), hull.planes.push_back({0, 0, -1, 10});
  for (int k = 0; k < 4096; ++k)
  {
    const double a = 2 * pi * random(), depth = 0.5 * random();
    if (ball)
    {
      const double z = 2 * random() - 1, r = std::sqrt(1 - z * z), d = 10 - depth;
      hull.points.emplace_back(float(d * r * std::cos(a)), float(d * r * std::sin(a)), float(d * z));
    }
    else if (k % 4 == 0) // on or under a cap
    {
      const double r = 9.5 * std::sqrt(random());
      hull.points.emplace_back(float(r * std::cos(a)), float(r * std::sin(a)), float(k % 8 ? 10 - depth : depth - 10));
    }
    else
      hull.points.emplace_back(float((9.5 - depth) * std::cos(a)), float((9.5 - depth) * std::sin(a)), float(20 * random() - 10));
  }
  return hull;
}

void HullNearestPlane(benchmark::State &state, bool ball, bool plain)
{
  const Hull hull = Planes(int(state.range(0)), ball);
  const HullThinningSearch::PlaneLookup lookup(hull.planes, hull.points);
  for (auto _ : state)
  {
    double depth = 0, sum = 0;
    for (const Vector3P &p : hull.points) sum += lookup.NearestOfAll(p, depth, plain) + depth;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(hull.points.size()));
}

BENCHMARK_CAPTURE(HullNearestPlane, CylinderPlain, false, true)->Arg(256)->Arg(4096);
BENCHMARK_CAPTURE(HullNearestPlane, CylinderByCells, false, false)->Arg(256)->Arg(4096);
BENCHMARK_CAPTURE(HullNearestPlane, BallPlain, true, true)->Arg(256)->Arg(4096);
BENCHMARK_CAPTURE(HullNearestPlane, BallByCells, true, false)->Arg(256)->Arg(4096);

} // namespace
