// The face neighbour graph through the table of edges (BuildFaceAdjacency) beside the
// walk around the points that it replaced (BuildFaceAdjacencyPlain), and the grouped
// graph (BuildGroupedFaceAdjacency), on ordinary levels (a grid of quads with every
// second row of edges sharp, the same grid as triangles, a fan of triangles around one
// point) and on faces that crowd one edge (copies of one triangle, a hinge of triangles
// on one edge), where the lists cost d^2 for d faces. Neither the table nor the groups
// may lose on the ordinary levels. Beside them, the whole rebuild of the normals over
// the grouped graph and over the lists written out.

#include "modellib/CEdges.hpp"
#include "modellib/FaceGraph.hpp"
#include "modellib/ObjectData.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <utility>

namespace
{

using namespace KorvaneLib;

enum Shape
{
  QuadGrid,
  TriangleGrid,
  Fan,
  Copies,
  Hinge,
};

void Face(ObjectData &level, int a, int b, int c, int d = -1)
{
  ObjFace &face = level.Face(level.NewFace());
  face.n = d < 0 ? 3 : 4;
  face.vs[0].point = a;
  face.vs[1].point = b;
  face.vs[2].point = c;
  face.vs[3].point = d < 0 ? 0 : d;
}

// A level of the shape with about faces faces.
void Build(ObjectData &level, Shape shape, int faces)
{
  if (shape == QuadGrid || shape == TriangleGrid)
  {
    const int cells = int(std::sqrt(double(shape == QuadGrid ? faces : faces / 2))), side = cells + 1;
    level.ReservePoints(side * side);
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) level.Point(y * side + x).SetPosition(Vector3P(float(x), float((x * y) % 7), float(y)));
    for (int y = 0; y < cells; ++y)
      for (int x = 0; x < cells; ++x)
      {
        const int a = y * side + x, b = a + 1, c = a + side + 1, d = a + side;
        if (shape == QuadGrid)
          Face(level, a, b, c, d);
        else
        {
          Face(level, a, b, c);
          Face(level, a, c, d);
        }
      }
    for (int y = 0; y < side; y += 2)
      for (int x = 0; x < cells; ++x) level.AddSharpEdge(y * side + x, y * side + x + 1);
    return;
  }
  const int points = shape == Fan ? faces + 1 : shape == Hinge ? faces + 2 : 3;
  level.ReservePoints(points);
  for (int p = 0; p < points; ++p)
    level.Point(p).SetPosition(Vector3P(std::cos(float(p)), std::sin(float(p)), float(p % 3)));
  for (int k = 0; k < faces; ++k)
    if (shape == Fan)
      Face(level, 0, 1 + k, 1 + (k + 1) % faces);
    else
      Face(level, 0, 1, shape == Hinge ? 2 + k : 2);
}

enum Form
{
  Walk,
  Table,
  Grouped,
};

template <Form form>
void FaceGraph(benchmark::State &state)
{
  ObjectData level;
  Build(level, Shape(state.range(0)), int(state.range(1)));
  CEdges sharp;
  level.BuildSharpEdgeTable(sharp);
  for (auto _ : state)
  {
    if constexpr (form == Grouped)
    {
      GroupedFaceAdjacency graph;
      BuildGroupedFaceAdjacency(level, graph, SharpEdgeInTable, &sharp, nullptr);
      benchmark::DoNotOptimize(graph.items.Size());
    }
    else
    {
      FaceAdjacency graph;
      if (form == Walk)
        BuildFaceAdjacencyPlain(level, graph, SharpEdgeInTable, &sharp, nullptr);
      else
        BuildFaceAdjacency(level, graph, SharpEdgeInTable, &sharp, nullptr);
      benchmark::DoNotOptimize(graph.list.Size());
    }
  }
  state.SetItemsProcessed(state.iterations() * level.NFaces());
}

// shape, faces: the ordinary levels, and the crowded edges at a size that the walk ends
// in well under a second.
void Shapes(benchmark::internal::Benchmark *b)
{
  for (int shape : {QuadGrid, TriangleGrid, Fan})
    for (int faces : {20000, 320000}) b->Args({shape, faces});
  for (int shape : {Copies, Hinge}) b->Args({shape, 4000});
}
// and the crowded edges at the size where the walk took seconds
void CrowdedShapes(benchmark::internal::Benchmark *b)
{
  Shapes(b);
  for (int shape : {Copies, Hinge}) b->Args({shape, 40000});
}

void FaceGraphEdgeTable(benchmark::State &state)
{
  FaceGraph<Table>(state);
}
void FaceGraphPlainWalk(benchmark::State &state)
{
  FaceGraph<Walk>(state);
}
void FaceGraphGrouped(benchmark::State &state)
{
  FaceGraph<Grouped>(state);
}
// The whole rebuild of the normals over the grouped graph (range 2: 0) or the lists
// written out (1): on the ordinary levels the first must not lose to the second, and
// copies or a hinge run both ways (every second face turned over) cost the square of
// the faces on an edge with the lists.
void RecalcNormals(benchmark::State &state)
{
  ObjectData read;
  Build(read, Shape(state.range(0)), int(state.range(1)));
  if (state.range(0) == Copies || state.range(0) == Hinge)
    for (int f = 1; f < read.NFaces(); f += 2) std::swap(read.Face(f).vs[1].point, read.Face(f).vs[2].point);
  const FaceGraphRoute routes[] = {FaceGraphRoute::Grouped, FaceGraphRoute::Plain};
  for (auto _ : state)
  {
    state.PauseTiming();
    ObjectData level(read);
    state.ResumeTiming();
    level.RecalcNormals(routes[state.range(2)]);
    benchmark::DoNotOptimize(level.NNormals());
  }
  state.SetItemsProcessed(state.iterations() * read.NFaces());
}
BENCHMARK(RecalcNormals)
  ->ArgNames({"shape", "faces", "route"})
  ->ArgsProduct({{QuadGrid, TriangleGrid, Fan}, {320000, 1000000}, {0, 1}})
  ->ArgsProduct({{Copies, Hinge}, {4000}, {0, 1}})
  ->Args({Copies, 320000, 0})
  ->Args({Hinge, 320000, 0})
  ->Unit(benchmark::kMillisecond);

BENCHMARK(FaceGraphEdgeTable)->Apply(CrowdedShapes)->ArgNames({"shape", "faces"})->Unit(benchmark::kMillisecond);
BENCHMARK(FaceGraphPlainWalk)->Apply(Shapes)->ArgNames({"shape", "faces"})->Unit(benchmark::kMillisecond);
BENCHMARK(FaceGraphGrouped)->Apply(CrowdedShapes)->ArgNames({"shape", "faces"})->Unit(benchmark::kMillisecond);

} // namespace
