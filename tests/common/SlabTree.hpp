#pragma once
// A k-d tree of points for the question "which points lie within a slab along a plane",
// for the hull's checks: boxes that the slab misses are passed over, and the points of
// the boxes looked at are tested exactly as the question is written, so the answer is
// that of a test of every point.

#include "modellib/tools/DoubleVector.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace HullChecks
{

class SlabTree
{
  using Vec = KorvaneLib::DoubleVector::Vec;
  struct Node
  {
    Vec lo, hi;
    int first, count;
    int left = -1, right = -1;
  };
  const std::vector<Vec> &_p;
  std::vector<int> _order;
  std::vector<Node> _nodes;

  int Build(int first, int count, int depth)
  {
    Node node;
    node.first = first, node.count = count;
    node.lo = node.hi = _p[_order[first]];
    for (int i = first; i < first + count; ++i)
      for (int k = 0; k < 3; ++k)
      {
        node.lo[k] = std::min(node.lo[k], _p[_order[i]][k]);
        node.hi[k] = std::max(node.hi[k], _p[_order[i]][k]);
      }
    int index = int(_nodes.size());
    _nodes.push_back(node);
    if (count > 8 && depth < 48)
    {
      int axis = 0;
      for (int k = 1; k < 3; ++k)
        if (node.hi[k] - node.lo[k] > node.hi[axis] - node.lo[axis]) axis = k;
      auto begin = _order.begin() + first, mid = begin + count / 2;
      std::nth_element(begin, mid, begin + count,
                       [&](int a, int b) { return _p[a][axis] < _p[b][axis]; });
      int left = Build(first, count / 2, depth + 1);
      int right = Build(first + count / 2, count - count / 2, depth + 1);
      _nodes[index].left = left;
      _nodes[index].right = right;
    }
    return index;
  }

public:
  explicit SlabTree(const std::vector<Vec> &p) : _p(p), _order(p.size())
  {
    for (size_t i = 0; i < p.size(); ++i) _order[i] = int(i);
    if (!p.empty()) Build(0, int(p.size()), 0);
  }
  /// Calls visit(point) for every point p with lo <= n . p <= hi (and perhaps a few
  /// more near the slab); stops when visit returns false. False when it was stopped.
  template <class Visit>
  bool Slab(const Vec &n, double lo, double hi, Visit visit) const
  {
    return Walk(
      [&](const Node &node) {
        double low = 0, high = 0;
        for (int k = 0; k < 3; ++k)
        {
          double a = n[k] * node.lo[k], b = n[k] * node.hi[k];
          low += std::min(a, b);
          high += std::max(a, b);
        }
        return high < lo || low > hi;
      },
      [&](int i) {
        double s = KorvaneLib::DoubleVector::Dot(n, _p[size_t(i)]);
        return !(s >= lo && s <= hi) || visit(i);
      });
  }

private:
  // The boxes from the root down, those skip(node) passes over left out, and each point
  // of the leaves reached given to leaf(point); stops when that returns false. False
  // when it was stopped.
  template <class Skip, class Leaf>
  bool Walk(Skip skip, Leaf leaf) const
  {
    if (_nodes.empty()) return true;
    int stack[128];
    int top = 0;
    stack[top++] = 0;
    while (top > 0)
    {
      const Node &node = _nodes[size_t(stack[--top])];
      if (skip(node)) continue;
      if (node.left < 0)
      {
        for (int i = node.first; i < node.first + node.count; ++i)
          if (!leaf(_order[size_t(i)])) return false;
        continue;
      }
      stack[top++] = node.left;
      stack[top++] = node.right;
    }
    return true;
  }
};

} // namespace HullChecks
