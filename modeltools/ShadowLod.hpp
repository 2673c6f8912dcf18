#pragma once
// Preparing a shadow level: planar components split off where asked, every edge sharp,
// the points of open edges merged between faces that face the same way, then between
// faces that face the same or the opposite way.

#include "modellib/ObjectData.hpp"
#include "modellib/tools/weld/Welding.hpp"

namespace KorvaneLib
{

/// Name of the named selection that holds the points of open edges while ShadowLod runs.
constexpr const char *ShadowLodPointsName = "temp_shadowLod_points";
/// Normals of two faces closer than this count as equal (or opposite) in ShadowLod.
constexpr float ShadowLodNormalTolerance = 0.01f;
/// Open-edge points closer than this are merged by ShadowLod.
constexpr float ShadowLodMergeDistance = 0.01f;

/// The routes the open-point merges of ShadowLod may take. Each leaves the same level;
/// the tests compare them.
struct ShadowLodOptions
{
  /// Once a merge has left the faces settled, each later merge works at the cost of its
  /// group (the group's open points welded in place, faces found through lists per
  /// point). Without it every merge is one of the whole level, as the merges were first
  /// written.
  bool groupMerges = true;
  /// After a group's merge that collapsed faces, the index of the later faces by normal
  /// and the faces' places follow the faces that went, at the cost of what the merge
  /// changed. Without it both are taken again from every face (a level of many small
  /// groups whose merges collapse faces then costs the square of its faces).
  bool keptIndex = true;
  /// Each face finds the later faces whose normals can match its own through an index of
  /// their normals. Without it each face tests every later face, as the passes read (a
  /// level then costs the square of its faces): the route the tests hold the index to.
  bool normalIndex = true;
  /// How the merges weld.
  WeldOptions weld;
};

/// Prepares a shadow level from everything in it: SplitPlanarComponents when split is
/// true; every edge sharp (MakeSharp); then the points of open edges (CheckClosed) that
/// lie closer than ShadowLodMergeDistance are merged among each face and the later faces
/// with the same first-vertex normal, and after a second CheckClosed among each face and
/// the later faces with the same or the opposite one. Two normals are the same when their
/// distance is below ShadowLodNormalTolerance and neither holds an infinity or a NaN (a
/// face of such a normal merges its own open points only). Leaves the current selection as
/// the last CheckClosed made it and no ShadowLodPointsName selection. options choose the
/// routes of the merges (the fast ones by default).
void ShadowLod(ObjectData &level, bool split, const ShadowLodOptions &options = {});

} // namespace KorvaneLib
