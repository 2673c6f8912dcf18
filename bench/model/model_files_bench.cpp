// Loading and saving a large model file (three levels, about 2.1 million faces, some
// 190 MB), beside reading the same file with `cat`: the reader and the writer should
// stay within a small factor of the time the bytes alone take.

#include "modellib/LODObject.hpp"
#include "support/files/Pathname.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace
{

using namespace KorvaneLib;

// A grid of cells x cells, as quads or as two triangles per cell, textured.
void Grid(ObjectData &level, int cells, bool triangles)
{
  const int side = cells + 1;
  level.ReservePoints(side * side);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) level.Point(y * side + x).SetPosition(Vector3P(float(x), float((x * y) % 7), float(y)));
  level.AddNormal(Vector3P(0, 1, 0));
  int first = level.ReserveFaces(cells * cells * (triangles ? 2 : 1));
  ObjUVSet &uv = *level.GetUVSet(0);
  uv.Resize();
  RStringB texture("data\\terrain_co.paa"), material("data\\terrain.rvmat");
  int f = first;
  for (int y = 0; y < cells; ++y)
    for (int x = 0; x < cells; ++x)
    {
      int c[4] = {y * side + x, y * side + x + 1, (y + 1) * side + x + 1, (y + 1) * side + x};
      const int quads[1][4] = {{0, 1, 2, 3}}, tris[2][4] = {{0, 1, 2, 0}, {0, 2, 3, 0}};
      for (int t = 0; t < (triangles ? 2 : 1); ++t, ++f)
      {
        ObjFace &face = level.Face(f);
        face.n = triangles ? 3 : 4;
        for (int k = 0; k < face.n; ++k)
        {
          int corner = triangles ? tris[t][k] : quads[0][k];
          face.vs[k].point = c[corner];
          uv.Set(k, f, UVPair{float(corner & 1), float(corner >> 1)});
        }
        face.texture = texture;
        face.material = material;
      }
    }
}

struct LargeFile
{
  std::string path;
  LargeFile()
  {
    path = (std::filesystem::temp_directory_path() / "vexa_model_bench.q3m").string();
    LODObject model(1);
    Grid(*model.Level(0), 1000, false);
    ObjectData triangles;
    Grid(triangles, 707, true);
    model.AddLevel(triangles, 2);
    ObjectData geometry;
    Grid(geometry, 316, false);
    model.AddLevel(geometry, 1e13f);
    Pathname p;
    p.SetPathName(path.c_str());
    if (model.Save(p) != 0) std::abort();
  }
  ~LargeFile() { std::remove(path.c_str()); }
};

const LargeFile &File()
{
  static LargeFile file;
  return file;
}

void LoadModel(benchmark::State &state)
{
  Pathname p;
  p.SetPathName(File().path.c_str());
  for (auto _ : state)
  {
    auto model = std::make_unique<LODObject>();
    if (model->Load(p) != 0) state.SkipWithError("load failed");
    // Freeing is timed on its own (FreeModel).
    state.PauseTiming();
    model.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(File().path)));
}

// Freeing a loaded model: every face lets go of its texture and material names.
void FreeModel(benchmark::State &state)
{
  Pathname p;
  p.SetPathName(File().path.c_str());
  for (auto _ : state)
  {
    state.PauseTiming();
    auto model = std::make_unique<LODObject>();
    if (model->Load(p) != 0) state.SkipWithError("load failed");
    state.ResumeTiming();
    model.reset();
  }
}

void SaveModel(benchmark::State &state)
{
  Pathname in, out;
  in.SetPathName(File().path.c_str());
  std::string target = File().path + ".saved";
  out.SetPathName(target.c_str());
  LODObject model;
  if (model.Load(in) != 0) state.SkipWithError("load failed");
  for (auto _ : state)
    if (model.Save(out) != 0) state.SkipWithError("save failed");
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(target)));
  std::remove(target.c_str());
}

void CatFile(benchmark::State &state)
{
  std::string command = "cat '" + File().path + "' > /dev/null";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("cat failed");
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(File().path)));
}

BENCHMARK(LoadModel)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(FreeModel)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(SaveModel)->Unit(benchmark::kMillisecond)->Iterations(3);
// cat runs as a child: its time is wall-clock time, not this process's CPU time.
BENCHMARK(CatFile)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
