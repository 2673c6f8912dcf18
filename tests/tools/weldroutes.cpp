// weldroutes <file> <all|grid>: welds the points of every level of a model (a .q3m file,
// or a ZqTXT text when the name ends in ".txt") by the plain passes over every point, by
// the passes that revisit what changed where that costs less (as the commands weld), by
// passes that always revisit, by passes that take every route in a fixed irregular turn
// and by passes that bin only the points that may act (every cell of two points and more
// whose cell stays a crowd), and compares the levels they leave byte for byte (a test
// tool): mergePoints at
// 0.5, at 0.01 and at 1000 (every point into one) of the points of the current
// selection, everything ("all") or the named selection "grid" where the level has one; with "all" also shadowLod false and true, their open-point merges by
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

/// The routes: the plain passes (every point binned in every pass), the chosen ones,
/// always revisiting, in turns (the last three leaving out the points alone), and every
/// pass binning only the points that may act.
const char *const RouteNames[] = {"plain", "chosen", "revisiting", "in turns", "crowds"};

WeldOptions Route(int route)
{
  using enum WeldOptions::Revisiting;
  using Crowds = WeldOptions::Crowds;
  return {.revisit = route > 0 && route < 4,
          .which = route == 1 ? ByCost : route == 2 ? Always : InTurns,
          .skipAlone = route > 0,
          .crowds = route == 0 ? Crowds::Never : route == 4 ? Crowds::Always : Crowds::ByCost};
}

/// The level after weld by one route, from the level as it was read.
std::string After(const ObjectData &read, bool grid, int route, const std::function<void(ObjectData &, int)> &weld)
{
  ObjectData level = RouteInputs::Selected(read, grid);
  weld(level, route);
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
    std::function<void(ObjectData &, int)> run;
  };
  std::vector<Weld> welds;
  for (double distance : {0.5, 0.01, 1000.0})
    welds.push_back({distance > 1 ? "mergePoints 1000" : distance > 0.1 ? "mergePoints 0.5" : "mergePoints 0.01",
                     [distance](ObjectData &level, int route) {
                       MergePoints(level, true, nullptr, distance, Route(route));
                     }});
  if (!grid)
    for (bool split : {false, true})
      welds.push_back({split ? "shadowLod true" : "shadowLod false", [split](ObjectData &level, int route) {
                         ShadowLod(level, split, {.groupMerges = route > 0, .weld = Route(route)});
                       }});
  int result = 0;
  for (int i = 0; i < model.NLevels(); ++i)
  {
    const ObjectData &level = *model.Level(i);
    for (const Weld &weld : welds)
    {
      const std::string plain = After(level, grid, 0, weld.run);
      for (int route : {1, 2, 3, 4})
      {
        const std::string other = After(level, grid, route, weld.run);
        const bool same = !plain.empty() && plain == other;
        std::printf("level %d (%d faces, %d points), %s, %s: %s\n", i, level.NFaces(), level.NPoints(), weld.name,
                    RouteNames[route],
                    same ? "the same level as the plain passes"
                         : ("they differ from " + LevelBytes::FirstDifference(plain, other)).c_str());
        if (!same) result = 1;
      }
    }
  }
  return result;
}
