// Splitting selected quads and joining selected triangle pairs.

#include "GeomFixtures.hpp"
#include "modellib/tools/SplitJoin.hpp"

#include <gtest/gtest.h>

namespace
{

using namespace GeomFixtures;

TEST(SplitJoin, SelectedQuadBecomesTwoTriangles)
{
  ObjectData level;
  AddPoints(level, {Vector3P(0, 0, 0), Vector3P(1, 0, 0), Vector3P(1, 1, 0), Vector3P(0, 1, 0)});
  AddFace(level, {0, 1, 2, 3});
  AddFace(level, {0, 1, 2, 3}); // not selected
  AddFace(level, {0, 1, 2});    // a selected triangle
  level.Face(0).flags = 0x40;
  SetUVs(level, 0, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  level.GetSelection().SetFaceSelected(0);
  level.GetSelection().SetFaceSelected(2);
  Selection named(&level);
  named.SetFaceSelected(0);
  level.SaveNamedSelection("n", &named);
  level.GetHidden().SetFaceSelected(0);
  TriangulateSelection(level);
  ASSERT_EQ(level.NFaces(), 4);
  EXPECT_EQ(FacePoints(level, 0), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(FacePoints(level, 1), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(FacePoints(level, 2), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(FacePoints(level, 3), (std::vector<int>{0, 2, 3}));
  EXPECT_EQ(level.Face(3).flags, 0x40u);
  EXPECT_FLOAT_EQ(level.GetActiveUVSet()->Get(2, 3).v, 1); // vertex 3's coordinates moved along
  EXPECT_TRUE(level.GetSelection().FaceSelected(3));
  EXPECT_TRUE(level.GetNamedSelectionByName("n")->FaceSelected(3));
  EXPECT_FALSE(level.GetHidden().FaceSelected(3));
  EXPECT_TRUE(level.IsDirty());
}

TEST(SplitJoin, TrianglePairsJoinOnlyWhenFlatConvexAndContinuous)
{
  struct Case
  {
    const char *name;
    std::vector<int> second; // the second triangle over points 0..3 (4: a lifted corner)
    Vector3P corner3;
    int faces;
  };
  const Case cases[] = {
    {"coplanar pair with opposite edge directions", {0, 2, 3}, Vector3P(0, 1, 0), 1},
    {"bent by about 10 degrees", {0, 2, 3}, Vector3P(0, 1, 0.18f), 2},
    {"same edge direction", {2, 0, 3}, Vector3P(0, 1, 0), 2},
    {"concave quad", {0, 2, 3}, Vector3P(0.8f, 0.2f, 0), 2},
  };
  for (const Case &c : cases)
  {
    ObjectData level;
    AddPoints(level, {Vector3P(0, 0, 0), Vector3P(1, 0, 0), Vector3P(1, 1, 0), c.corner3});
    AddFace(level, {0, 1, 2});
    int f = level.NewFace();
    level.Face(f).n = 3;
    for (int j = 0; j < 3; ++j) level.Face(f).vs[j].point = c.second[size_t(j)];
    SelectAll(level);
    SquarizeSelection(level);
    ASSERT_EQ(level.NFaces(), c.faces) << c.name;
    if (c.faces == 1)
    {
      std::vector<int> quad = FacePoints(level, 0);
      ASSERT_EQ(quad.size(), 4u) << c.name;
      // the four corners once each, in a cyclic order of the square
      std::vector<int> sorted = quad;
      std::sort(sorted.begin(), sorted.end());
      EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3})) << c.name;
      EXPECT_EQ(std::abs(quad[0] - quad[2]) % 2, 0) << c.name;
    }
    EXPECT_EQ(level.NNormals(), 1) << c.name;
  }
}

TEST(SplitJoin, TriangulateThenSquarizeGivesTheQuadBack)
{
  ObjectData level;
  AddPoints(level, {Vector3P(0, 0, 0), Vector3P(2, 0, 0), Vector3P(2, 1, 0), Vector3P(0, 1, 0)});
  AddFace(level, {0, 1, 2, 3});
  SelectAll(level);
  TriangulateSelection(level);
  ASSERT_EQ(level.NFaces(), 2);
  SquarizeSelection(level);
  ASSERT_EQ(level.NFaces(), 1);
  EXPECT_EQ(level.Face(0).n, 4);
}

} // namespace
