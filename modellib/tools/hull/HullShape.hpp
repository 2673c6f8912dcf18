#pragma once
// The hull of a set of points as the hull tool takes it: a solid, a flat piece, a line or
// a point, decided within the plane test's tolerance (PlaneTolerance), and the triangles
// of its surface. The solid's triangles are those of the exact hull (ExactHull.hpp); a
// piece whose points all lie within the tolerance of one plane is taken as flat: the
// exact hull of the points projected into that plane, an outline fanned once on each
// side, whose corners are the points themselves (so each lies within the tolerance of
// the outline's plane); a piece within the tolerance of one line keeps the two points
// farthest apart along it and has no faces.

#include "modellib/tools/DoubleVector.hpp"

#include <array>
#include <vector>

namespace KorvaneLib
{

struct HullShape
{
  enum Kind
  {
    None,  ///< no point
    Point, ///< one place: corners holds its first point
    Line,  ///< corners holds the two ends
    Flat,  ///< a two-sided outline
    Solid,
  };
  Kind kind = None;
  /// Indices into the points given, each oriented so that (b - a) x (c - a) points out
  /// of the hull (of a flat outline, out of its side). A closed surface.
  std::vector<std::array<int, 3>> triangles;
  /// The points that are corners, ascending (those of the triangles, or the line's ends,
  /// or the point).
  std::vector<int> corners;
};

/// The shape of the points (finite coordinates, no two the same). Deterministic: the
/// same points in the same order give the same triangles.
HullShape ShapeOfPoints(const std::vector<DoubleVector::Vec> &points);

} // namespace KorvaneLib
