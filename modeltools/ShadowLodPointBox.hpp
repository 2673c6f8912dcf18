#pragma once
// The box of a level's live points with finite coordinates while ShadowLod's group
// merges move and drop points: a tree of the smallest and largest coordinates over
// ranges of point indices, so that a moved point costs the depth of the tree.

#include "modellib/ObjectData.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace KorvaneLib
{
namespace ShadowLodMerge
{

/// The box of the live points with finite coordinates, kept as points move and go: a
/// tree of the smallest and largest coordinates over ranges of point indices.
class PointBox
{
public:
  void Build(const ObjectData &level)
  {
    _leaves = 1;
    while (_leaves < level.NPoints()) _leaves <<= 1;
    for (int c = 0; c < 3; ++c)
    {
      _min[c].assign(size_t(2 * _leaves), Empty);
      _max[c].assign(size_t(2 * _leaves), -Empty);
    }
    for (int p = 0; p < level.NPoints(); ++p) SetLeaf(p, &level.Point(p));
    for (int n = _leaves - 1; n >= 1; --n) Join(n);
  }
  /// Point p now lies where level has it, or is gone when point is null.
  void Update(int p, const ObjPoint *point)
  {
    SetLeaf(p, point);
    // a node that stays as it was leaves the nodes above it as they were
    for (int n = (_leaves + p) >> 1; n >= 1 && Join(n); n >>= 1) continue;
  }
  Vector3P Min() const { return Vector3P(_min[0][1], _min[1][1], _min[2][1]); }
  Vector3P Max() const { return Vector3P(_max[0][1], _max[1][1], _max[2][1]); }

private:
  static constexpr float Empty = 3.4028235e38f; // as the welding's box starts

  void SetLeaf(int p, const ObjPoint *point)
  {
    const size_t at = size_t(_leaves + p);
    const bool finite = point && std::isfinite(point->x) && std::isfinite(point->y) && std::isfinite(point->z);
    const float c[3] = {finite ? point->x : Empty, finite ? point->y : Empty, finite ? point->z : Empty};
    for (int k = 0; k < 3; ++k)
    {
      _min[k][at] = c[k];
      _max[k][at] = finite ? c[k] : -Empty;
    }
  }
  /// Node n from its two below; whether it changed.
  bool Join(int n)
  {
    bool changed = false;
    for (int k = 0; k < 3; ++k)
    {
      const float low = std::min(_min[k][size_t(2 * n)], _min[k][size_t(2 * n + 1)]);
      const float high = std::max(_max[k][size_t(2 * n)], _max[k][size_t(2 * n + 1)]);
      changed = changed || low != _min[k][size_t(n)] || high != _max[k][size_t(n)];
      _min[k][size_t(n)] = low;
      _max[k][size_t(n)] = high;
    }
    return changed;
  }

  int _leaves = 1;
  std::vector<float> _min[3], _max[3];
};

} // namespace ShadowLodMerge
} // namespace KorvaneLib
