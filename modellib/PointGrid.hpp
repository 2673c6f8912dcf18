#pragma once
// A uniform grid over a fixed set of points, for the questions "which points lie within
// a distance of here" that would otherwise walk every point: the nearby points of a
// place are those of the 27 cells around its cell, when the cell is at least as wide as
// the distance asked about.
//
// The grid is made from the distance it answers for, and its cells are DistanceMargin
// times as wide, so that rounding never puts two points within the distance two cells
// apart. The points are numbered by their order in the set; a query hands out the
// numbers of the candidates (points of the neighbouring cells) in no particular order,
// and the caller applies its own exact test. Cell indices are clamped to 2^20 cells each
// way before any conversion to an integer (a huge coordinate lands in the outermost
// cell, which keeps near points in neighbouring cells: clamping only brings points
// closer); points with a coordinate that is not finite are not in the grid.

#include "support/math/Math3D.hpp"

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace KorvaneLib
{

class PointGrid
{
  struct Item
  {
    uint64_t cell;
    int point;
    bool operator<(const Item &other) const { return cell < other.cell || (cell == other.cell && point < other.point); }
  };
  float _cellSize;
  std::vector<Item> _items; // by cell, then by point number

  void CellOf(const Vector3P &p, int64_t c[3]) const;
  static uint64_t Key(int64_t x, int64_t y, int64_t z);

public:
  /// How much wider than the distance asked about a cell is.
  static constexpr double DistanceMargin = 1.01;

  /// The grid of the points for the question "which points lie within distance of
  /// here" (distance a positive number).
  PointGrid(const std::vector<Vector3P> &points, double distance);

  /// Calls visit(number) for every point in the 27 cells around p, each once; cells are
  /// walked in turn, points of one cell in ascending number. Nothing for a place with a
  /// coordinate that is not finite.
  template <class Visit>
  void ForNear(const Vector3P &p, Visit visit) const
  {
    ForNearCells(p, [&](size_t first, size_t last) {
      for (size_t i = first; i < last; ++i) visit(_items[i].point);
    });
  }

  /// The items of the 27 cells around p that hold points, as ranges [first, last) of
  /// item numbers appended to ranges: each range holds one cell's points in ascending
  /// number (Point(item)), for a caller that walks them in its own order. None for a
  /// place with a coordinate that is not finite.
  void NearRanges(const Vector3P &p, std::vector<std::pair<size_t, size_t>> &ranges) const
  {
    ForNearCells(p, [&](size_t first, size_t last) {
      if (first < last) ranges.emplace_back(first, last);
    });
  }
  /// The number of the point of an item of NearRanges.
  int Point(size_t item) const { return _items[item].point; }

  /// Calls cell(members) for each cell that holds points, in turn: members are the
  /// numbers of its points, ascending (valid during the call).
  template <class Cell>
  void ForEachCell(Cell cell) const
  {
    std::vector<int> members;
    for (size_t i = 0; i < _items.size();)
    {
      members.clear();
      const uint64_t key = _items[i].cell;
      for (; i < _items.size() && _items[i].cell == key; ++i) members.push_back(_items[i].point);
      cell(static_cast<const std::vector<int> &>(members));
    }
  }

private:
  /// cell(first, last) for the items of each of the 27 cells around p, in turn; nothing
  /// for a place with a coordinate that is not finite.
  template <class Cell>
  void ForNearCells(const Vector3P &p, Cell cell) const
  {
    if (!std::isfinite(p.X()) || !std::isfinite(p.Y()) || !std::isfinite(p.Z())) return;
    int64_t c[3];
    CellOf(p, c);
    for (int64_t dx = -1; dx <= 1; ++dx)
      for (int64_t dy = -1; dy <= 1; ++dy)
        for (int64_t dz = -1; dz <= 1; ++dz)
        {
          int64_t x = c[0] + dx, y = c[1] + dy, z = c[2] + dz;
          if (!InRange(x) || !InRange(y) || !InRange(z)) continue;
          auto [first, last] = CellRange(Key(x, y, z));
          cell(first, last);
        }
  }
  static bool InRange(int64_t c) { return c >= -(int64_t(1) << 20) && c < (int64_t(1) << 20); }
  /// The items of one cell: [first, last).
  std::pair<size_t, size_t> CellRange(uint64_t key) const;
};

} // namespace KorvaneLib
