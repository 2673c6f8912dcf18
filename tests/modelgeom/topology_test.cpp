// Topology tools: closedness and closing, components, hulls, convexity, sharp edges and
// smoothing groups.

#include "GeomFixtures.hpp"
#include "common/MessageCapture.hpp"
#include "modellib/FaceGraph.hpp"
#include "modellib/FaceT.hpp"
#include "modellib/LevelBlock.hpp"
#include "modellib/tools/GeometryHelpers.hpp"
#include "modellib/tools/HullThinning.hpp"
#include "modellib/tools/PolygonRegions.hpp"
#include "modellib/tools/QuickHull.hpp"
#include "modellib/tools/Topology.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <cmath>
#include <limits>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <utility>
#include <vector>
#include <numbers>

namespace
{

using namespace GeomFixtures;

int FaceCount(const ObjectData &level, int n)
{
  int count = 0;
  for (int f = 0; f < level.NFaces(); ++f) count += level.Face(f).n == n;
  return count;
}

// A repeatable generator of floats in [-1, 1) from the seed.
auto UnitRandom(uint32_t seed)
{
  return [seed]() mutable {
    seed = seed * 1664525u + 1013904223u;
    return float(seed >> 8) / float(1 << 24) * 2 - 1;
  };
}

TEST(Topology, ClosednessBeforeAndAfterClosing)
{
  struct Case
  {
    const char *name;
    void (*make)(ObjectData &);
    int openPoints;
  };
  const Case cases[] = {
    {"open quad", [](ObjectData &l) {
       AddPoints(l, {Vector3P(0, 0, 0), Vector3P(1, 0, 0), Vector3P(1, 1, 0), Vector3P(0, 1, 0)});
       AddFace(l, {0, 1, 2, 3});
     }, 4},
    {"tetrahedron", [](ObjectData &l) {
       AddPoints(l, {Vector3P(0, 0, 0), Vector3P(1, 0, 0), Vector3P(0, 1, 0), Vector3P(0, 0, 1)});
       for (auto f : {std::initializer_list<int>{0, 1, 2}, {0, 3, 1}, {1, 3, 2}, {2, 3, 0}}) AddFace(l, f);
     }, 0},
    {"cube", [](ObjectData &l) { Cube(l); }, 0},
    {"cube without a face", [](ObjectData &l) {
       Cube(l);
       l.DeleteFace(5);
     }, 4},
    {"two faces running an edge the same way", [](ObjectData &l) {
       AddPoints(l, {Vector3P(0, 0, 0), Vector3P(1, 0, 0), Vector3P(0, 1, 0), Vector3P(0, -1, 0)});
       AddFace(l, {0, 1, 2});
       AddFace(l, {0, 1, 3});
     }, 4},
  };
  for (const Case &c : cases)
  {
    ObjectData level;
    c.make(level);
    CheckClosed(level);
    EXPECT_EQ(int(SelectedPoints(level).size()), c.openPoints) << c.name;
  }
  // closing the open quad and the open cube
  for (int k : {0, 3})
  {
    ObjectData level;
    cases[k].make(level);
    int before = level.NFaces();
    CloseTopology(level);
    EXPECT_GT(level.NFaces(), before) << cases[k].name;
    EXPECT_GT(level.NNormals(), 0) << cases[k].name;
    CheckClosed(level);
    EXPECT_TRUE(SelectedPoints(level).empty()) << cases[k].name;
  }
  // the open quad's two closing triangles are coplanar and join into one quad
  ObjectData quad;
  cases[0].make(quad);
  CloseTopology(quad);
  EXPECT_EQ(quad.NFaces(), 2);
  EXPECT_EQ(FaceCount(quad, 4), 2);
}

TEST(Topology, ComponentsOfTwoCubesAndAPoint)
{
  ObjectData level;
  Cube(level);
  Cube(level, Vector3P(5, 0, 0));
  AddPoints(level, {Vector3P(10, 0, 0)});
  Selection old(&level);
  level.SaveNamedSelection("Component07", &old);
  level.SaveNamedSelection("cc_old", &old);
  level.SaveNamedSelection("comp", &old);
  level.GetSelection().SetPointWeightByte(3, 9);
  EXPECT_EQ(CreateComponents(level, nullptr), 3);
  EXPECT_EQ(level.GetSelection().PointWeight(3), 9); // the current selection is kept
  const NamedSelection *c1 = level.GetNamedSelectionByName("Component01");
  const NamedSelection *c3 = level.GetNamedSelectionByName("Component03");
  ASSERT_TRUE(c1 && level.GetNamedSelectionByName("Component02") && c3);
  EXPECT_EQ(c1->NPoints(), 8);
  EXPECT_EQ(c1->NFaces(), 6);
  EXPECT_EQ(c3->NPoints(), 1);
  EXPECT_TRUE(c3->PointSelected(16));
  EXPECT_EQ(level.FindNamedSelection("Component07"), -1);
  EXPECT_EQ(level.FindNamedSelection("cc_old"), -1);
  EXPECT_GE(level.FindNamedSelection("comp"), 0);

  // a filter takes its points and faces out of every component
  Selection filter(&level);
  for (int i = 8; i < 16; ++i) filter.SetPointWeightByte(i, 255);
  for (int f = 6; f < 12; ++f) filter.SetFaceSelected(f);
  EXPECT_EQ(CreateComponents(level, &filter), 2);
  RemoveComponents(level);
  EXPECT_EQ(level.FindNamedSelection("Component01"), -1);
}

TEST(Topology, ComponentsOfALargeStripUseNoDeepRecursion)
{
  ObjectData level;
  const int n = 200000;
  level.ReservePoints(n + 1);
  for (int i = 0; i <= n; ++i) level.Point(i).x = float(i);
  level.ReserveFaces(n);
  for (int f = 0; f < n; ++f)
  {
    level.Face(f).n = 3;
    level.Face(f).vs[0].point = f;
    level.Face(f).vs[1].point = f + 1;
    level.Face(f).vs[2].point = f;
  }
  EXPECT_EQ(CreateComponents(level, nullptr), 1);
}

TEST(Topology, HullOfACubesCornersWithAnInteriorPoint)
{
  ObjectData level;
  for (int k = 0; k < 8; ++k) AddPoints(level, {Vector3P(k & 1 ? 1.f : -1.f, k & 2 ? 1.f : -1.f, k & 4 ? 1.f : -1.f)});
  AddPoints(level, {Vector3P(0.2f, 0.1f, -0.3f)});
  SelectAll(level);
  {
    MessageCapture messages;
    ComponentConvexHull(level);
    EXPECT_TRUE(messages.lines.empty());
  }
  EXPECT_EQ(level.NPoints(), 8); // the interior point is gone
  ASSERT_EQ(level.NFaces(), 6);
  EXPECT_EQ(FaceCount(level, 4), 6);
  CheckClosed(level);
  EXPECT_TRUE(SelectedPoints(level).empty());
  // the hull's faces face inwards: every corner passes every face's plane
  CheckConvexComponents(level);
  EXPECT_TRUE(SelectedPoints(level).empty());
  EXPECT_EQ(CreateComponents(level, nullptr), 1);
}

// The whole level as text: points, then faces with their vertex order and selection.
std::string LevelText(const ObjectData &level)
{
  std::string s;
  for (int i = 0; i < level.NPoints(); ++i)
  {
    const Vector3P p = level.Point(i).Position();
    s += std::to_string(p.X()) + "," + std::to_string(p.Y()) + "," + std::to_string(p.Z()) + ";";
  }
  for (int f = 0; f < level.NFaces(); ++f)
  {
    s += "\n" + std::to_string(level.GetSelection().FaceSelected(f)) + ":";
    for (int k = 0; k < level.Face(f).n; ++k) s += " " + std::to_string(level.Face(f).vs[k].point);
  }
  return s;
}

// The fast hull of points in general position leaves the level exactly as the gift
// wrapping does (faces, their order and vertex order, the quads joined afterwards, the
// points deleted); points it cannot vouch for (flat, on a sphere's dense grid, near
// duplicates) take the wrapping, and leave the same. The fast path must have served
// most of the random sets.
TEST(Topology, FastHullLeavesWhatTheWrappingLeaves)
{
  auto random = UnitRandom(2024);
  int cases = 0, differing = 0;
  for (int round = 0; round < 60; ++round)
  {
    ObjectData level;
    const int n = 6 + round % 30;
    for (int i = 0; i < n; ++i)
    {
      Vector3P p(random(), random(), random());
      if (round % 4 == 1) p = p.Normalized(); // on a sphere: every point a corner
      if (round % 4 == 2) p = Vector3P(p.X() * 3, p.Y() * 2, p.Z() * 0.5f);
      if (round % 10 == 3 && i > 2) p = level.Point(i - 1).Position() + Vector3P(0.0004f, 0, 0); // near a point
      AddPoints(level, {p * (round % 5 == 4 ? 10.0f : 1.0f)});
    }
    SelectAll(level);
    ObjectData wrapped(level);
    ComponentConvexHull(wrapped, {.quickhull = false});
    std::vector<int> points;
    for (int i = 0; i < level.NPoints(); ++i) points.push_back(i);
    std::vector<std::array<int, 3>> faces;
    cases += WrapHullFaces(level, points, faces) ? 1 : 0;
    ComponentConvexHull(level);
    differing += LevelText(level) != LevelText(wrapped);
    EXPECT_EQ(LevelText(level), LevelText(wrapped)) << round;
  }
  EXPECT_EQ(differing, 0);
  EXPECT_GE(cases, 30);
}

// The wrapping's own shortcuts (thinning in one pass, points deep inside left out) on
// the inputs the fast path leaves to it: clouds through a ball, points on lines that
// the thinning takes, flat sets, clusters within the plane tolerance, far coordinates.
TEST(Topology, WrappingShortcutsLeaveWhatThePlainWrappingLeaves)
{
  auto random = UnitRandom(77);
  // Past the first rounds: denser clouds through a ball, points on the faces of a box
  // (flat regions), a sphere's surface over a cloud inside, a far cloud.
  for (int round = 0; round < 20; ++round)
  {
    ObjectData level;
    const int n = round < 16 ? 20 + round * 5 : 110;
    for (int i = 0; i < n; ++i)
    {
      Vector3P p(random(), random(), random());
      if (round < 16)
      {
        if (round % 4 == 1 && i % 3 == 2) // between the two points before it, on a line
          p = (level.Point(i - 1).Position() + level.Point(i - 2).Position()) * 0.5f;
        if (round % 4 == 2) p = Vector3P(p.X(), p.Y(), p.Z() * 0.0005f); // flat within the tolerance
        if (round % 4 == 3 && i > 0) p = level.Point(i - 1).Position() + p * 0.0008f; // a cluster
        AddPoints(level, {p * (round % 5 == 4 ? 2000.0f : 1.0f)});
        continue;
      }
      if (round != 17 && p.SquareSize() > 1)
      {
        --i;
        continue;
      }
      if (round == 17) // onto a face of the box
      {
        const int axis = i % 3;
        p = Vector3P(axis == 0 ? (i % 2 ? 1.f : -1.f) : p.X(), axis == 1 ? (i % 2 ? 1.f : -1.f) : p.Y(),
                     axis == 2 ? (i % 2 ? 1.f : -1.f) : p.Z());
      }
      if (round == 18 && i % 2 == 0) p = p.Normalized();
      AddPoints(level, {p * (round == 19 ? 3000.0f : 5.0f)});
    }
    SelectAll(level);
    ObjectData plain(level);
    ComponentConvexHull(plain, {.quickhull = false, .wrappingShortcuts = false});
    ComponentConvexHull(level, {.quickhull = false});
    EXPECT_EQ(LevelText(level), LevelText(plain)) << round;
  }
}

// The hull of the shapes that modelling gives (rounded pieces of rings of points, boxes
// whose faces hold many points, points within the plane tolerance of a face, duplicates)
// and of tiny, flat, twin and random sets: the routes the hull takes by default, and the wrapping
// with its shortcuts alone, leave the level as the plain wrapping does (faces, their
// vertex order and order, the points deleted, the messages logged).
TEST(Topology, HullRoutesLeaveWhatThePlainWrappingLeavesOnShapes)
{
  auto random = UnitRandom(31);
  // rings of points around the z axis from latitude lat0 to lat1 (radians), each of
  // segments points, with a pole point when the last ring is at the pole
  auto rings = [](std::vector<Vector3P> &out, int count, int segments, double lat0, double lat1, double radius) {
    for (int k = 0; k < count; ++k)
    {
      const double lat = lat0 + (lat1 - lat0) * k / std::max(count - 1, 1);
      if (std::fabs(lat - std::numbers::pi / 2) < 1e-9)
      {
        out.push_back(Vector3P(0, 0, float(radius)));
        continue;
      }
      for (int s = 0; s < segments; ++s)
      {
        const double lon = 2 * std::numbers::pi * s / segments;
        out.push_back(Vector3P(float(radius * std::cos(lat) * std::cos(lon)), float(radius * std::cos(lat) * std::sin(lon)),
                               float(radius * std::sin(lat))));
      }
    }
  };
  struct Case
  {
    const char *name;
    std::vector<Vector3P> points;
    /// Whether the routes must leave the same level; where coordinates overflow the
    /// single-precision plane tests, the routes may keep different points, and only what
    /// the sanitizers see is checked.
    bool sameLevel = true;
  };
  std::vector<Case> cases;
  {
    Case dome{"dome", {}}; // a half sphere open at its rim: the rim is a flat face
    rings(dome.points, 5, 10, 0, std::numbers::pi / 2, 3);
    cases.push_back(dome);
    Case sphere{"sphere", {}};
    rings(sphere.points, 7, 8, -std::numbers::pi / 2, std::numbers::pi / 2, 2);
    sphere.points.insert(sphere.points.begin(), Vector3P(0, 0, -2));
    cases.push_back(sphere);
    Case cylinder{"cylinder", {}};
    for (int s = 0; s < 12; ++s)
      for (float z : {-2.f, 0.f, 2.f})
        cylinder.points.push_back(Vector3P(std::cos(s * 0.5236f), std::sin(s * 0.5236f), z));
    cylinder.points.push_back(Vector3P(0, 0, 2)); // the centre of a cap, in its plane
    cases.push_back(cylinder);
    Case roof{"rounded roof", {}}; // half a cylinder lying down, on a flat floor
    for (int s = 0; s <= 8; ++s)
      for (float x : {0.f, 3.f})
        roof.points.push_back(Vector3P(x, std::cos(s * 0.3927f) * 2, std::sin(s * 0.3927f) * 2));
    cases.push_back(roof);
    Case box{"box of many points", {}}; // every face a grid of points, some off by less than the tolerance
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j)
        for (int k = 0; k < 4; ++k)
          if (i % 3 == 0 || j % 3 == 0 || k % 3 == 0)
            box.points.push_back(Vector3P(float(i), float(j) + ((i + k) % 2) * 0.0004f, float(k) + (i == 1) * 0.01f));
    cases.push_back(box);
    Case near{"points within the tolerance of faces", {}};
    for (int k = 0; k < 8; ++k) near.points.push_back(Vector3P(k & 1 ? 1.f : -1.f, k & 2 ? 1.f : -1.f, k & 4 ? 1.f : -1.f));
    for (int k = 0; k < 10; ++k)
      near.points.push_back(Vector3P(random() * 0.9f, random() * 0.9f, (k % 2 ? 1.f : -1.f) + random() * 0.0009f));
    cases.push_back(near);
    Case twins{"duplicates", {}}; // an octahedron with points given twice and three times
    for (int k = 0; k < 6; ++k)
    {
      Vector3P p(k / 2 == 0 ? (k % 2 ? 1.f : -1.f) : 0.f, k / 2 == 1 ? (k % 2 ? 1.f : -1.f) : 0.f,
                 k / 2 == 2 ? (k % 2 ? 1.f : -1.f) : 0.f);
      for (int copy = 0; copy <= k % 3; ++copy) twins.points.push_back(p);
    }
    cases.push_back(twins);
    Case cloud{"random cloud", {}};
    for (int k = 0; k < 40; ++k) cloud.points.push_back(Vector3P(random(), random(), random()) * 4);
    cases.push_back(cloud);
    cases.push_back({"nothing", {}});
    cases.push_back({"one point", {Vector3P(1, 2, 3)}});
    cases.push_back({"two points", {Vector3P(0, 0, 0), Vector3P(1, 0, 0)}});
    cases.push_back({"a triangle", {Vector3P(0, 0, 0), Vector3P(1, 0, 0), Vector3P(0, 1, 0)}});
    cases.push_back({"three at one place", {Vector3P(1, 1, 1), Vector3P(1, 1, 1), Vector3P(1, 1, 1)}});
    cases.push_back({"a line", {Vector3P(0, 0, 0), Vector3P(1, 0, 0), Vector3P(3, 0, 0), Vector3P(2, 0, 0)}});
    cases.push_back({"a square", {Vector3P(0, 0, 0), Vector3P(1, 0, 0), Vector3P(1, 1, 0), Vector3P(0, 1, 0)}});
    cases.push_back({"a tetrahedron and a twin",
                     {Vector3P(0, 0, 0), Vector3P(1, 0, 0), Vector3P(0, 1, 0), Vector3P(0, 0, 1), Vector3P(1, 0, 0)}});
    // Coordinates near the end of single precision and past it: every cell the routes
    // make of them is clamped before it becomes an integer, and no route reads or writes
    // out of bounds (their plane tests overflow, so their levels are not compared).
    const float huge = 3e38f, infinite = std::numeric_limits<float>::infinity();
    cases.push_back({"far and not finite",
                     {Vector3P(huge, 0, 0), Vector3P(-huge, 1, 0), Vector3P(0, huge, 1), Vector3P(0, 0, 1e30f),
                      Vector3P(1, 2, 3), Vector3P(infinite, 0, 0), Vector3P(0, std::numeric_limits<float>::quiet_NaN(), 0)},
                     false});
    cases.push_back({"far and coincident",
                     {Vector3P(huge, huge, huge), Vector3P(huge, huge, huge), Vector3P(-1e38f, 2e38f, 0),
                      Vector3P(1e38f, -2e38f, 5), Vector3P(0, 0, -huge), Vector3P(-1e30f, 1e30f, 1e30f)},
                     false});
  }
  // Random small sets of those kinds: rings with random counts, scales and jitter.
  for (int round = 0; round < 24; ++round)
  {
    Case made{"random rings", {}};
    const int segments = 3 + round % 9, count = 2 + round % 4;
    rings(made.points, count, segments, round % 2 ? 0 : -1.2, round % 3 ? std::numbers::pi / 2 : 1.0, 1 + round % 5);
    const float jitter = round % 4 == 0 ? 0.0004f : round % 4 == 1 ? 0.01f : 0;
    for (Vector3P &p : made.points) p = p + Vector3P(random(), random(), random()) * jitter;
    if (round % 5 == 2) made.points.push_back(made.points[size_t(round) % made.points.size()]); // a duplicate
    if (round % 6 == 3)
      for (Vector3P &p : made.points) p = p * 900.0f; // far coordinates
    cases.push_back(made);
  }
  // Flat sets within the tolerance (alone, two of them a unit apart, on a grid, under an
  // apex): their triangles pass facing either way, so edges are opened twice and the
  // wrapping meets edges it has closed ("Some closed edge is opened.").
  for (int round = 0; round < 30; ++round)
  {
    Case made{"flat within the tolerance", {}};
    const int n = 14 + round % 19, kind = round % 4;
    for (int i = 0; i < n; ++i)
    {
      const Vector3P p(random(), random(), random());
      if (kind == 0) made.points.push_back(Vector3P(p.X(), p.Y(), p.Z() * 0.0008f));
      if (kind == 1) made.points.push_back(Vector3P(p.X(), p.Y(), (i % 2 ? 1.f : 0.f) + p.Z() * 0.0008f));
      if (kind == 2) made.points.push_back(Vector3P(std::round(p.X() * 3) / 3, std::round(p.Y() * 3) / 3, p.Z() * 0.0009f));
      if (kind == 3) made.points.push_back(i == n - 1 ? Vector3P(0, 0, 0.3f) : Vector3P(p.X(), p.Y(), p.Z() * 0.0009f));
    }
    cases.push_back(made);
  }
  // Twins: points at one place (or all but) make triangles whose normal is nothing, which
  // pass the plane test wherever their third corner lies. A cloud whose first four points
  // come twice, on which the wrapping once missed such triangles; then random sets of
  // the kinds above with twins, exact and a rounding apart.
  {
    Case cloud{"a cloud with twins",
               {Vector3P(0x1.1202cp-5f, 0x1.eca91p-1f, 0x1.c513d4p-1f), Vector3P(0x1.3f958p-4f, -0x1.5e3e7cp-1f, 0x1.0da598p-1f),
                Vector3P(0x1.986c4cp-1f, 0x1.1a4604p-1f, 0x1.0b33acp-1f), Vector3P(-0x1.90a5b4p-1f, 0x1.7bcb5p-1f, 0x1.8e932p-3f),
                Vector3P(-0x1.c308ap-4f, -0x1.5e9b28p-2f, 0x1.867ep-3f), Vector3P(-0x1.e790bp-2f, -0x1.ed1918p-2f, 0x1.6e3018p-2f),
                Vector3P(0x1.4eebap-4f, -0x1.413a38p-1f, -0x1.d884b4p-1f), Vector3P(-0x1.e2d3ap-3f, 0x1.e7124p-1f, 0x1.f5898cp-1f)}};
    for (int k = 0; k < 4; ++k) cloud.points.push_back(cloud.points[size_t(k)]);
    cases.push_back(cloud);
  }
  for (int round = 0; round < 40; ++round)
  {
    Case made{"random twins", {}};
    const int n = 4 + round % 12, kind = round % 4;
    for (int i = 0; i < n; ++i)
    {
      Vector3P p(random(), random(), random());
      if (kind == 1) p = Vector3P(p.X(), p.Y(), p.Z() * 0.0008f);
      if (kind == 2) p = Vector3P(std::round(p.X()), std::round(p.Y()), std::round(p.Z()));
      made.points.push_back(p);
    }
    for (int i = n; i < n + n / 2; ++i)
      made.points.push_back(made.points[size_t(i % n)] + (kind == 3 ? Vector3P(1e-6f, 2e-6f, 0) : Vector3P(0, 0, 0)));
    cases.push_back(made);
  }
  auto hull = [](const std::vector<Vector3P> &points, const ConvexHullOptions &options) {
    ObjectData level;
    for (const Vector3P &p : points) AddPoints(level, {p});
    SelectAll(level);
    MessageCapture messages;
    ComponentConvexHull(level, options);
    std::string text = LevelText(level);
    for (const MessageCapture::Line &line : messages.lines) text += "\n" + line.kind + ": " + line.text;
    return text;
  };
  for (const Case &c : cases)
  {
    const std::string plain = hull(c.points, {.quickhull = false, .wrappingShortcuts = false});
    const std::string fast = hull(c.points, {}), shortcuts = hull(c.points, {.quickhull = false});
    if (!c.sameLevel) continue;
    EXPECT_EQ(fast, plain) << c.name << " " << c.points.size();
    EXPECT_EQ(shortcuts, plain) << c.name << " " << c.points.size();
  }
}

