// The convex hull with the level tool against the qhull program on the same points.
// Points in a ball (general position: the hull has a few thousand of 100,000 points as
// corners) go through the tool's fast path, Quickhull with the replay of the gift
// wrapping's order (modellib/tools/QuickHull.hpp): 1,000 to 100,000 points. The gift
// wrapping itself, whose first face tries every triple of points against every point
// (the fourth power of the count), is measured on points of a sphere (every point a
// corner, its hardest case) up to a few hundred points, the fast path turned off.

#include "modellib/tools/Topology.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace
{

using namespace KorvaneLib;

std::vector<Vector3P> SpherePoints(int n)
{
  std::mt19937 random(7);
  std::normal_distribution<float> normal;
  std::vector<Vector3P> points;
  while (int(points.size()) < n)
  {
    Vector3P p(normal(random), normal(random), normal(random));
    if (p.SquareSize() > 1e-6f) points.push_back(p.Normalized() * 10);
  }
  return points;
}

/// Points spread evenly through a ball of radius 10.
std::vector<Vector3P> BallPoints(int n)
{
  std::mt19937 random(11);
  std::uniform_real_distribution<float> uniform(-10, 10);
  std::vector<Vector3P> points;
  while (int(points.size()) < n)
  {
    Vector3P p(uniform(random), uniform(random), uniform(random));
    if (p.SquareSize() <= 100) points.push_back(p);
  }
  return points;
}

void Hull(benchmark::State &state, const std::vector<Vector3P> &points, bool fast)
{
  const int n = int(points.size());
  AllowFastConvexHull(fast);
  for (auto _ : state)
  {
    state.PauseTiming();
    ObjectData level;
    level.ReservePoints(n);
    for (int i = 0; i < n; ++i) level.Point(i).SetPosition(points[size_t(i)]);
    level.GetSelection().SelectAll();
    state.ResumeTiming();
    ComponentConvexHull(level);
    benchmark::DoNotOptimize(level.NFaces());
  }
  AllowFastConvexHull(true);
}

void HullLevelTool(benchmark::State &state)
{
  Hull(state, BallPoints(int(state.range(0))), true);
}
BENCHMARK(HullLevelTool)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void HullGiftWrapping(benchmark::State &state)
{
  Hull(state, SpherePoints(int(state.range(0))), false);
}
BENCHMARK(HullGiftWrapping)->Arg(64)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond);

// Runs "qhull" on the points written in its input format; skipped without the program.
void Qhull(benchmark::State &state, const std::vector<Vector3P> &points)
{
  const int n = int(points.size());
  std::string file = "hull_bench_points.txt";
  {
    std::FILE *out = std::fopen(file.c_str(), "w");
    std::fprintf(out, "3\n%d\n", n);
    for (const Vector3P &p : points) std::fprintf(out, "%.9g %.9g %.9g\n", p.X(), p.Y(), p.Z());
    std::fclose(out);
  }
  if (std::system("qhull -V >/dev/null 2>&1") != 0)
  {
    state.SkipWithError("qhull (Debian's qhull-bin) is not installed");
    return;
  }
  std::string command = "qhull s Qt < " + file + " >/dev/null 2>&1";
  for (auto _ : state) benchmark::DoNotOptimize(std::system(command.c_str()));
  std::remove(file.c_str());
}

void HullQhullProgram(benchmark::State &state)
{
  Qhull(state, BallPoints(int(state.range(0))));
}
BENCHMARK(HullQhullProgram)->Arg(1000)->Arg(10000)->Arg(100000)->UseRealTime()->Unit(benchmark::kMillisecond);

void HullQhullProgramSphere(benchmark::State &state)
{
  Qhull(state, SpherePoints(int(state.range(0))));
}
BENCHMARK(HullQhullProgramSphere)->Arg(256)->Arg(1000000)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
