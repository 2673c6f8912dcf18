// The convex hull's searches against their plain tests: the partners of the points not
// deep inside, the thinning's searches, the farthest plane and the nearest plane.

#include "GeomFixtures.hpp"
#include "modellib/tools/GeometryHelpers.hpp"
#include "modellib/tools/hull/HullFarthestPlane.hpp"
#include "modellib/tools/hull/HullInside.hpp"
#include "modellib/tools/hull/HullNearSearch.hpp"
#include "modellib/tools/hull/HullPlaneLookup.hpp"
#include "modellib/tools/hull/HullThinning.hpp"
#include "modellib/tools/hull/HullThinningRules.hpp"
#include "modellib/tools/hull/QuickHull.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace
{

using namespace GeomFixtures;

// The partners of each point (HullInside::Partners: the points whose midpoint with it is
// not deep, found among the points near each plane) are those of the test of every
// pair's midpoint against every plane, on the points of a bumpy sphere's hull and
// points near it, deep inside it, and, in some rounds, outside it a little or far (the
// room the planes leave for them).
TEST(Topology, HullPartnersArePairsWhoseMidpointIsNotDeep)
{
  auto random = UnitRandom(909);
  for (int round = 0; round < 9; ++round)
  {
    ObjectData level;
    AutoArray<int> corners, list;
    const float outside = round % 3 == 0 ? 0 : round % 3 == 1 ? 1e-4f : 0.5f;
    for (int i = 0; i < 40 + 8 * round; ++i)
    {
      Vector3P u(random(), random(), random());
      if (u.SquareSize() < 1e-2f) continue;
      u = u.Normalized();
      const int kind = i % 5;
      // corners, the last corner moved in a little, points deep inside, the last corner
      // moved out by about outside
      const Vector3P corner = corners.Size() > 0 ? level.Point(corners[corners.Size() - 1]).Position() : u;
      const Vector3P p[] = {u * (4 + 0.05f * random()), u * (4 + 0.05f * random()), corner * (1 - 5e-5f), u * 2.f,
                            corner * (1 + outside / 4)};
      AddPoints(level, {p[kind]});
      const int at = level.NPoints() - 1;
      if (kind < 2) corners.Add(at);
      if (kind < 4 || outside > 0) list.Add(at);
    }
    HullInside inside;
    ASSERT_TRUE(inside.Find(level, corners)) << round;
    std::vector<std::vector<int>> partners;
    ASSERT_TRUE(inside.Partners(level, list, partners)) << round;
    for (int j = 0; j < list.Size(); ++j)
    {
      std::vector<int> every;
      for (int k = 0; k < list.Size(); ++k)
        if (k != j && !inside.MidpointDeep(level.Point(list[j]).Position(), level.Point(list[k]).Position())) every.push_back(k);
      EXPECT_EQ(partners[size_t(j)], every) << round << " " << j;
    }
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
  enum Shape { Ball, Shell, Cluster, Lines, Flat, Axis, Sheet, Rings, Box, Rooms };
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
                        {Sheet, 256, 100}, {Rings, 241, 20},
                        // the sides of a box, grids taken in a scattered order (the look
                        // along a side's plane meets many points along it, and pairs)
                        {Box, 218, 10},
                        // rooms of a lattice, wall by wall, then floor by floor (a floor's
                        // points lie between the few kept below and points above)
                        {Rooms, 252, 0.5f}};
  // The points of Rooms: walls across x, then across y, at every fourth line of an 8 x 8
  // x 3 lattice, then its floor and its ceiling, each point where it comes first.
  std::vector<Vector3P> rooms;
  std::vector<std::array<int, 3>> roomPoints;
  for (int part = 0; part < 3; ++part)
    for (int a = 0; a <= (part == 2 ? 3 : 8); a += (part == 2 ? 3 : 4))
      for (int b = 0; b <= (part == 2 ? 8 : 3); ++b)
        for (int c = 0; c <= 8; ++c)
        {
          const std::array<int, 3> p = part == 0 ? std::array{a, c, b} : part == 1 ? std::array{c, a, b} : std::array{c, b, a};
          if (std::find(roomPoints.begin(), roomPoints.end(), p) != roomPoints.end()) continue;
          roomPoints.push_back(p);
          rooms.push_back(Vector3P(float(p[0]), float(p[1]), float(p[2])));
        }
  ASSERT_EQ(rooms.size(), 252u);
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
      if (c.shape == Box) // the points of a 7 x 7 x 7 grid with a coordinate at the grid's end, shuffled
        for (int g = 0, k = 0; g < 343; ++g)
        {
          const int x = g / 49, y = g / 7 % 7, z = g % 7;
          if ((x % 6 == 0 || y % 6 == 0 || z % 6 == 0) && k++ == i * 37 % 218)
            p = Vector3P(float(x) / 3 - 1, float(y) / 3 - 1, float(z) / 3 - 1);
        }
      if (c.shape == Rooms) p = rooms[size_t(i)] * (1.f / 9);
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
    const std::vector<int> expected = plain(level);
    EXPECT_EQ(doomed, expected) << int(c.shape) << " " << c.n << " " << c.scale;
    // Points inside left undecided: every point decided is decided as the plain test
    // decides it, also those decided later (half of them, then all).
    HullThinning thinning(level, points, nullptr, HullThinning::AlwaysOnDemand);
    auto agrees = [&](const char *when) {
      const std::vector<int> thinned = thinning.Thinned(), open = thinning.Undecided();
      for (int i = 0; i < level.NPoints(); ++i)
      {
        if (std::binary_search(open.begin(), open.end(), i)) continue;
        EXPECT_EQ(std::binary_search(thinned.begin(), thinned.end(), i), std::binary_search(expected.begin(), expected.end(), i))
          << when << " point " << i << " of shape " << int(c.shape) << " " << c.n << " " << c.scale;
      }
      return open;
    };
    std::vector<int> open = agrees("after the pass");
    std::vector<int> half;
    for (size_t k = 0; k < open.size(); k += 2) half.push_back(open[k]);
    thinning.Decide(half);
    open = agrees("after deciding half");
    for (int i : half) EXPECT_FALSE(std::binary_search(open.begin(), open.end(), i));
    thinning.DecideAll();
    EXPECT_TRUE(thinning.Undecided().empty());
    EXPECT_EQ(thinning.Thinned(), expected) << int(c.shape) << " " << c.n << " " << c.scale;
  }
}