// The thinning's searches (a quick look among the nearest points, boxes of a k-d tree
// pruned by angle and by the nearest hull face's plane, the cell search for far
// coordinates) against the plain test of every pair of living points, point by point in
// order, on the sets where their bounds are tight: dense clouds, shells with few
// survivors, points closer together than the tree's bounds trust, points on lines, flat
// sets, tiny and far coordinates.
TEST(Topology, ThinningDeletesWhatThePlainPairTestDeletes)
{
  auto random = UnitRandom(5);
  auto plain = [](const ObjectData &level) {
    std::vector<char> alive(size_t(level.NPoints()), 1);
    std::vector<int> doomed;
    for (int i = 0; i < level.NPoints(); ++i)
    {
      const Vector3P at = level.Point(i).Position();
      bool between = false;
      for (int p = 0; p < level.NPoints() && !between; ++p)
        for (int k = p + 1; k < level.NPoints() && !between && p != i && alive[size_t(p)]; ++k)
        {
          float cosine;
          between = k != i && alive[size_t(k)] &&
                    CosineOf(level.Point(p).Position() - at, level.Point(k).Position() - at, cosine) && cosine <= -0.999f;
        }
      if (between) alive[size_t(i)] = 0, doomed.push_back(i);
    }
    return doomed;
  };
  enum Shape { Ball, Shell, Cluster, Lines, Flat, Axis, Sheet, Rings };
  struct Case
  {
    Shape shape;
    int n;
    float scale;
  };
  const Case cases[] = {{Ball, 300, 10}, {Ball, 120, 1e-20f}, {Ball, 150, 2e9f}, {Shell, 240, 10}, {Cluster, 160, 1},
                        {Cluster, 160, 3e7f}, {Lines, 180, 5}, {Flat, 240, 10}, {Flat, 120, 2e9f},
                        // a long line along an axis (near cells tiny beside its length); a
                        // cloud whose differences pass the range of single precision
                        {Axis, 200, 1e4f}, {Ball, 120, 3e38f},
                        // a wavy sheet row by row (the points a point lies between are
                        // mostly far behind it); rings of a half sphere, ring by ring
                        {Sheet, 256, 100}, {Rings, 241, 20}};
  for (const Case &c : cases)
  {
    std::vector<Vector3P> unit;
    while (int(unit.size()) < c.n)
    {
      const int i = int(unit.size());
      Vector3P p(random(), random(), random());
      if (p.SquareSize() > 1) continue;
      if (c.shape == Sheet)
        p = Vector3P(float(i % 16) / 8 - 1, float(i / 16) / 8 - 1,
                     0.02f * std::sin(float(i % 16) * 0.7f) + 0.015f * std::cos(float(i / 16) * 0.45f));
      if (c.shape == Rings)
      {
        const float lat = i < 240 ? float(i / 40) * 0.26f : 1.5707964f, lon = float(i % 40) * 0.15707964f;
        p = Vector3P(std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat));
      }
      if (c.shape == Shell && i % 4 != 0) p = p.Normalized() * (1 - 1e-3f * std::fabs(random())); // at the surface
      if (c.shape == Cluster && i % 2 == 1) p = unit[size_t(i - 1)] + p * 1e-7f; // a near twin
      if (c.shape == Lines && i % 3 == 2) // on the line through the two before it, inside or beyond
        p = unit[size_t(i - 2)] + (unit[size_t(i - 1)] - unit[size_t(i - 2)]) * (i % 2 ? 0.5f : 1.7f);
      if (c.shape == Flat) p = Vector3P(p.X(), p.Y(), 0);
      if (c.shape == Axis) p = Vector3P(p.X(), 0, 0);
      unit.push_back(p);
    }
    ObjectData level;
    for (const Vector3P &p : unit) AddPoints(level, {p * c.scale});
    SelectAll(level);
    AutoArray<int> points;
    for (int i = 0; i < level.NPoints(); ++i) points.Add(i);
    std::vector<int> doomed = ThinnedPoints(level, points);
    EXPECT_EQ(doomed, plain(level)) << int(c.shape) << " " << c.n << " " << c.scale;
  }
}

