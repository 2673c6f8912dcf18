// Reading and writing a text model of a million faces (a textured grid of quads, about
// 60 MB as ZqTXT), beside tinyobjloader reading the same mesh as an OBJ file: the ZqTXT
// reader should stay within a small factor of a dedicated OBJ reader.

#include "modellib/FaceT.hpp"
#include "modeltools/ZqTXT.hpp"

#include <benchmark/benchmark.h>
#include <tiny_obj_loader.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{

using namespace KorvaneLib;

// With 1000 the grid has 1,001 points a side, 1,002,001 points and 1,000,000 quads; both readers'
// checks count faces against Cells * Cells.
constexpr int Cells = 1000; // Cells x Cells quads

// Writes one grid twice, as OBJ text line by line and as ZqTXT through the exporter, so both
// readers parse the same mesh.
struct Files
{
  std::string folder, zqtxt, obj, out;
  Files()
  {
    folder = (std::filesystem::temp_directory_path() / "vexa_zqtxt_bench").string();
    std::filesystem::create_directories(folder);
    zqtxt = folder + "/grid.txt";
    obj = folder + "/grid.obj";
    out = folder + "/out.txt";
    LODObject model(1.0f);
    ObjectData &level = *model.Active();
    const int side = Cells + 1;
    level.ReservePoints(side * side);
    // The height repeats through seven steps: x = 3, y = 4 gives 12 % 7 = 5, so 0.05.
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x)
        level.Point(y * side + x).SetPosition(Vector3P(float(x) * 0.01f, float((x * y) % 7) * 0.01f, float(y) * 0.01f));
    level.ReserveFaces(Cells * Cells);
    std::ofstream o(obj, std::ios::binary);
    for (int i = 0; i < level.NPoints(); ++i)
    {
      const ObjPoint &p = level.Point(i);
      o << "v " << p.x << ' ' << p.y << ' ' << p.z << '\n';
    }
    // Every quad shares these four: corner k names entry k + 1, which holds the same pair that
    // SetUV gives corner k below.
    o << "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n";
    int f = 0;
    for (int y = 0; y < Cells; ++y)
      for (int x = 0; x < Cells; ++x, ++f)
      {
        // The corners run round the quad: x = 2, y = 1 gives 1003, 1004, 2005, 2004.
        int c[4] = {y * side + x, y * side + x + 1, (y + 1) * side + x + 1, (y + 1) * side + x};
        FaceT face(level, f);
        face.SetN(4);
        o << "f";
        for (int k = 0; k < 4; ++k)
        {
          face.SetPoint(k, c[k]);
          face.SetUV(k, float(k == 1 || k == 2), float(k >= 2));
          // OBJ indices count from one, the level's points from zero.
          o << ' ' << c[k] + 1 << '/' << k + 1;
        }
        o << '\n';
        face.SetTexture("data\\grid_co.paa");
      }
    CZqTXTExport().Export(CZqTXTExport::ModeEdges, zqtxt.c_str(), model);
  }
  ~Files() { std::filesystem::remove_all(folder); }
};

const Files &TheFiles()
{
  // Built on the first call, which each benchmark makes before its loop, so writing the files is
  // not timed; the folder goes at program exit.
  static Files files;
  return files;
}

void BM_ZqTXTImport(benchmark::State &state)
{
  const Files &files = TheFiles();
  for (auto _ : state)
  {
    // The model lives inside the loop, so building and freeing it count in the time.
    LODObject model;
    CZqTXTImportDefault reader;
    reader.SetSortFaces(true);
    reader.Import(files.zqtxt.c_str(), model);
    if (reader.Failed() || model.Level(0)->NFaces() != Cells * Cells) state.SkipWithError("import failed");
  }
  // Each reader's rate counts its own file's bytes, so compare the readers by time, not by bytes
  // per second.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(files.zqtxt)));
}
BENCHMARK(BM_ZqTXTImport)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ZqTXTExport(benchmark::State &state)
{
  const Files &files = TheFiles();
  LODObject model;
  CZqTXTImportDefault reader;
  reader.Import(files.zqtxt.c_str(), model);
  for (auto _ : state)
    if (!CZqTXTExport().Export(CZqTXTExport::ModeEdges, files.out.c_str(), model)) state.SkipWithError("export failed");
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(files.zqtxt)));
}
BENCHMARK(BM_ZqTXTExport)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TinyObjLoad(benchmark::State &state)
{
  const Files &files = TheFiles();
  for (auto _ : state)
  {
    tinyobj::ObjReaderConfig config;
    // Quads must stay whole: split into triangles they would give 2,000,000 faces and fail the
    // check below.
    config.triangulate = false;
    tinyobj::ObjReader reader;
    if (!reader.ParseFromFile(files.obj, config) || reader.GetShapes().empty() ||
        reader.GetShapes()[0].mesh.num_face_vertices.size() != size_t(Cells) * Cells)
      state.SkipWithError("OBJ load failed");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(files.obj)));
}
BENCHMARK(BM_TinyObjLoad)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
