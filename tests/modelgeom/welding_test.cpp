// Point welding: survivors, masses, flags, selections, collapsing faces, and inputs that
// no cell size can separate.

#include "model/ModelFixtures.hpp"
#include "modellib/tools/Welding.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

namespace
{

using namespace ModelFixtures;

struct MassCase
{
  const char *name;
  float m0, m1;     // masses; both negative: the level has no mass array
  float x, mass;    // survivor's x and mass
};

TEST(Welding, TwoPointsWeldToTheMassWeightedAverage)
{
  const MassCase cases[] = {
    {"no masses: midpoint", -1, -1, 0.0005f, -1},
    {"masses 1 and 3: three quarters towards the heavier", 1, 3, 0.00075f, 4},
    {"masses summing to 0: midpoint", 0, 0, 0.0005f, 0},
  };
  for (const MassCase &c : cases)
  {
    ObjectData level;
    AddPoints(level, {Vector3P(0, 0, 0), Vector3P(0.001f, 0, 0)});
    if (c.m0 >= 0)
    {
      level.Mass().ResizeToOwner();
      level.Mass()[0] = c.m0;
      level.Mass()[1] = c.m1;
    }
    EXPECT_TRUE(MergePoints(level, false, nullptr, 0.01));
    ASSERT_EQ(level.NPoints(), 1) << c.name;
    EXPECT_FLOAT_EQ(level.Point(0).x, c.x) << c.name;
    if (c.mass >= 0)
    {
      EXPECT_FLOAT_EQ(level.Mass()[0], c.mass) << c.name;
    }
  }
}

TEST(Welding, PointsWithOtherFlagsOrTooFarApartStay)
{
  ObjectData level;
  AddPoints(level, {Vector3P(0, 0, 0), Vector3P(0, 0, 0), Vector3P(5, 0, 0), Vector3P(5.1f, 0, 0)});
  level.Point(1).flags = 1;
  MergePoints(level, false, nullptr, 0.01);
  EXPECT_EQ(level.NPoints(), 4);
}

TEST(Welding, OnlySelectedPointsTakePart)
{
  ObjectData level;
  AddPoints(level, {Vector3P(0, 0, 0), Vector3P(0, 0, 0), Vector3P(1, 0, 0), Vector3P(1, 0, 0)});
  level.GetSelection().SetPointWeightByte(2, 255);
  level.GetSelection().SetPointWeightByte(3, 255);
  MergePoints(level, true, nullptr, 0.01);
  EXPECT_EQ(level.NPoints(), 3);
  EXPECT_FLOAT_EQ(level.Point(2).x, 1);
}

TEST(Welding, FacesFollowTheSurvivorAndCollapsedFacesGo)
{
  struct Case
  {
    const char *name;
    Vector3P moved; // point 2's position (the square is 0..3 at the unit corners)
    int faces;
    std::vector<int> points;
  };
  const Case cases[] = {
    {"diagonal corners weld: the quad goes", Vector3P(0, 0, 0), 0, {}},
    {"neighbouring corners weld: a triangle stays", Vector3P(1, 0, 0), 1, {0, 1, 2}},
  };
  for (const Case &c : cases)
  {
    ObjectData level;
    AddPoints(level, {Vector3P(0, 0, 0), Vector3P(1, 0, 0), c.moved, Vector3P(0, 1, 0)});
    AddFace(level, {0, 1, 2, 3});
    level.AddSharpEdge(1, 2);
    MergePoints(level, false, nullptr, 0.01);
    ASSERT_EQ(level.NFaces(), c.faces) << c.name;
    EXPECT_EQ(level.NPoints(), 3) << c.name;
    if (c.faces)
    {
      EXPECT_EQ(FacePoints(level, 0), c.points) << c.name;
    }
  }
}

TEST(Welding, SelectionWeightsAverageAndLockAndHideFollow)
{
  struct Case
  {
    int w0, w1, expected;
  };
  for (Case c : {Case{255, 0, 128}, Case{1, 0, 0}, Case{100, 200, 150}})
  {
    ObjectData level;
    AddPoints(level, {Vector3P(0, 0, 0), Vector3P(0, 0, 0)});
    Selection s(&level);
    s.SetPointWeightByte(0, c.w0);
    s.SetPointWeightByte(1, c.w1);
    level.SaveNamedSelection("s", &s);
    level.GetLocked().SetPointWeightByte(1, 255);
    level.GetHidden().SetPointWeightByte(0, 255);
    MergePoints(level, false, nullptr, 0.01);
    ASSERT_EQ(level.NPoints(), 1);
    EXPECT_EQ(level.GetNamedSelectionByName("s")->PointWeight(0), c.expected) << c.w0 << " " << c.w1;
    EXPECT_EQ(level.GetLocked().PointWeight(0), 255);
    EXPECT_EQ(level.GetHidden().PointWeight(0), 0);
  }
}

TEST(Welding, SurvivorOwnsTheCellAndClustersTakeSeveralPasses)
{
  ObjectData level;
  AddPoints(level, {Vector3P(0.0f, 0, 0), Vector3P(0.002f, 0, 0), Vector3P(0.004f, 0, 0), Vector3P(0.001f, 0, 0)});
  level.GetSelection().SetPointWeightByte(3, 7);
  MergePoints(level, false, nullptr, 0.01);
  ASSERT_EQ(level.NPoints(), 1);
  EXPECT_EQ(level.GetSelection().PointWeight(0), 0); // point 0 survived; the current selection is not merged
}

TEST(Welding, DistanceIsCappedByTheExtentAndZeroWeldsNothing)
{
  ObjectData level;
  AddPoints(level, {Vector3P(0, 0, 0), Vector3P(1, 0, 0)});
  MergePoints(level, false, nullptr, 1.49); // below 1.5 x the diagonal: they weld
  EXPECT_EQ(level.NPoints(), 1);

  // a level without extent: its coincident points still weld
  ObjectData same;
  AddPoints(same, {Vector3P(1, 1, 1), Vector3P(1, 1, 1), Vector3P(1, 1, 1)});
  MergePoints(same, false, nullptr, 0.01);
  EXPECT_EQ(same.NPoints(), 1);

  // a distance beyond 1.5 x the diagonal behaves as that cap
  auto weldedPositions = [](double distance) {
    ObjectData l;
    AddPoints(l, {Vector3P(0, 0, 0), Vector3P(0.3f, 0, 0), Vector3P(1, 0.5f, 0), Vector3P(0.2f, 0.9f, 0.1f)});
    MergePoints(l, false, nullptr, distance);
    std::vector<float> xyz;
    for (int i = 0; i < l.NPoints(); ++i)
      for (int c = 0; c < 3; ++c) xyz.push_back(l.Point(i).Position()[c]);
    return xyz;
  };
  double cap = 1.5 * double(Vector3P(1, 0.9f, 0.1f).Distance(Vector3P(0, 0, 0)));
  EXPECT_EQ(weldedPositions(1000), weldedPositions(cap));

  ObjectData zero;
  AddPoints(zero, {Vector3P(0, 0, 0), Vector3P(0, 0, 0), Vector3P(1, 0, 0)});
  AddFace(zero, {0, 2, 2});
  MergePoints(zero, false, nullptr, 0);
  EXPECT_EQ(zero.NPoints(), 3);
  EXPECT_EQ(zero.NFaces(), 0); // the result step still deletes collapsed faces
}

TEST(Welding, HugeAndNotANumberCoordinatesEnd)
{
  const float nan = std::numeric_limits<float>::quiet_NaN();
  ObjectData level;
  // 200 distinct points whose cell numbers all saturate into one cell, and 200 points
  // that are not numbers: no cell size separates them.
  for (int i = 0; i < 200; ++i) AddPoints(level, {Vector3P(1e30f * (1 + i * 1e-6f), 0, 0), Vector3P(nan, float(i), 0)});
  AddPoints(level, {Vector3P(-1e30f, 1e30f, 0), Vector3P(0, 0, 0), Vector3P(0.001f, 0, 0)});
  auto start = std::chrono::steady_clock::now();
  MergePoints(level, false, nullptr, 0.01);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(seconds, 1.0);
  EXPECT_EQ(level.NPoints(), 402); // only the pair near the origin welds
  int nans = 0;
  for (int i = 0; i < level.NPoints(); ++i) nans += std::isnan(level.Point(i).x);
  EXPECT_EQ(nans, 200);
}

} // namespace
