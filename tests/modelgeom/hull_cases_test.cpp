// The convex hull's hard cases, each a small fixture held to what a hull owes its points
// (common/HullChecks.hpp, which measures each point's distance from the hull): flat
// pieces (a grid of quads, a square, thin discs, an octagon with every other corner
// raised), cascades of points nearly in line, copies, quads on balls, cubes and far
// coordinates, and the check of one shell.

#include "GeomFixtures.hpp"
#include "common/HullChecks.hpp"
#include "modellib/tools/Topology.hpp"
#include "modellib/tools/hull/HullShape.hpp"
#include "modellib/tools/hull/HullThinning.hpp"
#include "tools/ClosedShapes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace
{

using namespace GeomFixtures;
using HullChecks::Face;
using HullChecks::Vec;

// The hull of the points (the whole level selected; of a level with faces, the hull of
// each component, as "compoconvexhull" makes them) and how far the farthest point lies
// outside it, against what the hull allows: the tolerance and the thinning's bound.
struct HullOf
{
  ObjectData level;
  ConvexHullReport report;
  std::vector<Vec> in, at;
  std::vector<Face> faces;
  double farthest = 0;

  explicit HullOf(const std::vector<Vector3P> &points, ConvexHullOptions options = {})
  {
    for (const Vector3P &p : points) AddPoints(level, {p});
    Build(options);
  }
  explicit HullOf(ObjectData from, ConvexHullOptions options = {}) : level(std::move(from)) { Build(options); }
  double Allowed() const { return PlaneTolerance + report.thinningBound; }

private:
  void Build(ConvexHullOptions options)
  {
    in = HullChecks::PointsOf(level);
    SelectAll(level);
    options.report = &report;
    if (level.NFaces() > 0)
    {
      CreateComponents(level, nullptr);
      ComponentsConvexHull(level, options);
    }
    else
      ComponentConvexHull(level, options);
    at = HullChecks::PointsOf(level);
    faces = HullChecks::FacesOf(level);
    for (double d : HullChecks::Distances(in, at, faces)) farthest = std::max(farthest, d);
  }
};

// A grid of n x n points a metre apart in z = 0, joined by quads.
ObjectData Grid(int n)
{
  ObjectData level;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) AddPoints(level, {Vector3P(float(x), float(y), 0)});
  for (int y = 0; y + 1 < n; ++y)
    for (int x = 0; x + 1 < n; ++x)
    {
      const int a = y * n + x;
      AddFace(level, {a, a + 1, a + n + 1, a + n});
    }
  return level;
}

// Flat pieces get their outline, front and back: the grid and the square keep their four
// corners, and every point lies within the tolerance of the hull.
TEST(HullCases, FlatPiecesKeepTheirOutline)
{
  const HullOf grid(Grid(10));
  EXPECT_EQ(grid.level.NPoints(), 4);
  EXPECT_EQ(grid.report.flat, 1);
  EXPECT_TRUE(HullChecks::CountEdges(grid.faces).OneShell());
  EXPECT_LE(grid.farthest, PlaneTolerance);
  EXPECT_NEAR(HullChecks::Volume(grid.at, grid.faces), 0, 1e-9);

  const HullOf square({Vector3P(0, 0, 0), Vector3P(10, 0, 0), Vector3P(0, 10, 0), Vector3P(10, 10, 0)});
  EXPECT_EQ(square.level.NPoints(), 4);
  EXPECT_LE(square.farthest, PlaneTolerance);
  EXPECT_EQ(FaceCount(square.level, 4), 2); // a quad each side
}

// Random discs of 10 to 40 points up to 40 m across, 0 to 0.9 mm thick and turned every
// way: every point within the tolerance of the hull, a flat outline.
TEST(HullCases, ThinDiscsHoldEveryPoint)
{
  for (uint32_t seed = 1; seed <= 16; ++seed)
  {
    auto random = UnitRandom(seed);
    const int count = 10 + int(seed % 4) * 10;
    const float radius = 5 + 15 * (random() + 1), thick = 0.00045f * (random() + 1);
    Vector3P n(random(), random(), random());
    n = n.Normalized();
    Vector3P u = n.CrossProduct(std::fabs(n.X()) < 0.6f ? Vector3P(1, 0, 0) : Vector3P(0, 1, 0)).Normalized();
    Vector3P v = n.CrossProduct(u);
    std::vector<Vector3P> disc;
    for (int i = 0; i < count; ++i)
    {
      const float angle = float(std::numbers::pi) * random(), r = radius * std::sqrt((random() + 1) / 2);
      disc.push_back(u * (r * std::cos(angle)) + v * (r * std::sin(angle)) + n * (thick * random() / 2));
    }
    const HullOf hull(disc);
    EXPECT_TRUE(HullChecks::CountEdges(hull.faces).OneShell()) << "seed " << seed;
    EXPECT_LE(hull.farthest, hull.Allowed()) << "seed " << seed;
    EXPECT_EQ(hull.report.flat, 1) << "seed " << seed;
  }
}

