#pragma once
// Point welding: points of a level that lie closer together than a distance become one
// point at their mass-weighted average.
//
// This folder holds the welding. Read this header first (what the welding does and the
// routes it may take), then WeldingCells.hpp (what the routes share: the cells, one weld,
// what a pass did, the revisiting state's interface). PointWelding.cpp has the weld, the
// passes that bin every point (the points alone, which binnings at one size may leave
// out, in AloneCells), the choice of route for each pass (PassRoutes), the pass driver
// with its end condition and the result step; Binning.hpp one binning's cells and one
// point's decision, which the routes share; PointWeldingRevisit.cpp the passes that
// revisit only what changed, with the cells of the sizes it keeps; CrowdIndex.hpp the
// index that finds the partner of a crowded cell alone among empty ones; CrowdPasses.cpp
// the passes that bin only the points that may act.

#include "modellib/ObjectData.hpp"

#include <cstdint>
#include <vector>

namespace KorvaneLib
{

/// The routes the welding may take. Each makes the same welds in every pass (those of
/// one pass are independent of each other), so every result is the same; the tests
/// compare them.
struct WeldOptions
{
  /// Passes may keep the cells and the points' decisions from pass to pass and decide
  /// again only the points whose surroundings changed, where that costs less than
  /// binning every point (each pass chooses by what the last one changed). Without it
  /// every pass bins every point, and a point copied k times takes k passes over all of
  /// them.
  bool revisit = true;
  /// With revisit, which passes revisit: those where it costs less, every pass whatever
  /// it costs, or passes in a fixed irregular turn, some of which give up early (the
  /// last two for the tests, which hold them against the plain passes).
  enum class Revisiting : uint8_t
  {
    ByCost,
    Always,
    InTurns
  };
  Revisiting which = Revisiting::ByCost;
  /// Binnings that stay at one cell size leave out the points alone there (no other point
  /// in the 27 cells around theirs), which own their cells and weld nothing; without it
  /// every binning bins every point.
  bool skipAlone = true;
  /// Passes that bin only the points that may act (CrowdPasses.hpp), counting the points
  /// far from every other one and finding those of crowded cells through an index: where
  /// few welds a pass leave crowds behind and that costs less (as the commands weld),
  /// always (for the tests: every cell of two points and more a crowd), or never.
  enum class Crowds : uint8_t
  {
    ByCost,
    Always,
    Never
  };
  Crowds crowds = Crowds::ByCost;
};

/// Welds the points of the level that lie closer than distance (with selectedOnly, only
/// the points with a non-zero weight in sel, or in the current selection when sel is
/// null). Each weld keeps the point that owns the grid cell, at the mass-weighted
/// average of both (plain average without masses), sums the masses, averages the
/// positions in every animation phase and the weights of every named selection; the
/// survivor is locked when either point was, hidden only when both were. Points whose
/// flags differ never weld; points with a coordinate that is not finite take no part.
/// Finite points weld to a finite point (a mean that overflows single precision is
/// taken in double precision). Squared distances are compared in single precision where
/// that is finite and in double precision where it overflows, so that points however far
/// apart weld at a distance that reaches them.
/// Faces and sharp edges are redirected to the survivors, faces that collapse are
/// deleted and so are the welded-away points. A distance that is not above 0 welds
/// nothing and only repairs and deletes faces with repeated points. True.
bool MergePoints(ObjectData &level, bool selectedOnly, const Selection *sel, double distance,
                 const WeldOptions &options = {});

/// The distance MergePoints welds at among taking points of a level whose finite points
/// span the box from min to max: distance, cut to 1.5 times the box's diagonal (in
/// double precision where its square overflows single precision).
double WeldDistanceWithin(const Vector3P &min, const Vector3P &max, int taking, double distance);

/// Welds among the listed points only (indices of points with finite coordinates, in
/// rising order) as MergePoints welds its taking points at distance (already cut with
/// WeldDistanceWithin), and renumbers nothing: faces, sharp edges and the points stay
/// where they are. rep[k] becomes the place in the list of the point that absorbed
/// points[k] (k when it was not welded away).
void WeldListedPoints(ObjectData &level, const std::vector<int> &points, double distance, std::vector<int> &rep,
                      const WeldOptions &options = {});

} // namespace KorvaneLib
