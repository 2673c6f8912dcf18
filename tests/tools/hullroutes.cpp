// hullroutes <file> <all|grid>: replaces the components of every level of a model (a .q3m
// file, or a ZqTXT text when the name ends in ".txt") by their convex hulls
// (compoconvexhull) by the thinning's two routes to the pair of corners a corner lies
// between, every pair tried and buckets of the directions (each for every corner, and the
// default, which takes the buckets for corners of many neighbours), and compares the
// levels they leave, and the messages they log, byte for byte (a test tool). The selection does not matter to the command; "grid"
// is taken for the command line's sake. Prints a line per level and route; exit code 0
// when every level is the same, 1 when one differs, 2 when the file does not load, 3 on a
// wrong command line.
#include "common/LevelBytes.hpp"
#include "common/MessageCapture.hpp"
#include "common/RouteInputs.hpp"
#include "modellib/tools/Topology.hpp"

#include <cstdio>
#include <string>

using namespace KorvaneLib;

namespace
{

/// The level after compoconvexhull by the route, with the messages it logged, from the
/// level as it was read.
std::string After(const ObjectData &read, bool grid, const ConvexHullOptions &options)
{
  ObjectData level = RouteInputs::Selected(read, grid);
  MessageCapture messages;
  ComponentsConvexHull(level, options);
  std::string bytes = LevelBytes::Of(level);
  for (const MessageCapture::Line &line : messages.lines) bytes += "\n" + line.kind + ": " + line.text;
  return bytes;
}

} // namespace

int main(int argc, char **argv)
{
  LODObject model;
  bool grid = false;
  if (int failed = RouteInputs::Open(argc, argv, "hullroutes", model, grid)) return failed;
  struct Route
  {
    const char *name;
    ConvexHullOptions options;
  };
  const Route routes[] = {{"the default", {}}, {"buckets of directions", {.thinningBucketsAbove = 0}}};
  int result = 0;
  for (int i = 0; i < model.NLevels(); ++i)
  {
    const ObjectData &level = *model.Level(i);
    const std::string inOrder = After(level, grid, {.thinningBucketsAbove = 1 << 30});
    for (const Route &route : routes)
    {
      const std::string other = After(level, grid, route.options);
      const bool same = !inOrder.empty() && other == inOrder;
      std::printf("level %d (%d faces, %d points), %s: %s\n", i, level.NFaces(), level.NPoints(), route.name,
                  same ? "the same level as every pair tried"
                       : ("they differ from " + LevelBytes::FirstDifference(inOrder, other)).c_str());
      if (!same) result = 1;
    }
  }
  return result;
}
