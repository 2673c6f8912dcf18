// The shadow level's routes side by side on ordinary levels and on those they were made
// for: the index of later faces kept through merges that collapse faces against the
// index built again after each (ShadowLodOptions::keptIndex), and the planar split's
// bounds kept through detaches that change nothing they rest on against bounds set
// aside after each (SplitPlanarOptions::keptBounds). The levels: a wavy grid of quads
// (faces that share their points, nothing to merge but the rim), a grid whose quads
// have points of their own (every corner merged with its neighbours'), a crowd of
// small triangles whose corners are jittered copies of one point (merges that collapse
// faces again and again), and a strip of gently sloping ground with a closed box after
// it (the split detaches region after region beside a box whose seeds keep bounds).
// Beside them, triangles so large that their normals overflow, which match no normal
// (ShadowLodOptions::normalIndex against every later face tested).

#include "modeltools/ShadowLod.hpp"
#include "modeltools/SplitPlanarComponents.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{

using namespace KorvaneLib;

int Point(ObjectData &level, float x, float y, float z)
{
  const int p = level.ReservePoints(1);
  level.Point(p).SetPosition(Vector3P(x, y, z));
  return p;
}

void Face(ObjectData &level, std::initializer_list<int> points)
{
  const int f = level.NewFace();
  level.Face(f).n = int(points.size());
  int k = 0;
  for (int p : points) level.Face(f).vs[k++].point = p;
}

float Wave(int i, int j) { return 0.3f * std::sin(float(i) * 0.7f) + 0.2f * std::cos(float(j) * 0.45f); }

