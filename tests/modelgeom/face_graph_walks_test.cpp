// The walks over the face graph leave, with its crowded edges held once as groups, the
// level that they leave over the lists written out (FaceGraphRoute::Plain), byte for
// byte: on random small levels crowded with copies, hinges and faces that repeat a
// point (CrowdedLevels.hpp).

#include "CrowdedLevels.hpp"
#include "GeomFixtures.hpp"
#include "common/LevelBytes.hpp"
#include "modellib/FaceT.hpp"
#include "modellib/tools/PolygonRegions.hpp"
#include "modellib/tools/Topology.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace
{

using namespace KorvaneLib;

// Runs the tool by both routes on copies of rounds of random levels, and requires the
// same level from both; the rounds whose level has groups, and those where the tool
// changed the level, are counted.
void BothRoutesLeaveOneLevel(const char *tool, uint32_t seed,
                             const std::function<void(ObjectData &, FaceGraphRoute)> &run, int changes = 30)
{
  CrowdedLevels::Generator random(seed);
  int grouped = 0, changed = 0;
  for (int round = 0; round < 120; ++round)
  {
    ObjectData read;
    random.Make(read, 160, round % 3 == 0);
    grouped += CrowdedLevels::Generator::Grouped(read);
    ObjectData untouched(read);
    const std::string before = LevelBytes::Of(untouched);
    std::string bytes[2];
    for (const FaceGraphRoute route : {FaceGraphRoute::Grouped, FaceGraphRoute::Plain})
    {
      ObjectData level(read);
      run(level, route);
      bytes[int(route)] = LevelBytes::Of(level);
    }
    ASSERT_FALSE(bytes[1].empty()) << tool << ", round " << round;
    ASSERT_TRUE(bytes[0] == bytes[1]) << tool << ", round " << round << ", from "
                                      << LevelBytes::FirstDifference(bytes[1], bytes[0]);
    changed += bytes[0] != before;
  }
  EXPECT_GT(grouped, 60) << tool;
  EXPECT_GE(changed, changes) << tool;
}

TEST(FaceGraphWalks, AutoSharp)
{
  for (const float degrees : {1.f, 30.f, 100.f})
    BothRoutesLeaveOneLevel("autosharp", 11, [&](ObjectData &level, FaceGraphRoute route) {
      AutoSharp(level, degrees * 3.1415927f / 180, route);
    });
}

TEST(FaceGraphWalks, ConcaveEdges)
{
  BothRoutesLeaveOneLevel("checkconvexity", 12,
                          [](ObjectData &level, FaceGraphRoute route) { CheckConvexity(level, route); });
}

TEST(FaceGraphWalks, SharpEdgesFromSmoothGroups)
{
  // masks of few bits, so that some pairs share none (and of two values, so that many
  // faces of one edge have one mask); the levels with a face that repeats a point take
  // the walk over the graph by either route
  for (const int values : {8, 2})
    BothRoutesLeaveOneLevel("smoothing groups", 13, [&](ObjectData &level, FaceGraphRoute route) {
      std::vector<int> bits(size_t(level.NFaces()));
      CrowdedLevels::Generator masks(uint32_t(level.NFaces()) * 7919u + uint32_t(level.NPoints()));
      for (int &b : bits) b = masks.Next(values);
      SharpEdgesFromSmoothGroups(level, bits.data(), route);
    });
}

TEST(FaceGraphWalks, SharpEdgesFromNormals)
{
  BothRoutesLeaveOneLevel("normals", 14, [](ObjectData &level, FaceGraphRoute route) {
    level.RecalcNormals(); // the normals split at the sharp edges: some pairs differ
    SharpEdgesFromNormals(level, route);
  });
}

TEST(FaceGraphWalks, PolygonTools)
{
  BothRoutesLeaveOneLevel("selectDoublePoly", 15, [](ObjectData &level, FaceGraphRoute route) {
    Selection out(&level);
    SelectDoublePolygons(level, out, nullptr, route);
    level.UseSelection(0, out);
  });
  BothRoutesLeaveOneLevel("simplifyPoly", 16,
                          [](ObjectData &level, FaceGraphRoute route) { RetesellatePolygons(level, route); });
  BothRoutesLeaveOneLevel(
    "UVFromPoly", 17, [](ObjectData &level, FaceGraphRoute route) { ShiftUVFromPolygons(level, route); }, 15);
}

// The regions in a pair are those of the pairs listed, on the same crowded levels and
// on n copies of one region.
TEST(FaceGraphWalks, RegionsInPairsAreThoseOfThePairs)
{
  CrowdedLevels::Generator random(18);
  for (int round = 0; round < 120; ++round)
  {
    ObjectData level;
    random.Make(level);
    AutoArray<PolygonRegion> regions;
    DoublePolygonRegions(level, level.GetSelection(), regions);
    std::vector<uint8_t> expected(size_t(regions.Size()), 0);
    for (auto [a, b] : DoubleRegionPairs(regions)) expected[size_t(a)] = expected[size_t(b)] = 1;
    ASSERT_EQ(RegionsInPairs(regions), expected) << "round " << round;
  }
  AutoArray<PolygonRegion> copies;
  for (int k = 0; k < 1000; ++k)
  {
    PolygonRegion &region = copies.Append();
    for (int p : {4, 7, 9}) region.points.Add(p);
  }
  EXPECT_EQ(RegionsInPairs(copies), std::vector<uint8_t>(1000, 1));
}

} // namespace
