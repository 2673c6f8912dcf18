// weldrun <file> <distance> <plain|chosen|revisiting>: welds every point of the first
// level of a model (a .q3m file, or a ZqTXT text when the name ends in ".txt") at the
// distance by one route (plain: every point binned in every pass), as
// "_s mergePoints <distance>" does on a selection of everything, and prints the points left and the CPU seconds of the welding alone. Timed
// from outside (/usr/bin/time -v), its peak memory compares the routes' (the import is the
// same for each); bench/run-weldroutes.sh runs it on the welding's kinds of level.
#include "common/RouteInputs.hpp"
#include "modellib/tools/weld/Welding.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

using namespace KorvaneLib;

int main(int argc, char **argv)
{
  const char *const routes[] = {"plain", "chosen", "revisiting"};
  int route = -1;
  for (int r = 0; r < 3 && argc == 4; ++r)
    if (std::strcmp(argv[3], routes[r]) == 0) route = r;
  if (route < 0)
  {
    std::fprintf(stderr, "usage: weldrun <file> <distance> <plain|chosen|revisiting>\n");
    return 3;
  }
  LODObject model;
  if (!RouteInputs::Load(argv[1], model) || model.NLevels() < 1)
  {
    std::fprintf(stderr, "cannot load %s\n", argv[1]);
    return 2;
  }
  ObjectData &level = *model.Level(0);
  const WeldOptions options{.revisit = route > 0,
                            .which = route == 2 ? WeldOptions::Revisiting::Always : WeldOptions::Revisiting::ByCost,
                            .skipAlone = route > 0,
                            .crowds = route > 0 ? WeldOptions::Crowds::ByCost : WeldOptions::Crowds::Never};
  const std::clock_t start = std::clock();
  MergePoints(level, false, nullptr, std::atof(argv[2]), options);
  const double seconds = double(std::clock() - start) / CLOCKS_PER_SEC;
  std::printf("%d points left, %.3f s\n", level.NPoints(), seconds);
  return 0;
}
