// Coordinates to the cells of the grids: each case a coordinate, a cell size and the
// cell each conversion gives, extreme numbers among them (not a number, infinities,
// 1e38, quotients past the integers and past single precision), none of which may reach
// a cast out of range (the sanitizers would stop the test).
#include "modellib/GridCells.hpp"
#include "modellib/PointGrid.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <limits>
#include <map>
#include <vector>

namespace
{

using namespace KorvaneLib;
using namespace KorvaneLib::GridCells;

constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

TEST(GridCells, CoordinatesToClampedCells)
{
  const struct
  {
    double c, size;
    int64_t cell; // CellOf, to -2^20 .. 2^20 - 1
  } cases[] = {
    {0.0, 1.0, 0},
    {2.5, 1.0, 2},
    {-0.5, 1.0, -1},   // floor, not truncation
    {-3.0, 1.5, -2},   // a cell's start belongs to it
    {1e6, 0.01, 1048575},
    {-1e6, 0.01, -1048576},
    {1e38, 0.001, 1048575},
    {-1e38, 0.001, -1048576},
    {Inf, 1.0, 1048575},
    {-Inf, 1.0, -1048576},
    {NaN, 1.0, -1048576},  // not a number: the first cell
    {Inf, Inf, -1048576},  // (a quotient that is not a number)
    {5.0, Inf, 0},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.c << " at " << c.size);
    EXPECT_EQ(CellOf(c.c, c.size, -(int64_t(1) << 20), (int64_t(1) << 20) - 1), c.cell);
  }
  const std::array<int64_t, 3> point = CellOf(Vector3P(1.5f, -1.5f, 1e38f), 1.0, -100, 100);
  EXPECT_EQ(point, (std::array<int64_t, 3>{1, -2, 100}));
}

// The welding's cells beyond the integers: a quotient's float bits two apart from the
// next, past the float range the coordinate's own bits in a range above them.
int64_t Beyond(float quotient)
{
  return WeldExactCells + 2 * int64_t(std::bit_cast<uint32_t>(quotient) - std::bit_cast<uint32_t>(0x1p62f));
}
int64_t OwnCoordinate(float c)
{
  return WeldExactCells + (int64_t(1) << 33) + 2 * int64_t(std::bit_cast<uint32_t>(c));
}

TEST(GridCells, TheWeldingsCellsAreTheSingleRoundedQuotientsAndNeverClamped)
{
  const float Huge = std::numeric_limits<float>::max(), FInf = std::numeric_limits<float>::infinity();
  const struct
  {
    float c;
    double size;
    int64_t cell;
  } cases[] = {
    {0.0f, 1.0, 0},
    {2.5f, 1.0, 2},
    {-0.5f, 1.0, -1},
    {-3.0f, 1.5, -2},
    {1e6f, 0.01, 100000000},
    {-1e6f, 0.01, -100000000},
    {16777216.0f, 1.0, 16777216},
    {16777216.0f, 0.5, 33554432},
    {1e8f, 3.0, 33333332}, // single precision rounds the floored quotient, 33333333
    {2147483520.0f, 1.0, 2147483520}, // (once clamped to the int range's end cells)
    {-2147483520.0f, 1.0, -2147483520},
    {3e9f, 0.01, int64_t(3e11f)}, // (300,000,000,000 rounded: 299,999,969,280)
    {0x1p62f, 1.0, WeldExactCells},                 // the last integer, and the first
    {0x1.fffffep61f, 1.0, WeldExactCells - (int64_t(1) << 38)}, // float below it
    {0x1p62f, 0.5, Beyond(0x1p63f)},
    {-0x1p62f, 0.5, -Beyond(0x1p63f)},
    {3e38f, 1.0, Beyond(3e38f)},
    {Huge, 1.0, Beyond(Huge)},
    {1e30f, 1e-9, OwnCoordinate(1e30f)}, // a quotient past the float range
    {-1e38f, 0.001, -OwnCoordinate(1e38f)},
    {FInf, 1.0, OwnCoordinate(FInf)},
    {-FInf, 1.0, -OwnCoordinate(FInf)},
    {std::numeric_limits<float>::quiet_NaN(), 1.0, 0}, // a quotient that is not a number
    {FInf, Inf, 0},
    {5.0f, Inf, 0},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.c << " at " << c.size);
    EXPECT_EQ(WeldCellOf(c.c, c.size), c.cell);
  }
  // Beyond the integers every quotient and coordinate has a number of its own, and no
  // number is the neighbour of another (whose cells would be searched together); all stay
  // two away from the int64 range's ends.
  std::vector<float> coordinates = {Huge, -Huge, 0x1p62f, 0x1p63f, 1e20f, -1e20f};
  for (float c = 1e19f; c < 1.0001e19f; c = std::nextafter(c, Huge)) coordinates.push_back(c);
  for (float c = 1e37f; c < 1.0001e37f; c = std::nextafter(c, Huge)) coordinates.push_back(c);
  for (double size : {1.0, 1e-3, 1e-20})
  {
    std::map<int64_t, float> quotients; // the number of each quotient (or coordinate)
    for (float c : coordinates)
    {
      const int64_t cell = WeldCellOf(c, size);
      const double q = std::floor(double(c) / size);
      const float key = std::isfinite(float(q)) ? float(q) : c;
      ASSERT_LT(std::abs(cell), std::numeric_limits<int64_t>::max() - 2);
      const auto [at, added] = quotients.emplace(cell, key);
      EXPECT_TRUE(added || at->second == key) << c << " at " << size;
      if (std::abs(cell) <= WeldExactCells) continue;
      EXPECT_EQ(quotients.count(cell - 1) + quotients.count(cell + 1), 0u) << c << " at " << size;
    }
  }
}

TEST(GridCells, CoordinatesInCellsToIndicesAndCellsBackToCoordinates)
{
  const struct
  {
    double cells;
    int index; // among 20
  } cases[] = {{0.0, 0}, {0.999, 0}, {7.5, 7}, {19.0, 19}, {19.5, 19}, {20.0, 19}, {-0.5, 0},
               {-7.0, 0}, {1e300, 19}, {Inf, 19}, {-Inf, 0}, {NaN, 0}};
  for (const auto &c : cases)
  {
    EXPECT_EQ(CellIndex(c.cells, 20), c.index) << c.cells;
    EXPECT_EQ(CellIndex(float(c.cells), 20), c.index) << c.cells; // (kept in single precision)
  }
  for (double c : {-7.25, -0.001, 0.0, 0.3, 12.75})
  {
    const int64_t cell = CellOf(c, 0.5, INT32_MIN, INT32_MAX);
    EXPECT_LE(CellStart(cell, 0.5), c);
    EXPECT_GT(CellStart(cell + 1, 0.5), c);
  }
}

TEST(GridCells, ThePointGridKeepsHugeCoordinatesInItsEndCells)
{
  // far points land in the end cells, where the exact test still tells them apart
  const std::vector<Vector3P> points = {Vector3P(1e38f, 0, 0), Vector3P(3e37f, 0, 0), Vector3P(0, 0, 0),
                                        Vector3P(std::numeric_limits<float>::quiet_NaN(), 0, 0)};
  const PointGrid grid(points, 1.0);
  std::vector<int> near;
  grid.ForNear(Vector3P(2e38f, 0, 0), [&](int k) { near.push_back(k); });
  EXPECT_EQ(near, (std::vector<int>{0, 1}));
  near.clear();
  grid.ForNear(Vector3P(std::numeric_limits<float>::infinity(), 0, 0), [&](int k) { near.push_back(k); });
  EXPECT_TRUE(near.empty());
}

} // namespace
