#pragma once
// The open points and faces of a ShadowLod merge pass: which faces hold open points,
// whether a group's open points can weld at all, and whether the faces are settled so
// that a merge which welds nothing leaves them as they are.

#include "modellib/ObjectData.hpp"

#include <vector>

namespace KorvaneLib
{
namespace ShadowLodMerge
{

/// Whether open holds a point of face f.
bool HasOpenPoint(const ObjectData &level, int f, const Selection &open);

/// Gives weight 255 in work to every point of face f that open holds; whether any.
bool WeighOpenPoints(const ObjectData &level, int f, const Selection &open, Selection &work);

/// Whether two of the points (indices, repeats allowed; sorted and made unique here) lie
/// close enough to be welded at ShadowLodMergeDistance (with a margin; points not finite
/// never weld).
bool AnyCloseOpenPoints(const ObjectData &level, std::vector<int> &points);

/// Whether every face has three or more points, no more than a face holds, all
/// different: a merge that welds nothing leaves such faces as they are.
bool FacesSettled(const ObjectData &level);

/// Whether every face's points lie among the level's points.
bool FacePointsInRange(const ObjectData &level);

} // namespace ShadowLodMerge
} // namespace KorvaneLib
