#pragma once
// The thinning before the hull's gift wrapping: a point that lies between two others on
// a nearly straight line (the cosine of the angle at it -StraightCosine or less, in
// single precision) is deleted, over and over until no point is.
//
// Deleting a point only takes pairs away from the others, so a point that has no pair
// to lie between never gets one later: going through the points once in order, each
// tested against the points still there, deletes what repeating the search from the
// start deletes. A point's pair is looked for first with the points of the last pairs
// found (in a grid taken row by row, the point a row's points lie between is mostly the
// same far one), by a search of a k-d tree of the points along the direction opposite
// each; then among its nearest living points, where deep inside a cloud it almost always
// lies; then among the points along the plane of a hull face through or near the point
// (on a surface, only the few points around it can make a pair with it); failing that,
// in the tree, two boxes at a time: a pair of boxes whose directions from the point
// cannot be nearly opposite is passed over, so near the surface only the boxes along
// the point's tangent plane are opened. Every pair found is tested as the plain search
// tests it, so the points deleted are the plain search's, in its order.

#include "modellib/ObjectData.hpp"

#include <vector>

namespace KorvaneLib
{

class PointsHull;

/// The points of the list (indices into the level, ascending) that the thinning
/// deletes, ascending. hull, when given and built, is Quickhull's hull of the same list
/// (PointsHull::Build); else the thinning builds it.
std::vector<int> ThinnedPoints(const ObjectData &level, const AutoArray<int> &points, const PointsHull *hull = nullptr);

} // namespace KorvaneLib