TEST(Topology, FarthestPlaneTwoAtATimeFindsWhatThePlainRouteFinds)
{
  auto random = UnitRandom(57);
  struct Case
  {
    const char *name;
    int count;
    int copies; // planes repeated elsewhere in the row, for equal distances
    double spread; // of the points about the planes' common point
  };
  const Case cases[] = {
      {"none", 0, 0, 1},          {"one", 1, 0, 1},        {"three", 3, 0, 1},      {"four", 4, 0, 1},
      {"odd with equals", 7, 3, 1}, {"even with equals", 16, 8, 1}, {"long", 61, 0, 1}, {"all one plane", 6, 5, 1},
      {"near the planes", 9, 2, 1e-9}, {"far out", 12, 0, 1e4},
  };
  for (const Case &c : cases)
  {
    // Planes through one point, as Quickhull's new faces meet at their eye.
    const double eye[3] = {random() * 3, random() * 3, random() * 3};
    std::vector<std::array<double, 4>> planes;
    for (int i = 0; i < c.count; ++i)
    {
      if (i >= c.count - c.copies)
      {
        const std::array<double, 4> copy = planes[size_t(double(random() * 0.5 + 0.5) * (c.count - c.copies)) % planes.size()];
        planes.push_back(copy);
        continue;
      }
      double n[3] = {random(), random(), random()};
      const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      for (double &v : n) v /= length;
      planes.push_back({n[0], n[1], n[2], n[0] * eye[0] + n[1] * eye[1] + n[2] * eye[2]});
    }
    PlaneRow row;
    row.Resize(c.count);
    for (int i = 0; i < c.count; ++i) row.Set(i, planes[i][0], planes[i][1], planes[i][2], planes[i][3]);
    int found = 0;
    for (int k = 0; k < 2000; ++k)
    {
      const double x = eye[0] + random() * c.spread, y = eye[1] + random() * c.spread, z = eye[2] + random() * c.spread;
      for (double beyond : {1e-12, 1e-9 * c.spread, 0.5 * c.spread})
      {
        const int plain = FarthestPlanePlain(row, x, y, z, beyond);
        ASSERT_EQ(FarthestPlane(row, x, y, z, beyond), plain) << c.name << " point " << k;
        found += plain >= 0;
      }
    }
    if (c.count > 0)
    {
      EXPECT_GT(found, 0) << c.name;
    }
  }
}

