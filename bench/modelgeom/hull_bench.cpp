// The convex hull with the level tool against the qhull program on the same points.
// Points in general position go through the tool's fast path, Quickhull with the replay
// of the gift wrapping's order (modellib/tools/hull/QuickHull.hpp): here 64 corners spread
// evenly over a sphere and 1,000 to 100,000 points well inside it. The gift wrapping
// itself, whose first face tries every triple of points against every point (the fourth
// power of the count), is measured on points of a sphere (every point a corner, its
// hardest case) up to a few hundred points, the fast path turned off; and on 1,000 to
// 100,000 points spread through a ball, which the fast path leaves to it (dense clouds
// have points within the wrapping's plane tolerance (0.001) of hull faces, and dense
// smooth hulls corners that its thinning deletes, so its answer is not the true hull
// there): the wrapping thins them in one pass (a pair for each point among its nearest,
// else in a k-d tree) and leaves out the points deep inside. And on the points of a half
// sphere of quads (1,250 to 20,000 faces), a rounded piece whose faces' corners lie four
// by four in one plane, and of a closed sphere of quads (20,000 to 320,000 faces), whose
// points crowd near its poles. qhull runs on the same clouds beside each.
//
// The closed shapes of modelgrid (tests/tools/ClosedShapes.hpp: an icosphere, a torus, a
// cylinder with fan caps, a rounded box, a building of rooms sharing walls, a blob, a
// noisy sphere of quads) at 20,000 and 80,000 faces, by the hull's default route, by the
// thinning that decides every point in its turn (the points deep inside the hull not
// left undecided) and by the wrapping alone (its faces not checked, no exact hull where
// they are not a hull), and qhull beside them.
//
// Each run counts, as "sound_hulls", the hulls whose wrapping failed the check (or ran out
// of work) and took the exact hull instead, and as "wrap_work" the wrapping's work
// (ConvexHullReport): the default route less the wrapping alone is what the check and the
// exact hull cost.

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
  state.counters["sound_hulls"] = benchmark::Counter(double(report.SoundHulls()), benchmark::Counter::kAvgIterations);
  state.counters["wrap_work"] = benchmark::Counter(double(report.work), benchmark::Counter::kAvgIterations);
}

void Hull(benchmark::State &state, const std::vector<Vector3P> &points, bool fast)
{
  Hull(state, points, {.quickhull = fast});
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
  Hull(state, CornersAndInside(int(state.range(0))), true);
}
BENCHMARK(HullLevelTool)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

// A cloud through a ball: the gift wrapping (55 s at 1,000 points).
void HullLevelToolBall(benchmark::State &state)
{
  Hull(state, BallPoints(int(state.range(0))), true);
}
BENCHMARK(HullLevelToolBall)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

/// The points of a half sphere of about faces faces as modelgrid's "hemisphere" makes it:
/// rings of quads, twice as many segments around as rings up, edges about a metre long,
/// and the pole. Every point lies on the hull, and the faces' corners four by four in
/// one plane, so the fast path leaves them to the wrapping: its thinning keeps the points
/// that no two others lie nearly in line with, and those are wrapped.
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

// A half sphere of 1,250 to 20,000 faces (the command took 27 s at 1,250 faces while the
// wrapping's bounds gave up on faces in one plane).
void HullLevelToolHalfSphere(benchmark::State &state)
{
  Hull(state, HalfSpherePoints(int(state.range(0))), true);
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
/// the poles crowd their points, which the thinning decides among few others.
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
  Hull(state, QuadSpherePoints(int(state.range(0))), true);
}
BENCHMARK(HullLevelToolQuadSphere)->Arg(20000)->Arg(80000)->Arg(320000)->Unit(benchmark::kMillisecond)->Complexity();

// The cloud through a ball, the half sphere and the closed sphere with every point of the
// thinning decided in its turn (no point inside left undecided), beside the default above.
void HullLevelToolBallInTurn(benchmark::State &state)
{
  Hull(state, BallPoints(int(state.range(0))), {.insideOnDemand = false});
}
BENCHMARK(HullLevelToolBallInTurn)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
void HullLevelToolHalfSphereInTurn(benchmark::State &state)
{
  Hull(state, HalfSpherePoints(int(state.range(0))), {.insideOnDemand = false});
}
BENCHMARK(HullLevelToolHalfSphereInTurn)->Arg(1250)->Arg(20000)->Unit(benchmark::kMillisecond);
void HullLevelToolQuadSphereInTurn(benchmark::State &state)
{
  Hull(state, QuadSpherePoints(int(state.range(0))), {.insideOnDemand = false});
}
BENCHMARK(HullLevelToolQuadSphereInTurn)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond);

void HullGiftWrapping(benchmark::State &state)
{
  Hull(state, SpherePoints(int(state.range(0))), false);
}
BENCHMARK(HullGiftWrapping)->Arg(64)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond);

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

// A closed shape by the default route, with every point decided in its turn and by the
// wrapping alone.
void HullClosedShape(benchmark::State &state, const char *kind, ConvexHullOptions options)
{
  Hull(state, ShapePoints(kind, int(state.range(0))), options);
}
#define VEXA_HULL_SHAPE(kind)                                                                                        \
  BENCHMARK_CAPTURE(HullClosedShape, kind, #kind, ConvexHullOptions{})                                           \
    ->Arg(20000)                                                                                                     \
    ->Arg(80000)                                                                                                     \
    ->Unit(benchmark::kMillisecond);                                                                                 \
  BENCHMARK_CAPTURE(HullClosedShape, kind##_in_turn, #kind, ConvexHullOptions{.insideOnDemand = false})           \
    ->Arg(20000)                                                                                                     \
    ->Arg(80000)                                                                                                     \
    ->Unit(benchmark::kMillisecond);                                                                                 \
  BENCHMARK_CAPTURE(HullClosedShape, kind##_wrapping_alone, #kind, ConvexHullOptions{.soundHull = false})         \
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
