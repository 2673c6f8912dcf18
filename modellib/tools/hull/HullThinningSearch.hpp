#pragma once
// What the searches of the hull's thinning share: the test of a point lying between two
// others, and the cells unit directions are sorted into.

#include "modellib/tools/DoubleVector.hpp"
#include "modellib/tools/GeometryHelpers.hpp"

#include <algorithm>
#include <cmath>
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

/// The cell of v among count cells of width one starting at 0: clamped to the cells
/// before the conversion to int, and a value that is not a number in the first, so no
/// coordinate (huge, infinite or not a number) reaches an out-of-range cast.
inline int ClampedCell(double v, int count)
{
  if (!(v >= 0)) return 0;
  if (v >= double(count - 1)) return count - 1;
  return int(v);
}

// Unit directions sorted into cells, per axis over [-1, 1]. A cell is wider than the
// chord of the 2.6 degrees a cosine of -StraightCosine allows, with room to spare, so a
// direction's partners lie in the cells around its opposite.
constexpr int DirectionCells = 20;
constexpr double DirectionCellSize = 2.0 / DirectionCells;

inline int DirectionCell(double u)
{
  return ClampedCell((u + 1) / DirectionCellSize, DirectionCells);
}
inline int DirectionCellIndex(int x, int y, int z)
{
  return (x * DirectionCells + y) * DirectionCells + z;
}

} // namespace HullThinningSearch
} // namespace KorvaneLib