TEST(Topology, EveryComponentBecomesItsHull)
{
  ObjectData level;
  Cube(level);
  Cube(level, Vector3P(5, 0, 0));
  level.Point(7).SetPosition(Vector3P(0.2f, 0.2f, 0.2f)); // a dent in the first cube
  AddFace(level, {0, 7, 1});                                // keeps the dent connected
  ComponentsConvexHull(level);
  EXPECT_EQ(level.NPoints(), 15); // the dent point lies inside the hull of the others
  CheckConvexComponents(level);
  EXPECT_TRUE(SelectedPoints(level).empty());
  EXPECT_GE(level.FindNamedSelection("Component02"), 0);
}

// A level of eight pieces whose points interleave (each cube's points spread over the
// point list) and that carries every table a deletion renumbers: a named selection of
// its own, hidden and locked points, masses, an animation phase, sharp edges, two UV
// sets; some cubes dented, one face of no vertex (a face of every component).
ObjectData PiecesWithTables()
{
  ObjectData level;
  for (int k = 0; k < 8; ++k)
  {
    const int first = Cube(level, Vector3P(4.0f * k, float(k % 3), 0));
    if (k % 2 == 0) level.Point(first + 7).SetPosition(Vector3P(4.0f * k + 0.2f, k % 3 + 0.2f, 0.2f));
  }
  const int np = level.NPoints();
  std::vector<int> map(static_cast<size_t>(np));
  for (int i = 0; i < np; ++i) map[size_t(i)] = (i % 8) * (np / 8) + i / 8; // cube k's corner c lands at c * 8 + k
  level.PermutePoints(map.data(), np);
  level.NewFace(); // n = 0
  level.GetHidden().Validate();
  level.GetLocked().Validate();
  Selection own(&level);
  own.Validate();
  for (int i = 0; i < np; ++i)
  {
    if (i % 3 == 0) own.Weights()[i] = uint8_t(40 + i);
    if (i % 5 == 0) level.GetHidden().Weights()[i] = 255;
    if (i % 7 == 0) level.GetLocked().Weights()[i] = 255;
  }
  for (int f = 0; f < level.NFaces(); f += 4) own.FaceFlagArray()[f] = 1;
  level.SaveNamedSelection("own", &own);
  level.Mass().ResizeToOwner();
  AnimationPhase phase(&level);
  phase.ResizeToOwner();
  for (int i = 0; i < np; ++i)
  {
    level.Mass()[i] = 1.0f + float(i);
    phase[i] = level.Point(i).Position() * 2.0f;
  }
  phase.SetTime(0.5f);
  level.AddAnimation(phase);
  for (int f = 0; f < level.NFaces(); f += 3)
    if (level.Face(f).n >= 2) level.AddSharpEdge(level.Face(f).vs[0].point, level.Face(f).vs[1].point);
  for (int id : {0, 1})
  {
    ObjUVSet *set = level.GetUVSet(id) ? level.GetUVSet(id) : level.AddUVSet(id);
    for (int f = 0; f < level.NFaces(); ++f)
      for (int j = 0; j < level.Face(f).n; ++j) set->Set(j, f, UVPair{0.25f * float(j + id), 0.125f * float(f % 8)});
  }
  return level;
}

