// The merge of placed models: which source level feeds which target level, the kept
// part, the texture renames and the transform, and the renames on their own.
#include "common/TempFolder.hpp"
#include "modellib/FaceT.hpp"
#include "modellib/LODObject.hpp"
#include "modeltools/ProxyMerge.hpp"
#include "model/ModelFixtures.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace
{

using namespace KorvaneLib;
using namespace ModelFixtures;

// A vector of floats lets one EXPECT_EQ compare all three coordinates. The comparison is exact,
// which suits the small whole numbers used here.
std::vector<float> Coordinates(const Vector3P &p)
{
  return {p.X(), p.Y(), p.Z()};
}

TEST(MatchSourceLevel, FinestLevelNotFinerThanTheTargetAndSpecialLevelsExactly)
{
  // The constructor already makes a level at 1, so adding 1 again gives the equal pair at indexes
  // 2 and 3.
  LODObject model(1);
  for (float r : {-5.0f, -2.0f, 1.0f, 3.0f, 10000.0f, 1e13f}) model.AddLevel(ObjectData(), r);
  // Levels by index: -5, -2, 1, 1 (the second one), 3, 10000, 1e13.
  ASSERT_EQ(model.NLevels(), 7);
  struct Case
  {
    float r;
    int level;
  };
  // An ordinary resolution takes the level of its own sign with the largest size not above its
  // own, and the first of equal ones: 2 gives index 2, not 3, and -3 gives the -2 level. 0.5 and
  // -1 lie below the smallest level of their sign and find none. In the cases from 10000 in size
  // only an equal level counts: 10001 finds nothing although 10000 is there, and -10000 does not
  // fall back to -5 as -9999 does.
  const Case cases[] = {
    {1, 2},      {2, 2},       {3, 4},        {999, 4},     {0.5f, -1},    {-1, -1},   {-2, 1},
    {-3, 1},     {-9999, 0},   {10000, 5},    {1e13f, 6},   {2e13f, -1},   {-10000, -1}, {10001, -1},
  };
  for (const Case &c : cases) EXPECT_EQ(MatchSourceLevel(model, c.r), c.level) << c.r;
}

// One triangle for each texture and material pair, all on the same three points, since the renames
// depend on the names alone.
struct Faces
{
  ObjectData level;
  Faces(std::initializer_list<std::pair<const char *, const char *>> pairs)
  {
    AddPoints(level, {Vector3P(0, 0, 0), Vector3P(1, 0, 0), Vector3P(0, 1, 0)});
    for (const auto &pair : pairs)
    {
      FaceT face(level, AddFace(level, {0, 1, 2}));
      face.SetTexture(pair.first);
      face.SetMaterial(pair.second);
    }
  }
  std::string Pair(int f) const
  {
    FaceT face(const_cast<ObjectData &>(level), f);
    return std::string(face.GetTexture().Data()) + "|" + face.GetMaterial().Data();
  }
};

TEST(ApplyTextureSet, FirstEqualPairRenamedWithCaseInTheFlaggedFaces)
{
  // The two arrays run in parallel: a face equal to entry i of from takes entry i of to. Both
  // parts must match, so the face with a.paa and no material passes entry 0 and becomes c.paa by
  // entry 1.
  AutoArray<TextureMaterialPair> from, to;
  from.Add({RString("a.paa"), RString("m.rvmat")});
  from.Add({RString("a.paa"), RString("")});
  from.Add({RString("a.paa"), RString("m.rvmat")}); // never reached: the first equal entry wins
  to.Add({RString("b.paa"), RString("n.rvmat")});
  to.Add({RString("c.paa"), RString("")});
  to.Add({RString("x"), RString("x")});
  Faces f({{"a.paa", "m.rvmat"}, {"A.paa", "m.rvmat"}, {"a.paa", ""}, {"a.paa", "m.rvmat"}});
  Selection restriction(&f.level);
  restriction.Validate();
  for (int face : {0, 1, 2}) restriction.SetFaceSelected(face);
  ApplyTextureSet(f.level, from, to, &restriction);
  EXPECT_EQ(f.Pair(0), "b.paa|n.rvmat");
  EXPECT_EQ(f.Pair(1), "A.paa|m.rvmat");
  EXPECT_EQ(f.Pair(2), "c.paa|");
  EXPECT_EQ(f.Pair(3), "a.paa|m.rvmat"); // not flagged
  // A null restriction opens all faces to the renames, so face 3, passed over before, now takes
  // entry 0.
  ApplyTextureSet(f.level, from, to, nullptr);
  EXPECT_EQ(f.Pair(3), "b.paa|n.rvmat");
}

struct Merge : ::testing::Test
{
  TempFolder folder;

  // m.q3m: level 1 with the faces 0 ("a", "x") on points 0-2 and 1 ("b", "y") on
  // points 3-5, the second one and its points in the named selection "keep"; level -1
  // with one point.
  void SetUp() override
  {
    LODObject model(1);
    ObjectData &l = *model.Level(0);
    AddPoints(l, {Vector3P(0, 0, 0), Vector3P(1, 0, 0), Vector3P(0, 1, 0), Vector3P(0, 0, 1), Vector3P(1, 0, 1),
                  Vector3P(0, 1, 1)});
    FaceT a(l, AddFace(l, {0, 1, 2}));
    a.SetTexture("a");
    a.SetMaterial("x");
    FaceT b(l, AddFace(l, {3, 4, 5}));
    b.SetTexture("b");
    b.SetMaterial("y");
    Selection keep(&l);
    keep.Validate();
    keep.SetFaceSelected(1);
    // Adds points 3-5 to the selection, which so far holds only the face.
    keep.SelectPointsFromFaces();
    l.SaveNamedSelection("keep", &keep);
    ObjectData negative;
    AddPoints(negative, {Vector3P(2, 2, 2)});
    model.AddLevel(negative, -1);
    // The stream closes when SetUp returns, so the file is complete before a test body loads it.
    std::ofstream out(folder.Native("m.q3m"), std::ios::binary);
    ASSERT_EQ(SaveLodFile(out, model), 0);
  }
  ModelPlacement Placement(const char *file, Vector3P shift)
  {
    ModelPlacement p;
    p.modelPath = Pathname(folder.Path(file).c_str());
    p.transform = MIdentity;
    p.transform.SetPosition(shift);
    return p;
  }
};

TEST_F(Merge, KeptPartRenamedAndMovedOnceForEachPlacement)
{
  // Each set serves one placement: face b comes out as B and Y from the first, but stays b and y
  // from the last.
  Ref<TextureSet> renameB = new TextureSet;
  renameB->from.Add({RString("b"), RString("y")});
  renameB->to.Add({RString("B"), RString("Y")});
  Ref<TextureSet> renameA = new TextureSet;
  renameA->from.Add({RString("a"), RString("x")});
  renameA->to.Add({RString("A"), RString("X")});

  AutoArray<ModelPlacement> placements;
  placements.Add(Placement("m.q3m", Vector3P(5, 0, 0)));
  placements[0].keepSelection = "keep";
  placements[0].mergeSelection = "first";
  placements[0].textureSet = renameB;
  // A file that cannot be loaded adds nothing and does not stop the placement after it.
  placements.Add(Placement("missing.q3m", Vector3P(0, 0, 0)));
  placements.Add(Placement("m.q3m", Vector3P(0, 7, 0)));
  placements[2].keepSelection = "nosuch"; // merged whole, renamed everywhere
  placements[2].textureSet = renameA;

  LODObject target;
  // With true only the source level at 1 is merged. It lands at index 1, behind the level the
  // target starts with.
  MergeModelPlacements(placements, target, true);
  ASSERT_EQ(target.NLevels(), 2);
  EXPECT_EQ(target.Resolution(1), 1.0f);
  ObjectData &merged = *target.Level(1);
  // 3 points from the kept face, none from the missing file and 6 from the whole level.
  ASSERT_EQ(merged.NPoints(), 9);
  ASSERT_EQ(merged.NFaces(), 3);
  EXPECT_EQ(Coordinates(merged.Point(0).Position()), (std::vector<float>{5, 0, 1})); // the kept face's first point
  EXPECT_EQ(Coordinates(merged.Point(3).Position()), (std::vector<float>{0, 7, 0}));
  const char *pairs[][2] = {{"B", "Y"}, {"A", "X"}, {"b", "y"}};
  for (int f = 0; f < 3; ++f)
  {
    FaceT face(merged, f);
    EXPECT_STREQ(face.GetTexture().Data(), pairs[f][0]);
    EXPECT_STREQ(face.GetMaterial().Data(), pairs[f][1]);
  }
  const NamedSelection *first = merged.GetNamedSelectionByName("first");
  ASSERT_NE(first, nullptr);
  Selection whole(*first); // over the level's faces (the later faces read as unselected)
  whole.Validate();
  EXPECT_EQ(Flags(whole), (std::vector<int>{1, 0, 0}));

  // The negative levels on their own: the keep-selection is missing there, so each
  // placement merges its whole level.
  MergeModelPlacements(placements, target, false);
  ASSERT_EQ(target.NLevels(), 3);
  EXPECT_EQ(target.Resolution(0), -1.0f);
  ASSERT_EQ(target.Level(0)->NPoints(), 2);
  EXPECT_EQ(Coordinates(target.Level(0)->Point(1).Position()), (std::vector<float>{2, 9, 2}));
}

TEST_F(Merge, FullTargetTakesNoNewLevel)
{
  LODObject target(100);
  // Starts at 1 because the constructor made the first level; the target is then full.
  for (int i = 1; i < MaxLevels; ++i) ASSERT_GE(target.AddLevel(ObjectData(), float(100 + i)), 0);
  AutoArray<ModelPlacement> placements;
  placements.Add(Placement("m.q3m", Vector3P(0, 0, 0)));
  MergeModelPlacements(placements, target, true);
  EXPECT_EQ(target.NLevels(), MaxLevels);
  EXPECT_EQ(target.FindLevelExact(1), -1);
  // The model's faces must not end up in one of the existing levels either.
  for (int i = 0; i < MaxLevels; ++i) EXPECT_EQ(target.Level(i)->NPoints(), 0) << i;
}

} // namespace
