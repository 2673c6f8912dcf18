// Halving, mirroring and normalising the phase times of a level.
#include "modellib/tools/AnimationTools.hpp"
#include "tests/model/ModelFixtures.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

using namespace KorvaneLib;

/// A level of one point with a phase per time; the point's x in phase i is i, so a
/// phase can be told by its position.
void AddPhases(ObjectData &level, const std::vector<float> &times)
{
  if (level.NPoints() == 0) level.ReservePoints(1);
  for (size_t i = 0; i < times.size(); ++i)
  {
    AnimationPhase phase(&level);
    phase.ResizeToOwner();
    phase[0] = Vector3P(float(i), 0, 0);
    phase.SetTime(times[i]);
    ASSERT_TRUE(level.AddAnimation(phase));
  }
}

std::vector<int> Origins(const ObjectData &level)
{
  std::vector<int> r;
  for (int i = 0; i < level.NAnimations(); ++i) r.push_back(int((*level.GetAnimation(i))[0].X()));
  return r;
}

std::vector<float> Times(const ObjectData &level)
{
  std::vector<float> r;
  for (int i = 0; i < level.NAnimations(); ++i) r.push_back(level.GetAnimation(i)->GetTime());
  return r;
}

TEST(HalfRate, KeepsTheReferenceAndEveryOtherLaterPhase)
{
  struct Case
  {
    int phases;
    std::vector<int> kept;
  };
  const Case cases[] = {
    {0, {}}, {1, {0}}, {2, {0, 1}}, {3, {0, 1}}, {4, {0, 1, 3}}, {8, {0, 1, 3, 5, 7}}, {9, {0, 1, 3, 5, 7}},
  };
  for (const Case &c : cases)
  {
    ObjectData level;
    std::vector<float> times;
    for (int i = 0; i < c.phases; ++i) times.push_back(float(i) / 8);
    AddPhases(level, times);
    halfrateanim(level);
    EXPECT_EQ(Origins(level), c.kept) << c.phases << " phases";
  }
}

TEST(HalfRate, ActivePhaseFollowsOrIsDropped)
{
  struct Case
  {
    int active;
    int expected;
  };
  // Of 0..7 the phases 0, 1, 3, 5, 7 stay, at positions 0 to 4.
  const Case cases[] = {{-1, -1}, {0, 0}, {1, 1}, {2, -1}, {3, 2}, {4, -1}, {7, 4}};
  for (const Case &c : cases)
  {
    ObjectData level;
    AddPhases(level, {0, 0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.75f, 0.875f});
    level.UseAnimation(c.active);
    halfrateanim(level);
    EXPECT_EQ(level.CurrentAnimation(), c.expected) << "active " << c.active;
  }
}

TEST(Mirror, ReversesTheFramesAndLeavesTheReference)
{
  ObjectData level;
  AddPhases(level, {-0.5f, 0, 0.5f, 1});
  mirroranim(level);
  // Sorted: the reference, then the former last frame first.
  EXPECT_EQ(Origins(level), (std::vector<int>{0, 3, 2, 1}));
  std::vector<float> times = Times(level);
  EXPECT_EQ(times[0], -0.5f);
  EXPECT_NEAR(times[1], 0.0f, 1e-6); // (1 - 1/3) - 2 x 1/3 in float arithmetic
  EXPECT_NEAR(times[2], 1.0f / 3, 1e-6);
  EXPECT_NEAR(times[3], 2.0f / 3, 1e-6);
}

TEST(Mirror, TimesThatAreNotNumbersAreNoFrames)
{
  const float nan = std::nanf("");
  ObjectData level;
  AddPhases(level, {-0.5f, nan, 0, 1});
  mirroranim(level);
  // Two frames: times 1/2 and 0; the NaN phase sorts last and keeps its time.
  EXPECT_EQ(Origins(level), (std::vector<int>{0, 3, 2, 1}));
  std::vector<float> times = Times(level);
  EXPECT_EQ(times[1], 0.0f);
  EXPECT_EQ(times[2], 0.5f);
  EXPECT_TRUE(std::isnan(times[3]));

  ObjectData other;
  AddPhases(other, {nan, 0.2f, 0.9f});
  NormalizeAnimation(other);
  times = Times(other);
  EXPECT_TRUE(std::isnan(times[0]));
  EXPECT_EQ(times[1], 0.0f);
  EXPECT_EQ(times[2], 1.0f);
}

TEST(Normalize, SpreadsTheFramesOverZeroToOneInListOrder)
{
  struct Case
  {
    std::vector<float> times;
    std::vector<float> expected;
  };
  const Case cases[] = {
    {{-0.5f, 0.2f, 0.3f, 0.9f}, {-0.5f, 0, 0.5f, 1}},
    {{-0.5f, 0.9f, 0.2f}, {-0.5f, 0, 1}}, // list order, not time order
    {{-0.5f, 0.7f}, {-0.5f, 0}},           // one frame starts the animation
    {{-0.5f}, {-0.5f}},
    {{-0.0005f, 3}, {0, 1}}, // just above the frame limit is a frame
  };
  for (const Case &c : cases)
  {
    ObjectData level;
    AddPhases(level, c.times);
    NormalizeAnimation(level);
    EXPECT_EQ(Times(level), c.expected);
  }
}

} // namespace
