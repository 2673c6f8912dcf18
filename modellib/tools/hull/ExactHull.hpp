#pragma once
// The convex hull of points in exact arithmetic, the hull tool's only hull (HullShape.hpp
// takes it for solids and for flat outlines).
//
// Every decision is the exact sign of one orientation determinant (OrientationSign): a
// double-precision evaluation with a rigorous error bound (J. R. Shewchuk, "Adaptive
// Precision Floating-Point Arithmetic and Fast Robust Geometric Predicates", 1997), and
// where that cannot tell, the determinant again in floating-point expansions, which hold
// it without rounding. Double distances only rank candidates (the farthest point, the
// farthest face); they never decide whether a point is outside.
//
// The hull is Quickhull (C. B. Barber, D. P. Dobkin, H. Huhdanpaa, ACM TOMS 22(4), 1996)
// with outside lists and strict visibility. Its triangles may split a flat face of the
// hull and may have points of a hull edge or face as corners; a last pass merges
// coplanar neighbours into the hull's faces, keeps only their true corners and
// triangulates each face as a fan. Flat input takes a monotone chain in its plane.

#include "modellib/tools/DoubleVector.hpp"

#include <array>
#include <vector>

namespace KorvaneLib
{

/// Exact sign of the orientation of d against the plane through a, b, c: the sign of
/// det[b - a, c - a, d - a] computed without rounding error (+1, 0, -1). Inputs are
/// finite doubles. Exact whenever no product of three coordinate differences (or of
/// their rounding errors) overflows or falls below the normal range of double: always
/// for coordinates that are floats (3.4e38 down to float denormals).
int OrientationSign(const DoubleVector::Vec &a, const DoubleVector::Vec &b, const DoubleVector::Vec &c,
                    const DoubleVector::Vec &d);

/// The convex hull of the points (finite coordinates; callers pass floats widened to
/// double). On return, triangles hold indices into points, each oriented so that
/// (b - a) x (c - a) points OUT of the hull; together they form a closed surface: every
/// directed edge (u, v) in exactly one triangle and (v, u) in exactly one other; every
/// point lies inside or on the plane of every triangle (OrientationSign(a, b, c, p) <= 0
/// for all p, exactly). Corners are input points; exact duplicates: the one of the
/// lowest index is the corner. A point on a face or an edge of the hull (orientation 0)
/// is not a corner. Each face of the hull is fanned from its corner of the lowest index.
/// Coplanar input with three non-collinear points: the 2D hull in that plane,
/// fan-triangulated once each side (a closed two-sided polygon; the back side fans from
/// the next corner, so that no directed edge appears twice). Fewer than three distinct
/// points, all collinear, or a coordinate that is not finite: false and no triangles.
/// Deterministic: the same input gives the same triangles in the same order.
bool ExactConvexHull(const std::vector<DoubleVector::Vec> &points, std::vector<std::array<int, 3>> &triangles);

} // namespace KorvaneLib
