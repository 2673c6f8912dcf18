#pragma once
// Sums of weight / squared distance from many sources to many targets, by a Barnes-Hut
// octree (J. Barnes and P. Hut, "A hierarchical O(N log N) force-calculation algorithm",
// Nature 324, 1986): a cluster of sources seen from a target under a small angle counts
// as its total weight at its centre of weight, corrected by its second moments (the
// quadrupole term). The cost is about (sources + targets) times a logarithm instead of
// their product; the result is an approximation whose relative error falls with the
// cube of the opening angle (a few 1e-4 at the angle the callers use).

#include "support/math/Math3D.hpp"

#include <vector>

namespace KorvaneLib
{

/// For every target t: the sum over the sources s of weights[s] / |t - s|^2, in double.
/// The weights must not be negative; every coordinate must be finite, and no source may
/// coincide with a target (the sum would be infinite). `opening` is the largest ratio of
/// a cluster's size to its distance at which the cluster counts as one point.
std::vector<double> InverseSquareSums(const std::vector<Vector3P> &sources, const std::vector<double> &weights,
                                      const std::vector<Vector3P> &targets, double opening);

} // namespace KorvaneLib
