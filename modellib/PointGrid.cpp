/*
 * Turns points into a sorted list of packed cell keys, so that the points of one cell lie side by
 * side. The constructor fills and sorts the list once, and CellRange's binary searches rely on
 * that order.
 */
#include "modellib/PointGrid.hpp"

#include "modellib/GridCells.hpp"

#include <algorithm>

namespace KorvaneLib
{

namespace
{

constexpr int64_t CellLimit = int64_t(1) << 20;

} // namespace

PointGrid::PointGrid(const std::vector<Vector3P> &points, double distance)
  : _cellSize(float(DistanceMargin * distance))
{
  _items.reserve(points.size());
  for (size_t i = 0; i < points.size(); ++i)
  {
    const Vector3P &p = points[i];
    if (!std::isfinite(p.X()) || !std::isfinite(p.Y()) || !std::isfinite(p.Z())) continue;
    int64_t c[3];
    CellOf(p, c);
    // The input index is stored, so skipped points do not shift later numbers.
    _items.push_back(Item{Key(c[0], c[1], c[2]), int(i)});
  }
  std::sort(_items.begin(), _items.end());
}

void PointGrid::CellOf(const Vector3P &p, int64_t c[3]) const
{
  const std::array<int64_t, 3> cells = GridCells::CellOf(p, double(_cellSize), -CellLimit, CellLimit - 1);
  for (int k = 0; k < 3; ++k) c[k] = cells[size_t(k)];
}

uint64_t PointGrid::Key(int64_t x, int64_t y, int64_t z)
{
  // 21 bits a coordinate, each moved to 0 .. 2^21 - 1.
  auto bits = [](int64_t c) { return uint64_t(c + CellLimit); };
  return bits(x) << 42 | bits(y) << 21 | bits(z);
}

std::pair<size_t, size_t> PointGrid::CellRange(uint64_t key) const
{
  auto first = std::lower_bound(_items.begin(), _items.end(), Item{key, -1});
  // Point numbers start at 0, so -1 sorts before the first item of a cell, and the next key at -1
  // marks this cell's end.
  auto last = std::lower_bound(first, _items.end(), Item{key + 1, -1});
  return {size_t(first - _items.begin()), size_t(last - _items.begin())};
}

} // namespace KorvaneLib
