// The model writer refuses what the level block reader would not give back as written,
// names the value and the limit, and leaves the old file whole; at the limits the model
// saves and loads back equal.
#include "ModelFixtures.hpp"
#include "common/TempFolder.hpp"
#include "modellib/FaceT.hpp"
#include "modellib/LevelBlock.hpp"
#include "modellib/LODObject.hpp"
#include "support/files/Pathname.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{

using namespace KorvaneLib;
using namespace ModelFixtures;

// Three levels with a triangle each; the second gets what the case puts in.
void ThreeTriangles(LODObject &model)
{
  model.ChangeResolution(0, 1);
  model.AddLevel(ObjectData(), 2);
  model.AddLevel(ObjectData(), 3);
  for (int i = 0; i < 3; ++i)
  {
    ObjectData &level = *model.Level(i);
    AddPoints(level, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    AddFace(level, {0, 1, 2});
  }
}

void AddPhases(ObjectData &level, std::initializer_list<float> times)
{
  for (float t : times)
  {
    AnimationPhase phase(&level);
    phase.SetTime(t);
    phase.TakePositions(level);
    // The list takes what AddAnimation would refuse: retimed phases get there too.
    ASSERT_TRUE(level.AddAnimation(phase));
  }
}

void Retime(ObjectData &level, int phase, float time)
{
  level.GetAnimation(phase)->SetTime(time);
}

struct Case
{
  const char *name;
  void (*fill)(ObjectData &level); // the second level
  const char *why;                 // empty: saved and loaded back equal
};

const std::string AtLimit(MaxFaceNameLength, 't');
const std::string PastLimit(MaxFaceNameLength + 1, 't');

const Case Cases[] = {
  {"texture at the limit", [](ObjectData &l) { FaceT(l, 0).SetTexture(AtLimit.c_str()); }, ""},
  {"material at the limit", [](ObjectData &l) { FaceT(l, 0).SetMaterial(AtLimit.c_str()); }, ""},
  {"texture past the limit", [](ObjectData &l) { FaceT(l, 0).SetTexture(PastLimit.c_str()); },
   "level 1 (resolution 2): the texture name of face 0 has 9000 characters, more than the 8999 a model file holds"},
  {"material past the limit", [](ObjectData &l) { FaceT(l, 0).SetMaterial(PastLimit.c_str()); },
   "level 1 (resolution 2): the material name of face 0 has 9000 characters, more than the 8999 a model file holds"},
  {"phases the tolerance apart", [](ObjectData &l) { AddPhases(l, {0.5f, 0.6001f, 0.6002f}); }, ""},
  {"phases that are not numbers", [](ObjectData &l) {
     AddPhases(l, {0, 1, 2});
     Retime(l, 1, std::numeric_limits<float>::quiet_NaN());
     Retime(l, 2, std::numeric_limits<float>::quiet_NaN());
   },
   ""},
  {"phases closer than the tolerance", [](ObjectData &l) {
     AddPhases(l, {0.5f, 0.2f, 0.9f});
     Retime(l, 2, 0.50005f);
   },
   "level 1 (resolution 2): animation phases 0 and 2 have the times 0.5 and 0.50005, closer than the 0.0001 within "
   "which a model file takes two phases as one"},
  {"phases of one time", [](ObjectData &l) {
     AddPhases(l, {0, 1, 2});
     Retime(l, 2, 1);
   },
   "level 1 (resolution 2): animation phases 1 and 2 have the times 1 and 1, closer than the 0.0001 within which a "
   "model file takes two phases as one"},
};

TEST(ModelWriterLimits, RefusedOrLoadedBackEqual)
{
  TempFolder folder;
  const std::string old = "old content";
  for (const Case &c : Cases)
  {
    folder.Write("m.q3m", old);
    Pathname path;
    path.SetPathName(folder.Path("m.q3m").c_str());
    LODObject model;
    ThreeTriangles(model);
    c.fill(*model.Level(1));
    RString why;
    int saved = model.Save(path, &why);
    EXPECT_STREQ(why.Data(), c.why) << c.name;
    if (*c.why)
    {
      EXPECT_EQ(saved, -1) << c.name;
      EXPECT_EQ(folder.Read("m.q3m"), old) << c.name;
      continue;
    }
    ASSERT_EQ(saved, 0) << c.name;
    LODObject back;
    ASSERT_EQ(back.Load(path), 0) << c.name;
    // Every name and phase is back, and the model writes the same bytes again.
    const ObjectData &level = *model.Level(1), &read = *back.Level(1);
    EXPECT_STREQ(read.Face(0).texture.Data(), level.Face(0).texture.Data()) << c.name;
    EXPECT_STREQ(read.Face(0).material.Data(), level.Face(0).material.Data()) << c.name;
    EXPECT_EQ(read.NAnimations(), level.NAnimations()) << c.name;
    Pathname again;
    again.SetPathName(folder.Path("again.q3m").c_str());
    ASSERT_EQ(back.Save(again), 0) << c.name;
    EXPECT_EQ(folder.Read("again.q3m"), folder.Read("m.q3m")) << c.name;
  }
}

// The reader's rule for phases: one of two phases within the tolerance is dropped,
// whichever pair, in whatever list order; phases that are not numbers are all kept.
TEST(ModelWriterLimits, MergedPhasesAreThoseTheReaderDrops)
{
  struct Phases
  {
    std::vector<float> times;
    int first, second; // -1: none merged
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Phases cases[] = {
    {{}, -1, -1},
    {{0, 0.0001f, 0.0002f}, -1, -1},
    {{0.3f, 0, 0.30009f}, 0, 2},
    {{nan, nan, 0}, -1, -1},
    {{1, 0.5f, 0.49995f, 2}, 1, 2},
    {{-0.5f, 0.00005f, 0}, 1, 2},
  };
  for (const Phases &c : cases)
  {
    ObjectData level;
    AddPoints(level, {{0, 0, 0}});
    for (size_t i = 0; i < c.times.size(); ++i)
    {
      AnimationPhase phase(&level);
      phase.SetTime(float(i) * 10);
      ASSERT_TRUE(level.AddAnimation(phase));
      Retime(level, int(i), c.times[i]);
    }
    int first = -1, second = -1;
    EXPECT_EQ(FindMergedPhases(level, first, second), c.first >= 0);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(second, c.second);
  }
}

} // namespace
