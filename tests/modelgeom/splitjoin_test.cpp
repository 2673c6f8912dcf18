// Splitting selected quads and joining selected triangle pairs; the joining by its
// routes (each triangle against every lower face, against the faces of its points, and
// with the triangles of crowded edges kept by normal) on small random levels and on
// copies and hinges of triangles.

#include "GeomFixtures.hpp"
#include "common/LevelBytes.hpp"
#include "modellib/tools/SplitJoin.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <sstream>
#include <string>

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

// The faces of the level as squarizing leaves them (points, normal indices, coordinates
// of the active set), the normals' count and the level's bytes where it saves.
std::string Squarized(const ObjectData &start, const SquarizeOptions &options)
{
  ObjectData level(start);
  SquarizeSelection(level, 0, options);
  std::ostringstream out;
  out << level.NNormals() << " normals;";
  for (int f = 0; f < level.NFaces(); ++f)
  {
    const ObjFace &face = level.Face(f);
    out << " [";
    for (int k = 0; k < face.n; ++k)
    {
      const UVPair uv = level.GetActiveUVSet()->Get(k, f);
      out << face.vs[k].point << "/" << face.vs[k].normal << "/" << uv.u << "," << uv.v << " ";
    }
    out << "]";
  }
  return out.str() + LevelBytes::Of(level);
}

// Every route joins and turns what each triangle against every lower face does.
void ExpectRoutesAgree(const ObjectData &level, const std::string &name)
{
  SquarizeOptions literal, points, everywhere;
  literal.everyLowerFace = true;
  points.crowdedAbove = -1;
  everywhere.crowdedAbove = 0;
  const std::string expected = Squarized(level, literal);
  EXPECT_EQ(Squarized(level, points), expected) << name << ", by the faces of the points";
  EXPECT_EQ(Squarized(level, everywhere), expected) << name << ", every edge kept by normal";
  EXPECT_EQ(Squarized(level, {}), expected) << name;
}

// n triangles on the edge of points 0 and 1: copies of one triangle (every second turned
// over, or from another vertex), a hinge whose third points lie on a circle around the
// edge (every second turned over), or flat hinges whose third points lie on one side of
// the edge or on both.
void OnOneEdge(ObjectData &level, const std::string &shape, int n)
{
  AddPoints(level, {Vector3P(0, 0, 0), Vector3P(2, 0, 0)});
  const double step = 2 * std::acos(-1.0) / n;
  const bool copies = shape.rfind("copies", 0) == 0;
  for (int k = 0; k < (copies ? 1 : n); ++k)
  {
    float y = float(std::cos(k * step)), z = float(std::sin(k * step));
    if (shape == "flat hinge") y = 0, z = 1 + 0.01f * float(k);
    if (shape == "two-sided hinge") y = 0, z = (k % 2 ? -1.f : 1.f) * (1 + 0.01f * float(k));
    AddPoints(level, {Vector3P(k % 3 == 0 ? 0.5f : 1.5f, y, z)});
  }
  for (int k = 0; k < n; ++k)
  {
    const int x = copies ? 2 : 2 + k;
    if (shape == "copies turned") AddFace(level, {0, 1, 2});
    if (shape == "copies turned") continue;
    if (shape == "copies from every vertex")
    {
      if (k % 3 == 0) AddFace(level, {0, 1, x});
      else if (k % 3 == 1) AddFace(level, {1, x, 0});
      else AddFace(level, {x, 0, 1});
    }
    else if (k % 2 && shape != "copies") AddFace(level, {1, 0, x});
    else AddFace(level, {0, 1, x});
  }
}

TEST(SplitJoin, RoutesJoinAsEveryPairInTurnOnCopiesAndHinges)
{
  for (const char *shape : {"copies", "copies both ways", "copies from every vertex", "hinge", "flat hinge",
                            "two-sided hinge"})
  {
    ObjectData level;
    OnOneEdge(level, shape, 200);
    SelectAll(level);
    ExpectRoutesAgree(level, shape);
  }
}