std::string BlockBytes(ObjectData &level)
{
  std::ostringstream out(std::ios::binary);
  SaveLevelBlock(level, out, LevelBlockWriteMass);
  return out.str();
}

// Each component's hull, made as the tool did with a named selection per component
// (each loaded in turn, its faces deleted, its hull built), leaves the same bytes as
// ComponentsConvexHull, which deletes every component's faces first and the points the
// hulls leave out last.
TEST(Topology, ComponentHullsLeaveWhatHullsOfTheirNamedSelectionsLeave)
{
  ObjectData fast = PiecesWithTables(), reference = PiecesWithTables();
  ComponentsConvexHull(fast);
  CreateComponents(reference, nullptr);
  char name[32];
  for (int n = 1;; ++n)
  {
    std::snprintf(name, sizeof name, "Component%02d", n);
    if (!reference.UseNamedSelection(name)) break;
    reference.DeleteSelectedFaces();
    ComponentConvexHull(reference);
  }
  CreateComponents(reference, nullptr);
  reference.ClearSelection();
  EXPECT_GE(reference.FindNamedSelection("Component08"), 0);
  EXPECT_LT(reference.NPoints(), 64); // the dents went
  EXPECT_EQ(BlockBytes(fast), BlockBytes(reference));
  EXPECT_EQ(LevelText(fast), LevelText(reference));
}

