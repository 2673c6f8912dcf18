// weldroutes <file> <all|grid>: welds the points of every level of a model (a .q3m file,
// or a ZqTXT text when the name ends in ".txt") by both routes, the plain passes over
// every point and the passes that revisit what changed, and compares the levels they
// leave byte for byte (a test tool): mergePoints at 0.5 and at 0.01 of the points of
// the current selection, everything ("all") or the named selection "grid" where the
// level has one; with "all" also shadowLod false and true, their open-point merges by
// the plain routes (every merge one of the whole level, plain welding) and by the fast
// ones. Prints a line per level and weld; exit code 0 when every level is the same, 1
// when one differs, 2 when the file does not load, 3 on a wrong command line.
#include "common/LevelBytes.hpp"
#include "common/RouteInputs.hpp"
#include "modellib/tools/weld/Welding.hpp"
#include "modeltools/ShadowLod.hpp"

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

using namespace KorvaneLib;

namespace
{

/// The level after weld by one route (fast or plain), from the level as it was read.
std::string After(const ObjectData &read, bool grid, bool fast, const std::function<void(ObjectData &, bool)> &weld)
{
  ObjectData level = RouteInputs::Selected(read, grid);
  weld(level, fast);
  return LevelBytes::Of(level);
}

} // namespace

int main(int argc, char **argv)
{
  LODObject model;
  bool grid = false;
  if (int failed = RouteInputs::Open(argc, argv, "weldroutes", model, grid)) return failed;
  struct Weld
  {
    const char *name;
    std::function<void(ObjectData &, bool)> run;
  };
  std::vector<Weld> welds;
  for (double distance : {0.5, 0.01})
    welds.push_back({distance > 0.1 ? "mergePoints 0.5" : "mergePoints 0.01", [distance](ObjectData &level, bool fast) {
                       MergePoints(level, true, nullptr, distance, {.revisit = fast});
                     }});
  if (!grid)
    for (bool split : {false, true})
      welds.push_back({split ? "shadowLod true" : "shadowLod false", [split](ObjectData &level, bool fast) {
                         ShadowLod(level, split, {.groupMerges = fast, .weld = {.revisit = fast}});
                       }});
  int result = 0;
  for (int i = 0; i < model.NLevels(); ++i)
  {
    const ObjectData &level = *model.Level(i);
    for (const Weld &weld : welds)
    {
      const std::string plain = After(level, grid, false, weld.run), fast = After(level, grid, true, weld.run);
      const bool same = !plain.empty() && plain == fast;
      std::printf("level %d (%d faces, %d points), %s: %s\n", i, level.NFaces(), level.NPoints(), weld.name,
                  same ? "the routes leave the same level"
                       : ("they differ from " + LevelBytes::FirstDifference(plain, fast)).c_str());
      if (!same) result = 1;
    }
  }
  return result;
}