// An octagon of 10 m with every other corner raised: by 0.8 mm a flat outline of its
// eight corners, by 2 mm a solid; every point inside either way.
TEST(HullCases, AnOctagonWithRaisedCorners)
{
  for (const float raised : {0.0008f, 0.002f})
  {
    std::vector<Vector3P> octagon;
    for (int i = 0; i < 8; ++i)
    {
      const double angle = std::numbers::pi / 4 * i;
      octagon.push_back(Vector3P(float(5 * std::cos(angle)), float(5 * std::sin(angle)), i % 2 ? raised : 0));
    }
    const HullOf hull(octagon);
    EXPECT_EQ(hull.level.NPoints(), 8) << raised;
    EXPECT_EQ(hull.report.flat, raised < 0.001f ? 1 : 0) << raised;
    EXPECT_TRUE(HullChecks::CountEdges(hull.faces).OneShell()) << raised;
    EXPECT_LE(hull.farthest, PlaneTolerance) << raised;
  }
}

// Points on an arc whose every angle is just within the straight angle's tolerance, with
// a point off the arc's plane: deleting one after another would leave each later one
// measured against points already gone. Every point stays within the bound of the
// thinning, which holds against points that stay.
TEST(HullCases, CascadesOfPointsNearlyInLineStayWithinTheBound)
{
  for (const int count : {14, 26, 200})
  {
    const double step = 2.5 * std::numbers::pi / 180, radius = 100;
    std::vector<Vector3P> arc;
    for (int i = 0; i < count; ++i)
      arc.push_back(Vector3P(float(radius * std::sin(step * i)), float(radius * (1 - std::cos(step * i))), 0));
    arc.push_back(Vector3P(0, 50, 30));
    const HullOf hull(arc);
    EXPECT_GT(hull.report.thinned, 0) << count;
    EXPECT_LE(hull.report.farthestThinned, hull.report.thinningBound) << count;
    EXPECT_LE(hull.farthest, hull.Allowed()) << count;
    EXPECT_TRUE(HullChecks::CountEdges(hull.faces).OneShell()) << count;
  }
}

// Closed shapes whose fine rings the thinning thins: the volume within 1% of the hull
// without thinning, every point within the bound.
TEST(HullCases, TheThinningKeepsTheVolumeOfClosedShapes)
{
  for (const char *kind : {"torus", "icosphere", "cylinder", "roundbox"})
  {
    ClosedShapes::Shape shape;
    ASSERT_TRUE(ClosedShapes::Make(kind, 3000, shape)) << kind;
    std::vector<Vector3P> points;
    for (const ClosedShapes::Point &p : shape.points) points.push_back(Vector3P(float(p[0]), float(p[1]), float(p[2])));
    const HullOf thinned(points), whole(points, {.thinning = false});
    const double volume = HullChecks::Volume(whole.at, whole.faces);
    EXPECT_GT(HullChecks::Volume(thinned.at, thinned.faces), 0.99 * volume) << kind;
    EXPECT_LE(thinned.farthest, thinned.Allowed()) << kind;
    EXPECT_LE(whole.farthest, PlaneTolerance) << kind;
  }
}

// 30 places each copied 20 times over the list: the hull of the places, each corner the
// first of its copies.
TEST(HullCases, CopiesAreOnePoint)
{
  auto random = UnitRandom(5);
  std::vector<Vector3P> places, points;
  for (int i = 0; i < 30; ++i) places.push_back(Vector3P(random() * 10, random() * 10, random() * 10));
  for (int k = 0; k < 20; ++k) points.insert(points.end(), places.begin(), places.end());
  const HullOf copies(points), once(places);
  EXPECT_EQ(copies.level.NPoints(), once.level.NPoints());
  EXPECT_EQ(copies.at, once.at);
  EXPECT_EQ(copies.faces, once.faces);
}

// Every quad of a hull is flat: each corner within the tolerance of the plane of the
// other three, on a ball of 3.4 m, a random cube of 147 m and clouds at 1e5 to 1e7 m.
TEST(HullCases, QuadsAreFlat)
{
  struct Cloud
  {
    const char *name;
    float size, offset;
    bool ball;
  };
  const Cloud clouds[] = {{"ball", 3.4f, 0, true},     {"cube", 147, 0, false},   {"1e5", 1000, 1e5f, false},
                          {"1e6", 10000, 1e6f, false}, {"1e7", 1e5f, 1e7f, false}};
  for (const Cloud &c : clouds)
  {
    auto random = UnitRandom(9);
    std::vector<Vector3P> points;
    for (int i = 0; i < 400; ++i)
    {
      Vector3P p(random(), random(), random());
      if (c.ball) p = p.Normalized();
      points.push_back(p * c.size + Vector3P(c.offset, c.offset, c.offset));
    }
    const HullOf hull(points);
    int quads = 0;
    for (const Face &f : hull.faces)
    {
      if (f.size() != 4) continue;
      ++quads;
      for (int i = 0; i < 4; ++i)
      {
        using namespace KorvaneLib::DoubleVector;
        const Vec &a = hull.at[size_t(f[size_t((i + 1) % 4)])], &b = hull.at[size_t(f[size_t((i + 2) % 4)])],
                  &d = hull.at[size_t(f[size_t((i + 3) % 4)])];
        const Vec n = Cross(Sub(b, a), Sub(d, a));
        EXPECT_LE(std::fabs(Dot(n, Sub(hull.at[size_t(f[size_t(i)])], a))) / Length(n), PlaneTolerance) << c.name;
      }
    }
    EXPECT_LE(hull.farthest, hull.Allowed()) << c.name;
  }
}