TEST(Topology, HullsOfLinesAndFlatSets)
{
  ObjectData line;
  AddPoints(line, {Vector3P(0, 0, 0), Vector3P(1, 0, 0), Vector3P(2, 0, 0)});
  SelectAll(line);
  ComponentConvexHull(line);
  EXPECT_EQ(line.NPoints(), 2); // the middle point is thinned; no face for two points
  EXPECT_EQ(line.NFaces(), 0);

  // Points in one plane pass the plane tests of triangles facing either way: the first
  // triangle's back closes all three of its edges, and the other points are dropped.
  ObjectData flat;
  for (int i = 0; i < 16; ++i)
    AddPoints(flat, {Vector3P(std::cos(float(i) * 0.3927f) * 5, std::sin(float(i) * 0.3927f) * 5, 0)});
  AddPoints(flat, {Vector3P(0.3f, 0.7f, 0)});
  SelectAll(flat);
  ComponentConvexHull(flat);
  EXPECT_EQ(flat.NFaces(), 2);
  EXPECT_EQ(flat.NPoints(), 3);
}

TEST(Topology, NonConvexPointsAndConcaveEdges)
{
  ObjectData box;
  Cube(box);
  CheckConvexity(box);
  EXPECT_EQ(box.NSharpEdges(), 0);
  EXPECT_TRUE(SelectedPoints(box).empty());

  // the same box with its faces turned outwards: every edge is concave
  ObjectData outwards;
  Cube(outwards);
  for (int f = 0; f < 6; ++f) std::swap(outwards.Face(f).vs[1], outwards.Face(f).vs[3]);
  CheckConvexity(outwards);
  EXPECT_EQ(outwards.NSharpEdges(), 12);
  EXPECT_EQ(SelectedPoints(outwards).size(), 8u);

  // a repeated face is reported when nothing is concave
  ObjectData twice;
  Cube(twice);
  AddFace(twice, {0, 1, 3, 2});
  CheckConvexity(twice);
  EXPECT_EQ(SelectedPoints(twice), (std::vector<int>{0, 1, 2, 3}));

  ObjectData dented;
  Cube(dented);
  dented.Point(7).SetPosition(Vector3P(0.5f, 0.5f, 0.5f)); // corner pushed inwards
  CheckConvexComponents(dented);
  EXPECT_FALSE(SelectedPoints(dented).empty());
}

