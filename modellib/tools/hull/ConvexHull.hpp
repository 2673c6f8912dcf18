#pragma once
// The convex hull of the points of a component (ComponentConvexHull, which
// "compoconvexhull" runs on each component through ComponentsConvexHull of Topology.hpp).
// This folder holds the hull and nothing else; its faces are those of a gift wrapping
// over edges, reached by three routes that ConvexHull.cpp chooses among, and checked
// there: where they are not a closed surface around every point, the exact hull of the
// same points (ExactHull.hpp) takes their place. Read ConvexHull.cpp first: the plain
// wrapping, the wrapping with its shortcuts, the choice of route and the check. Then, as
// it uses them:
// - QuickHull.hpp: Quickhull, the checks that the wrapping would take exactly its faces
//   (points in general position) and the replay of the wrapping's order; the hull's
//   planes, which bound how deep inside the hull a point lies, for the shortcuts;
//   HullFarthestPlane.hpp, the farthest of its new faces that a point lies beyond.
// - HullWrapping.hpp: the wrapping from its first face, plain and with its choices kept
//   up to date.
// - HullInside.hpp: what the wrapping's shortcuts know of the points that can matter to
//   it (those not deep inside the hull, and twins); SlabTree.hpp, the k-d tree that finds
//   the points near a plane for it and for QuickHull.cpp.
// - HullThinning.hpp: the thinning (points between two others on a nearly straight line
//   deleted) in one pass, with the points deep inside decided on demand; its quick looks
//   (HullThinningLooks.hpp) and their rules (HullThinningRules.hpp); the searches it
//   asks, which share HullThinningSearch.hpp: HullTreeSearch (a k-d tree of the
//   points, pruned by cones and along a hull face's plane), HullNearSearch (a point's
//   nearest points), HullPlaneLookup (a hull face near a point) and HullCellSearch
//   (directions in cells, for coordinates too large for the tree).
// The plane test with its tolerance and the straight-line cosine are in
// GeometryHelpers.hpp, the double-precision vectors in DoubleVector.hpp (both in
// modellib/tools/, shared with other tools).

#include "modellib/ObjectData.hpp"

#include <vector>

namespace KorvaneLib
{

/// What the hulls built with these options came to: how many, how many of them the
/// check after the wrapping refused (their faces not a closed surface, or a point outside
/// them) or the wrapping left unfinished when its work ran out, and the work the
/// wrapping took (each triangle tried and each point tested against a triangle's plane
/// counts one). For the tests and the benchmark.
struct ConvexHullReport
{
  long long hulls = 0;
  long long notClosed = 0;
  long long pointOutside = 0;
  long long workSpent = 0;
  long long work = 0;
  long long SoundHulls() const { return notClosed + pointOutside + workSpent; }
};

/// The routes ComponentConvexHull may take to the hull's faces. Each gives the faces of
/// the plain gift wrapping; the tests compare them, the benchmark times them. Whatever
/// the route, the faces are checked and replaced by the exact hull where they are not a
/// hull (soundHull).
struct ConvexHullOptions
{
  /// Points in general position by Quickhull.
  bool quickhull = true;
  /// The gift wrapping thins in one pass, leaves out points deep inside the hull and
  /// keeps the points across each edge.
  bool wrappingShortcuts = true;
  /// With the shortcuts, the thinning leaves the points deep inside the hull undecided
  /// until a point near it needs them, where their searches prove costly
  /// (HullThinning.hpp); the wrapping decides those it could meet.
  bool insideOnDemand = true;
  /// ... and every point inside, costly or not (HullThinning::AlwaysOnDemand: so that
  /// small inputs reach every step of it).
  bool everyInsideOnDemand = false;
  /// The check after the wrapping, and the exact hull of the same points where the
  /// wrapping's faces fail it or its work runs out. Off only where a test or the
  /// benchmark looks at the wrapping's own faces.
  bool soundHull = true;
  /// The wrapping's work before the exact hull is taken instead; 0 for the default,
  /// which grows with the points (WrappingWork in ConvexHull.cpp).
  long long workLimit = 0;
  /// Where to count what the hulls came to; none when null.
  ConvexHullReport *report = nullptr;
};
/// Builds the convex hull of the points of the current selection as selected faces;
/// points on nearly straight lines between two others and points left inside are
/// deleted. The hull is a closed surface, each edge in two faces that run it both ways,
/// and every point of the selection lies inside it or less than the plane test's
/// tolerance outside (a point the thinning deleted lies between two that stay). Its faces
/// are the gift wrapping's where those are such a hull; where they are not, or where the
/// wrapping's work runs out, they are those of the exact hull of the same points
/// (ExactHull.hpp), joined into quads the same way. Logs "Some closed edge is opened."
/// when the wrapping meets an edge it has closed already and its faces are kept.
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
/// Whether the triangle x, y, z can be a face of the hull of the current selection.
bool IsHullFace(const ObjectData &level, int x, int y, int z);

} // namespace KorvaneLib
