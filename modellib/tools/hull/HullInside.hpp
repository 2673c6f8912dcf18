#pragma once
// What the wrapping's shortcuts know of the points that can matter to it (ConvexHull.cpp):
// the planes of the hull, below which a point deep enough is no corner of a triangle that
// passes and decides no plane test (HullInside), and the points so near one another that
// a triangle of two of them passes wherever its third corner lies (Twins).

#include "modellib/ObjectData.hpp"
#include "modellib/tools/hull/HullPlaneLookup.hpp"

#include <array>
#include <memory>
#include <vector>

namespace KorvaneLib
{

// The points that can be corners of a triangle the wrapping tries, and the only ones
// whose plane tests decide it. A point deeper inside the hull than the plane tolerance,
// with room for single precision, lies on no triangle that passes: the plane through it
// has points of the hull that far behind it. And when it fails a plane test, so does
// the corner of the hull deepest behind that plane. For the same reason no triangle
// that passes has two corners whose midpoint lies that deep. The lists keep the order
// of the points.
class HullInside
{
  std::vector<std::array<double, 4>> _planes;
  double _deep = 0;
  std::shared_ptr<const HullThinningSearch::PlaneLookup> _lookup; // the planes by direction

public:
  /// The hull of the points (indices into the level, ascending). False when it cannot be
  /// found: then every point may be a corner.
  bool Find(const ObjectData &level, const AutoArray<int> &points);
  bool Deep(double x, double y, double z) const;
  bool Deep(const Vector3P &p) const { return Deep(p.X(), p.Y(), p.Z()); }
  /// Whether the midpoint of a and b is deep; first, when not -1, is a plane to try first
  /// (the answer is the same).
  bool MidpointDeep(const Vector3P &a, const Vector3P &b, int first = -1) const;
  /// The points of the list that are not deep, in its order: those less than the depth
  /// below the plane a lookup by direction finds, else below some plane, each plane's
  /// found in a tree of the points left.
  AutoArray<int> NotDeep(const ObjectData &level, const AutoArray<int> &points) const;

  /// For each point of the list (by position), the positions of the others whose
  /// midpoint with it is not deep, ascending: its only partners in a triangle that
  /// passes. A midpoint's depth below a plane is the mean of its ends' depths, so a pair
  /// whose midpoint is not deep has both ends near one plane: the pairs are looked for
  /// among the points near each plane. False when those sets are too large to pair up
  /// (flat regions with many points).
  bool Partners(const ObjectData &level, const AutoArray<int> &list, std::vector<std::vector<int>> &partners) const;
};

// Points this near one another (a share of the points' extent) are twins: a triangle
// with two twin corners has a normal of nothing (the same place) or of rounding, so the
// plane test passes it wherever its third corner lies, deep inside too, and HullInside's
// bounds do not hold for it.
constexpr double TwinReach = 1e-4;

/// Of each point of the list (by position), the other points of the list that are its
/// twins, ascending.
std::vector<std::vector<int>> Twins(const ObjectData &level, const AutoArray<int> &points);

} // namespace KorvaneLib