TEST(Topology, NearestPlaneOfAllByCellsFindsWhatThePlainLookFinds)
{
  auto random = UnitRandom(23);
  struct Case
  {
    const char *name;
    int count;
    int directions; // of the normals (about the first axes, up to 3), 0 for any
    int copies;     // planes repeated, for equal depths
    double radius, spread; // of the planes about the origin; of the points
  };
  const Case cases[] = {
      {"one", 1, 0, 0, 1, 2},           {"sphere", 300, 0, 0, 1, 1.5},
      {"sphere with equals", 200, 0, 60, 1, 1}, {"few directions", 400, 3, 0, 5, 10},
      {"a cylinder's", 600, 2, 100, 2, 3}, {"far out", 250, 0, 20, 1e4, 3e4},
      {"points on the planes", 100, 3, 10, 1, 0},
  };
  for (const Case &c : cases)
  {
    std::vector<std::array<double, 4>> planes;
    std::vector<Vector3P> at;
    for (int i = 0; i < c.count; ++i)
    {
      if (i >= c.count - c.copies)
      {
        const std::array<double, 4> copy = planes[size_t(double(random() * 0.5 + 0.5) * (c.count - c.copies)) % (c.count - c.copies)];
        planes.push_back(copy);
        continue;
      }
      // few directions: normals about the axes, as the caps and the side of a cylinder
      double n[3] = {random(), random(), random()};
      if (c.directions > 0) n[size_t(i % c.directions)] += i % 2 ? 40 : -40;
      const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      for (double &v : n) v /= length;
      planes.push_back({n[0], n[1], n[2], c.radius * (1 + 0.01 * random())});
      at.push_back(Vector3P(float(n[0] * c.radius), float(n[1] * c.radius), float(n[2] * c.radius)));
    }
    HullThinningSearch::PlaneLookup lookup(planes, at);
    for (int k = 0; k < 500; ++k)
    {
      const Vector3P p = c.spread > 0 ? Vector3P(float(random() * c.spread), float(random() * c.spread), float(random() * c.spread))
                                      : at[size_t(k) % at.size()];
      double plainDepth = 0, depth = 0;
      const int plain = lookup.NearestOfAll(p, plainDepth, true);
      ASSERT_EQ(lookup.NearestOfAll(p, depth), plain) << c.name << " point " << k;
      ASSERT_EQ(std::memcmp(&depth, &plainDepth, sizeof depth), 0) << c.name << " point " << k;
      ASSERT_GE(plain, 0);
    }
  }
}

