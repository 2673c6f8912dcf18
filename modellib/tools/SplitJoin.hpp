#pragma once
// Splitting the selected quads into triangles and joining selected triangle pairs into
// quads ("selected": a non-zero face flag in the current selection).

#include "modellib/ObjectData.hpp"

#include <cstdint>

namespace KorvaneLib
{

/// "triangulatesel": every selected quad (a, b, c, d) keeps (a, b, c) and a new face
/// (a, c, d) with the same names, flags and coordinates is appended, selected in the
/// current selection and in every named selection that holds the quad (not hidden, not
/// locked). Sets dirty.
void TriangulateSelection(ObjectData &level);
/// The routes SquarizeSelection may take; each joins and turns the same faces, which the
/// tests compare.
struct SquarizeOptions
{
  /// Each triangle tries every lower selected face in turn, as the steps read; else only
  /// those that hold two of its points.
  bool everyLowerFace = false;
  /// The triangles on the edges both of whose points have more selected faces than this
  /// are kept by edge, direction and normal (TriangleCrowds.hpp), so that copies or a
  /// hinge of them do not try each other; -1: never. The tests lower it.
  int64_t crowdedAbove = 16;
  /// A quad is made only where each of its corners lies within this distance of the plane
  /// through the other three (the convex hull's quads, whose plane a reader may take from
  /// any three corners); below 0, no such bound.
  double flatWithin = -1;
};
/// "squarizesel": from the last selected face down, each selected triangle is joined
/// with the highest lower selected triangle that shares an edge run the other way, has
/// a normal within about 2.5 degrees, the same normal indices and coordinates at the
/// shared points, and makes a flat convex quad; the quad takes the place of the lower
/// face, the higher one is deleted. Faces of tried pairs may be left rotated. A level
/// without normals gets (0, 1, 0). A caller that knows no face below firstFace is
/// selected passes it, and those faces are not looked at.
void SquarizeSelection(ObjectData &level, int firstFace = 0, const SquarizeOptions &options = {});

} // namespace KorvaneLib
