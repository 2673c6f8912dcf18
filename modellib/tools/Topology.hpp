#pragma once
// The topology tools: open edges and their closing, connected components, convex hulls
// and convexity, sharp edges and smoothing groups. Each reports through the current
// selection, the named selections, the faces it adds or the sharp-edge list.
//
// The plane test: a point passes a face's plane when it lies on the side that the
// face's normal (by its vertex order) points to, or less than the plane tolerance
// (PlaneTolerance, GeometryHelpers.hpp) from the plane; so a closed convex body whose
// face normals point into it passes every test, and the hull is built in that
// orientation.

#include "Es/Containers/Array.hpp"
#include "modellib/CEdges.hpp"
#include "modellib/ModelLimits.hpp"
#include "modellib/ObjectData.hpp"
#include "modellib/tools/hull/ConvexHull.hpp"

#include <cstdint>
#include <vector>

namespace KorvaneLib
{

/// "checkclosed": the current selection holds the two points of every edge that is not
/// run exactly as often in one direction as in the other (boundary edges, edges of
/// three faces, edges two faces run the same way).
void CheckClosed(ObjectData &level);
/// The routes CloseTopology may take. Each adds the triangles that a scan of every pair of
/// open-edge entries for each triangle adds; the tests compare them, the benchmark times
/// them.
struct ClosingOptions
{
  /// Equal entries are kept together and their corners queued (OpenEdgeQueue.hpp), so
  /// that a step costs a few heap operations however many faces crowd an edge or a point.
  bool cornerQueue = true;
  /// A list of at most this many entries is scanned all the same: setting the queue up
  /// costs more.
  int64_t scanUpTo = 16;
  /// The queue holds at most this many corners in heaps, each group's all (some 16 bytes
  /// each, and what the heaps leave behind as they grow); where its open edges make more,
  /// each group keeps its best leanCorners (up to twice that many) and weighs its corners
  /// again when those run out. The tests lower both.
  int64_t heapedCorners = int64_t(1) << 21;
  int leanCorners = 16;
  /// The spare of the allowance of faces that the closing triangles may meet
  /// (ClosingMeetsSpare): the tests lower it to reach the limit on small levels.
  int64_t meetsSpare = ClosingMeetsSpare;
};
/// "closetopo": selects the points of open edges, appends selected triangles that
/// close them (smallest first, none along a nearly straight corner), joins coplanar
/// pairs into quads and rebuilds the normals. Where faces crowd the open edges past the
/// closing's limits (ModelLimits.hpp) it adds nothing, leaves the normals, selects the
/// open edges' points and says so (ErrorMessage).
void CloseTopology(ObjectData &level, const ClosingOptions &options = {});
/// The length of the open-edge list that CloseTopology starts from: for every directed
/// edge a->b of every face, by how many the faces that run b->a outnumber or fall short
/// of those that run a->b. An edge that many faces share enters it many times over; the
/// closing adds at most a triangle an entry (within its limits, ModelLimits.hpp), and the
/// faces it adds may make the next run's list longer.
int64_t OpenEdgeEntries(const ObjectData &level);

/// Saves every connected component of the level (points connected through face edges,
/// with the faces whose points all belong to it, less the filter's points and faces)
/// as "Component01", "Component02", ... after deleting the old ones; a point of no face
/// is a component of its own. The current selection is kept. Returns the number of
/// components (also those that found no free slot).
int CreateComponents(ObjectData &level, const Selection *filter);
/// "removecompo": deletes every named selection whose name starts with "Component" or
/// "cc_" (with case).
void RemoveComponents(ObjectData &level);
/// The routes the convexity checks may take. Each marks the points a test of every
/// plane marks; the tests compare them.
struct ConvexityOptions
{
  /// A point that passes the first planes it is tried on is searched for over a tree
  /// of the planes, whose bounds skip the planes it certainly passes.
  bool planeSearch = true;
};
/// "checkconvexcompo": the current selection holds the points that break the
/// convexity of their component.
void CheckConvexComponents(ObjectData &level, const ConvexityOptions &options = {});
/// Current selection: its points behind the plane of one of its faces; when there is
/// none, the points of its faces that repeat an earlier face.
void SelectNonConvexPoints(ObjectData &level, const ConvexityOptions &options = {});
/// "compoconvexhull": every component is replaced by its convex hull (one component's:
/// ComponentConvexHull, hull/ConvexHull.hpp, by the routes of options).
void ComponentsConvexHull(ObjectData &level, const ConvexHullOptions &options = {});

/// "checkconvexity": the sharp-edge list becomes the concave edges, and their points are
/// selected; when there are none, the points of repeated faces.
void CheckConvexity(ObjectData &level, FaceGraphRoute route = FaceGraphRoute::Grouped);
/// Enters into table (one list per point) every edge that a face shares with a
/// neighbour that has a vertex behind the face's plane.
void FindConcaveEdges(const ObjectData &level, CEdges &table, FaceGraphRoute route = FaceGraphRoute::Grouped);
/// The sharp-edge list and the current selection from the table.
void ConcaveEdgesToSharp(ObjectData &level, const CEdges &table);

/// "autosharp": edges between a selected face and a neighbour whose normals differ by
/// more than the angle (radians) become sharp. Normals are not rebuilt.
void AutoSharp(ObjectData &level, float angle, FaceGraphRoute route = FaceGraphRoute::Grouped);
/// "makesharp": every face edge with both points selected becomes sharp; then the
/// normals are rebuilt.
void MakeSharp(ObjectData &level);
/// The routes SmoothGroups may take; each gives the same masks, which the tests compare.
struct SmoothGroupOptions
{
  /// Each round of a group's growth tests every face of the level, as the steps of the
  /// groups read; else only the faces around the points that the last faces to join
  /// brought in.
  bool sweep = false;
  /// The faces of a point of more of them than this are looked at in runs that share a
  /// sharp edge, and a run that cannot join is passed over at once; the tests lower it.
  size_t runsAbove = 32;
  /// Copies of a face (its points, normals and edges the same, in any order) grow the
  /// groups as one face: a crowd of faces over a few points costs the few kinds of face it
  /// has, not the faces of all its groups together. Else each face on its own.
  bool copiesTogether = true;
};
/// "smoothgroups": one 32-bit mask per face (masks is sized to the face count); faces
/// joined by smooth edges share a bit, groups that touch get different bits. The normals
/// are rebuilt first. True.
bool SmoothGroups(ObjectData &level, AutoArray<int> &masks, const SmoothGroupOptions &options = {});
/// Sharp edges between neighbouring faces whose masks share no bit; the list is kept
/// sorted.
void SharpEdgesFromSmoothGroups(ObjectData &level, const int *masks,
                                FaceGraphRoute route = FaceGraphRoute::Grouped);
/// The sharp-edge list rebuilt: edges across which the stored normals of a shared
/// point differ (squared distance above 0.01).
void SharpEdgesFromNormals(ObjectData &level, FaceGraphRoute route = FaceGraphRoute::Grouped);

} // namespace KorvaneLib
