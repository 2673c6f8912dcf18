#pragma once
// The hull's thinning: a corner of the hull that lies between two other corners on a
// nearly straight line is deleted. The corners are taken in ascending order, and each
// is tried against the pairs of its neighbours on the hull (the corners it shares an
// edge with) that are not deleted, the pair of the lowest indices first: where the angle
// at the corner has a cosine of -StraightCosine or less, the corner is deleted and the
// two of the pair stay, whatever comes later. So a deleted point lies off the segment
// between two points of the final hull by at most sin(arccos StraightCosine) (about
// 4.5%) of the distance to the nearer of them, and nothing piles up: no point is measured
// against one that goes later.

#include "modellib/tools/DoubleVector.hpp"
#include "modellib/tools/hull/HullShape.hpp"

#include <vector>

namespace KorvaneLib
{

struct HullThinned
{
  /// Of each point given, whether the thinning deletes it.
  std::vector<char> deleted;
  long long count = 0;
  /// The largest distance of a deleted point from the segment of its pair, and the
  /// largest bound a deleted point has (the sine of the straight angle's tolerance times
  /// the distance to the nearer of its pair).
  double farthest = 0, bound = 0;
};

/// The thinning of the shape's corners (a solid or a flat outline of the points). A
/// corner with more than bucketsAbove neighbours finds its pair through buckets of the
/// directions to them rather than by trying every pair: the same pair (the tests lower
/// it to compare the two).
HullThinned ThinCorners(const std::vector<DoubleVector::Vec> &points, const HullShape &shape, int bucketsAbove = 32);

} // namespace KorvaneLib
