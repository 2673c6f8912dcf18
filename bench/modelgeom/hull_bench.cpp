// The convex hull of points on a sphere (every point a hull vertex, the hardest case for
// gift wrapping) with the level tool, against the qhull program on the same points.
// The tool's first face tries every triple of points and each candidate is tested
// against every point, so its cost grows with the fourth power of the point count:
// it is measured up to a few hundred points; qhull takes the same points and a million.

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

void HullLevelTool(benchmark::State &state)
{
  const int n = int(state.range(0));
  std::vector<Vector3P> points = SpherePoints(n);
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
}
BENCHMARK(HullLevelTool)->Arg(64)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond);

// Runs "qhull" on the points written in its input format; skipped without the program.
void HullQhullProgram(benchmark::State &state)
{
  const int n = int(state.range(0));
  std::string file = "hull_bench_points.txt";
  {
    std::FILE *out = std::fopen(file.c_str(), "w");
    std::fprintf(out, "3\n%d\n", n);
    for (const Vector3P &p : SpherePoints(n)) std::fprintf(out, "%.9g %.9g %.9g\n", p.X(), p.Y(), p.Z());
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
BENCHMARK(HullQhullProgram)->Arg(256)->Arg(1000000)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
