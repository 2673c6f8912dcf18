// Point welding: survivors, masses, flags, selections, collapsing faces, inputs that no
// cell size can separate, extreme coordinates, the index of a crowd, and both routes on
// random clouds.

#include "common/CpuTime.hpp"
#include "common/LevelBytes.hpp"
#include "model/ModelFixtures.hpp"
#include "modellib/tools/weld/Binning.hpp"
#include "modellib/tools/weld/CrowdIndex.hpp"
#include "modellib/tools/weld/Welding.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace
{

using namespace ModelFixtures;

struct MassCase
{
  const char *name;
  float m0, m1;     // masses; both negative: the level has no mass array
  float x, mass;    // survivor's x and mass
};

TEST(Welding, TwoPointsWeldToTheMassWeightedAverage)
{
  const MassCase cases[] = {
    {"no masses: midpoint", -1, -1, 0.0005f, -1},
    {"masses 1 and 3: three quarters towards the heavier", 1, 3, 0.00075f, 4},
    {"masses summing to 0: midpoint", 0, 0, 0.0005f, 0},
  };
  for (const MassCase &c : cases)
  {
    ObjectData level;
    AddPoints(level, {Vector3P(0, 0, 0), Vector3P(0.001f, 0, 0)});
    if (c.m0 >= 0)
    {
      level.Mass().ResizeToOwner();
      level.Mass()[0] = c.m0;
      level.Mass()[1] = c.m1;
    }
    EXPECT_TRUE(MergePoints(level, false, nullptr, 0.01));
    ASSERT_EQ(level.NPoints(), 1) << c.name;
    EXPECT_FLOAT_EQ(level.Point(0).x, c.x) << c.name;
    if (c.mass >= 0)
    {
      EXPECT_FLOAT_EQ(level.Mass()[0], c.mass) << c.name;
    }
  }
}

TEST(Welding, PointsWithOtherFlagsOrTooFarApartStay)
{
  ObjectData level;
  AddPoints(level, {Vector3P(0, 0, 0), Vector3P(0, 0, 0), Vector3P(5, 0, 0), Vector3P(5.1f, 0, 0)});
  level.Point(1).flags = 1;
  MergePoints(level, false, nullptr, 0.01);
  EXPECT_EQ(level.NPoints(), 4);
}

TEST(Welding, OnlySelectedPointsTakePart)
{
  ObjectData level;
  AddPoints(level, {Vector3P(0, 0, 0), Vector3P(0, 0, 0), Vector3P(1, 0, 0), Vector3P(1, 0, 0)});
  level.GetSelection().SetPointWeightByte(2, 255);
  level.GetSelection().SetPointWeightByte(3, 255);
  MergePoints(level, true, nullptr, 0.01);
  EXPECT_EQ(level.NPoints(), 3);
  EXPECT_FLOAT_EQ(level.Point(2).x, 1);
}

TEST(Welding, FacesFollowTheSurvivorAndCollapsedFacesGo)
{
  struct Case
  {
    const char *name;
    Vector3P moved; // point 2's position (the square is 0..3 at the unit corners)
    int faces;
    std::vector<int> points;
  };
  const Case cases[] = {
    {"diagonal corners weld: the quad goes", Vector3P(0, 0, 0), 0, {}},
    {"neighbouring corners weld: a triangle stays", Vector3P(1, 0, 0), 1, {0, 1, 2}},
  };
  for (const Case &c : cases)
  {
    ObjectData level;
    AddPoints(level, {Vector3P(0, 0, 0), Vector3P(1, 0, 0), c.moved, Vector3P(0, 1, 0)});
    AddFace(level, {0, 1, 2, 3});
    level.AddSharpEdge(1, 2);
    MergePoints(level, false, nullptr, 0.01);
    ASSERT_EQ(level.NFaces(), c.faces) << c.name;
    EXPECT_EQ(level.NPoints(), 3) << c.name;
    if (c.faces)
    {
      EXPECT_EQ(FacePoints(level, 0), c.points) << c.name;
    }
  }
}

TEST(Welding, SelectionWeightsAverageAndLockAndHideFollow)
{
  struct Case
  {
    int w0, w1, expected;
  };
  for (Case c : {Case{255, 0, 128}, Case{1, 0, 0}, Case{100, 200, 150}})
  {
    ObjectData level;
    AddPoints(level, {Vector3P(0, 0, 0), Vector3P(0, 0, 0)});
    Selection s(&level);
    s.SetPointWeightByte(0, c.w0);
    s.SetPointWeightByte(1, c.w1);
    level.SaveNamedSelection("s", &s);
    level.GetLocked().SetPointWeightByte(1, 255);
    level.GetHidden().SetPointWeightByte(0, 255);
    MergePoints(level, false, nullptr, 0.01);
    ASSERT_EQ(level.NPoints(), 1);
    EXPECT_EQ(level.GetNamedSelectionByName("s")->PointWeight(0), c.expected) << c.w0 << " " << c.w1;
    EXPECT_EQ(level.GetLocked().PointWeight(0), 255);
    EXPECT_EQ(level.GetHidden().PointWeight(0), 0);
  }
}

TEST(Welding, SurvivorOwnsTheCellAndClustersTakeSeveralPasses)
{
  ObjectData level;
  AddPoints(level, {Vector3P(0.0f, 0, 0), Vector3P(0.002f, 0, 0), Vector3P(0.004f, 0, 0), Vector3P(0.001f, 0, 0)});
  level.GetSelection().SetPointWeightByte(3, 7);
  MergePoints(level, false, nullptr, 0.01);
  ASSERT_EQ(level.NPoints(), 1);
  EXPECT_EQ(level.GetSelection().PointWeight(0), 0); // point 0 survived; the current selection is not merged
}

TEST(Welding, DistanceIsCappedByTheExtentAndZeroWeldsNothing)
{
  ObjectData level;
  AddPoints(level, {Vector3P(0, 0, 0), Vector3P(1, 0, 0)});
  MergePoints(level, false, nullptr, 1.49); // below 1.5 x the diagonal: they weld
  EXPECT_EQ(level.NPoints(), 1);

  // a level without extent: its coincident points still weld
  ObjectData same;
  AddPoints(same, {Vector3P(1, 1, 1), Vector3P(1, 1, 1), Vector3P(1, 1, 1)});
  MergePoints(same, false, nullptr, 0.01);
  EXPECT_EQ(same.NPoints(), 1);

  // a distance beyond 1.5 x the diagonal behaves as that cap
  auto weldedPositions = [](double distance) {
    ObjectData l;
    AddPoints(l, {Vector3P(0, 0, 0), Vector3P(0.3f, 0, 0), Vector3P(1, 0.5f, 0), Vector3P(0.2f, 0.9f, 0.1f)});
    MergePoints(l, false, nullptr, distance);
    std::vector<float> xyz;
    for (int i = 0; i < l.NPoints(); ++i)
      for (int c = 0; c < 3; ++c) xyz.push_back(l.Point(i).Position()[c]);
    return xyz;
  };
  double cap = 1.5 * double(Vector3P(1, 0.9f, 0.1f).Distance(Vector3P(0, 0, 0)));
  EXPECT_EQ(weldedPositions(1000), weldedPositions(cap));

  ObjectData zero;
  AddPoints(zero, {Vector3P(0, 0, 0), Vector3P(0, 0, 0), Vector3P(1, 0, 0)});
  AddFace(zero, {0, 2, 2});
  MergePoints(zero, false, nullptr, 0);
  EXPECT_EQ(zero.NPoints(), 3);
  EXPECT_EQ(zero.NFaces(), 0); // the result step still deletes collapsed faces
}

TEST(Welding, HugeAndNotANumberCoordinatesEnd)
{
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // (as the commands weld, and with every pass binning only the points that may act)
  for (WeldOptions::Crowds crowds : {WeldOptions::Crowds::ByCost, WeldOptions::Crowds::Always})
  {
    ObjectData level;
    // 200 distinct points whose cell numbers all saturate into one cell, and 200 points
    // that are not numbers: no cell size separates them.
    for (int i = 0; i < 200; ++i)
      AddPoints(level, {Vector3P(1e30f * (1 + i * 1e-6f), 0, 0), Vector3P(nan, float(i), 0)});
    AddPoints(level, {Vector3P(-1e30f, 1e30f, 0), Vector3P(0, 0, 0), Vector3P(0.001f, 0, 0)});
    double start = ThreadCpuSeconds();
    MergePoints(level, false, nullptr, 0.01, {.crowds = crowds});
    EXPECT_LT(ThreadCpuSeconds() - start, 1.0);
    EXPECT_EQ(level.NPoints(), 402); // only the pair near the origin welds
    int nans = 0;
    for (int i = 0; i < level.NPoints(); ++i) nans += std::isnan(level.Point(i).x);
    EXPECT_EQ(nans, 200);
  }
}

// Points far out along one axis, where single precision holds their cell numbers
// coarser than the points lie apart (their cells once saturated there), so that cell
// sizes separate them along another only: the cell count of one size falls short of one
// cell per eight points and that of the next does not, and the divisor would turn back
// and forth without a weld for ever. The passes end, by both routes, with the same welds.
TEST(Welding, PassesEndWhereCellSizesTakeTurnsWithoutAWeld)
{
  struct Case
  {
    const char *name;
    float x;            // where the row starts along x
    float step;         // from point to point along x
    int copies;         // each point this many times
    double distance;
    int left;           // points left
  };
  const Case cases[] = {
    {"32 points 2 m apart at 30,000 km, nothing welds", 3e7f, 2, 1, 0.01, 32},
    {"the same row on the negative side", -3e7f, -2, 1, 0.01, 32},
    // each point twice: single precision holds the cell numbers along x 256 apart where
    // the points lie 200 cells apart, so that some points share a cell with the point 2 m
    // away that owns it; their copies wait there for a cell, to the finest cells, and stay
    {"each point twice", 3e7f, 2, 2, 0.01, 39},
    {"near the end of single precision", 3e38f, -1e32f, 1, 0.01, 32},
    {"clamped along x and y alike", 3e7f, 2, 1, 0.01, 32},
  };
  for (const Case &c : cases)
    for (bool revisit : {false, true})
    {
      ObjectData level;
      for (int k = 0; k < 32; ++k)
        for (int copy = 0; copy < c.copies; ++copy)
        {
          // five steps along z, a quarter of the distance apart
          const float z = float(c.distance) * 0.25f * float(k % 5);
          const float y = c.name[0] == 'c' ? -c.x - c.step * float(k) : 0.0f;
          AddPoints(level, {Vector3P(c.x + c.step * float(k), y, z)});
        }
      MergePoints(level, false, nullptr, c.distance, {.revisit = revisit});
      EXPECT_EQ(level.NPoints(), c.left) << c.name << (revisit ? ", revisiting" : ", plain");
    }
}

TEST(Welding, CoincidentPointsAtTheEndOfTheFloatRangeWeldToOneFinitePoint)
{
  // means whose sums overflow single precision, without masses and with them
  for (bool masses : {false, true})
    for (float x : {3e38f, -3.4e38f})
    {
      ObjectData level;
      AddPoints(level, {Vector3P(x, 1, -x), Vector3P(x, 1, -x), Vector3P(x, 1, -x), Vector3P(0, 0, 0)});
      if (masses)
      {
        level.Mass().ResizeToOwner();
        for (int i = 0; i < 4; ++i) level.Mass()[i] = 1e38f;
      }
      MergePoints(level, false, nullptr, 0.01);
      ASSERT_EQ(level.NPoints(), 2) << x << (masses ? " with masses" : "");
      EXPECT_EQ(level.Point(0).x, x);
      EXPECT_FLOAT_EQ(level.Point(0).y, 1); // (as single precision gives it with masses)
      EXPECT_EQ(level.Point(0).z, -x);
    }
  // and an infinite distance over points that span the whole float range
  ObjectData level;
  AddPoints(level, {Vector3P(3e38f, 0, 0), Vector3P(3e38f, 0, 0), Vector3P(-3e38f, 0, 0), Vector3P(1, 2, 3)});
  MergePoints(level, false, nullptr, std::numeric_limits<double>::infinity());
  for (int i = 0; i < level.NPoints(); ++i) EXPECT_TRUE(std::isfinite(level.Point(i).x)) << i;
}

// The index of a crowd against a look at every point: positions on a coarse lattice
// (many equally near, copies among them), near the end of the float range and tiny
// ones (squares that underflow), points leaving between the questions.
TEST(Welding, CrowdIndexFindsTheNearestPointAndTheEarliestOfEquallyNearOnes)
{
  std::mt19937 random(5);
  std::uniform_int_distribution<int> lattice(-4, 4), pick(0, 9);
  for (float scale : {0.25f, 1e37f, 1e-22f})
    for (int round = 0; round < 20; ++round)
    {
      std::vector<WeldCells::CrowdIndex::Item> items;
      const int n = 1 + pick(random) * 20;
      for (int k = 0; k < n; ++k)
        items.push_back({3 * k + pick(random) % 3, Vector3P(scale * float(lattice(random)),
                                                            scale * float(lattice(random)),
                                                            scale * float(lattice(random)))});
      WeldCells::CrowdIndex index;
      index.Build(items);
      std::vector<bool> gone(items.size(), false);
      for (int question = 0; question < 30; ++question)
      {
        const Vector3P o(scale * 0.5f * float(lattice(random)), scale * 0.5f * float(lattice(random)),
                         scale * 0.5f * float(lattice(random)));
        const double reach2 = double(scale) * double(scale) * pick(random);
        int best = -1;
        double bestD2 = reach2;
        for (size_t k = 0; k < items.size(); ++k)
        {
          const double d2 = WeldCells::WeldDist2(o, items[k].at);
          if (gone[k] || !(d2 < reach2)) continue;
          if (best < 0 || d2 < bestD2 || (d2 == bestD2 && items[k].place < best)) best = items[k].place, bestD2 = d2;
        }
        double d2 = 0, steps = 0;
        ASSERT_EQ(index.Nearest(o, reach2, d2, steps), best) << scale << ", round " << round;
        if (best >= 0) { EXPECT_EQ(d2, bestD2); }
        const size_t leaving = size_t(std::uniform_int_distribution<int>(0, n - 1)(random));
        index.Remove(items[leaving].place);
        gone[leaving] = true;
      }
      EXPECT_EQ(index.Count(), int(std::count(gone.begin(), gone.end(), false)));
    }
}

// What a binning finds around a cell (the cells kept for a cell that a second point looks
// around, kept up to date as cells come; the few kept for the latest cells a point looked
// around, which drop those a cell is added among) is what a look at every cell added finds:
// the cells among the 27 around it, by their offsets, in crowded and sparse boxes, about
// the origin and where the cell numbers leave the int range.
TEST(Welding, CellsFoundAroundACellAreTheCellsAddedAroundIt)
{
  std::mt19937 random(11);
  struct Box
  {
    int side;
    int64_t base;
  };
  for (const Box &box : {Box{2, 0}, Box{4, 0}, Box{9, 0}, Box{3, int64_t(1) << 40}, Box{3, -(int64_t(1) << 40) - 7}})
  {
    std::uniform_int_distribution<int> number(-box.side, box.side), flags(0, 5);
    WeldCells::BinnedCells cells;
    cells.Reset(16);
    WeldCells::AroundCache recent;
    std::vector<WeldCells::CellKey> added;
    for (int step = 0; step < 3000; ++step)
    {
      WeldCells::GridCell key;
      key.ix = box.base + number(random);
      key.iy = box.base + number(random);
      key.iz = number(random);
      key.flags = flags(random) == 0 ? 1 : 0;
      WeldCells::BinnedCells::Around scratch;
      const WeldCells::BinnedCells::Around found = cells.AroundOf(key, scratch);
      const WeldCells::BinnedCells::Around latest = recent.Get(key, cells);
      uint32_t mask = 0;
      int index[27];
      for (size_t c = 0; c < added.size(); ++c)
        for (int i = 0; i < 27; ++i)
          if (added[c] == WeldCells::NeighbourKey(key.Key(), WeldCells::NeighbourOffsets[i]))
          {
            mask |= uint32_t(1) << i;
            index[i] = int(c);
          }
      ASSERT_EQ(found.mask, mask) << "side " << box.side << ", step " << step;
      ASSERT_EQ(latest.mask, mask) << "side " << box.side << ", step " << step;
      for (int i = 0; i < 27; ++i)
      {
        if (!(mask >> i & 1)) continue;
        ASSERT_EQ(found.cells[i], index[i]) << "side " << box.side << ", step " << step;
        ASSERT_EQ(latest.cells[i], index[i]) << "side " << box.side << ", step " << step;
      }
      if (!(mask & 1) && flags(random) < 3)
      {
        cells.Add(key, Vector3P(0, 0, 0), flags(random) < 3 ? &found : nullptr);
        recent.Added(key);
        added.push_back(key.Key());
      }
    }
  }
}

// Points alone (no other point in the 27 cells around theirs) are left out of the
// binnings that stay at one cell size, until a weld brings a point within reach. Each
// piece, at cells of the distance (1): a point o with copies, which it absorbs one a pass
// while the cells stay, then a point j 0.88 from it, whose weld puts o at (1.3, 1.3),
// among the cells around a point alone at (2, 2), 0.99 from it, which welds there next;
// o lies two cells left of it and j two cells below, so it was alone until then. Lone
// points far apart keep a cell for nearly every point, so that the cells stay at the
// distance. The levels are those of the binnings of every point.
TEST(Welding, PointsAloneComeBackWhereAWeldBringsAPointWithinReach)
{
  for (int copies : {3, 5, 9})
  {
    ObjectData read;
    for (int piece = 0; piece < 6; ++piece)
    {
      const float x = 100.f * float(piece), y = 50.f * float(piece % 2);
      AddPoints(read, {Vector3P(x + 0.99f, y + 1.61f, 0)});
      for (int c = 0; c < copies; ++c) AddPoints(read, {Vector3P(x + 0.99f, y + 1.61f, 0)});
      AddPoints(read, {Vector3P(x + 1.61f, y + 0.99f, 0), Vector3P(x + 2.f, y + 2.f, 0)});
    }
    for (int lone = 0; lone < 80; ++lone) AddPoints(read, {Vector3P(10.f * float(lone), -500.f, 7.f)});
    ObjectData plain = read, skipping = read;
    MergePoints(plain, false, nullptr, 1, {.revisit = false, .skipAlone = false, .crowds = WeldOptions::Crowds::Never});
    MergePoints(skipping, false, nullptr, 1, {.revisit = false, .crowds = WeldOptions::Crowds::Never});
    ObjectData crowded = read;
    MergePoints(crowded, false, nullptr, 1, {.revisit = false, .crowds = WeldOptions::Crowds::Always});
    const std::string a = LevelBytes::Of(plain), b = LevelBytes::Of(skipping), c = LevelBytes::Of(crowded);
    EXPECT_TRUE(a == b) << copies << " copies: they differ from " << LevelBytes::FirstDifference(a, b);
    EXPECT_TRUE(a == c) << copies << " copies, crowds: they differ from " << LevelBytes::FirstDifference(a, c);
    // each piece one point: the point alone welded too
    EXPECT_EQ(plain.NPoints(), 6 + 80) << copies << " copies";
  }
}

// A random cloud of n points in a box of the size, with copies of some (exact, and
// within a small jitter), a few flags, masses, a named selection, an animation phase and
// faces over them; with farOut above 0, one point in ten (and some copies of it) has a
// coordinate moved out to +-farOut to 10 farOut. With spread above 0, every coordinate is
// +-size to size * 10^spread instead, spread evenly over the exponents.
void RandomCloud(ObjectData &level, std::mt19937 &random, int n, float size, bool masses, float farOut = 0,
                 float spread = 0)
{
  std::uniform_real_distribution<float> coordinate(0, size), jitter(-0.004f, 0.004f), exponent(0, spread);
  std::uniform_int_distribution<int> pick(0, 9);
  auto spreadOut = [&] { return (pick(random) < 5 ? -size : size) * std::pow(10.f, exponent(random)); };
  std::vector<Vector3P> at;
  for (int i = 0; i < n; ++i)
  {
    const int kind = pick(random);
    if (at.empty() || kind < 5)
    {
      if (spread > 0) at.push_back(Vector3P(spreadOut(), spreadOut(), spreadOut()));
      else at.push_back(Vector3P(coordinate(random), coordinate(random), coordinate(random)));
      if (farOut > 0 && i % 10 == 0)
        at.back()[pick(random) % 3] = (pick(random) < 5 ? farOut : -farOut) * (1 + pick(random));
    }
    else
    {
      const Vector3P p = at[size_t(std::uniform_int_distribution<int>(0, int(at.size()) - 1)(random))];
      at.push_back(kind < 8 ? p : p + Vector3P(jitter(random), jitter(random), jitter(random)));
    }
  }
  const int first = level.ReservePoints(n);
  for (int i = 0; i < n; ++i)
  {
    level.Point(first + i).SetPosition(at[size_t(i)]);
    level.Point(first + i).flags = pick(random) == 0 ? 1 : 0;
  }
  if (masses)
  {
    level.Mass().ResizeToOwner();
    for (int i = 0; i < n; ++i) level.Mass()[i] = float(1 + pick(random));
  }
  Selection named(&level);
  for (int i = 0; i < n; ++i) named.SetPointWeightByte(i, pick(random) * 25);
  level.SaveNamedSelection("weights", &named);
  AnimationPhase phase(&level);
  phase.ResizeToOwner();
  for (int i = 0; i < n; ++i) phase[i] = at[size_t(i)] * 2.f;
  level.AddAnimation(phase);
  for (int i = 0; i + 2 < n; i += 3) AddFace(level, {i, i + 1, i + 2});
  for (int i = 0; i < n; ++i)
    if (pick(random) < 3) level.GetSelection().SetPointWeightByte(i, 255);
}

TEST(Welding, RevisitingPassesWeldAsThePlainPassesOnRandomClouds)
{
  struct Case
  {
    const char *name;
    int n;
    float size;
    double distance;
    float farOut = 0;
    float spread = 0;
  };
  const Case cases[] = {
    {"sparse: a few welds a pass", 400, 10, 0.05},
    {"crowded: chains of welds over many passes", 600, 1, 0.08},
    {"dense: the cells refine and coarsen again", 800, 0.2, 0.1},
    {"everything within the distance", 300, 1, 5},
    {"copies only", 500, 100, 0.001},
    {"huge coordinates beside a crowd: cells of their own", 400, 0.1, 1000, 1e27f},
    {"points 1e20 apart within the distance: distances in double", 300, 0.1, 1e30, 1e19f},
    {"a crowd alone in its cell beside far points", 400, 0.1, 1000, 1e3f},
    {"crowds in cells side by side, which disperse", 500, 2, 50, 1e4f},
    {"a crowd and points just beyond the distance, which welds bring within it", 500, 0.5, 1, 1.5f},
    {"every coordinate huge, 1e20 to 1e35: a crowd around the origin", 500, 1e20f, 1e30, 0, 15},
    {"every coordinate huge, 1e20 to 1e35, at 1e33: most into a few", 400, 1e20f, 1e33, 0, 15},
    {"coordinates up to 3e38, at 1e38: squares past the float range", 400, 3e36f, 1e38, 0, 2},
    {"every point at the origin or jittered from it, at 1e-30", 300, 0, 1e-30},
  };
  std::mt19937 random(72);
  for (const Case &c : cases)
    for (int round = 0; round < 6; ++round)
    {
      const bool masses = round % 2 == 1, selected = round >= 4;
      ObjectData read;
      RandomCloud(read, random, c.n, c.size, masses, c.farOut, c.spread);
      ObjectData plain = read;
      MergePoints(plain, selected, nullptr, c.distance,
                  {.revisit = false, .skipAlone = false, .crowds = WeldOptions::Crowds::Never});
      const std::string a = LevelBytes::Of(plain);
      EXPECT_FALSE(a.empty()) << c.name;
      ObjectData skipping = read;
      MergePoints(skipping, selected, nullptr, c.distance, {.revisit = false});
      const std::string s = LevelBytes::Of(skipping);
      EXPECT_TRUE(a == s) << c.name << ", round " << round << ", the points alone left out"
                          << ": they differ from " << LevelBytes::FirstDifference(a, s);
      using enum WeldOptions::Revisiting;
      for (WeldOptions::Revisiting which : {ByCost, Always, InTurns})
      {
        ObjectData revisiting = read;
        MergePoints(revisiting, selected, nullptr, c.distance, {.revisit = true, .which = which});
        const std::string b = LevelBytes::Of(revisiting);
        EXPECT_TRUE(a == b) << c.name << ", round " << round << ", revisiting " << int(which)
                            << ": they differ from " << LevelBytes::FirstDifference(a, b);
      }
      // every pass binning only the points that may act, every cell of two core points a
      // crowd
      for (bool revisit : {false, true})
      {
        ObjectData crowded = read;
        MergePoints(crowded, selected, nullptr, c.distance, {.revisit = revisit, .crowds = WeldOptions::Crowds::Always});
        const std::string b = LevelBytes::Of(crowded);
        EXPECT_TRUE(a == b) << c.name << ", round " << round << ", crowds" << (revisit ? " (revisiting)" : "")
                            << ": they differ from " << LevelBytes::FirstDifference(a, b);
      }
    }
}

// A binning that passes over owners by their exact distance first (where points lie far
// out) makes the cells, owners and partners of the binning that measures every owner, on
// points from 1e-30 to 1e35 m, spread over the exponents, many of them copies.
TEST(Welding, BinningByExactDistancesFirstMakesTheSameCells)
{
  std::mt19937 random(17);
  for (float size : {1e-30f, 1.0f, 1e20f})
    for (double distance : {1e-28, 1.0, 1e30, 1e33})
    {
      ObjectData level;
      RandomCloud(level, random, 3000, size, false, 0, 15);
      std::vector<int> taking(size_t(level.NPoints()));
      for (int k = 0; k < level.NPoints(); ++k) taking[size_t(k)] = k;
      const double dist2 = WeldCells::WeldReach2(distance);
      for (int t : {1, 7, 64})
      {
        WeldCells::BinnedCells plain, first;
        plain.Reset(16);
        first.Reset(16);
        WeldCells::AroundCache aroundPlain, aroundFirst;
        for (int k = 0; k < level.NPoints(); ++k)
        {
          int a = -1, b = -1;
          const auto as = WeldCells::BinPoint<false>(level, taking, k, distance / t, dist2, plain, aroundPlain, a);
          const auto bs = WeldCells::BinPoint<true>(level, taking, k, distance / t, dist2, first, aroundFirst, b);
          ASSERT_EQ(int(as), int(bs)) << size << " at " << distance << " / " << t << ", point " << k;
          ASSERT_EQ(a, b) << size << " at " << distance << " / " << t << ", point " << k;
        }
        ASSERT_EQ(plain.Cells().size(), first.Cells().size());
        for (size_t c = 0; c < plain.Cells().size(); ++c)
        {
          EXPECT_EQ(plain.Cells()[c].cell.partner, first.Cells()[c].cell.partner);
          EXPECT_EQ(plain.Cells()[c].cell.partnerDist2, first.Cells()[c].cell.partnerDist2);
        }
      }
    }
}

// Many points of huge coordinates welded at 1e30 to 1e33: the divisor goes back and forth
// over most of its range for hundreds of passes, and the passes that bin only the points
// that may act leave out the singles alone at each divisor (by the nearest point each has,
// and by a count of the cells where the passes stay at one), while points alone at one
// divisor weld at another and welds bring points near singles that were alone.
TEST(Welding, CrowdPassesWeldAsThePlainPassesWhereTheDivisorGoesBackAndForth)
{
  struct Case
  {
    unsigned seed;
    int points;
    float size, spread; // coordinates of size times 10^0 to 10^spread
    double distance;
  };
  for (const Case &c : {Case{72, 6000, 1e20f, 15, 1e33}, Case{5, 4000, 1e20f, 12, 1e30}, Case{9, 3000, 1e22f, 10, 1e31},
                        Case{13, 2500, 1e20f, 15, 3e33}})
  {
    std::mt19937 random(c.seed);
    ObjectData read;
    RandomCloud(read, random, c.points, c.size, false, 0, c.spread);
    ObjectData plain = read;
    MergePoints(plain, false, nullptr, c.distance,
                {.revisit = false, .skipAlone = false, .crowds = WeldOptions::Crowds::Never});
    const std::string a = LevelBytes::Of(plain);
    for (WeldOptions::Crowds crowds : {WeldOptions::Crowds::ByCost, WeldOptions::Crowds::Always})
    {
      ObjectData crowded = read;
      MergePoints(crowded, false, nullptr, c.distance, {.revisit = false, .crowds = crowds});
      const std::string b = LevelBytes::Of(crowded);
      EXPECT_TRUE(a == b) << "seed " << c.seed << ", crowds " << int(crowds) << ": they differ from "
                          << LevelBytes::FirstDifference(a, b);
    }
  }
}

} // namespace
