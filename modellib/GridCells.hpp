#pragma once
// Coordinates to the integer cells of a grid, for every grid, search and index of the
// model code: the point grid, the welding's cells, the shadow level's cells of normals
// and of close points, and the hull's searches. Cell k of size s holds [k s, (k + 1) s).
//
// A number of cells is clamped to the grid's first and last cell before any conversion
// to an integer, so no coordinate, however large, infinite or not a number, reaches an
// out-of-range cast: a huge one lands in the end cell on its side (which only brings far
// points closer: the callers test distances exactly), one that is not a number in the
// first cell. What differs between the grids is said by the name of the call:
//   CellOf               floor(c / size), clamped to lo..hi (the point grid, the shadow
//                        level);
//   SingleRoundedCellOf  the same with the quotient first rounded to single precision,
//                        as the welding has always numbered its cells (its results, and so
//                        the levels it leaves, go by them);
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

/// The float nearest v on the side of 0 (v itself where a float holds it).
constexpr float FloatWithin(int64_t v)
{
  const float f = float(v);
  const bool outward = v > 0 ? double(f) > double(v) : double(f) < double(v);
  return outward ? std::bit_cast<float>(std::bit_cast<uint32_t>(f) - 1) : f;
}

/// CellOf with the quotient rounded to single precision before it is clamped to Lo..Hi:
/// a quotient whose single-precision value reaches the float nearest an end cell from
/// inside takes that cell. Beyond +-1e30 (where single precision ends) and for a quotient
/// that is not a number, the end cells as CellOf gives them.
template <int64_t Lo, int64_t Hi>
inline int64_t SingleRoundedCellOf(double c, double size)
{
  static_assert(Lo < 0 && Hi > 0);
  constexpr float top = FloatWithin(Hi), bottom = FloatWithin(Lo);
  const double q = std::floor(c / size);
  if (!(q > -1e30)) return Lo;
  if (!(q < 1e30)) return Hi;
  const float f = float(q);
  if (f >= top) return Hi;
  if (f <= bottom) return Lo;
  return int64_t(f);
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