// The look among the nearest points only steers: every pair it finds is one of living
// points that the point lies between. Along a row of points each inner point has its two
// neighbours among its nearest, so the look finds a pair for it whatever the row's
// direction: along an axis (the directions' cells at their ends), diagonal, or any.
TEST(Topology, NearestPointsLookFindsStraightPairsOfTheLiving)
{
  auto random = UnitRandom(91);
  struct Case
  {
    const char *name;
    Vector3P direction; // of the rows; zero: a cloud
    float step, noise;
    bool findsRows; // false where the cosine's squares underflow
  };
  const Case cases[] = {
      {"along x", {1, 0, 0}, 1, 0, true},
      {"along -z", {0, 0, -1}, 0.25f, 0, true},
      {"diagonal", {1, 1, 1}, 1, 0, true},
      {"askew", {0.3f, -0.8f, 0.52f}, 2, 0, true},
      {"small steps", {0.6f, 0.8f, 0}, 1e-8f, 0, true},
      {"large steps", {1, 2, -3}, 1e8f, 0, true},
      {"subnormal squares", {0.6f, -0.8f, 0.01f}, 1e-22f, 0, false},
      {"cloud", {0, 0, 0}, 1, 1, false},
      {"flat cloud", {0, 0, 0}, 1e-3f, 1e-6f, false},
  };
  for (const Case &c : cases)
  {
    std::vector<Vector3P> at;
    const bool row = c.direction.SquareSize() > 0;
    for (int r = 0; r < 6; ++r)
    {
      const Vector3P start(random() * 40 * c.step, random() * 40 * c.step, random() * 40 * c.step);
      for (int j = 0; j < 12; ++j)
        at.push_back(row ? start + c.direction * (c.step * float(j))
                         : Vector3P(random() * c.step, random() * c.step, random() * c.noise));
    }
    std::vector<char> alive(at.size(), 1);
    HullThinningSearch::NearSearch near(at, alive);
    // the second pass with every third point dead: the inner points whose neighbours live
    for (int pass = 0; pass < 2; ++pass)
    {
      for (int i = 0; i < int(at.size()); ++i)
      {
        if (!alive[size_t(i)]) continue;
        const bool found = near.Found(i);
        if (found)
        {
          const auto [p, k] = near.Pair();
          EXPECT_TRUE(p != k && p != i && k != i && alive[size_t(p)] && alive[size_t(k)]) << c.name << " " << i;
          EXPECT_TRUE(HullThinningSearch::Straight(at[size_t(i)], at, p, k)) << c.name << " " << i;
        }
        if (c.findsRows && i % 12 > 0 && i % 12 < 11 && alive[size_t(i - 1)] && alive[size_t(i + 1)])
        {
          EXPECT_TRUE(found) << c.name << " " << i;
        }
      }
      for (int i = 0; i < int(at.size()) && pass == 0; i += 3) alive[size_t(i)] = 0, near.Remove(i);
    }
  }
}

// The thinning's looks are tried by their records: through a trial (the look among the
// nearest points only goes first after its trial), then while enough of their tries pay,
// and on the points of their retries; a recent record halves, so that a look that failed
// early and pays now goes first again.
TEST(Topology, ThinningLooksAreTriedByTheirRecords)
{
  using HullThinningSearch::Look;
  struct Case
  {
    const char *name;
    Look look;
    int failed, paid; // the tries, the failed first
    int point;
    bool works;
  };
  const Case cases[] = {
      {"kept points, in their trial", Look::Kept, 3, 0, 1, true},
      {"kept points, none paid", Look::Kept, 4, 0, 1, false},
      {"kept points, retried", Look::Kept, 4, 0, 1024, true},
      {"kept points, one in two paid", Look::Kept, 2, 2, 1, true},
      {"kept points, one in three paid", Look::Kept, 4, 2, 1, false},
      {"along a plane, a flat piece", Look::Along, 16, 0, 1, false},
      {"along a plane, retried", Look::Along, 16, 0, 64, true},
      {"along a plane, three in four decided", Look::Along, 4, 12, 1, true},
      {"nearest first, in their trial", Look::Near, 0, 63, 1, false},
      {"nearest first, three in four", Look::Near, 16, 48, 1, true},
      {"nearest first, fewer", Look::Near, 17, 47, 1, false},
      {"nearest first, never retried", Look::Near, 64, 0, 0, false},
      {"nearest first, lately paying", Look::Near, 200, 400, 1, true},
      {"first anchor, one in four", Look::FirstAnchor, 48, 16, 1, true},
      {"first anchor, fewer", Look::FirstAnchor, 49, 15, 1, false},
  };
  for (const Case &c : cases)
  {
    HullThinningSearch::LookPlan plan;
    for (int t = 0; t < c.failed + c.paid; ++t) plan.Count(c.look, t >= c.failed);
    EXPECT_EQ(plan.Works(c.look, c.point), c.works) << c.name;
  }
}

} // namespace