/// A wavy grid of about faces quads a metre wide; with own, each quad has its own corners.
void Grid(ObjectData &level, int faces, bool own)
{
  const int cols = std::max(1, int(std::lround(std::sqrt(double(faces))))), rows = (faces + cols - 1) / cols;
  auto corner = [&](int i, int j) { return Point(level, float(i), Wave(i, j), float(j)); };
  std::vector<int> shared;
  if (!own)
    for (int j = 0; j <= rows; ++j)
      for (int i = 0; i <= cols; ++i) shared.push_back(corner(i, j));
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < cols; ++i)
      if (own) Face(level, {corner(i, j), corner(i + 1, j), corner(i + 1, j + 1), corner(i, j + 1)});
      else
      {
        auto at = [&](int a, int b) { return shared[size_t(b * (cols + 1) + a)]; };
        Face(level, {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
      }
}

/// Clusters of eight triangles a metre apart, each corner a copy of the cluster's point
/// moved by a jitter of 0.01 mm to 5 cm (spread on a log scale) in a random direction.
void JitteredCrowd(ObjectData &level, int faces)
{
  std::mt19937 random(5);
  std::uniform_real_distribution<float> unit(0, 1);
  const int cols = std::max(1, int(std::lround(std::sqrt(faces / 8.0))));
  for (int k = 0; k < faces; ++k)
  {
    const float x = float(k / 8 % cols), z = float(k / 8 / cols);
    int corners[3];
    for (int &c : corners)
    {
      const float length = 1e-5f * std::pow(5000.f, unit(random));
      Vector3P d(unit(random) - 0.5f, unit(random) - 0.5f, unit(random) - 0.5f);
      d = d.Normalized() * length;
      c = Point(level, x + d.X(), d.Y(), z + d.Z());
    }
    Face(level, {corners[0], corners[1], corners[2]});
  }
}

/// A strip of faces quads a metre square whose slope rolls between -0.04 and 0.04, and
/// after it a closed box of 6 x 10 x 10 quads beside it.
void StripWithBox(ObjectData &level, int faces)
{
  const double turn = 2 * std::acos(-1.0) / 240;
  const int first = level.NPoints();
  for (int j = 0; j <= faces; ++j)
    for (int i = 0; i <= 1; ++i) Point(level, float(i), float(0.04 / turn * (1 - std::cos(turn * j))), float(j));
  for (int j = 0; j < faces; ++j)
    Face(level, {first + 2 * j, first + 2 * j + 1, first + 2 * j + 3, first + 2 * j + 2});
  // the box: the lattice points of a cube of side 10 (those inside unused), each side
  // wound the same way round
  constexpr int side = 10;
  const int box = level.NPoints();
  for (int c = 0; c <= side; ++c)
    for (int b = 0; b <= side; ++b)
      for (int a = 0; a <= side; ++a) Point(level, 5.f + float(a), float(c), float(b));
  auto at = [&](int a, int b, int c) { return box + (c * (side + 1) + b) * (side + 1) + a; };
  for (int s = 0; s < side; ++s)
    for (int t = 0; t < side; ++t)
    {
      Face(level, {at(s, t, 0), at(s, t + 1, 0), at(s + 1, t + 1, 0), at(s + 1, t, 0)});
      Face(level, {at(s, t, side), at(s + 1, t, side), at(s + 1, t + 1, side), at(s, t + 1, side)});
      Face(level, {at(s, 0, t), at(s + 1, 0, t), at(s + 1, 0, t + 1), at(s, 0, t + 1)});
      Face(level, {at(s, side, t), at(s, side, t + 1), at(s + 1, side, t + 1), at(s + 1, side, t)});
      Face(level, {at(0, s, t), at(0, s, t + 1), at(0, s + 1, t + 1), at(0, s + 1, t)});
      Face(level, {at(side, s, t), at(side, s + 1, t), at(side, s + 1, t + 1), at(side, s, t + 1)});
    }
}

enum Kind
{
  Wavy,
  OwnCorners,
  Jittered,
  Strip
};

ObjectData Level(Kind kind, int faces)
{
  ObjectData level;
  if (kind == Wavy) Grid(level, faces, false);
  else if (kind == OwnCorners) Grid(level, faces, true);
  else if (kind == Jittered) JitteredCrowd(level, faces);
  else StripWithBox(level, faces);
  level.GetSelection().Validate();
  level.GetSelection().SelectAll();
  return level;
}

/// ShadowLod (split on the strip) with the index kept (range 2: 1) or built again (0).
void ShadowLodIndex(benchmark::State &state)
{
  const Kind kind = Kind(state.range(0));
  const ObjectData read = Level(kind, int(state.range(1)));
  const ShadowLodOptions options{.keptIndex = state.range(2) != 0, .weld = {}};
  for (auto _ : state)
  {
    state.PauseTiming();
    ObjectData level(read);
    state.ResumeTiming();
    ShadowLod(level, kind == Strip, options);
    benchmark::DoNotOptimize(level.NFaces());
  }
  state.SetItemsProcessed(state.iterations() * read.NFaces());
}
BENCHMARK(ShadowLodIndex)
  ->ArgNames({"kind", "faces", "kept"})
  ->ArgsProduct({{Wavy, OwnCorners, Jittered, Strip}, {20000}, {1, 0}})
  ->Args({Jittered, 80000, 1})
  ->Args({Strip, 80000, 1})
  ->Unit(benchmark::kMillisecond);

/// Triangles with edges of some 1e13 m, each on points of its own, scattered over 2e14 m:
/// their normals overflow to infinities, which no cell search serves.
ObjectData FarFlung(int faces)
{
  ObjectData level;
  std::mt19937 random(7);
  std::uniform_real_distribution<float> unit(-1, 1);
  for (int k = 0; k < faces; ++k)
  {
    const Vector3P centre(unit(random) * 1e14f, unit(random) * 1e14f, unit(random) * 1e14f);
    int corners[3];
    for (int &c : corners)
      c = Point(level, centre.X() + unit(random) * 1e13f, centre.Y() + unit(random) * 1e13f,
                centre.Z() + unit(random) * 1e13f);
    Face(level, {corners[0], corners[1], corners[2]});
  }
  level.GetSelection().Validate();
  level.GetSelection().SelectAll();
  return level;
}

/// ShadowLod on FarFlung triangles with the later faces found through the index of normals
/// (range 1: 1) or each face testing every later face (0).
void ShadowLodFarFlung(benchmark::State &state)
{
  const ObjectData read = FarFlung(int(state.range(0)));
  const ShadowLodOptions options{.normalIndex = state.range(1) != 0, .weld = {}};
  for (auto _ : state)
  {
    state.PauseTiming();
    ObjectData level(read);
    state.ResumeTiming();
    ShadowLod(level, false, options);
    benchmark::DoNotOptimize(level.NPoints());
  }
  state.SetItemsProcessed(state.iterations() * read.NFaces());
}
BENCHMARK(ShadowLodFarFlung)
  ->ArgNames({"faces", "index"})
  ->Args({10000, 0})
  ->Args({10000, 1})
  ->Args({80000, 1})
  ->Unit(benchmark::kMillisecond);

/// SplitPlanarComponents with the bounds kept through detaches (range 2: 1) or set aside
/// after each (0).
void SplitBounds(benchmark::State &state)
{
  const ObjectData read = Level(Kind(state.range(0)), int(state.range(1)));
  const SplitPlanarOptions options{.pruning = true, .keptBounds = state.range(2) != 0};
  for (auto _ : state)
  {
    state.PauseTiming();
    ObjectData level(read);
    state.ResumeTiming();
    SplitPlanarComponents(level, options);
    benchmark::DoNotOptimize(level.NPoints());
  }
  state.SetItemsProcessed(state.iterations() * read.NFaces());
}
BENCHMARK(SplitBounds)
  ->ArgNames({"kind", "faces", "kept"})
  ->ArgsProduct({{Wavy, OwnCorners, Strip}, {20000, 80000}, {1, 0}})
  ->Unit(benchmark::kMillisecond);

} // namespace
