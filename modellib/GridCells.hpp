#pragma once
// Coordinates to the integer cells of a grid, for every grid, search and index of the
// model code: the point grid, the welding's cells, the shadow level's cells of normals
// and of close points, and the hull's searches. Cell k of size s holds [k s, (k + 1) s).
//
// A number of cells is clamped to the grid's first and last cell before any conversion
// to an integer, so no coordinate, however large, infinite or not a number, reaches an
// out-of-range cast: a huge one lands in the end cell on its side (which only brings far
// points closer: the callers test distances exactly), one that is not a number in the
// first cell. The welding's cells alone are not clamped: it cuts passes into one weld a
// cell, so points crowding an end cell cost it a pass each; beyond the integers it numbers
// cells by the bits of a float, never by a cast. What differs between the grids is said
// by the name of the call:
//   CellOf               floor(c / size), clamped to lo..hi (the point grid, the shadow
//                        level);
//   WeldCellOf           the welding's cells, which are not clamped: the quotient
//                        rounded to single precision, as the welding has always numbered
//                        its cells (its results, and so the levels it leaves, go by them),
//                        and beyond the integers that single precision tells apart, a cell
//                        of its own for each quotient or coordinate (below);
//   CellIndex            a coordinate already measured in cells from a grid's first cell
//                        (the hull's searches, whose grids start at a corner of their
//                        box), among count cells; BoundedCellIndex the same for one known
//                        to be finite and small (the hull's direction chains);
//   CellStart            and back: where a cell begins.

#include "support/math/Math3D.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

namespace KorvaneLib::GridCells
{

/// A number of cells clamped to lo..hi (lo when it is not a number), then made an
/// integer; cells is floored already, or not below lo >= 0 (truncation then floors). In
/// the precision it comes in (a search that scales its directions in single precision
/// keeps them there).
template <class Real>
inline int64_t Clamped(Real cells, int64_t lo, int64_t hi)
{
  if (!(cells >= Real(lo))) return lo;
  if (cells >= Real(hi)) return hi;
  return int64_t(cells);
}

/// The cell of coordinate c at cells of size, clamped to lo..hi.
inline int64_t CellOf(double c, double size, int64_t lo, int64_t hi)
{
  return Clamped(std::floor(c / size), lo, hi);
}

/// The cells of a point at cells of size, each clamped to lo..hi.
inline std::array<int64_t, 3> CellOf(const Vector3P &p, double size, int64_t lo, int64_t hi)
{
  return {CellOf(p.X(), size, lo, hi), CellOf(p.Y(), size, lo, hi), CellOf(p.Z(), size, lo, hi)};
}

/// The welding's cell of coordinate c at cells of size: floor(c / size) rounded to single
/// precision, that integer itself where it lies within +-2^62 (WeldExactCells). Beyond it
/// single precision holds no two neighbouring integers, so no cell there has a neighbour,
/// and the cells are numbered apart instead of clamped into the end cells (where the
/// points of huge coordinates would crowd, every pass comparing each with all the
/// others): each float quotient its own number, two apart from the next; and where the
/// quotient passes the float range (a coordinate beyond size x 3.4e38), each coordinate
/// its own, in a range above those. Points whose coordinates differ there lie farther
/// apart than the distance the cells were made for (single precision's spacing at c is
/// some c / 2^24, the cell at most c / 3.4e38), so a cell of their own changes no weld.
/// Numbers stay within +-(2^62 + 2^35): a neighbour offset never leaves the int64 range.
/// A quotient that is not a number (only from a size that is not finite or 0) gives 0.
constexpr int64_t WeldExactCells = int64_t(1) << 62;
inline int64_t WeldCellOf(float c, double size)
{
  const double q = std::floor(double(c) / size);
  if (std::isnan(q)) return 0;
  const float f = float(q);
  if (std::fabs(f) < float(WeldExactCells)) return int64_t(f);
  constexpr uint32_t first = std::bit_cast<uint32_t>(float(WeldExactCells));
  const uint64_t beyond = std::isfinite(f)
                            ? 2 * uint64_t(std::bit_cast<uint32_t>(std::fabs(f)) - first)
                            : (uint64_t(1) << 33) + 2 * uint64_t(std::bit_cast<uint32_t>(std::fabs(c)));
  const int64_t cell = WeldExactCells + int64_t(beyond);
  return f < 0 ? -cell : cell;
}

/// The cell of a coordinate measured in cells from a grid's first cell, among count
/// cells (0 .. count - 1).
template <class Real>
inline int CellIndex(Real cells, int count)
{
  return int(Clamped(cells, 0, count - 1));
}

/// CellIndex for a coordinate known to be finite and far inside the int range (a unit
/// direction scaled to cells): the cast first, then the clamp, as integers, which the
/// searches' inner loops take in fewer instructions.
template <class Real>
inline int BoundedCellIndex(Real cells, int count)
{
  return std::clamp(int(cells), 0, count - 1);
}

/// Where cell begins at cells of size.
inline double CellStart(int64_t cell, double size)
{
  return double(cell) * size;
}

} // namespace KorvaneLib::GridCells
