#include "modellib/ObjectData.hpp"
#include "tests/model/ModelFixtures.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string>

namespace
{

using namespace KorvaneLib;
using namespace ModelFixtures;

// A level of one point with phases at the given times; the phase at time t holds the
// point at x = t.
void AddPhases(ObjectData &level, std::initializer_list<float> times)
{
  if (level.NPoints() == 0) level.ReservePoints(1);
  for (float t : times)
  {
    AnimationPhase phase(&level);
    phase.ResizeToOwner();
    phase[0] = Vector3P(t, 0, 0);
    phase.SetTime(t);
    level.AddAnimation(phase);
  }
}

std::string Times(const ObjectData &level)
{
  std::string s;
  for (int i = 0; i < level.NAnimations(); ++i) s += (i ? " " : "") + std::to_string(level.GetAnimation(i)->GetTime()).substr(0, 3);
  return s;
}

TEST(Animation, LookupByTime)
{
  ObjectData level;
  AddPhases(level, {1.0f, 2.0f});
  const struct
  {
    float t;
    int found, nearest;
  } cases[] = {
    {1.00005f, 0, 0}, {1.0002f, -1, 0}, {0.99995f, 0, 0}, {1.5f, -1, 0}, {1.6f, -1, 1}, {-5.0f, -1, 0},
    {std::numeric_limits<float>::quiet_NaN(), -1, -1},
  };
  for (const auto &c : cases)
  {
    EXPECT_EQ(level.FindAnimation(c.t), c.found) << c.t;
    EXPECT_EQ(level.NearestAnimation(c.t), c.nearest) << c.t;
  }
  ObjectData empty;
  EXPECT_EQ(empty.NearestAnimation(0), -1);
}

// The walk over the list that the lookups answer as: the smallest |time - t| in float,
// the first of equals, nothing at 1e10 or more.
int WalkNearest(const ObjectData &level, float t)
{
  int result = -1;
  float best = 1e10f;
  for (int i = 0; i < level.NAnimations(); ++i)
  {
    float d = std::fabs(level.GetAnimation(i)->GetTime() - t);
    if (d < best) best = d, result = i;
  }
  return result;
}

// The lookups keep the walk's answers through every way the list changes: adds, removals,
// times changed on listed phases, sorting, and phases put in through the raw list (equal
// times, NaN and infinite ones included).
TEST(Animation, LookupsAnswerAsTheWalkThroughEveryChange)
{
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const float times[] = {0, -0.0f, 0.00005f, 0.0001f, 0.00015f, 1, 1.00005f, 1.0001f, 2.5f, -3, 1e11f, nan, inf, -inf};
  uint32_t seed = 12345;
  auto next = [&](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  for (int round = 0; round < 20; ++round)
  {
    ObjectData level;
    level.ReservePoints(1);
    for (int step = 0; step < 200; ++step)
    {
      float t = times[next(std::size(times))];
      switch (next(6))
      {
      case 0:
      case 1:
      {
        AnimationPhase phase(&level);
        phase.SetTime(t);
        level.AddAnimation(phase);
        break;
      }
      case 2:
        if (level.NAnimations() > 0) level.DeleteAnimationAt(int(next(uint32_t(level.NAnimations()))));
        break;
      case 3:
        if (level.NAnimations() > 0) level.GetAnimation(int(next(uint32_t(level.NAnimations()))))->SetTime(t);
        break;
      case 4: level.SortAnimations(); break;
      case 5:
      {
        AnimationPhase phase(&level);
        phase.SetTime(t);
        level.Phases().Add(Ref<AnimationPhase>(new AnimationPhase(phase)));
        break;
      }
      }
      for (float probe : times)
      {
        ASSERT_EQ(level.NearestAnimation(probe), WalkNearest(level, probe)) << round << " " << step << " " << probe;
        int walk = WalkNearest(level, probe);
        int found = walk >= 0 && std::fabs(level.GetAnimation(walk)->GetTime() - probe) < 0.0001f ? walk : -1;
        ASSERT_EQ(level.FindAnimation(probe), found) << round << " " << step << " " << probe;
      }
    }
  }
}

TEST(Animation, AddRefusesNearTimesAndCopiesThePhase)
{
  ObjectData level;
  level.ReservePoints(2);
  AnimationPhase phase(&level); // built empty: the copy is sized to the points
  phase.SetTime(0.0f);
  EXPECT_TRUE(level.AddAnimation(phase));
  EXPECT_TRUE(level.IsDirty());
  phase.SetTime(0.00005f);
  EXPECT_FALSE(level.AddAnimation(phase));
  EXPECT_EQ(level.NAnimations(), 1);
  EXPECT_NE(level.GetAnimation(0), &phase);
  EXPECT_EQ(level.GetAnimation(0)->Size(), 2);
  EXPECT_EQ((*level.GetAnimation(0))[1].X(), 0.0f);
}

TEST(Animation, SortingAndDeletingFollowTheActivePhase)
{
  struct Case
  {
    std::initializer_list<float> times;
    int active;       // active index before
    const char *op;   // "sort" or a time to delete
    bool result;
    const char *after;
    int activeAfter;
  };
  const Case cases[] = {
    {{2, 1, 3}, -1, "sort", true, "1.0 2.0 3.0", -1},
    {{1, 2, 3}, -1, "sort", false, "1.0 2.0 3.0", -1},
    {{5, 3}, 0, "sort", true, "3.0 5.0", 1},
    {{2, 1, 3}, 1, "sort", true, "1.0 2.0 3.0", 0},
    {{1}, 0, "sort", false, "1.0", 0},
    {{1, 2, 3}, 2, "1", true, "2.0 3.0", 1},
    {{1, 2, 3}, 1, "2", true, "1.0 3.0", -1},
    {{1, 2, 3}, 0, "3", true, "1.0 2.0", 0},
    {{1, 2, 3}, 0, "4", false, "1.0 2.0 3.0", 0},
  };
  for (const Case &c : cases)
  {
    ObjectData level;
    AddPhases(level, c.times);
    level.UseAnimation(c.active);
    level.SetDirty(false);
    std::string op = c.op;
    bool result = op == "sort" ? level.SortAnimations() : level.DeleteAnimation(std::stof(op));
    EXPECT_EQ(result, c.result) << op;
    EXPECT_EQ(Times(level), c.after) << op;
    EXPECT_EQ(level.CurrentAnimation(), c.activeAfter) << op;
    if (op != "sort")
    {
      EXPECT_EQ(level.IsDirty(), c.result) << op;
    }
  }
}

TEST(Animation, SortIsATotalOrderWithNaNTimes)
{
  // phases can carry any time (a damaged file, a script): NaN sorts last, and the active
  // phase stays the same object
  const float nan = std::numeric_limits<float>::quiet_NaN();
  ObjectData level;
  level.ReservePoints(1);
  for (float t : {nan, 3.0f, nan, 1.0f, 2.0f})
  {
    AnimationPhase phase(&level);
    phase.ResizeToOwner();
    phase.SetTime(t);
    level.Phases().Add(Ref<AnimationPhase>(new AnimationPhase(phase)));
  }
  level.UseAnimation(0);
  const AnimationPhase *active = level.GetAnimation(0);
  EXPECT_TRUE(level.SortAnimations());
  EXPECT_EQ(level.GetAnimation(0)->GetTime(), 1.0f);
  EXPECT_EQ(level.GetAnimation(2)->GetTime(), 3.0f);
  EXPECT_TRUE(std::isnan(level.GetAnimation(3)->GetTime()));
  EXPECT_TRUE(std::isnan(level.GetAnimation(4)->GetTime()));
  EXPECT_EQ(level.GetAnimation(level.CurrentAnimation()), active);
  EXPECT_FALSE(level.SortAnimations());
}

TEST(Animation, SwitchingPhasesKeepsPointEdits)
{
  ObjectData level;
  AddPhases(level, {0.0f, 1.0f});
  level.UseAnimation(0);
  EXPECT_EQ(level.Point(0).x, 0.0f);
  level.Point(0).y = 7; // an edit while phase 0 shows
  level.UseAnimation(1);
  EXPECT_EQ(level.Point(0).x, 1.0f);
  EXPECT_EQ(level.Point(0).y, 0.0f);
  EXPECT_EQ((*level.GetAnimation(0))[0].Y(), 7.0f);
  level.Point(0).z = 5;
  level.DeleteAllAnimations(); // the points keep the shape they showed
  EXPECT_EQ(level.NAnimations(), 0);
  EXPECT_EQ(level.CurrentAnimation(), -1);
  EXPECT_EQ(level.Point(0).z, 5.0f);
  EXPECT_EQ(level.Point(0).x, 1.0f);
}

TEST(Animation, GivingPositionsOutsideAPhaseMakesTheLevelDirty)
{
  ObjectData level;
  AddPhases(level, {0.5f});
  level.SetDirty(false);
  level.UseAnimation(0); // no active phase before: the points change
  EXPECT_TRUE(level.IsDirty());
  level.SetDirty(false);
  level.RedefineAnimation(0);
  EXPECT_TRUE(level.IsDirty());
  EXPECT_EQ(level.CurrentAnimation(), 0);
}

} // namespace
