// Checks and repairs: what each check selects, the repairs, optimisation, sections, the
// texture sort and cropping.

#include "GeomFixtures.hpp"
#include "modellib/tools/Checks.hpp"

#include <gtest/gtest.h>

#include <vector>

#include <limits>

namespace
{

using namespace GeomFixtures;

// A unit square quad 0..3 in the plane z = 0, corner 3 lifted by lift.
void Square(ObjectData &level, float lift = 0)
{
  // Corner 3 rises from its edge to corner 0 by lift over a length of 1, so that edge tilts by
  // atan(lift): 0.0175 gives about 1 degree, 0.18 about 10.
  AddPoints(level, {Vector3P(0, 0, 0), Vector3P(1, 0, 0), Vector3P(1, 1, 0), Vector3P(0, 1, lift)});
  AddFace(level, {0, 1, 2, 3});
}

TEST(Checks, BentQuadsAndShortFaces)
{
  struct Case
  {
    const char *name;
    float lift;
    int n;
    // The points CheckFaces must select through the face; empty means the face must stay
    // unselected too.
    std::vector<int> points;
  };
  const Case cases[] = {
    {"flat square", 0, 4, {}},
    {"corner folded by 1 degree stays", 0.0175f, 4, {}},
    {"corner folded by about 10 degrees", 0.18f, 4, {0, 1, 2, 3}},
    {"face of two vertices", 0, 2, {0, 1}},
    {"triangle", 5, 3, {}},
  };
  for (const Case &c : cases)
  {
    ObjectData level;
    Square(level, c.lift);
    // Cutting n leaves the unused corners as points of no face. They start unselected and stay so,
    // which is why the triangle case, with corner 3 lifted by 5, expects no point of the square.
    level.Face(0).n = c.n;
    AddPoints(level, {Vector3P(9, 9, 9)});
    level.GetSelection().SetPointWeightByte(4, 77); // a point of no face keeps its weight
    CheckFaces(level);
    std::vector<int> expected = c.points;
    // The loose point 4 is still selected by its old weight in every case. It goes last because
    // the expected indices are in ascending order.
    expected.push_back(4);
    EXPECT_EQ(SelectedPoints(level), expected) << c.name;
    EXPECT_EQ(level.GetSelection().FaceSelected(0), !c.points.empty()) << c.name;
  }
}

TEST(Checks, TangentVectorsNeedARegularMapping)
{
  struct Case
  {
    const char *name;
    UVPair a, b, c;
    bool selected;
  };
  // Tangents need texture area: the two edges from the first vertex must span it. (1,1) and (2,2)
  // give 1 x 2 - 1 x 2 = 0, while (1,0) and (0,1) give 1.
  const Case cases[] = {
    {"one coordinate at every vertex", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, true},
    {"coordinates on a line", {0, 0}, {1, 1}, {2, 2}, true},
    {"regular mapping, selected before", {0, 0}, {1, 0}, {0, 1}, false},
  };
  for (const Case &c : cases)
  {
    ObjectData level;
    AddPoints(level, {Vector3P(0, 0, 0), Vector3P(1, 0, 0), Vector3P(0, 1, 0)});
    AddFace(level, {0, 1, 2});
    level.AddNormal(Vector3P(0, 0, 1));
    SetUVs(level, 0, {c.a, c.b, c.c});
    // With everything selected beforehand, the regular case passes only if the check clears the
    // old selection instead of adding to it.
    SelectAll(level);
    CheckTangentVectors(level);
    EXPECT_EQ(level.GetSelection().FaceSelected(0), c.selected) << c.name;
    EXPECT_EQ(level.GetSelection().PointSelected(0), c.selected) << c.name;
  }
}

TEST(Checks, IsolatedPointsOfACubeAndALoosePoint)
{
  ObjectData level;
  Cube(level);
  AddPoints(level, {Vector3P(5, 5, 5)});
  // The check must replace this selection: the cube's points 0 to 7 and its faces have to drop
  // out, leaving the loose point, index 8.
  SelectAll(level);
  SelectIsolatedPoints(level);
  EXPECT_EQ(SelectedPoints(level), std::vector<int>{8});
  EXPECT_TRUE(SelectedFaces(level).empty());
}

TEST(Checks, PlanarMappingOfAQuad)
{
  struct Case
  {
    const char *name;
    // The other three corners fix the map. On a square the fourth must be uv0 + uv2 - uv1 = (0 + 1
    // - 1, 0 + 2 - 0) = (0, 2); the two bent cases miss it by 0.3 in u and 0.5 in v.
    UVPair bent; // corner 3
    bool selected;
  };
  // u = x, v = 2y is a projection: corner 3 at (0, 1) maps to (0, 2)
  for (Case c : {Case{"projection", {0, 2}, false}, Case{"bent corner", {0.3f, 2}, true}, Case{"bent v", {0, 2.5f}, true}})
  {
    ObjectData level;
    Square(level);
    SetUVs(level, 0, {{0, 0}, {1, 0}, {1, 2}, c.bent});
    CheckMapping(level);
    EXPECT_EQ(level.GetSelection().FaceSelected(0), c.selected) << c.name;
  }
}

TEST(Checks, RepairsAndDegenerateFaces)
{
  struct Case
  {
    const char *name;
    std::vector<int> face; // over the square's points and point 4 at the place of point 2
    int facesAfterRepair;
    // The face's points after the repair, empty where the face is removed. A list that differs
    // from face also marks the case as degenerate for the selecting check.
    std::vector<int> repaired;
  };
  // In the opposite-vertices case the halves 0-2-1 and 0-1-4 cover the same triangle with opposite
  // windings. Dropping one vertex would not mend that, so the whole face goes.
  const Case cases[] = {
    {"quad whose third and fourth vertices coincide", {0, 1, 2, 4}, 1, {0, 1, 2}},
    {"quad whose fourth and first vertices share a point", {0, 1, 2, 0}, 1, {0, 1, 2}},
    {"quad whose opposite vertices coincide", {0, 2, 1, 4}, 0, {}},
    {"triangle with a repeated point", {0, 1, 1}, 0, {}},
    {"good quad", {0, 1, 2, 3}, 1, {0, 1, 2, 3}},
  };
  for (const Case &c : cases)
  {
    // Each mode builds its own level, because the repair changes the faces that the selecting
    // check has to see untouched.
    for (bool repair : {false, true})
    {
      ObjectData level;
      AddPoints(level, {Vector3P(0, 0, 0), Vector3P(1, 0, 0), Vector3P(1, 1, 0), Vector3P(0, 1, 0), Vector3P(1, 1, 0)});
      int f = level.NewFace();
      level.Face(f).n = int(c.face.size());
      for (size_t j = 0; j < c.face.size(); ++j) level.Face(f).vs[j].point = c.face[j];
      if (!repair)
      {
        SelectDegeneratedFaces(level);
        EXPECT_EQ(level.GetSelection().FaceSelected(0), c.repaired != c.face) << c.name;
        continue;
      }
      RepairFaces(level);
      // The repair drops vertices and faces but no points, even when no face uses them any longer,
      // so point indices held elsewhere stay valid.
      EXPECT_EQ(level.NPoints(), 5) << c.name;
      ASSERT_EQ(level.NFaces(), c.facesAfterRepair) << c.name;
      // Face 0 exists only if the repair kept it, so its points are read only then.
      if (c.facesAfterRepair)
      {
        EXPECT_EQ(FacePoints(level, 0), c.repaired) << c.name;
      }
    }
  }
}

TEST(Checks, OptimizeKeepsOneOfTwoFacesWithTheSameWinding)
{
  struct Case
  {
    const char *name;
    std::vector<int> second;
    int faces;
  };
  // {1, 2, 0} is {0, 1, 2} rotated, the same side of the same triangle. {0, 2, 1} shows the other
  // side, so both faces must stay.
  const Case cases[] = {
    {"same winding, other start", {1, 2, 0}, 1},
    {"reversed winding", {0, 2, 1}, 2},
  };
  for (const Case &c : cases)
  {
    ObjectData level;
    AddPoints(level, {Vector3P(0, 0, 0), Vector3P(1, 0, 0), Vector3P(0, 1, 0)});
    AddFace(level, {0, 1, 2});
    int f = level.NewFace();
    level.Face(f).n = 3;
    for (int j = 0; j < 3; ++j) level.Face(f).vs[j].point = c.second[size_t(j)];
    Optimize(level);
    EXPECT_EQ(level.NFaces(), c.faces) << c.name;
  }
}

TEST(Checks, OptimizeSortsPointsAndCleans)
{
  const float nan = std::numeric_limits<float>::quiet_NaN();
  ObjectData level;
  AddPoints(level, {Vector3P(0, 0, 0), Vector3P(1, 0, 0), Vector3P(0, 1, 0)});
  AddFace(level, {0, 1, 2});
  // Of these four edges one survives: {0, 0} joins a point to itself, {0, 1} is there twice, and
  // {1, 7} names a point beyond the three of the level.
  level.SharpEdges().Add(SharpEdge{0, 0});
  level.SharpEdges().Add(SharpEdge{0, 1});
  level.SharpEdges().Add(SharpEdge{0, 1});
  level.SharpEdges().Add(SharpEdge{1, 7});
  SetUVs(level, 0, {{200000, 0}, {nan, 1}, {0.5f, 0.5f}});
  Optimize(level);
  // descending y, then x: (0,1,0) (1,0,0) (0,0,0); the face starts at its lowest point
  EXPECT_FLOAT_EQ(level.Point(0).y, 1);
  EXPECT_FLOAT_EQ(level.Point(1).x, 1);
  // Old points 0, 1, 2 become 2, 1, 0, so the face reads {2, 1, 0}. Rotating it to start at 0
  // gives {0, 2, 1} and keeps the winding.
  EXPECT_EQ(FacePoints(level, 0), (std::vector<int>{0, 2, 1}));
  ASSERT_EQ(level.NSharpEdges(), 1);
  int zeroed = 0;
  // The face's vertices were rotated, so the zeroed pairs are counted rather than looked up by
  // vertex. A bad u clears v as well: (NaN, 1) must become (0, 0).
  for (int j = 0; j < 3; ++j) zeroed += level.GetActiveUVSet()->Get(j, 0).u == 0 && level.GetActiveUVSet()->Get(j, 0).v == 0;
  EXPECT_EQ(zeroed, 2);
}

TEST(Checks, SectionsFollowOrderFlagsAndRuns)
{
  struct Case
  {
    const char *name;
    const char *texture;
    std::vector<int> counts; // in section order
  };
  const Case cases[] = {
    {"order flag by _ca: one section per run", "data\\a_ca.vta", {3, 1, 1}},
    {"order flag by .vta", "b.VTA", {3, 1, 1}},
    {"no order flag: faces anywhere share a section", "c.vtc", {4, 1}},
  };
  for (const Case &c : cases)
  {
    ObjectData level;
    AddPoints(level, {Vector3P(0, 0, 0), Vector3P(1, 0, 0), Vector3P(0, 1, 0)});
    // The fourth face breaks the run. With the order flag the fifth opens a section of its own,
    // giving 3, 1, 1; without it the fifth joins the first three, giving 4, 1.
    const char *textures[] = {c.texture, c.texture, c.texture, "other.tga", c.texture};
    for (const char *t : textures)
    {
      int f = AddFace(level, {0, 1, 2});
      level.Face(f).texture = RStringB(t);
      level.Face(f).flags = 0x3000; // ignored bits
    }
    SectionTree tree(BTreeDefaultDegree);
    CountSections(level, tree);
    AutoArray<const SectionItem *> items;
    ASSERT_EQ(GetSections(tree, items), int(c.counts.size())) << c.name;
    std::vector<int> counts;
    for (const SectionItem *item : items) counts.push_back(item->count);
    EXPECT_EQ(counts, c.counts) << c.name;
    EXPECT_EQ(items[0]->flags, 0u) << c.name;
  }
  // A level without faces must leave the tree empty.
  ObjectData empty;
  SectionTree tree(BTreeDefaultDegree);
  CountSections(empty, tree);
  AutoArray<const SectionItem *> items;
  EXPECT_EQ(GetSections(tree, items), 0);
}

TEST(Checks, TextureOrderFlags)
{
  struct Case
  {
    const char *texture;
    int flag;
  };
  // The _ca ending is matched by case and only in the file name, not in a directory; the extension
  // .vta is enough by itself.
  for (Case c : {Case{"a_ca.vta", 1}, Case{"b.vta", 1}, Case{"c.vtc", 0}, Case{"x\\a_CA.paa", 0}, Case{"dir_ca.x\\n.tga", 0},
                 Case{"tex_ca.paa", 1}, Case{"", 0}})
    EXPECT_EQ(TextureOrderFlag(c.texture), c.flag) << c.texture;
}

TEST(Checks, FacesSortByTextureAndNamedSelectionsFollow)
{
  ObjectData level;
  AddPoints(level, {Vector3P(0, 0, 0), Vector3P(1, 0, 0), Vector3P(0, 1, 0)});
  const char *textures[] = {"b.paa", "abc_ca.paa", "abc_co.paa", "A.paa"};
  for (const char *t : textures)
  {
    int f = AddFace(level, {0, 1, 2});
    level.Face(f).texture = RStringB(t);
    // The u coordinate records the face's index before the sort, so it shows below whether texture
    // coordinates moved with their face.
    level.GetActiveUVSet()->Set(0, f, UVPair{float(f), 0});
  }
  Selection s(&level);
  s.SetFaceSelected(1);
  level.SaveNamedSelection("s", &s);
  level.GetSelection().SetFaceSelected(1);
  SortFacesByTexture(level);
  // long names by their endings descending ("co.paa" before "ca.paa"); a short name
  // against any other by the whole names
  std::vector<std::string> order;
  for (int f = 0; f < 4; ++f) order.push_back(level.Face(f).texture.Data());
  EXPECT_EQ(order, (std::vector<std::string>{"A.paa", "abc_co.paa", "abc_ca.paa", "b.paa"}));
  EXPECT_FLOAT_EQ(level.GetActiveUVSet()->Get(0, 2).u, 1);
  // The faces end in the order 3, 2, 1, 0, so old face 1, abc_ca.paa, is now at position 2 and the
  // named selection must point there.
  EXPECT_TRUE(level.GetNamedSelectionByName("s")->FaceSelected(2));
  // It is kept by index, so it now marks abc_co.paa instead of the face it was set on.
  EXPECT_TRUE(level.GetSelection().FaceSelected(1)); // the current selection stays
}

// Faces appended in groups and sorted after each (the text-model import's contents):
// one sort of them all when the names sort consistently, else the sorts one by one;
// either way the faces end as after the sorts one by one. The second set of names
// crosses: by their endings "ccc_zz.paa" comes before "aaa_aa.paa", by whole names
// "aaa_aa.paa" before "bb" before "ccc_zz.paa".
TEST(Checks, FacesSortedGroupAfterGroup)
{
  const std::vector<std::vector<const char *>> sets = {{"b.paa", "abc_ca.paa", "abc_co.paa", "A.paa", ""},
                                                        {"ccc_zz.paa", "aaa_aa.paa", "bb", "a", "zz_zzzz_zz"}};
  for (const auto &names : sets)
  {
    ObjectData level;
    AddPoints(level, {Vector3P(0, 0, 0), Vector3P(1, 0, 0), Vector3P(0, 1, 0)});
    std::vector<int> ends;
    for (int f = 0; f < 30; ++f)
    {
      int face = AddFace(level, {0, 1, 2});
      // The index runs 0, 2, 3, 0, 1, 2, 4 and so on, so each group of ten holds all five names,
      // out of order and with repeats.
      level.Face(face).texture = RStringB(names[size_t(f * 7 % 11 % names.size())]);
      // A number unique to the face, by which it can be traced through the sorts.
      level.Face(face).flags = FaceFlags(f);
      if (f % 10 == 9) ends.push_back(level.NFaces());
    }
    ObjectData oneByOne(level);
    // Sorts the first 10, then 20, then all 30 faces, each time over the result of the sort
    // before.
    for (int end : ends) SortFacesByTexture(oneByOne, end);
    SortFaceGroupsByTexture(level, ends);
    // Comparing flags instead of textures also demands the same order among faces that share a
    // name.
    for (int f = 0; f < level.NFaces(); ++f) EXPECT_EQ(level.Face(f).flags, oneByOne.Face(f).flags) << names[0] << " " << f;
  }
}

TEST(Checks, CropKeepsTheSelectedFaceAndItsPoints)
{
  ObjectData level;
  Cube(level);
  Selection other(&level);
  other.SetFaceSelected(3);
  // Selecting a face does not select its points, so they are added explicitly.
  other.SelectPointsFromFaces();
  level.SaveNamedSelection("other", &other);
  Selection kept(&level);
  kept.SetFaceSelected(0);
  kept.SelectPointsFromFaces();
  level.SaveNamedSelection("kept", &kept);
  // CropSelection takes no selection argument and works on the current one, so kept must be made
  // current first.
  level.UseSelection(0, kept);
  CropSelection(level);
  EXPECT_EQ(level.NFaces(), 1);
  EXPECT_EQ(level.NPoints(), 4);
  // Its face 3 is cropped away and the name goes with it, while "kept" survives.
  EXPECT_EQ(level.FindNamedSelection("other"), -1);
  EXPECT_GE(level.FindNamedSelection("kept"), 0);
}

} // namespace
