// The exact convex hull (modellib/tools/hull/ExactHull.hpp) on 80,000 and 320,000 points
// of a sphere (every point a corner), of a closed cylinder (its caps flat: many points
// exactly in one plane, many tests decided by the exact route) and of a noisy blob (a
// ball with a bumpy surface, most points inside), floats widened to double; qconvex
// (Debian's qhull-bin) on the same points beside each, its own time for the hull.

#include "QhullProgram.hpp"
#include "modellib/tools/hull/ExactHull.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{

using namespace KorvaneLib;
using DoubleVector::Vec;

Vec Widened(float x, float y, float z)
{
  return {double(x), double(y), double(z)};
}

std::vector<Vec> Sphere(int n)
{
  std::mt19937 random(7);
  std::normal_distribution<float> normal;
  std::vector<Vec> points;
  while (int(points.size()) < n)
  {
    const float x = normal(random), y = normal(random), z = normal(random);
    const float length = std::sqrt(x * x + y * y + z * z);
    if (length > 1e-3f) points.push_back(Widened(10 * x / length, 10 * y / length, 10 * z / length));
  }
  return points;
}

// Radius 5, height 20; a fifth of the points on the caps, on a grid of rings.
std::vector<Vec> Cylinder(int n)
{
  std::mt19937 random(9);
  std::uniform_real_distribution<float> unit(0, 1);
  std::vector<Vec> points;
  const int around = 256;
  while (int(points.size()) < n)
  {
    const float angle = 2 * 3.14159265f * float(int(unit(random) * around)) / around;
    if (points.size() % 5 == 0)
    {
      const float r = 5 * unit(random);
      points.push_back(Widened(r * std::cos(angle), r * std::sin(angle), points.size() % 2 ? 10.f : -10.f));
    }
    else points.push_back(Widened(5 * std::cos(angle), 5 * std::sin(angle), 20 * unit(random) - 10));
  }
  return points;
}

std::vector<Vec> Blob(int n)
{
  std::mt19937 random(11);
  std::normal_distribution<float> normal;
  std::uniform_real_distribution<float> unit(0, 1);
  std::vector<Vec> points;
  while (int(points.size()) < n)
  {
    const float x = normal(random), y = normal(random), z = normal(random);
    const float length = std::sqrt(x * x + y * y + z * z);
    if (length < 1e-3f) continue;
    const float bump = 1 + 0.2f * std::sin(3 * x / length) * std::cos(2 * y / length) + 0.02f * normal(random);
    const float r = 10 * bump * std::cbrt(unit(random));
    points.push_back(Widened(r * x / length, r * y / length, r * z / length));
  }
  return points;
}

std::vector<Vec> Points(const char *kind, int n)
{
  if (std::strcmp(kind, "sphere") == 0) return Sphere(n);
  if (std::strcmp(kind, "cylinder") == 0) return Cylinder(n);
  return Blob(n);
}

void ExactHull(benchmark::State &state, const char *kind)
{
  const std::vector<Vec> points = Points(kind, int(state.range(0)));
  std::vector<std::array<int, 3>> triangles;
  for (auto _ : state)
  {
    if (!ExactConvexHull(points, triangles)) state.SkipWithError("no hull");
    benchmark::DoNotOptimize(triangles.data());
  }
  state.counters["triangles"] = double(triangles.size());
}

// qconvex on the same points (QhullProgram.hpp).
void Qconvex(benchmark::State &state, const char *kind)
{
  QhullProgram::Run(state, Points(kind, int(state.range(0))), "qconvex s TI", "qconvex");
}

} // namespace

#define VEXA_EXACT_HULL_SHAPE(kind)                                                                                  \
  BENCHMARK_CAPTURE(ExactHull, kind, #kind)->Arg(80000)->Arg(320000)->Unit(benchmark::kMillisecond);               \
  BENCHMARK_CAPTURE(Qconvex, kind, #kind)->Arg(80000)->Arg(320000)->UseRealTime()->Unit(benchmark::kMillisecond)
VEXA_EXACT_HULL_SHAPE(sphere);
VEXA_EXACT_HULL_SHAPE(cylinder);
VEXA_EXACT_HULL_SHAPE(blob);
