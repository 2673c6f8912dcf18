#pragma once
// The convex hull of many points in O(N log N), with the faces the gift wrapping of
// ComponentConvexHull (ConvexHull.cpp) would build, in its order and orientation.
//
// The gift wrapping tries every triple of points for its first face and every point
// for every open edge, each try tested against every point (about N^3 and more). Its
// answer is fixed by its rules, not by the way it is found: the first face is the hull
// face of the smallest perimeter-to-area ratio (the first such triple in index order),
// and each further face is the hull face across an open edge, the one that closes the
// most open edges first, then the smallest ratio, then the open edge that came first.
// Quickhull (C. B. Barber, D. P. Dobkin, H. Huhdanpaa, "The Quickhull algorithm for
// convex hulls", ACM TOMS 22(4), 1996) finds the hull faces, and an ordered set of the
// open edges replays the wrapping's choices.
//
// That the two agree rests on the points standing apart from one another as the
// wrapping's tolerances (GeometryHelpers.hpp) ask: no point (a hull vertex or not)
// within a little more than PlaneTolerance of the plane of a hull face it is not a
// corner of, no hull vertex where the hull is so flat that the wrapping's thinning
// (three points on a line within StraightCosine) would delete it, no face whose corner
// angle the wrapping's StraightCosine test refuses, and no other triangle across a hull
// edge that the wrapping's plane test would take. The
// points are checked for all of this; where one fails (coplanar and collinear points,
// flat regions, clusters within the tolerance, duplicates, coordinates so large that
// single precision blurs the tolerance) the caller keeps the gift wrapping.

#include "modellib/ObjectData.hpp"

#include <array>
#include <memory>
#include <vector>

namespace KorvaneLib
{

/// Quickhull's hull of a list of the level's points, built once for every route that asks
/// for it: the wrapping's faces where the points stand apart (WrapFaces) and the planes
/// that bound how deep inside the hull a point lies (Planes).
class PointsHull
{
  struct Data;
  std::unique_ptr<Data> _built;

public:
  PointsHull();
  ~PointsHull();
  /// The hull of the points (indices into the level, ascending); false when it cannot be
  /// found (see HullPlanes).
  bool Build(const ObjectData &level, const std::vector<int> &points);
  /// Whether Build has run.
  bool Built() const { return _built != nullptr; }
  /// Whether the last Build found a hull.
  bool Found() const;
  /// WrapHullFaces of the points it was built of.
  bool WrapFaces(std::vector<std::array<int, 3>> &faces) const;
  /// HullPlanes of the points it was built of.
  bool Planes(std::vector<std::array<double, 4>> &planes, std::vector<int> *planeOfCorner = nullptr) const;
};

/// The triangles ComponentConvexHull's wrapping would add for the given points of the
/// level (indices, ascending), in its order and vertex order; false when the points are
/// not such that the answer is certain (see above): the caller wraps them itself.
bool WrapHullFaces(const ObjectData &level, const std::vector<int> &points, std::vector<std::array<int, 3>> &faces);

/// The planes of the faces of the hull of the given points of the level, each as an
/// outward unit normal and an offset (d - n . p is how far p lies inside the plane); the
/// least of that over the planes is a lower bound of how far inside the hull p lies (the
/// faces close up around points of the hull; where points in one plane bend an edge a
/// little inwards, the planes cut off a little more). Points may lie a little outside.
/// False when the hull cannot be found (a flat or straight set, coordinates that are not
/// finite or past 1e5). planeOfCorner, when given, gets for each point (by position) a
/// plane of a face it is a corner of, or -1.
bool HullPlanes(const ObjectData &level, const std::vector<int> &points, std::vector<std::array<double, 4>> &planes,
                std::vector<int> *planeOfCorner = nullptr);

/// How far (x, y, z) lies inside a plane of HullPlanes: d - n . p.
inline double PlaneDepth(const std::array<double, 4> &plane, double x, double y, double z)
{
  return plane[3] - (plane[0] * x + plane[1] * y + plane[2] * z);
}
inline double PlaneDepth(const std::array<double, 4> &plane, const Vector3P &p)
{
  return PlaneDepth(plane, p.X(), p.Y(), p.Z());
}

} // namespace KorvaneLib
