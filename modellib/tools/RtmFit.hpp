#pragma once
// The fit behind the RTM export: per bone, four reference points chosen from the
// reference pose, and per phase the affine map that carries them to their positions in
// that phase, solved from a 12 x 12 linear system in single precision.

#include "modellib/ObjectData.hpp"

namespace KorvaneLib
{

/// Points of a bone within this fraction of its extent from one plane make a flat bone.
constexpr double RtmFlatTolerance = 1e-4;
/// The choices the reference-point search tries at most for a bone of n points: every
/// choice of a bone of up to 45 points, about 0.1 s for one of a thousand.
constexpr long long RtmSearchBudget(long long n)
{
  return 4000000 + 10000 * n;
}

/// The equations of one fit: row 3k + j for reference point k (0..3), coordinate j.
constexpr int RtmFitSize = 12;
using RtmFitMatrix = float[RtmFitSize][RtmFitSize];

/// Four point indices of the level that span the bone in the reference pose, or -1 in
/// all four. Of every ordered choice (i, g, j, k) of four distinct points with a non-zero
/// weight in bone, with e1, e2, e3 the normalised vectors from i to g, j and k: the score
/// is (1 - |normalised(e2 x e3) . e1|) + the largest of e1.e2, e1.e3, e2.e3. The lowest
/// positive score wins, the first one below 0.1 at once; no positive score, or a best
/// score above 0.8 (fewer than four points, nearly flat or straight bones), gives -1.
///
/// The search is quartic in the bone's point count, and on a flat or straight bone (a
/// panel, a blade) its early exit never comes: such a bone, its points within
/// RtmFlatTolerance of its extent from one plane, gives -1 before any search (four
/// points in one plane carry no affine map). Other bones search at most
/// RtmSearchBudget(count) choices; a bone whose search stops there takes the best found
/// so far, under the same 0.8 rule.
void ChooseReferencePoints(const AnimationPhase &reference, const ObjectData &level, int quad[4],
                           const Selection &bone);

/// The affine map that carries the reference points from the reference pose to the
/// phase (columns aside, up, direction and position as the RTM file stores them). The
/// identity for a quadruple of -1, and also when the points give no solution.
Matrix4P FitBoneMatrix(const int quad[4], const AnimationPhase &phase, const AnimationPhase &reference);

/// Gauss-Jordan inversion with partial pivoting (the first of equal pivots). False when a
/// column has no non-zero pivot; inverse is then not an inverse.
bool InvertMatrix12(const RtmFitMatrix &a, RtmFitMatrix &inverse);

/// x = inverse . rhs, each entry summed in column order.
void SolveWithInverse(const RtmFitMatrix &inverse, const float rhs[RtmFitSize], float x[RtmFitSize]);

} // namespace KorvaneLib
