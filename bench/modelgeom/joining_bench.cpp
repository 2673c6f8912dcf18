// The smoothing groups (SmoothGroups) and the joining of triangle pairs
// (SquarizeSelection) by their routes. The groups: the sweeps of every face in each round
// beside the growth around the points that joined last; the joining: every lower face
// for each triangle, the faces of its points, and those with the triangles of crowded
// edges kept by normal. On ordinary levels (a wavy grid of quads with every second row
// of edges sharp, a flat grid of triangle pairs, which all join, and a fan of triangles
// around one point) and on faces crowding one sharp edge (copies of a triangle, every
// second turned over; a hinge of triangles, every second turned over; quads folded over
// it, (q, a, q, x)), and on a crowd of triangles and quads over six points, four pairs of
// them sharp, where the growth face by face (kept beside the growth over sets of copies)
// takes the faces of all groups together. The edge is sharp so that the normals, which a hinge without it
// takes the square of its faces to rebuild, do not hide the groups' own time. The sweeps and the plain joinings cost the
// square of the faces (of the groups, of the crowd), so they are timed on the smaller
// sizes; the chosen routes must not lose on the ordinary levels. Each run works on a
// fresh copy of the level (the copy is not timed); the groups' time holds the rebuild of
// the normals that they start with.

#include "modellib/ObjectData.hpp"
#include "modellib/tools/SplitJoin.hpp"
#include "modellib/tools/Topology.hpp"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{

using namespace KorvaneLib;

enum Shape
{
  WavyQuads,
  FlatPairs,
  Fan,
  Copies,
  Hinge,
  Folded,
  Crowd,
};

int AddFace(ObjectData &level, std::initializer_list<int> points)
{
  const int f = level.NewFace();
  ObjFace &face = level.Face(f);
  face.n = int(points.size());
  int k = 0;
  for (int p : points) face.vs[k++].point = p;
  return f;
}

// A level of the shape with about faces faces, every face selected.
void Build(ObjectData &level, Shape shape, int faces)
{
  const double turn = 2 * std::acos(-1.0);
  switch (shape)
  {
  case WavyQuads:
  case FlatPairs:
  {
    const int cells = int(std::sqrt(double(shape == WavyQuads ? faces : faces / 2))), side = cells + 1;
    level.ReservePoints(side * side);
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x)
        level.Point(y * side + x).SetPosition(
          Vector3P(float(x), shape == WavyQuads ? float(std::sin(x * 0.3) * std::cos(y * 0.2)) : 0.f, float(y)));
    for (int y = 0; y < cells; ++y)
      for (int x = 0; x < cells; ++x)
      {
        const int a = y * side + x, b = a + 1, c = a + side + 1, d = a + side;
        if (shape == WavyQuads)
        {
          AddFace(level, {a, d, c, b});
          if (y % 2) level.AddSharpEdge(a, b);
        }
        else
        {
          AddFace(level, {a, d, c});
          AddFace(level, {a, c, b});
        }
      }
    break;
  }
  case Fan:
    level.ReservePoints(faces + 1);
    level.Point(0).SetPosition(Vector3P(0, 1, 0));
    for (int k = 0; k < faces; ++k)
      level.Point(k + 1).SetPosition(Vector3P(float(std::cos(k * turn / faces)), 0, float(std::sin(k * turn / faces))));
    for (int k = 0; k < faces; ++k) AddFace(level, {0, 1 + (k + 1) % faces, 1 + k});
    break;
  case Copies:
  case Hinge:
  case Folded:
  {
    const int thirds = shape == Copies ? 1 : faces;
    level.ReservePoints(thirds + 2);
    level.Point(0).SetPosition(Vector3P(0, 0, 0));
    level.Point(1).SetPosition(Vector3P(1, 0, 0));
    for (int k = 0; k < thirds; ++k)
      level.Point(k + 2).SetPosition(Vector3P(0.5f, float(std::cos(k * turn / thirds)), float(std::sin(k * turn / thirds))));
    for (int k = 0; k < faces; ++k)
    {
      const int x = shape == Copies ? 2 : 2 + k;
      if (shape == Folded) AddFace(level, {0, 1, 0, x});
      else if (k % 2) AddFace(level, {1, 0, x});
      else AddFace(level, {0, 1, x});
    }
    level.AddSharpEdge(0, 1);
    break;
  }
  case Crowd:
  {
    // triangles and quads of distinct points among six (a fixed sequence), four of the
    // fifteen pairs of points sharp
    level.ReservePoints(6);
    const Vector3P at[6] = {Vector3P(0, 0, 0), Vector3P(1, 0, 0),    Vector3P(0, 1, 0),
                            Vector3P(0, 0, 1), Vector3P(1, 1, 0.3f), Vector3P(0.4f, 1, 1)};
    for (int p = 0; p < 6; ++p) level.Point(p).SetPosition(at[p]);
    uint64_t seed = 1027;
    auto next = [&seed](int n) {
      seed = seed * 6364136223846793005ull + 1442695040888963407ull;
      return int((seed >> 33) % uint64_t(n));
    };
    for (int k = 0; k < faces; ++k)
    {
      int v[4];
      const int n = next(2) ? 4 : 3;
      for (int i = 0; i < n; ++i)
        for (bool again = true; again;)
        {
          v[i] = next(6);
          again = false;
          for (int j = 0; j < i; ++j) again = again || v[j] == v[i];
        }
      if (n == 3) AddFace(level, {v[0], v[1], v[2]});
      else AddFace(level, {v[0], v[1], v[2], v[3]});
    }
    level.AddSharpEdge(0, 1);
    level.AddSharpEdge(0, 5);
    level.AddSharpEdge(1, 4);
    level.AddSharpEdge(3, 4);
    break;
  }
  }
  for (int f = 0; f < level.NFaces(); ++f) level.GetSelection().SetFaceSelected(f);
}

