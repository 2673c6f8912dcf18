// The closing of open edges ("closetopo", CloseTopology) by its two routes: the queue of
// corners of the groups of equal open edges, and the plain scan of every pair of open
// edges for each triangle. On ordinary levels: a cube without its lid (one hole), a grid
// of quads whose rim is open, the same grid with every seventh quad missing (many small
// holes), and a soup of separate quads (every edge open); and on levels that crowd an edge
// or a point: copies of one triangle, a hinge of triangles on one edge, a star of
// triangles that meet only at one point. The scan costs about the cube of the open edges,
// so it is timed on the sizes it ends in well under a second; the queue must not lose
// there. Each run closes a fresh copy of the level (the copy is not timed).

#include "model/ModelFixtures.hpp"
#include "modellib/tools/Topology.hpp"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{

using namespace ModelFixtures;

enum Shape
{
  Lidless,
  Rim,
  Holes,
  Soup,
  Copies,
  Hinge,
  Star,
};

// The points of a level are made at once (Points), then placed one by one.
int placed = 0;
int AddPoint(ObjectData &level, float x, float y, float z)
{
  level.Point(placed).SetPosition(Vector3P(x, y, z));
  return placed++;
}

int Points(Shape shape, int faces)
{
  const int side = int(std::sqrt(double(faces))) + 1;
  switch (shape)
  {
  case Lidless: return 8;
  case Rim:
  case Holes: return side * side;
  case Soup: return 4 * faces;
  case Copies: return 3;
  case Hinge: return faces + 2;
  case Star: return 2 * faces + 1;
  }
  return 0;
}

// A level of the shape with about faces faces.
void Build(ObjectData &level, Shape shape, int faces)
{
  level.ReservePoints(Points(shape, faces));
  placed = 0;
  switch (shape)
  {
  case Lidless:
    for (int k = 0; k < 8; ++k) AddPoint(level, k & 1 ? 1.f : -1.f, k & 2 ? 1.f : -1.f, k & 4 ? 1.f : -1.f);
    AddFace(level, {0, 1, 3, 2});
    AddFace(level, {0, 2, 6, 4});
    AddFace(level, {3, 1, 5, 7});
    AddFace(level, {1, 0, 4, 5});
    AddFace(level, {2, 3, 7, 6});
    return;
  case Rim:
  case Holes:
  {
    const int cells = int(std::sqrt(double(faces))), side = cells + 1;
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) AddPoint(level, float(x), 0.1f * float((x * y) % 7), float(y));
    for (int y = 0; y < cells; ++y)
      for (int x = 0; x < cells; ++x)
      {
        const int a = y * side + x;
        if (shape == Rim || (y * cells + x) % 7 != 3) AddFace(level, {a, a + 1, a + side + 1, a + side});
      }
    return;
  }
  case Soup:
  {
    const int cells = int(std::sqrt(double(faces)));
    for (int k = 0; k < faces; ++k)
    {
      const float x = float(k % cells) * 2, y = float(k / cells) * 2;
      const int a = AddPoint(level, x, 0, y);
      AddPoint(level, x + 1, 0, y);
      AddPoint(level, x + 1, 0.2f, y + 1);
      AddPoint(level, x, 0, y + 1);
      AddFace(level, {a, a + 1, a + 2, a + 3});
    }
    return;
  }
  case Copies:
  case Hinge:
  {
    AddPoint(level, 0, 0, 0);
    AddPoint(level, 1000, 0, 0);
    const double step = 2 * std::acos(-1.0) / faces;
    for (int k = 0; k < (shape == Hinge ? faces : 1); ++k)
      AddPoint(level, 500, float(1000 * std::cos(k * step)), float(1000 * std::sin(k * step)));
    for (int k = 0; k < faces; ++k) AddFace(level, {0, 1, shape == Hinge ? 2 + k : 2});
    return;
  }
  case Star:
  {
    AddPoint(level, 0, 0, 0);
    const double step = 2 * std::acos(-1.0) / faces;
    for (int k = 0; k < faces; ++k)
    {
      const float x = float(1000 * std::cos(k * step)), y = float(1000 * std::sin(k * step));
      const int a = AddPoint(level, x, y, 0);
      AddPoint(level, x, y, 300);
      AddFace(level, {0, a, a + 1});
    }
    return;
  }
  }
}

template <bool Plain>
void Closing(benchmark::State &state)
{
  ObjectData shape;
  Build(shape, Shape(state.range(0)), int(state.range(1)));
  ClosingOptions options;
  options.cornerQueue = !Plain;
  for (auto _ : state)
  {
    state.PauseTiming();
    ObjectData level;
    level = shape;
    state.ResumeTiming();
    CloseTopology(level, options);
    benchmark::DoNotOptimize(level.NFaces());
  }
  state.SetItemsProcessed(state.iterations() * shape.NFaces());
}

// shape, faces: where the scan ends in well under a second
void Small(benchmark::internal::Benchmark *b)
{
  b->Args({Lidless, 5});
  for (int shape : {Rim, Holes, Soup}) b->Args({shape, 100});
  b->Args({Rim, 10000});
  b->Args({Holes, 400});
  for (int shape : {Copies, Hinge, Star}) b->Args({shape, 12});
}
// and the large ones, where only the queue ends
void Large(benchmark::internal::Benchmark *b)
{
  Small(b);
  for (int shape : {Rim, Holes, Soup})
    for (int faces : {20000, 320000}) b->Args({shape, faces});
  b->Args({Copies, 50});
  for (int shape : {Hinge, Star}) b->Args({shape, 2000});
}

BENCHMARK_TEMPLATE(Closing, false)
  ->Name("ClosingCornerQueue")
  ->Apply(Large)
  ->ArgNames({"shape", "faces"})
  ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Closing, true)
  ->Name("ClosingPlainScan")
  ->Apply(Small)
  ->ArgNames({"shape", "faces"})
  ->Unit(benchmark::kMillisecond);

} // namespace