// A small random level: the points of a grid of 3 x 3 in a plane, a few lifted, far out,
// infinite or not a number; mostly the halves of its cells (which join into the cells),
// from any vertex and some turned over, copies among them, with some triangles and quads
// of any points; the mapping of the plane and normal index 0 at most vertices (so that
// they match across shared points), other ones at some; most faces selected.
// With zeroSigns, each u or v of 0 becomes -0 at one vertex in two, drawn from zeroSigns
// (the levels are those drawn from random without it).
void RandomLevel(ObjectData &level, std::mt19937 &random, bool extreme, std::mt19937 *zeroSigns = nullptr)
{
  const int first = level.ReservePoints(9);
  static const float far[] = {1e30f, -3e38f, std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::quiet_NaN()};
  for (int i = 0; i < 9; ++i)
  {
    Vector3P at(float(i % 3), 0, float(i / 3));
    if (random() % 10 == 0) at[1] = 0.3f;
    if (extreme && random() % 5 == 0)
      for (int a = 0; a < 3; ++a) at[a] = (random() % 2 ? 1 : -1) * far[random() % 4];
    level.Point(first + i).SetPosition(at);
  }
  // (0.0015 and 0.0023 lie within 0.001 of each other across a multiple of 1/450)
  static const float coordinates[] = {0, 1, 0.5f, 0.0005f, 0.002f, 2, 0.0015f, 0.0023f};
  const int faces = 2 + int(random() % 24);
  for (int f = 0; f < faces; ++f)
  {
    std::vector<int> face;
    const int cell = int(random() % 4), corner = cell % 2 + cell / 2 * 3; // cells' lower corners 0, 1, 3, 4
    const int square[4] = {corner, corner + 1, corner + 4, corner + 3};
    switch (random() % 6)
    {
    case 0: // any points
      face.resize(random() % 3 ? 3 : 4);
      for (int &p : face) p = int(random() % 9);
      break;
    case 1: // an earlier face again
      if (f > 0)
      {
        const ObjFace &earlier = level.Face(int(random() % unsigned(f)));
        for (int k = 0; k < earlier.n; ++k) face.push_back(earlier.vs[k].point);
        break;
      }
      [[fallthrough]];
    default: // half a cell: three of its corners in order
    {
      const int skip = int(random() % 4);
      for (int k = 1; k < 4; ++k) face.push_back(square[(skip + k) % 4]);
    }
    }
    std::rotate(face.begin(), face.begin() + random() % face.size(), face.end());
    if (random() % 4 == 0) std::reverse(face.begin(), face.end());
    const int g = face.size() == 3 ? AddFace(level, {face[0], face[1], face[2]})
                                   : AddFace(level, {face[0], face[1], face[2], face[3]});
    for (size_t k = 0; k < face.size(); ++k)
    {
      const Vector3P at = level.Point(face[k]).Position();
      level.Face(g).vs[k].normal = random() % 10 ? 0 : 1;
      UVPair uv{at.X(), at.Z()};
      if (random() % 6 == 0) uv = {coordinates[random() % 8], coordinates[random() % 8]};
      if (zeroSigns)
      {
        if (uv.u == 0 && (*zeroSigns)() % 2) uv.u = -0.0f;
        if (uv.v == 0 && (*zeroSigns)() % 2) uv.v = -0.0f;
      }
      level.GetActiveUVSet()->Set(int(k), g, uv);
    }
    if (random() % 8) level.GetSelection().SetFaceSelected(g);
  }
}

TEST(SplitJoin, RoutesJoinAsEveryPairInTurnOnRandomSmallLevels)
{
  std::mt19937 random(4108);
  int joins = 0;
  for (int round = 0; round < 600; ++round)
  {
    ObjectData level;
    RandomLevel(level, random, round % 3 == 2);
    const int faces = level.NFaces();
    ExpectRoutesAgree(level, "round " + std::to_string(round));
    ObjectData joined(level);
    SquarizeSelection(joined);
    joins += faces - joined.NFaces();
  }
  // the levels join many pairs
  EXPECT_GT(joins, 300);
}

} // namespace

namespace
{

// The random levels again, with u and v of 0 written as -0 at random vertices: 0 and -0
// are one coordinate, so a route that keys cells by a coordinate's bits must join them.
TEST(SplitJoin, RoutesJoinAsEveryPairInTurnWhereCoordinatesAreMinusZero)
{
  std::mt19937 random(4108), zeroSigns(77);
  int minusZeros = 0;
  for (int round = 0; round < 600; ++round)
  {
    ObjectData level;
    RandomLevel(level, random, round % 3 == 2, &zeroSigns);
    for (int f = 0; f < level.NFaces(); ++f)
      for (int k = 0; k < level.Face(f).n; ++k)
      {
        const UVPair uv = level.GetActiveUVSet()->Get(k, f);
        minusZeros += std::signbit(uv.u) && uv.u == 0;
        minusZeros += std::signbit(uv.v) && uv.v == 0;
      }
    ExpectRoutesAgree(level, "round " + std::to_string(round) + " with -0");
  }
  EXPECT_GT(minusZeros, 1000);
}

// A book of 21 flat quads, each split into two triangles across its diagonal from point 0
// to point 1, which all pages share (42 triangles crowd it). At the two points u and v are
// 0, written as 0 or -0 in each triangle by the page's number: every page joins back into
// its quad by every route.
TEST(SplitJoin, CrowdedEdgeJoinsAcrossZeroAndMinusZero)
{
  ObjectData level;
  const int pages = 21;
  AddPoints(level, {Vector3P(0, 0, 0), Vector3P(2, 0, 0)});
  const double step = std::acos(-1.0) / pages;
  for (int k = 0; k < pages; ++k)
  {
    const float y = float(std::cos(k * step)), z = float(std::sin(k * step));
    const int a = level.NPoints(), b = a + 1;
    AddPoints(level, {Vector3P(1, y, z), Vector3P(1, -y, -z)});
    const int first = AddFace(level, {0, a, 1}), second = AddFace(level, {0, 1, b});
    // bits 0 to 3 of the page's number: the signs of the zeros at points 0 and 1 of each
    auto zero = [&](int bit) { return (k >> bit) & 1 ? -0.0f : 0.0f; };
    const UVPair at0[2] = {{zero(0), zero(1)}, {zero(2), zero(3)}}, at1[2] = {{1, zero(1)}, {1, zero(3)}};
    const int faces[2] = {first, second};
    for (int t = 0; t < 2; ++t)
    {
      const ObjFace &face = level.Face(faces[t]);
      for (int v = 0; v < 3; ++v)
      {
        level.Face(faces[t]).vs[v].normal = 0;
        const int p = face.vs[v].point;
        const UVPair uv = p == 0 ? at0[t] : p == 1 ? at1[t] : p == a ? UVPair{0.5f, 0.5f} : UVPair{0.5f, -0.5f};
        level.GetActiveUVSet()->Set(v, faces[t], uv);
      }
    }
  }
  SelectAll(level);
  ExpectRoutesAgree(level, "book");
  ObjectData joined(level);
  SquarizeSelection(joined);
  EXPECT_EQ(joined.NFaces(), pages);
  for (int f = 0; f < joined.NFaces(); ++f) EXPECT_EQ(joined.Face(f).n, 4) << "face " << f;
}

} // namespace