// The search over the tree of planes marks the points that a test of every plane marks,
// on the shapes whose bounds are hardest: half spheres closed by a fan at the pole (every
// normal direction at once), flat and raised fans around one centre point, and fields of
// boxes of many faces each; each at small and large scales, facing either way, with
// points moved by about the plane tolerance (some just pass, some just fail).
TEST(Topology, PlaneSearchMarksWhatEveryPlaneMarks)
{
  enum Shape { Hemisphere, Fan, Pieces };
  auto random = UnitRandom(31);
  auto quad = [](ObjectData &level, std::initializer_list<int> points, bool flip) {
    std::vector<int> v(points);
    if (flip) std::reverse(v.begin(), v.end());
    int face = level.NewFace();
    level.Face(face).n = int(v.size());
    for (size_t j = 0; j < v.size(); ++j) level.Face(face).vs[j].point = v[j];
  };
  int marked = 0, clean = 0, partly = 0;
  for (int round = 0; round < 36; ++round)
  {
    const Shape shape = Shape(round % 3);
    const bool flip = round / 3 % 2 == 1;
    const float scale = round / 6 % 3 == 0 ? 1.0f : round / 6 % 3 == 1 ? 40.0f : 3000.0f;
    const float moved = round / 18 == 0 ? 0.001f : 0.0f; // (then only the rounding of the points moves them)
    ObjectData level;
    if (shape == Hemisphere)
    {
      const int rings = 6 + round % 5, segments = 2 * rings;
      for (int k = 0; k < rings; ++k)
        for (int s = 0; s < segments; ++s)
        {
          const double lat = std::numbers::pi / 2 * k / rings, lon = 2 * std::numbers::pi * s / segments;
          AddPoints(level, {Vector3P(float(std::cos(lat) * std::cos(lon)), float(std::cos(lat) * std::sin(lon)),
                                     float(std::sin(lat))) * scale});
        }
      AddPoints(level, {Vector3P(0, 0, scale)});
      auto at = [&](int k, int s) { return k * segments + s % segments; };
      for (int k = 0; k < rings; ++k)
        for (int s = 0; s < segments; ++s)
          if (k + 1 < rings) quad(level, {at(k, s), at(k, s + 1), at(k + 1, s + 1), at(k + 1, s)}, flip);
          else quad(level, {at(k, s), at(k, s + 1), rings * segments}, flip);
    }
    else if (shape == Fan)
    {
      const int spokes = 70 + round % 40;
      AddPoints(level, {Vector3P(0, 0, round % 2 ? 0.2f * scale : 0)}); // raised: a cone
      for (int s = 0; s < spokes; ++s)
      {
        const double a = 2 * std::numbers::pi * s / spokes;
        AddPoints(level, {Vector3P(float(std::cos(a)), float(std::sin(a)), 0) * scale});
      }
      for (int s = 0; s < spokes; ++s) quad(level, {0, 1 + s, 1 + (s + 1) % spokes}, flip);
    }
    else
    {
      // boxes of 6 x g x g quads, their corners and edge points shared
      const int g = 4 + round % 3;
      for (int b = 0; b < 3; ++b)
      {
        const Vector3P corner(3.0f * scale * b, 0, 0);
        const int first = level.NPoints();
        for (int z = 0; z <= g; ++z)
          for (int y = 0; y <= g; ++y)
            for (int x = 0; x <= g; ++x)
              AddPoints(level, {corner + Vector3P(float(x), float(y), float(z)) * (scale * (1.0f + 0.1f * b) / g)});
        auto at = [&](int x, int y, int z) { return first + (z * (g + 1) + y) * (g + 1) + x; };
        for (int i = 0; i < g; ++i)
          for (int j = 0; j < g; ++j)
          {
            quad(level, {at(i, j, 0), at(i + 1, j, 0), at(i + 1, j + 1, 0), at(i, j + 1, 0)}, flip);
            quad(level, {at(i, j, g), at(i, j + 1, g), at(i + 1, j + 1, g), at(i + 1, j, g)}, flip);
            quad(level, {at(i, 0, j), at(i, 0, j + 1), at(i + 1, 0, j + 1), at(i + 1, 0, j)}, flip);
            quad(level, {at(i, g, j), at(i + 1, g, j), at(i + 1, g, j + 1), at(i, g, j + 1)}, flip);
            quad(level, {at(0, i, j), at(0, i + 1, j), at(0, i + 1, j + 1), at(0, i, j + 1)}, flip);
            quad(level, {at(g, i, j), at(g, i, j + 1), at(g, i + 1, j + 1), at(g, i + 1, j)}, flip);
          }
      }
      // (the inner points of the boxes belong to no face: each a component of its own)
    }
    for (int i = 0; i < level.NPoints(); i += 3)
    {
      const Vector3P p = level.Point(i).Position();
      level.Point(i).SetPosition(p + Vector3P(random(), random(), random()) * moved);
    }
    SelectAll(level);
    ObjectData plain(level);
    CheckConvexComponents(level);
    CheckConvexComponents(plain, {.planeSearch = false});
    EXPECT_EQ(SelectedPoints(level), SelectedPoints(plain)) << round;
    (SelectedPoints(plain).empty() ? clean : marked) += 1;

    // points of no face, all over the shape's box and a little off its surface, against
    // every face of the level
    const int np = level.NPoints();
    for (int i = 0; i < 300; ++i)
    {
      const Vector3P p = level.Point(int(std::fabs(random()) * float(np)) % np).Position();
      const float off = i % 2 ? 0.003f : 0.3f * scale;
      AddPoints(level, {p * (1 + 0.02f * random()) + Vector3P(random(), random(), random()) * off});
    }
    SelectAll(level);
    ObjectData cloud(level);
    SelectNonConvexPoints(level);
    SelectNonConvexPoints(cloud, {.planeSearch = false});
    EXPECT_EQ(SelectedPoints(level), SelectedPoints(cloud)) << round;
    partly += SelectedPoints(cloud).size() < size_t(level.NPoints());
  }
  EXPECT_GE(marked, 6);
  EXPECT_GE(clean, 6);
  EXPECT_GE(partly, 12);
}

