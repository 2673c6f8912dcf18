// The convex hull of components: its routes (the fast hull, the wrapping with its
// shortcuts, the plain wrapping) held to one level, and the hull of every component.

#include "GeomFixtures.hpp"
#include "common/MessageCapture.hpp"
#include "modellib/LevelBlock.hpp"
#include "modellib/tools/GeometryHelpers.hpp"
#include "modellib/tools/hull/QuickHull.hpp"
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

// The level (LevelText) after the hull of the points by the routes of options, and the
// messages it logged.
std::string HullText(const std::vector<Vector3P> &points, const ConvexHullOptions &options)
{
  ObjectData level;
  for (const Vector3P &p : points) AddPoints(level, {p});
  SelectAll(level);
  MessageCapture messages;
  ComponentConvexHull(level, options);
  std::string text = LevelText(level);
  for (const MessageCapture::Line &line : messages.lines) text += "\n" + line.kind + ": " + line.text;
  return text;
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
  for (const Case &c : cases)
  {
    const std::string plain = HullText(c.points, {.quickhull = false, .wrappingShortcuts = false});
    const std::string fast = HullText(c.points, {}), shortcuts = HullText(c.points, {.quickhull = false});
    if (!c.sameLevel) continue;
    EXPECT_EQ(fast, plain) << c.name << " " << c.points.size();
    EXPECT_EQ(shortcuts, plain) << c.name << " " << c.points.size();
  }
}

// The routes with the points deep inside the hull decided on demand (from the first
// point inside, so that small sets reach every step: points left undecided, decided when
// a point near the hull needs them or when the wrapping could meet them, the bound of the
// faces met with points undecided) leave the level as the thinning that decides every
// point in order does, and as the plain wrapping where that is quick enough: on sets
// where many points lie inside, a little inside and far inside, as closed meshes give
// them (noisy and bumpy spheres, tori, rooms sharing walls, a shell over a cloud, twins
// inside and near the hull).
TEST(Topology, PointsInsideDecidedOnDemandLeaveWhatTheOtherRoutesLeave)
{
  auto random = UnitRandom(404);
  struct Case
  {
    std::string name;
    std::vector<Vector3P> points;
  };
  std::vector<Case> cases;
  for (int round = 0; round < 36; ++round)
  {
    Case made{"", {}};
    const int kind = round % 6, size = 1 + round / 6;
    if (kind == 0) // a sphere of rings, each point moved along the radius at random
    {
      made.name = "noisy sphere";
      for (int k = 1; k < 4 + size; ++k)
        for (int s = 0; s < 6 + size; ++s)
        {
          const float lat = 3.1415927f * float(k) / float(4 + size) - 1.5707964f, lon = 6.2831855f * float(s) / float(6 + size);
          const float r = 4 + 0.4f * random();
          made.points.push_back(Vector3P(r * std::cos(lat) * std::cos(lon), r * std::cos(lat) * std::sin(lon), r * std::sin(lat)));
        }
    }
    if (kind == 1) // bumps and dents on a sphere, ring by ring
    {
      made.name = "blob";
      for (int k = 1; k < 5 + size; ++k)
        for (int s = 0; s < 8 + size; ++s)
        {
          const float lat = 3.1415927f * float(k) / float(5 + size) - 1.5707964f, lon = 6.2831855f * float(s) / float(8 + size);
          const Vector3P u(std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat));
          const float r = 5 * (1 + 0.25f * std::sin(3 * u.X() + 1) * std::sin(2 * u.Y()) + 0.15f * std::sin(5 * u.Z()));
          made.points.push_back(u * r);
        }
    }
    if (kind == 2) // a torus
    {
      made.name = "torus";
      const int around = 9 + 3 * size, tube = 4 + size;
      for (int v = 0; v < tube; ++v)
        for (int u = 0; u < around; ++u)
        {
          const float a = 6.2831855f * float(u) / float(around), b = 6.2831855f * float(v) / float(tube);
          made.points.push_back(Vector3P((3 + std::cos(b)) * std::cos(a), (3 + std::cos(b)) * std::sin(a), std::sin(b)));
        }
    }
    if (kind == 3) // rooms sharing walls: the corners and middles of a lattice's walls
    {
      made.name = "rooms";
      const int n = 1 + size % 3;
      for (int x = 0; x <= 2 * n; ++x)
        for (int y = 0; y <= 2 * n; ++y)
          for (int z = 0; z <= 2; ++z)
            if (x % 2 == 0 || y % 2 == 0 || z % 2 == 0) made.points.push_back(Vector3P(float(x), float(y), float(z) * 0.75f));
    }
    if (kind == 4) // a shell of points over a cloud inside it, the shell's points between the cloud's
    {
      made.name = "shell over a cloud";
      for (int i = 0; i < 12 + 6 * size; ++i)
      {
        Vector3P p(random(), random(), random());
        if (p.SquareSize() < 1e-4f) continue;
        made.points.push_back(i % 3 == 0 ? p.Normalized() * 6 : p * 3);
      }
    }
    if (kind == 5) // points a little inside a box's faces, some twice, and inside its corners
    {
      made.name = "near the faces, twins inside";
      for (int k = 0; k < 8; ++k) made.points.push_back(Vector3P(k & 1 ? 2.f : -2.f, k & 2 ? 2.f : -2.f, k & 4 ? 2.f : -2.f));
      for (int i = 0; i < 4 + 4 * size; ++i)
      {
        const Vector3P p(random() * 1.8f, random() * 1.8f, (i % 2 ? 2.f : -2.f) - (i % 3 ? 0.004f : 0.03f) * float(1 + i % 4));
        made.points.push_back(p);
        if (i % 5 == 0) made.points.push_back(p);
      }
    }
    if (round % 4 == 3) std::reverse(made.points.begin(), made.points.end()); // the inside points first
    cases.push_back(made);
  }
  for (const Case &c : cases)
  {
    const std::string inOrder = HullText(c.points, {.quickhull = false, .insideOnDemand = false});
    EXPECT_EQ(HullText(c.points, {.quickhull = false, .everyInsideOnDemand = true}), inOrder) << c.name << " " << c.points.size();
    EXPECT_EQ(HullText(c.points, {.everyInsideOnDemand = true}), inOrder) << c.name << " " << c.points.size();
    EXPECT_EQ(HullText(c.points, {}), inOrder) << c.name << " " << c.points.size();
    if (c.points.size() <= 48)
    {
      EXPECT_EQ(HullText(c.points, {.quickhull = false, .wrappingShortcuts = false}), inOrder) << c.name << " " << c.points.size();
    }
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

} // namespace
