#pragma once
// What the searches of the hull's thinning share: the test of a point lying between two
// others, and the cells unit directions are sorted into.

#include "modellib/GridCells.hpp"
#include "modellib/tools/DoubleVector.hpp"
#include "modellib/tools/GeometryHelpers.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace KorvaneLib
{
namespace HullThinningSearch
{

using DoubleVector::Vec;

// A point lies between p and k when the single-precision cosine of p - at and k - at is
// -StraightCosine or less.
inline bool Straight(const Vector3P &at, const Vector3P &p, const Vector3P &k)
{
  float cosine;
  return CosineOf(p - at, k - at, cosine) && cosine <= -StraightCosine;
}

// Whether at lies between points p and k of the list, tested with the smaller first.
inline bool Straight(const Vector3P &at, const std::vector<Vector3P> &points, int p, int k)
{
  return Straight(at, points[std::min(p, k)], points[std::max(p, k)]);
}

// Unit directions sorted into cells, per axis over [-1, 1]. A cell is wider than the
// chord of the 2.6 degrees a cosine of -StraightCosine allows, with room to spare, so a
// direction's partners lie in the cells around its opposite.
constexpr int DirectionCells = 20;
constexpr double DirectionCellSize = 2.0 / DirectionCells;

inline int DirectionCell(double u)
{
  return GridCells::CellIndex((u + 1) / DirectionCellSize, DirectionCells);
}
inline int DirectionCellIndex(int x, int y, int z)
{
  return (x * DirectionCells + y) * DirectionCells + z;
}

// Items in chains by the cell of their unit direction, for the look for a straight pair
// among them: a pair's directions lie within Slack of each other's opposite per axis.
// The directions come scaled to cells in single precision, t = (u + 1) * Half per axis
// (the cells only steer the look: a pair found is tested exactly). A row of cells (x, y)
// holds the mask of its z cells that have a chain, so the cells around an opposite are
// read two rows at a time and an empty cell costs nothing; Clear empties the rows its
// items marked. The newest item of a cell comes first.
class DirectionChains
{
public:
  static constexpr int Cells = DirectionCells;
  static_assert(Cells <= 32, "a row of direction cells is one 32-bit mask");
  static constexpr float Half = Cells / 2.0f;
  /// How far a straight partner's unit direction may stray from the opposite, per axis.
  static constexpr double Slack = 0.05;
  static_assert(2 * Slack <= DirectionCellSize, "the cells around an opposite: two a side at most");

  /// Room for capacity items between two Clears.
  explicit DirectionChains(int capacity)
    : _rows(Cells * Cells + 1, 0), _head(Cells * Cells * Cells, -1), _next(size_t(capacity)), _rowOf(size_t(capacity))
  {
  }

  /// The items added since the last Clear; each is numbered by the count before it.
  int Size() const { return _size; }

  void Clear()
  {
    for (int g = 0; g < _size; ++g) _rows[size_t(_rowOf[size_t(g)])] = 0;
    _size = 0;
  }

  /// Calls visit(item) for the items whose directions lie in the cells around the
  /// opposite of the direction scaled to t, the cells in order of x, y, z; true as soon
  /// as visit is. t is about [0, Cells]: a component may pass the length by its
  /// rounding, by far where the squares are subnormal, so the cells are clamped (as
  /// integers: t is finite and within a few cells of that range).
  template <class Visit>
  bool AroundOpposite(const float t[3], Visit visit) const
  {
    constexpr float Spread = float(Slack * Half);
    int lo[3], hi[3];
    for (int a = 0; a < 3; ++a)
    {
      lo[a] = GridCells::BoundedCellIndex(float(Cells) - t[a] - Spread, Cells);
      hi[a] = std::min(int(float(Cells) - t[a] + Spread), std::min(lo[a] + 1, Cells - 1));
    }
    // the rows (x, lo[1]) and (x, lo[1] + 1) read as one
    const uint32_t zCells = hi[2] >= lo[2] ? (2u << hi[2]) - (1u << lo[2]) : 0;
    const uint64_t zRows = zCells | (hi[1] > lo[1] ? uint64_t(zCells) << 32 : 0);
    for (int dx = lo[0]; dx <= hi[0]; ++dx)
    {
      const int row = dx * Cells + lo[1];
      uint64_t hits = (_rows[size_t(row)] | uint64_t(_rows[size_t(row) + 1]) << 32) & zRows;
      for (; hits; hits &= hits - 1)
      {
        const int bit = std::countr_zero(hits);
        const int dc = (row + (bit >> 5)) * Cells + (bit & 31);
        for (int g = _head[size_t(dc)]; g >= 0; g = _next[size_t(g)])
          if (visit(g)) return true;
      }
    }
    return false;
  }

  /// Adds the next item, its direction scaled to t (below the capacity).
  void Add(const float t[3])
  {
    const int row = GridCells::BoundedCellIndex(t[0], Cells) * Cells + GridCells::BoundedCellIndex(t[1], Cells);
    const int ownZ = GridCells::BoundedCellIndex(t[2], Cells), own = row * Cells + ownZ;
    if (!(_rows[size_t(row)] & 1u << ownZ)) _rows[size_t(row)] |= 1u << ownZ, _head[size_t(own)] = -1;
    _rowOf[size_t(_size)] = row;
    _next[size_t(_size)] = _head[size_t(own)];
    _head[size_t(own)] = _size++;
  }

private:
  std::vector<uint32_t> _rows; // one past the last row: the pair read at y = Cells - 1
  std::vector<int> _head, _next, _rowOf;
  int _size = 0;
};

} // namespace HullThinningSearch
} // namespace KorvaneLib