TEST(Topology, AutoSharpOnACube)
{
  struct Case
  {
    float degrees;
    int sharp;
  };
  for (Case c : {Case{30, 12}, Case{100, 0}, Case{89, 12}})
  {
    ObjectData level;
    Cube(level);
    SelectAll(level);
    AutoSharp(level, c.degrees * 3.1415927f / 180);
    EXPECT_EQ(level.NSharpEdges(), c.sharp) << c.degrees;
  }
}

TEST(Topology, MakeSharpFromTheSelection)
{
  ObjectData level;
  Cube(level);
  for (int p : {0, 1, 3, 2}) level.GetSelection().SetPointWeightByte(p, 255);
  MakeSharp(level);
  EXPECT_EQ(level.NSharpEdges(), 4);
  EXPECT_GT(level.NNormals(), 8); // the face of the four points has normals of its own
}

TEST(Topology, SmoothingGroups)
{
  ObjectData sharp;
  Cube(sharp);
  SelectAll(sharp);
  AutoSharp(sharp, 30 * 3.1415927f / 180);
  AutoArray<int> masks;
  EXPECT_TRUE(SmoothGroups(sharp, masks));
  ASSERT_EQ(masks.Size(), 6);
  for (int m : masks) EXPECT_EQ(m & (m - 1), 0) << m; // one bit each
  for (int f = 0; f < 6; ++f)
    for (int g = f + 1; g < 6; ++g)
    {
      bool touch = false;
      for (int k = 0; k < 4; ++k)
        for (int l = 0; l < 4; ++l) touch |= sharp.Face(f).vs[k].point == sharp.Face(g).vs[l].point;
      if (touch)
      {
        EXPECT_NE(masks[f], masks[g]) << f << " " << g;
      }
    }

  ObjectData smooth;
  Cube(smooth);
  SmoothGroups(smooth, masks);
  for (int m : masks) EXPECT_EQ(m, 1);

  // the conversions back: groups that share no bit give sharp edges
  SharpEdgesFromSmoothGroups(smooth, masks.Data());
  EXPECT_EQ(smooth.NSharpEdges(), 0);
  int separate[6] = {1, 2, 2, 1, 4, 4}; // opposite faces share a bit
  SharpEdgesFromSmoothGroups(smooth, separate);
  EXPECT_EQ(smooth.NSharpEdges(), 12);
}

