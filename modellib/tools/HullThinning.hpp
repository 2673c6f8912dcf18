#pragma once
// The thinning before the hull's gift wrapping: a point that lies between two others on
// a nearly straight line (the cosine of the angle at it -0.999 or less, in single
// precision) is deleted, over and over until no point is.
//
// Deleting a point only takes pairs away from the others, so a point that has no pair
// to lie between never gets one later: going through the points once in order, each
// tested against the points still there, deletes what repeating the search from the
// start deletes. Whether a point has a pair is looked for in a k-d tree of the points,
// two boxes at a time: a pair of boxes whose directions from the point cannot be
// nearly opposite is passed over, so deep inside a cloud a pair turns up at once and
// near its surface only the boxes along the point's tangent plane are opened.

#include "modellib/ObjectData.hpp"

#include <vector>

namespace KorvaneLib
{

/// The points of the list (indices into the level, ascending) that the thinning
/// deletes, ascending.
std::vector<int> ThinnedPoints(const ObjectData &level, const AutoArray<int> &points);

} // namespace KorvaneLib
