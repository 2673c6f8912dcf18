// The convex hull is a closed surface holding every point of its component: the checks
// that say so (common/HullChecks.hpp) on surfaces made by hand, and the hull on random
// clouds and on inputs hard for it (tools/ClosedShapes.hpp), its volume against one found
// by brute force.

#include "GeomFixtures.hpp"
#include "common/HullChecks.hpp"
#include "modellib/tools/Topology.hpp"
#include "tools/ClosedShapes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

namespace
{

using namespace GeomFixtures;
using HullChecks::Face;
using HullChecks::Vec;

using HullChecks::FacesOf;
using HullChecks::PointsOf;

// A level of the shape's points (as the level holds them: single precision) and faces.
ObjectData LevelOf(const ClosedShapes::Shape &shape)
{
  ObjectData level;
  for (const ClosedShapes::Point &p : shape.points) AddPoints(level, {Vector3P(float(p[0]), float(p[1]), float(p[2]))});
  for (const ClosedShapes::Face &f : shape.faces)
  {
    const int face = level.NewFace();
    level.Face(face).n = f[3] < 0 ? 3 : 4;
    for (int k = 0; k < level.Face(face).n; ++k) level.Face(face).vs[k].point = int(f[size_t(k)]);
  }
  return level;
}

// The volume of the convex hull of the points by brute force, in long double: a triangle
// of three points with no point farther than eps in front of its plane (away from the
// centroid) lies on the hull. The points within eps of that plane make one facet, taken
// once (its points are its key), whose pyramid to the centroid (the area of the 2-D hull
// of its points times its height, over 3) is its share of the volume. Coplanar points
// make one facet however many triangles they hold, so nothing counts twice; eps is far
// below the rounding of single precision, so that two triangles of four points nearly in
// a plane never both pass.
double ReferenceVolume(const std::vector<Vec> &p)
{
  using V = std::array<long double, 3>;
  const size_t n = p.size();
  auto sub = [](const V &a, const V &b) { return V{a[0] - b[0], a[1] - b[1], a[2] - b[2]}; };
  auto dot = [](const V &a, const V &b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
  auto cross = [](const V &a, const V &b) {
    return V{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  };
  std::vector<V> q(n);
  V c{0, 0, 0};
  for (size_t i = 0; i < n; ++i)
    for (size_t k = 0; k < 3; ++k) q[i][k] = p[i][k], c[k] += q[i][k] / (long double)n;
  long double scale = 0;
  for (const V &x : q) scale = std::max(scale, std::sqrt(dot(sub(x, c), sub(x, c))));
  const long double eps = 1e-10L * scale;
  std::set<std::vector<size_t>> facets;
  long double volume = 0;
  size_t lastFront = 0;
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 1; j < n; ++j)
      for (size_t k = j + 1; k < n; ++k)
      {
        V normal = cross(sub(q[j], q[i]), sub(q[k], q[i]));
        const long double length = std::sqrt(dot(normal, normal));
        if (!(length > 1e-9L * scale * scale)) continue;
        for (long double &x : normal) x /= length;
        long double height = dot(normal, sub(q[i], c));
        if (height < 0)
        {
          for (long double &x : normal) x = -x;
          height = -height;
        }
        auto front = [&](size_t m) { return dot(normal, sub(q[m], q[i])) > eps; };
        if (front(lastFront)) continue;
        bool facet = true;
        for (size_t m = 0; m < n && facet; ++m)
          if (front(m)) facet = false, lastFront = m;
        if (!facet) continue;
        std::vector<size_t> on;
        for (size_t m = 0; m < n; ++m)
          if (std::fabs(dot(normal, sub(q[m], q[i]))) <= eps) on.push_back(m);
        if (!facets.insert(on).second) continue;
        // the 2-D hull of the facet's points (Andrew's monotone chain) and its area
        V u = sub(q[j], q[i]);
        const long double ul = std::sqrt(dot(u, u));
        for (long double &x : u) x /= ul;
        const V v = cross(normal, u);
        std::vector<std::array<long double, 2>> flat;
        for (size_t m : on) flat.push_back({dot(u, sub(q[m], q[i])), dot(v, sub(q[m], q[i]))});
        std::sort(flat.begin(), flat.end());
        auto turn = [](const auto &o, const auto &a, const auto &b) {
          return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
        };
        std::vector<std::array<long double, 2>> chain(2 * flat.size());
        size_t h = 0;
        for (size_t m = 0; m < flat.size(); ++m)
        {
          while (h >= 2 && turn(chain[h - 2], chain[h - 1], flat[m]) <= 0) --h;
          chain[h++] = flat[m];
        }
        for (size_t m = flat.size() - 1, low = h + 1; m-- > 0;)
        {
          while (h >= low && turn(chain[h - 2], chain[h - 1], flat[m]) <= 0) --h;
          chain[h++] = flat[m];
        }
        long double area = 0;
        for (size_t m = 0; m + 1 < h; ++m) area += chain[m][0] * chain[m + 1][1] - chain[m + 1][0] * chain[m][1];
        volume += area / 2 * height / 3;
      }
  return double(volume);
}

// The hull that createcompo and compoconvexhull leave of a level, and what it owes.
struct Hull
{
  ObjectData level;
  std::vector<Vec> in;
  HullChecks::Edges edges;
  long outside = 0;
  double volume = 0;

  explicit Hull(ObjectData from) : level(std::move(from)), in(PointsOf(level))
  {
    SelectAll(level);
    CreateComponents(level, nullptr);
    ConvexHullReport report;
    ComponentsConvexHull(level, {.report = &report});
    const std::vector<Vec> at = PointsOf(level);
    const std::vector<Face> faces = FacesOf(level);
    edges = HullChecks::CountEdges(faces);
    for (bool out : HullChecks::Outside(in, at, faces, PlaneTolerance + report.thinningBound)) outside += out;
    volume = HullChecks::Volume(at, faces);
  }
};

// The checks on surfaces made by hand: a cube (its quads pointing in), without a face,
// with a face turned round, with a face twice, and points outside it by more than the
// tolerance or less.
TEST(HullChecks, NameEachFaultOfACube)
{
  ObjectData level;
  Cube(level);
  const std::vector<Vec> at = PointsOf(level);
  const std::vector<Face> cube = FacesOf(level);
  struct Case
  {
    const char *what;
    std::vector<Face> faces;
    HullChecks::Edges edges;
  };
  std::vector<Face> open(cube.begin() + 1, cube.end()), turned = cube, twice = cube;
  std::reverse(turned[2].begin(), turned[2].end());
  twice.push_back(cube[3]);
  const Case cases[] = {{"closed", cube, {0, 0, 0, 2}},
                        {"a face missing", open, {4, 0, 0, 1}},
                        {"a face turned round", turned, {0, 0, 4, 2}},
                        {"a face twice", twice, {0, 4, 0, 3}}};
  for (const Case &c : cases)
  {
    const HullChecks::Edges e = HullChecks::CountEdges(c.faces);
    EXPECT_EQ(e.oneFace, c.edges.oneFace) << c.what;
    EXPECT_EQ(e.threeOrMore, c.edges.threeOrMore) << c.what;
    EXPECT_EQ(e.sameWay, c.edges.sameWay) << c.what;
    EXPECT_EQ(e.euler, c.edges.euler) << c.what;
    EXPECT_EQ(e.Closed(), c.edges.Closed()) << c.what;
  }
  // the cube twice over: closed, two shells
  std::vector<Face> two = cube;
  for (const Face &f : cube)
  {
    Face moved;
    for (int p : f) moved.push_back(p + 8);
    two.push_back(moved);
  }
  EXPECT_TRUE(HullChecks::CountEdges(two).Closed());
  EXPECT_FALSE(HullChecks::CountEdges(two).OneShell());
  EXPECT_NEAR(HullChecks::Volume(at, cube), 8, 1e-12);
  EXPECT_NEAR(ReferenceVolume(at), 8, 1e-12);
  const double tolerance = PlaneTolerance;
  const std::vector<Vec> points = {{0, 0, 0},        {1 + 0.5 * tolerance, 0.3, -0.2}, {1 + 2 * tolerance, 0, 0},
                                   {0, -1.01, 0},    {1, 1, 1},                        {0.2, 0.2, 1 + 2 * tolerance}};
  const std::vector<bool> outside = HullChecks::Outside(points, at, cube);
  EXPECT_EQ(outside, (std::vector<bool>{false, false, true, true, false, true}));
}

// Random clouds of 5 to 35 points, thin along y by the factor: the hull is one shell that
// holds every point within the tolerance and the thinning's bound, and without the
// thinning it has the volume that brute force finds.
void CheckRandomClouds(float thin)
{
  for (uint32_t seed = 1; seed <= 16; ++seed)
  {
    auto random = UnitRandom(seed);
    ObjectData cloud;
    const int count = 5 + int(seed % 7) * 5;
    for (int i = 0; i < count; ++i) AddPoints(cloud, {Vector3P(random() * 3, random() * 2 * thin, random())});
    const std::vector<Vec> in = PointsOf(cloud);
    for (const bool thinning : {true, false})
    {
      ObjectData level = cloud;
      SelectAll(level);
      ConvexHullReport report;
      ComponentConvexHull(level, {.thinning = thinning, .report = &report});
      const std::vector<Vec> at = PointsOf(level);
      const std::vector<Face> faces = FacesOf(level);
      const HullChecks::Edges edges = HullChecks::CountEdges(faces);
      EXPECT_TRUE(edges.OneShell()) << "seed " << seed << ": " << edges.oneFace << " " << edges.threeOrMore << " "
                                    << edges.sameWay << " " << edges.euler;
      const std::vector<bool> outside = HullChecks::Outside(in, at, faces, PlaneTolerance + report.thinningBound);
      EXPECT_EQ(std::count(outside.begin(), outside.end(), true), 0) << "seed " << seed;
      if (thinning) continue;
      const double reference = ReferenceVolume(in);
      EXPECT_NEAR(HullChecks::Volume(at, faces), reference, 1e-5 * reference) << "seed " << seed;
    }
  }
}

TEST(HullClosed, RandomCloudsGiveClosedHullsOfTheBruteForceVolume)
{
  CheckRandomClouds(1);
}

// Clouds a twentieth as thick as wide, where the wrapping alone left points outside the
// hull by centimetres and fell short of the volume (and where the thinning deletes
// points nearly in line more often).
TEST(HullClosed, ThinRandomCloudsGiveClosedHullsOfTheBruteForceVolume)
{
  CheckRandomClouds(0.05f);
}

// A few points flung a hundred times as far as a sphere of 180 (tools/ClosedShapes.hpp,
// FarFlung): the hull is theirs and the sphere's few that reach out, of the volume brute
// force finds.
TEST(HullClosed, PointsFlungFarOutGiveTheBruteForceVolume)
{
  const Hull hull(LevelOf(ClosedShapes::FarFlung(0)));
  EXPECT_TRUE(hull.edges.Closed()) << hull.edges.oneFace << " " << hull.edges.threeOrMore << " " << hull.edges.sameWay;
  EXPECT_EQ(hull.outside, 0);
  const double reference = ReferenceVolume(hull.in);
  EXPECT_NEAR(hull.volume, reference, 1e-5 * reference);
}

// The latitude-longitude sphere of 800 points, its rings coplanar (LatLong800): a closed
// hull of every point that keeps them all, none lying between two others.
TEST(HullClosed, CoplanarRingsOfASphereGiveAClosedHullOfEveryPoint)
{
  const Hull hull(LevelOf(ClosedShapes::LatLong800(0)));
  EXPECT_TRUE(hull.edges.Closed()) << hull.edges.oneFace << " " << hull.edges.threeOrMore << " " << hull.edges.sameWay;
  EXPECT_EQ(hull.outside, 0);
  EXPECT_EQ(hull.level.NPoints(), 800);
}

// Clouds hard for the wrapping's single precision, of a few to a few dozen points: near
// twins (a point and copies of it a few units of the last place or a micrometre away),
// points in a few planes, points along a few lines, a few points flung 1e4 to 1e7 times
// as far as the rest, and all of them at once. Seeded; kind picks which.
std::vector<Vector3P> HardCloud(int kind, uint32_t seed)
{
  auto random = UnitRandom(seed); // in [-1, 1)
  std::vector<Vector3P> at;
  const int count = 6 + int(seed % 5) * 6;
  auto point = [&] { return Vector3P(random(), random(), random()); };
  for (int i = 0; i < count; ++i)
  {
    Vector3P p = point();
    switch (kind == 4 ? i % 4 : kind)
    {
    case 0: // a near twin of an earlier point
      if (!at.empty() && random() > 0)
      {
        const Vector3P &of = at[size_t(i * 7919 % int(at.size()))];
        const float step = random() > 0 ? 1e-6f : 1e-7f;
        p = of + Vector3P(step * random(), step * random(), step * random());
      }
      break;
    case 1: // in one of three planes
      p = Vector3P(p.X(), float(int((p.Y() + 1) * 1.5f)) - 1, p.Z());
      break;
    case 2: // along one of three lines
      p = Vector3P(p.X(), float(int((p.Y() + 1) * 1.5f)) - 1, float(i % 3) * 0.5f);
      break;
    case 3: // now and then far out
      if (i % 5 == 0) p = p * std::pow(10.0f, 4 + float(i % 4));
      break;
    }
    at.push_back(p);
  }
  return at;
}

// Hard clouds (near twins, planes, lines, far out, all at once) leave one shell that holds
// every point of the cloud within the tolerance and the thinning's bound, and without the
// thinning the volume that brute force finds (not of the clouds with points far out,
// whose facets the brute force's fine tolerance does not find whole at 1e7).
TEST(HullClosed, HardCloudsLeaveOneShellHoldingEveryPoint)
{
  const char *const kinds[] = {"near twins", "planes", "lines", "far out", "all at once"};
  for (int kind = 0; kind < 5; ++kind)
    for (uint32_t seed = 1; seed <= 12; ++seed)
    {
      const std::vector<Vector3P> cloud = HardCloud(kind, seed);
      std::vector<Vec> in;
      for (const Vector3P &p : cloud) in.push_back(DoubleVector::ToVec(p));
      for (const bool thinning : {true, false})
      {
        ObjectData level;
        for (const Vector3P &p : cloud) AddPoints(level, {p});
        SelectAll(level);
        ConvexHullReport report;
        ComponentConvexHull(level, {.thinning = thinning, .report = &report});
        const std::vector<Vec> at = PointsOf(level);
        const std::vector<Face> faces = FacesOf(level);
        if (faces.empty()) continue; // (within the tolerance of a line)
        const HullChecks::Edges edges = HullChecks::CountEdges(faces);
        EXPECT_TRUE(edges.OneShell()) << kinds[kind] << ", seed " << seed << ": " << edges.oneFace << " "
                                      << edges.threeOrMore << " " << edges.sameWay << " " << edges.euler;
        const std::vector<bool> outside = HullChecks::Outside(in, at, faces, PlaneTolerance + report.thinningBound);
        EXPECT_EQ(std::count(outside.begin(), outside.end(), true), 0) << kinds[kind] << ", seed " << seed;
        if (thinning || report.flat > 0 || kind >= 3) continue;
        const double reference = ReferenceVolume(in);
        EXPECT_NEAR(HullChecks::Volume(at, faces), reference, 1e-5 * reference + 1e-9) << kinds[kind] << ", seed " << seed;
      }
    }
}

} // namespace

namespace
{

// A point past the float range (an infinity, or a NaN) among a cloud's points: the hull
// is that of the finite points (one shell, holding them all); the point that is not
// finite is deleted with those inside.
TEST(HullClosed, APointPastTheFloatRangeLeavesTheHullOfTheOthers)
{
  const float infinity = std::numeric_limits<float>::infinity();
  for (const Vector3P &odd : {Vector3P(infinity, 0, 0), Vector3P(0, std::nanf(""), 0), Vector3P(-infinity, 1, 1)})
  {
    std::vector<Vector3P> cloud = HardCloud(4, 3);
    cloud.insert(cloud.begin() + 2, odd);
    ObjectData level;
    for (const Vector3P &p : cloud) AddPoints(level, {p});
    SelectAll(level);
    ConvexHullReport report;
    ComponentConvexHull(level, {.report = &report});
    const std::vector<Vec> at = PointsOf(level);
    const std::vector<Face> faces = FacesOf(level);
    ASSERT_FALSE(faces.empty());
    EXPECT_TRUE(HullChecks::CountEdges(faces).OneShell());
    for (const Vec &p : at) EXPECT_TRUE(std::isfinite(p[0] + p[1] + p[2]));
    std::vector<Vec> in;
    for (const Vector3P &p : cloud)
      if (std::isfinite(p.X() + p.Y() + p.Z())) in.push_back(DoubleVector::ToVec(p));
    const std::vector<bool> outside = HullChecks::Outside(in, at, faces, PlaneTolerance + report.thinningBound);
    EXPECT_EQ(std::count(outside.begin(), outside.end(), true), 0);
  }
}

} // namespace
