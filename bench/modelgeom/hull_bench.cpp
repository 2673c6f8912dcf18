// The convex hull with the level tool against the qhull program on the same points: 64
// corners spread evenly over a sphere and 1,000 to 100,000 points well inside it; 1,000 to
// 100,000 points spread through a ball; the points of a half sphere of quads (1,250 to
// 20,000 faces), a rounded piece whose faces' corners lie four by four in one plane, and
// of a closed sphere of quads (20,000 to 320,000 faces), whose points crowd near its
// poles; 100 places each copied 50 to 200 times; and the closed shapes of modelgrid
// (tests/tools/ClosedShapes.hpp: an icosphere, a torus, a cylinder with fan caps, a
// rounded box, a building of rooms sharing walls, a blob, a noisy sphere of quads, a
// jittered icosphere) at 20,000 and 80,000 faces, with the thinning and without it.
// qhull runs on the same clouds beside each.
//
// Each run counts (ConvexHullReport) the points the thinning deleted ("thinned") and, in
// millimetres, the farthest of them from the segment of the two that let it go
// ("farthest_mm") beside the bound it must keep ("bound_mm").

#include "QhullProgram.hpp"
#include "modellib/tools/Topology.hpp"
#include "tools/ClosedShapes.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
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

void Hull(benchmark::State &state, const std::vector<Vector3P> &points, ConvexHullOptions options)
{
  const int n = int(points.size());
  ConvexHullReport report;
  options.report = &report;
  for (auto _ : state)
  {
    state.PauseTiming();
    ObjectData level;
    level.ReservePoints(n);
    for (int i = 0; i < n; ++i) level.Point(i).SetPosition(points[size_t(i)]);
    level.GetSelection().SelectAll();
    state.ResumeTiming();
    ComponentConvexHull(level, options);
    benchmark::DoNotOptimize(level.NFaces());
  }
  state.SetComplexityN(n);
  state.counters["thinned"] = benchmark::Counter(double(report.thinned), benchmark::Counter::kAvgIterations);
  state.counters["farthest_mm"] = 1000 * report.farthestThinned;
  state.counters["bound_mm"] = 1000 * report.thinningBound;
}

/// 64 corners spread evenly over a sphere of radius 10 (a golden-angle spiral), then
/// points spread through the ball of radius 5 inside them.
std::vector<Vector3P> CornersAndInside(int n)
{
  const int corners = 64;
  std::vector<Vector3P> points;
  const double turn = 3.14159265358979 * (3 - std::sqrt(5.0));
  for (int i = 0; i < corners; ++i)
  {
    double z = 1 - (i + 0.5) * 2.0 / corners, r = std::sqrt(1 - z * z);
    points.push_back(Vector3P(float(10 * r * std::cos(turn * i)), float(10 * r * std::sin(turn * i)), float(10 * z)));
  }
  for (const Vector3P &p : BallPoints(n - corners)) points.push_back(p * 0.5f);
  return points;
}

void HullLevelTool(benchmark::State &state)
{
  Hull(state, CornersAndInside(int(state.range(0))), {});
}
BENCHMARK(HullLevelTool)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

// A cloud through a ball.
void HullLevelToolBall(benchmark::State &state)
{
  Hull(state, BallPoints(int(state.range(0))), {});
}
BENCHMARK(HullLevelToolBall)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

/// The points of a half sphere of about faces faces as modelgrid's "hemisphere" makes it:
/// rings of quads, twice as many segments around as rings up, edges about a metre long,
/// and the pole. Every point lies on the hull, and the faces' corners four by four in
/// one plane.
std::vector<Vector3P> HalfSpherePoints(int faces)
{
  const int rings = std::max(2, int(std::lround(std::sqrt(faces / 2.0)))), segments = 2 * rings;
  const double pi = 3.14159265358979, radius = segments / (2 * pi);
  std::vector<Vector3P> points;
  for (int k = 0; k < rings; ++k)
    for (int s = 0; s < segments; ++s)
    {
      const double lat = 0.5 * pi * k / rings, lon = 2 * pi * s / segments;
      points.push_back(Vector3P(float(radius * std::cos(lat) * std::cos(lon)), float(radius * std::cos(lat) * std::sin(lon)),
                                float(radius * std::sin(lat))));
    }
  points.push_back(Vector3P(0, 0, float(radius)));
  return points;
}

// A half sphere of 1,250 to 20,000 faces.
void HullLevelToolHalfSphere(benchmark::State &state)
{
  Hull(state, HalfSpherePoints(int(state.range(0))), {});
}
BENCHMARK(HullLevelToolHalfSphere)
  ->Arg(1250)
  ->Arg(5000)
  ->Arg(10000)
  ->Arg(20000)
  ->Unit(benchmark::kMillisecond)
  ->Complexity();

/// The points of a closed sphere of about faces faces as modelgrid's "quadsphere" makes
/// it: rings of quads from pole to pole, twice as many segments around as rings, edges
/// about a metre long at the equator (in millimetres), and the two poles. The rings near
/// the poles crowd their points.
std::vector<Vector3P> QuadSpherePoints(int faces)
{
  const int rings = std::max(3, int(std::lround(std::sqrt(faces / 2.0)))), segments = 2 * rings;
  const double pi = 3.14159265358979, radius = 1000.0 * segments / (2 * pi);
  std::vector<Vector3P> points;
  for (int k = 1; k < rings; ++k)
    for (int s = 0; s < segments; ++s)
    {
      const double lat = pi * k / rings - 0.5 * pi, lon = 2 * pi * s / segments;
      points.push_back(Vector3P(float(radius * std::cos(lat) * std::cos(lon)), float(radius * std::cos(lat) * std::sin(lon)),
                                float(radius * std::sin(lat))));
    }
  points.push_back(Vector3P(0, 0, float(-radius)));
  points.push_back(Vector3P(0, 0, float(radius)));
  return points;
}