// The check of one shell: a tetrahedron, the same twice over (its second copy's edges
// split), two tetrahedra meeting at one corner, one with a face missing, and a triangle's
// two sides.
TEST(HullCases, TheCheckTakesOnlyOneShell)
{
  using T = std::array<int, 3>;
  const std::vector<T> tetra = {{0, 1, 2}, {0, 3, 1}, {1, 3, 2}, {0, 2, 3}};
  std::vector<T> twice = tetra, pinched = tetra;
  for (const T &t : tetra) pinched.push_back({t[0] == 0 ? 0 : t[0] + 3, t[1] == 0 ? 0 : t[1] + 3, t[2] == 0 ? 0 : t[2] + 3});
  // the second cover: edge 0-1 split at 4
  const std::vector<T> second = {{0, 4, 2}, {4, 1, 2}, {0, 3, 4}, {4, 3, 1}, {1, 3, 2}, {0, 2, 3}};
  twice.insert(twice.end(), second.begin(), second.end());
  const std::vector<T> open(tetra.begin(), tetra.end() - 1);
  const std::vector<T> sides = {{0, 1, 2}, {0, 2, 1}};
  EXPECT_TRUE(IsOneShell(tetra));
  EXPECT_FALSE(IsOneShell(twice));
  EXPECT_FALSE(IsOneShell(pinched));
  EXPECT_FALSE(IsOneShell(open));
  EXPECT_TRUE(IsOneShell(sides));
  EXPECT_FALSE(IsOneShell({}));
}

// Corners near the ends of the float range (3e38 m, whose squares only double holds)
// still make a box of eight corners, one shell, and no line.
TEST(HullCases, CornersNearTheFloatRangesEndsMakeABox)
{
  std::vector<Vector3P> box;
  for (int k = 0; k < 8; ++k) box.push_back(Vector3P(k & 1 ? 3e38f : -3e38f, k & 2 ? 3e38f : -3e38f, k & 4 ? 3e38f : -3e38f));
  box.push_back(Vector3P(1, 2, 3));
  ObjectData level;
  for (const Vector3P &p : box) AddPoints(level, {p});
  SelectAll(level);
  ConvexHullReport report;
  ComponentConvexHull(level, {.report = &report});
  EXPECT_EQ(level.NPoints(), 8);
  EXPECT_EQ(report.lines, 0);
  EXPECT_TRUE(HullChecks::CountEdges(HullChecks::FacesOf(level)).OneShell());
}

// A point at 1e12 m does not widen what the check allows near the origin: a point a
// metre outside a face there is outside.
TEST(HullCases, AFarPointDoesNotHideAPointOutsideAFaceNearTheOrigin)
{
  ObjectData level;
  Cube(level);
  const std::vector<Vec> at = HullChecks::PointsOf(level);
  const std::vector<Face> cube = HullChecks::FacesOf(level);
  const std::vector<Vec> points = {{0, 0, 2}, {1e12, 0, 0}, {0, 0, 1.0005}};
  const std::vector<double> distance = HullChecks::Distances(points, at, cube);
  EXPECT_NEAR(distance[0], 1, 1e-9);
  EXPECT_GT(distance[1], 1e11);
  EXPECT_LT(distance[2], PlaneTolerance);
}

// The thinning's two routes to a corner's pair (every pair, buckets of directions) give
// the same points on shapes whose corners have few and many neighbours: cones, fans,
// random shells and arcs.
TEST(HullCases, TheThinningsRoutesGiveTheSamePoints)
{
  for (uint32_t seed = 1; seed <= 30; ++seed)
  {
    auto random = UnitRandom(seed);
    std::vector<KorvaneLib::DoubleVector::Vec> points;
    const int ring = 8 + int(seed % 5) * 40;
    // a cone over a ring (the apex of many neighbours), with points along its sides
    for (int i = 0; i < ring; ++i)
    {
      const double angle = 2 * std::numbers::pi * i / ring, r = 10 + 0.01 * random();
      points.push_back({r * std::cos(angle), r * std::sin(angle), 0});
      if (i % 3 == 0) points.push_back({0.5 * r * std::cos(angle), 0.5 * r * std::sin(angle), 5 + 0.001 * random()});
    }
    points.push_back({0, 0, 10});
    for (int i = 0; i < 20; ++i) points.push_back({5 * random(), 5 * random(), -5 * (random() + 1)});
    const HullShape shape = ShapeOfPoints(points);
    const HullThinned plain = ThinCorners(points, shape, 1 << 30), buckets = ThinCorners(points, shape, 0);
    EXPECT_EQ(plain.deleted, buckets.deleted) << "seed " << seed;
    EXPECT_EQ(plain.count, buckets.count) << "seed " << seed;
  }
}

} // namespace