// route 0: the sweeps; 1: the growth face by face; 2: the growth over sets of copies
template <int Route>
void Groups(benchmark::State &state)
{
  ObjectData shape;
  Build(shape, Shape(state.range(0)), int(state.range(1)));
  SmoothGroupOptions options;
  options.sweep = Route == 0;
  options.copiesTogether = Route == 2;
  AutoArray<int> masks;
  for (auto _ : state)
  {
    state.PauseTiming();
    ObjectData level;
    level = shape;
    state.ResumeTiming();
    SmoothGroups(level, masks, options);
    benchmark::DoNotOptimize(masks.Data());
  }
}

// route 0: every lower face; 1: the faces of the points; 2: with the crowded edges' triangles
void Joining(benchmark::State &state)
{
  ObjectData shape;
  Build(shape, Shape(state.range(0)), int(state.range(1)));
  SquarizeOptions options;
  options.everyLowerFace = state.range(2) == 0;
  if (state.range(2) == 1) options.crowdedAbove = -1;
  for (auto _ : state)
  {
    state.PauseTiming();
    ObjectData level;
    level = shape;
    state.ResumeTiming();
    SquarizeSelection(level, 0, options);
    benchmark::DoNotOptimize(level.NFaces());
  }
}

void SmallGroups(benchmark::internal::Benchmark *b)
{
  for (int shape : {WavyQuads, FlatPairs, Fan, Copies, Hinge, Folded, Crowd}) b->Args({shape, 2000});
  b->Unit(benchmark::kMillisecond);
}
void LargeGroups(benchmark::internal::Benchmark *b)
{
  for (int shape : {WavyQuads, FlatPairs, Fan}) b->Args({shape, 320000});
  for (int shape : {Copies, Hinge, Folded}) b->Args({shape, 64000});
  b->Unit(benchmark::kMillisecond);
}
// the crowd, whose groups face by face take the faces of all of them together
void CrowdGroups(benchmark::internal::Benchmark *b)
{
  for (int faces : {8000, 32000}) b->Args({Crowd, faces});
  b->Unit(benchmark::kMillisecond);
}
void Joinings(benchmark::internal::Benchmark *b)
{
  for (int route : {0, 1, 2})
    for (int shape : {FlatPairs, Fan, Copies, Hinge}) b->Args({shape, 2000, route});
  for (int route : {1, 2})
    for (int shape : {FlatPairs, Fan}) b->Args({shape, 320000, route});
  for (int shape : {Copies, Hinge}) b->Args({shape, 32000, 2});
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK_TEMPLATE(Groups, 0)->Apply(SmallGroups)->Name("SmoothGroupsSwept");
BENCHMARK_TEMPLATE(Groups, 1)->Apply(SmallGroups)->Name("SmoothGroupsFaceByFace");
BENCHMARK_TEMPLATE(Groups, 2)->Apply(SmallGroups)->Name("SmoothGroupsGrown");
BENCHMARK_TEMPLATE(Groups, 1)->Apply(LargeGroups)->Name("SmoothGroupsFaceByFace");
BENCHMARK_TEMPLATE(Groups, 2)->Apply(LargeGroups)->Name("SmoothGroupsGrown");
BENCHMARK_TEMPLATE(Groups, 1)->Apply(CrowdGroups)->Name("SmoothGroupsFaceByFace");
BENCHMARK_TEMPLATE(Groups, 2)->Apply(CrowdGroups)->Name("SmoothGroupsGrown");
BENCHMARK(Joining)->Apply(Joinings)->Name("Squarize");

} // namespace