// The sharp edges of smoothing groups as the walk over the face graph finds them: every
// pair of neighbours i < j whose masks share no bit gives the first edge of i that j
// runs reversed.
std::vector<std::pair<int, int>> WalkedGroupEdges(ObjectData &level, const int *masks)
{
  FaceAdjacency graph;
  BuildPlainFaceGraph(level, graph);
  std::vector<std::pair<int, int>> edges;
  for (int i = 0; i < level.NFaces(); ++i)
    for (int e = graph.Begin(i); e < graph.End(i); ++e)
    {
      int j = graph.list[e], d, c;
      if (j > i && (masks[i] & masks[j]) == 0 && FaceT(level, i).FindReversedEdge(FaceT(level, j), d, c))
        edges.push_back({std::min(d, c), std::max(d, c)});
    }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  return edges;
}

// Random fans of faces over a few points: many faces on one edge, faces that share two
// edges (a face and its reverse), masks of few bits; and a level with a face that
// repeats a point, which takes the walk itself.
TEST(Topology, SharpEdgesOfSmoothGroupsAsTheGraphWalkFindsThem)
{
  uint32_t seed = 99;
  auto next = [&](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return int((seed >> 8) % n);
  };
  for (int round = 0; round < 300; ++round)
  {
    ObjectData level;
    level.ReservePoints(6);
    const int faces = 2 + next(40);
    std::vector<int> masks;
    for (int f = 0; f < faces; ++f)
    {
      int n = 3 + next(2), points[4];
      for (int k = 0; k < n; ++k)
      {
        bool repeat = true;
        while (repeat)
        {
          points[k] = next(6);
          repeat = false;
          for (int e = 0; e < k; ++e) repeat |= points[e] == points[k] && !(round % 50 == 0 && f == 0);
        }
      }
      int face = level.NewFace();
      level.Face(face).n = n;
      for (int k = 0; k < n; ++k) level.Face(face).vs[k].point = points[k];
      masks.push_back(next(5));
    }
    SharpEdgesFromSmoothGroups(level, masks.data());
    std::vector<std::pair<int, int>> got;
    for (const SharpEdge &e : level.SharpEdges()) got.push_back({e.first, e.second});
    ASSERT_EQ(got, WalkedGroupEdges(level, masks.data())) << round;
  }
}

TEST(Topology, SharpEdgesFromStoredNormals)
{
  ObjectData level;
  Cube(level);
  level.RecalcNormals();
  SharpEdgesFromNormals(level);
  EXPECT_EQ(level.NSharpEdges(), 0); // one normal per corner
  for (int f = 0; f < 6; ++f)
    for (int k = 0; k < 4; ++k) level.AddSharpEdge(level.Face(f).vs[k].point, level.Face(f).vs[(k + 1) % 4].point);
  level.RecalcNormals();
  level.ClearSharpEdges();
  SharpEdgesFromNormals(level);
  EXPECT_EQ(level.NSharpEdges(), 12);
}

} // namespace
