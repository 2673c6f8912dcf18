// splitroutes <file> <all|grid>: splits the planar components of every level of a model
// (a .q3m file, or a ZqTXT text when the name ends in ".txt") by both routes, the plain
// one and the pruned one, each on a copy of the level whose current selection is
// everything ("all") or its named selection "grid" where it has one, and compares the
// levels they leave byte for byte (a test tool). Prints a line per level; exit code 0
// when every level is the same, 1 when one differs, 2 when the file does not load, 3 on
// a wrong command line.
#include "common/LevelBytes.hpp"
#include "common/RouteInputs.hpp"
#include "modeltools/SplitPlanarComponents.hpp"

#include <cstdio>
#include <cstring>
#include <string>

using namespace KorvaneLib;

namespace
{

/// The level after the split by one route, from the level as it was read.
std::string Split(const ObjectData &read, bool grid, bool pruning)
{
  ObjectData level = RouteInputs::Selected(read, grid);
  SplitPlanarComponents(level, {.pruning = pruning});
  return LevelBytes::Of(level);
}

} // namespace

int main(int argc, char **argv)
{
  LODObject model;
  bool grid = false;
  if (int failed = RouteInputs::Open(argc, argv, "splitroutes", model, grid)) return failed;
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
