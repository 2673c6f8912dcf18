#pragma once
// The convex hull of the points of a component (ComponentConvexHull, which
// "compoconvexhull" runs on each component through ComponentsConvexHull of Topology.hpp).
// This folder holds the hull and nothing else. Read ConvexHull.cpp first: the hull's
// input (the selected points, one of each set of copies), its shape and thinning, the
// check of the surface and the faces it leaves. Then, as it uses them:
// - HullShape.hpp: a solid, a flat piece (its outline, front and back), a line or a
//   point, within the plane test's tolerance;
// - ExactHull.hpp: Quickhull over exact orientation tests, the hull of a solid and of a
//   flat outline;
// - HullThinning.hpp: corners between two others on a nearly straight line deleted,
//   with the two that let one go kept.
// The plane tolerance and the straight-line cosine are in GeometryHelpers.hpp, the
// double-precision vectors in DoubleVector.hpp (both in modellib/tools/, shared with
// other tools).

#include "modellib/ObjectData.hpp"

#include <array>
#include <vector>

namespace KorvaneLib
{

/// What the hulls built with these options came to, for the tests and the benchmark:
/// how many, how many were flat, a line or a point, how many the check of their surface refused
/// (left as they were), the points the thinning deleted, the largest distance of such a
/// point from the segment of the two that let it go and the largest bound of those
/// (HullThinning.hpp).
struct ConvexHullReport
{
  long long hulls = 0;
  long long flat = 0;
  long long lines = 0;
  long long points = 0;
  long long refused = 0;
  long long thinned = 0;
  double farthestThinned = 0;
  double thinningBound = 0;
};

struct ConvexHullOptions
{
  /// Corners between two others on a nearly straight line are deleted (the tests turn it
  /// off to hold a hull to a brute-force one).
  bool thinning = true;
  /// A corner with more neighbours than this finds the pair it lies between through
  /// buckets of directions (HullThinning.hpp); the same pair, which the tests compare.
  int thinningBucketsAbove = 32;
  /// Where to count what the hulls came to; none when null.
  ConvexHullReport *report = nullptr;
};

/// Builds the convex hull of the points of the current selection as selected faces, and
/// deletes the selected points that are not its corners. Copies of a point (the same
/// coordinates) are one point, the one of the lowest index; points whose coordinates are
/// not finite are left out. The hull is a closed surface of one shell, each edge in two
/// faces that run it both ways, and every selected point lies inside it, or within the
/// plane test's tolerance of it, or no farther out than the thinning allows
/// (HullThinning.hpp). A piece whose points lie within the tolerance of one plane gets
/// its outline, fanned on both sides; within the tolerance of a line, its two ends and no
/// face; one place, that point. Triangle pairs become quads only where the quad is flat
/// within the tolerance. Where the surface fails the check, the level is left as it was
/// and an error is logged.
void ComponentConvexHull(ObjectData &level, const ConvexHullOptions &options = {});
/// One piece of a larger level whose hull is built without deleting anything, so that
/// the points of the others keep their places: points, the piece's points, ascending;
/// the current selection holds these and nothing else, and no face of the level uses
/// them. The hull's faces are added from firstNewFace on; the points the hull would
/// delete are unselected and appended to dropped, for the caller to delete with those
/// of the other pieces (ObjectData::DeletePoints).
struct HullPiece
{
  std::vector<int> points;
  int firstNewFace = 0;
  std::vector<int> dropped;
};
/// ComponentConvexHull on a piece: the same faces in the same order, and the same points
/// left once dropped is deleted.
void ComponentConvexHull(ObjectData &level, HullPiece &piece, const ConvexHullOptions &options = {});

/// Whether the triangles (indices of points) form a closed surface of one shell: every
/// directed edge in one triangle and its reverse in another, the triangles at each
/// corner one fan, connected, and V - E + F = 2.
bool IsOneShell(const std::vector<std::array<int, 3>> &triangles);

} // namespace KorvaneLib
