// Coordinates to the cells of the grids: each case a coordinate, a cell size and the
// cell each conversion gives, extreme numbers among them (not a number, infinities,
// 1e38, quotients past the integers and past single precision), none of which may reach
// a cast out of range (the sanitizers would stop the test).
#include "modellib/GridCells.hpp"
#include "modellib/PointGrid.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <vector>

namespace
{

using namespace KorvaneLib;
using namespace KorvaneLib::GridCells;

constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr int64_t WeldLo = INT32_MIN + 1, WeldHi = INT32_MAX - 1;

TEST(GridCells, CoordinatesToClampedCells)
{
  const struct
  {
    double c, size;
    int64_t cell;   // CellOf, to -2^20 .. 2^20 - 1
    int64_t single; // SingleRoundedCellOf, to the int range less one at each end
  } cases[] = {
    {0.0, 1.0, 0, 0},
    {2.5, 1.0, 2, 2},
    {-0.5, 1.0, -1, -1},   // floor, not truncation
    {-3.0, 1.5, -2, -2},   // a cell's start belongs to it
    {1e6, 0.01, 1048575, 100000000},
    {-1e6, 0.01, -1048576, -100000000},
    {16777217.0, 1.0, 1048575, 16777216}, // single precision rounds the quotient
    {2147483520.0, 1.0, 1048575, WeldHi},  // the float nearest the last cell from inside
    {2147483519.0, 1.0, 1048575, WeldHi},  // (rounds to it)
    {2147483000.0, 1.0, 1048575, 2147483008},
    {-2147483520.0, 1.0, -1048576, WeldLo},
    {1e38, 0.001, 1048575, WeldHi},        // past single precision
    {-1e38, 0.001, -1048576, WeldLo},
    {Inf, 1.0, 1048575, WeldHi},
    {-Inf, 1.0, -1048576, WeldLo},
    {NaN, 1.0, -1048576, WeldLo},          // not a number: the first cell
    {Inf, Inf, -1048576, WeldLo},          // (a quotient that is not a number)
    {5.0, Inf, 0, 0},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.c << " at " << c.size);
    EXPECT_EQ(CellOf(c.c, c.size, -(int64_t(1) << 20), (int64_t(1) << 20) - 1), c.cell);
    EXPECT_EQ((SingleRoundedCellOf<WeldLo, WeldHi>(c.c, c.size)), c.single);
  }
  const std::array<int64_t, 3> point = CellOf(Vector3P(1.5f, -1.5f, 1e38f), 1.0, -100, 100);
  EXPECT_EQ(point, (std::array<int64_t, 3>{1, -2, 100}));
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
