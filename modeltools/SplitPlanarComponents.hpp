#pragma once
// Splitting planar components off a level: each planar region whose outline allows it
// gets its own copies of the points it shares with the rest.

#include "modellib/ObjectData.hpp"

namespace KorvaneLib
{

/// Two faces on an outline edge of SplitPlanarComponents face opposite ways when the dot
/// product of their normals is at most this.
constexpr float OppositeNormalLimit = -0.999f;

/// The routes SplitPlanarComponents may take. Each detaches the same regions and leaves
/// the same level; the tests compare them.
struct SplitPlanarOptions
{
  /// Seeds whose region is sure to be refused are passed over (or their growth ends as
  /// soon as it is sure), and the outline edges, the detaches and the selection work
  /// through indexes of the level. Without it every seed's region is grown and checked
  /// as the steps are written: each outline edge by a walk over every face.
  bool pruning = true;
  /// With pruning: a detach that changes no edge of a face that a bounded seed's rules
  /// read (the faces its region may hold, the groups they join) leaves the bounds as they
  /// are. Without it every detach sets the bounds aside until they are taken again, once
  /// as many faces have been grown as the level has.
  bool keptBounds = true;
  /// How the face graph holds the faces across a crowded edge (FaceGraphRoute).
  FaceGraphRoute graph = FaceGraphRoute::Grouped;
};

/// Detaches every planar region (normals within 0.1, grown from the faces of the current
/// selection in ascending order) whose outline edges each belong to at most two faces,
/// two only when they face opposite ways (OutlineEdgeAllowed): the region's faces get
/// their own copies of the outline points they share with other faces. Stops at the
/// first region without an outline. The current selection is left as the last detached
/// region's faces and points.
void SplitPlanarComponents(ObjectData &level, const SplitPlanarOptions &options = {});

/// Whether the edge a-b (either direction) lies on at most one face, or on two faces
/// whose normals face opposite ways (dot product at most OppositeNormalLimit).
bool OutlineEdgeAllowed(ObjectData &level, int a, int b);

} // namespace KorvaneLib
