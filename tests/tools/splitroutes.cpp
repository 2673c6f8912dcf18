// splitroutes <file> <all|grid>: splits the planar components of every level of a model
// (a .q3m file, or a ZqTXT text when the name ends in ".txt") by both routes, the plain
// one and the pruned one, each on a copy of the level whose current selection is
// everything ("all") or its named selection "grid" where it has one, and compares the
// levels they leave byte for byte (a test tool). Prints a line per level; exit code 0
// when every level is the same, 1 when one differs, 2 when the file does not load, 3 on
// a wrong command line.
#include "common/LevelBytes.hpp"
#include "modellib/LODObject.hpp"
#include "modeltools/SplitPlanarComponents.hpp"
#include "modeltools/ZqTXT.hpp"
#include "support/files/Pathname.hpp"

#include <cstdio>
#include <cstring>
#include <string>

using namespace KorvaneLib;

namespace
{

bool Load(const char *file, LODObject &model)
{
  const size_t length = std::strlen(file);
  if (length > 4 && std::strcmp(file + length - 4, ".txt") == 0)
  {
    CZqTXTImportDefault reader;
    reader.SetSortFaces(true); // as importZqTXT reads
    reader.Import(file, model);
    return !reader.Failed();
  }
  Pathname in;
  in.SetPathName(file);
  return model.Load(in) == 0;
}

/// The level after the split by one route, from the level as it was read.
std::string Split(const ObjectData &read, bool grid, bool pruning)
{
  ObjectData level(read);
  const NamedSelection *named = grid ? level.GetNamedSelectionByName("grid") : nullptr;
  if (named) level.UseSelection(0, *named);
  else
  {
    level.GetSelection().Validate();
    level.GetSelection().SelectAll();
  }
  SplitPlanarComponents(level, {.pruning = pruning});
  return LevelBytes::Of(level);
}

} // namespace

int main(int argc, char **argv)
{
  if (argc != 3 || (std::strcmp(argv[2], "all") != 0 && std::strcmp(argv[2], "grid") != 0))
  {
    std::fprintf(stderr, "usage: splitroutes <file> <all|grid>\n");
    return 3;
  }
  LODObject model;
  if (!Load(argv[1], model))
  {
    std::fprintf(stderr, "cannot load %s\n", argv[1]);
    return 2;
  }
  const bool grid = std::strcmp(argv[2], "grid") == 0;
  int result = 0;
  for (int i = 0; i < model.NLevels(); ++i)
  {
    const ObjectData &level = *model.Level(i);
    const std::string plain = Split(level, grid, false), pruned = Split(level, grid, true);
    const bool same = !plain.empty() && plain == pruned;
    std::printf("level %d (%d faces, %d points): %s\n", i, level.NFaces(), level.NPoints(),
                same ? "the routes leave the same level" : ("they differ from " + LevelBytes::FirstDifference(plain, pruned)).c_str());
    if (!same) result = 1;
  }
  return result;
}
