#pragma once
// The thinning before the hull's gift wrapping: a point that lies between two others on
// a nearly straight line (the cosine of the angle at it -StraightCosine or less, in
// single precision) is deleted, over and over until no point is.
//
// Deleting a point only takes pairs away from the others, so a point that has no pair
// to lie between never gets one later: going through the points once in order, each
// tested against the points still there, deletes what repeating the search from the
// start deletes. A point's pair is looked for first by the quick looks: among a few
// points the list's order suggests, along the last pairs' points, the points kept and
// among the nearest points (HullThinningLooks.hpp, tried by the rules of
// HullThinningRules.hpp); for a corner of the hull, first along its face's plane, where
// it is kept at once if it is. Then among the points along the plane of a hull face
// through or near the point (on a surface, only the few points around it can make a
// pair with it); failing that, in a k-d tree, two boxes at a time: a pair of boxes whose
// directions from the point cannot be nearly opposite is passed over, so near the
// surface only the boxes along the point's tangent plane are opened. Every pair found is
// tested as the plain search tests it, so the points deleted are the plain search's, in
// its order.

#include "modellib/ObjectData.hpp"

#include <memory>
#include <vector>

namespace KorvaneLib
{

class PointsHull;

/// The thinning of a list of the level's points in one pass. A point deep inside the
/// hull of the points is no corner of the hull, and whether it is thinned matters only
/// where a point near the hull lies between it and another: on demand such a point,
/// unless the quick looks thin it at once, is left undecided until a point near the hull
/// needs it, and the points still undecided at the end are listed for the caller to
/// decide those it needs. Every point decided is decided as the plain pass decides it.
class HullThinning
{
  struct Pass;
  std::unique_ptr<Pass> _pass;

public:
  /// How the points deep inside the hull are decided.
  enum Inside
  {
    InOrder,        ///< each in its turn, as the plain pass does
    OnDemand,       ///< on demand where their searches prove costly
    AlwaysOnDemand, ///< every one on demand from the first search that chooses so,
                    ///< half of them unsearched, the searches short (so that small
                    ///< inputs reach every step)
  };
  /// Thins the points of the list (indices into the level, ascending). hull, when given
  /// and built, is Quickhull's hull of the same list (PointsHull::Build); else the
  /// thinning builds it. It works on a copy of the points' places: the level may change
  /// afterwards, and the indices it gives are those of the level as it was.
  HullThinning(const ObjectData &level, const AutoArray<int> &points, const PointsHull *hull, Inside inside);
  ~HullThinning();
  /// The points thinned, ascending.
  std::vector<int> Thinned() const;
  /// The points left undecided, ascending (none without insideOnDemand).
  std::vector<int> Undecided() const;
  /// Decides those of the points (indices into the level) that are undecided.
  void Decide(const std::vector<int> &points);
  /// Decides every point left undecided.
  void DecideAll();
};

/// The points of the list (indices into the level, ascending) that the thinning
/// deletes, ascending: HullThinning with every point decided in order. hull as for
/// HullThinning.
std::vector<int> ThinnedPoints(const ObjectData &level, const AutoArray<int> &points, const PointsHull *hull = nullptr);

} // namespace KorvaneLib