// A closed sphere of 20,000 to 320,000 faces.
void HullLevelToolQuadSphere(benchmark::State &state)
{
  Hull(state, QuadSpherePoints(int(state.range(0))), {});
}
BENCHMARK(HullLevelToolQuadSphere)->Arg(20000)->Arg(80000)->Arg(320000)->Unit(benchmark::kMillisecond)->Complexity();

/// 100 places spread through a ball, each copied copies times, the copies spread over the
/// list.
std::vector<Vector3P> CopiedPoints(int copies)
{
  const std::vector<Vector3P> places = BallPoints(100);
  std::vector<Vector3P> points;
  for (int k = 0; k < copies; ++k) points.insert(points.end(), places.begin(), places.end());
  return points;
}

// 100 places of 50 to 200 copies each: copies are one point.
void HullLevelToolCopies(benchmark::State &state)
{
  Hull(state, CopiedPoints(int(state.range(0))), {});
}
BENCHMARK(HullLevelToolCopies)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

/// The points of modelgrid's closed shape of a kind of about faces faces as the level
/// holds them: written in millimetres to a tenth, read back in metres with the second and
/// third coordinates swapped.
std::vector<Vector3P> ShapePoints(const char *kind, int faces)
{
  ClosedShapes::Shape shape;
  ClosedShapes::Make(kind, faces, shape);
  std::vector<Vector3P> points;
  auto read = [](double metres) { return float(std::round(metres * 10000.0) / 10.0 * 0.001); };
  for (const ClosedShapes::Point &p : shape.points) points.push_back(Vector3P(read(p[0]), read(p[2]), read(p[1])));
  return points;
}

// A closed shape, with the thinning and without it.
void HullClosedShape(benchmark::State &state, const char *kind, ConvexHullOptions options)
{
  Hull(state, ShapePoints(kind, int(state.range(0))), options);
}
#define VEXA_HULL_SHAPE(kind)                                                                                        \
  BENCHMARK_CAPTURE(HullClosedShape, kind, #kind, ConvexHullOptions{})                                           \
    ->Arg(20000)                                                                                                     \
    ->Arg(80000)                                                                                                     \
    ->Unit(benchmark::kMillisecond);                                                                                 \
  BENCHMARK_CAPTURE(HullClosedShape, kind##_unthinned, #kind, ConvexHullOptions{.thinning = false})              \
    ->Arg(20000)                                                                                                     \
    ->Arg(80000)                                                                                                     \
    ->Unit(benchmark::kMillisecond)
VEXA_HULL_SHAPE(icosphere);
VEXA_HULL_SHAPE(torus);
VEXA_HULL_SHAPE(cylinder);
VEXA_HULL_SHAPE(roundbox);
VEXA_HULL_SHAPE(building);
VEXA_HULL_SHAPE(blob);
VEXA_HULL_SHAPE(noisy);
VEXA_HULL_SHAPE(jitterico);

// Runs "qhull s Qt" on the points (QhullProgram.hpp).
void Qhull(benchmark::State &state, const std::vector<Vector3P> &points)
{
  std::vector<std::array<double, 3>> at;
  for (const Vector3P &p : points) at.push_back({p.X(), p.Y(), p.Z()});
  QhullProgram::Run(state, at, "qhull s Qt <", "qhull");
}

void HullQhullProgram(benchmark::State &state)
{
  Qhull(state, CornersAndInside(int(state.range(0))));
}
BENCHMARK(HullQhullProgram)->Arg(1000)->Arg(10000)->Arg(100000)->UseRealTime()->Unit(benchmark::kMillisecond);

void HullQhullProgramBall(benchmark::State &state)
{
  Qhull(state, BallPoints(int(state.range(0))));
}
BENCHMARK(HullQhullProgramBall)->Arg(1000)->Arg(10000)->Arg(100000)->UseRealTime()->Unit(benchmark::kMillisecond);

void HullQhullProgramHalfSphere(benchmark::State &state)
{
  Qhull(state, HalfSpherePoints(int(state.range(0))));
}
BENCHMARK(HullQhullProgramHalfSphere)->Arg(1250)->Arg(20000)->UseRealTime()->Unit(benchmark::kMillisecond);

void HullQhullProgramQuadSphere(benchmark::State &state)
{
  Qhull(state, QuadSpherePoints(int(state.range(0))));
}
BENCHMARK(HullQhullProgramQuadSphere)->Arg(20000)->Arg(80000)->Arg(320000)->UseRealTime()->Unit(benchmark::kMillisecond);

void HullQhullProgramClosedShape(benchmark::State &state, const char *kind)
{
  Qhull(state, ShapePoints(kind, int(state.range(0))));
}
BENCHMARK_CAPTURE(HullQhullProgramClosedShape, icosphere, "icosphere")->Arg(80000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(HullQhullProgramClosedShape, torus, "torus")->Arg(80000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(HullQhullProgramClosedShape, cylinder, "cylinder")->Arg(80000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(HullQhullProgramClosedShape, roundbox, "roundbox")->Arg(80000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(HullQhullProgramClosedShape, building, "building")->Arg(80000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(HullQhullProgramClosedShape, blob, "blob")->Arg(80000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(HullQhullProgramClosedShape, noisy, "noisy")->Arg(80000)->UseRealTime()->Unit(benchmark::kMillisecond);

void HullQhullProgramSphere(benchmark::State &state)
{
  Qhull(state, SpherePoints(int(state.range(0))));
}
BENCHMARK(HullQhullProgramSphere)->Arg(256)->Arg(1000000)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
