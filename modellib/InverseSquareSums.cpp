#include "modellib/InverseSquareSums.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace KorvaneLib
{

namespace
{

/// Sources a leaf holds at most, and the depth at which a node is a leaf whatever it
/// holds (points that coincide would otherwise split for ever).
constexpr int LeafSize = 8;
constexpr int MaxDepth = 40;

struct Node
{
  double centre[3] = {0, 0, 0}; ///< centre of weight
  double weight = 0;
  double size = 0; ///< longest side of the bounding box
  /// Second moments of the weights about the centre: xx, yy, zz, xy, xz, yz. Only a
  /// node that is not a leaf stands for its sources, so a leaf keeps them 0.
  double moment[6] = {0, 0, 0, 0, 0, 0};
  int first = 0, count = 0;     ///< the node's sources in the ordered index
  int children[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
  bool leaf = true;
};

class Tree
{
  const std::vector<Vector3P> &_at;
  const std::vector<double> &_weight;
  std::vector<int> _order;
  std::vector<Node> _nodes;

  int Build(int first, int count, int depth);

public:
  Tree(const std::vector<Vector3P> &at, const std::vector<double> &weight) : _at(at), _weight(weight)
  {
    _order.resize(at.size());
    for (size_t i = 0; i < at.size(); ++i) _order[i] = int(i);
    if (!at.empty()) Build(0, int(at.size()), 0);
  }
  double Sum(const Vector3P &t, double opening) const;
};

int Tree::Build(int first, int count, int depth)
{
  int index = int(_nodes.size());
  _nodes.emplace_back();
  Node node;
  node.first = first;
  node.count = count;
  double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  for (int i = first; i < first + count; ++i)
  {
    const Vector3P &p = _at[size_t(_order[size_t(i)])];
    double w = _weight[size_t(_order[size_t(i)])];
    for (int k = 0; k < 3; ++k)
    {
      lo[k] = std::min(lo[k], double(p[k]));
      hi[k] = std::max(hi[k], double(p[k]));
      node.centre[k] += w * double(p[k]);
    }
    node.weight += w;
  }
  for (int k = 0; k < 3; ++k)
  {
    node.centre[k] = node.weight > 0 ? node.centre[k] / node.weight : (lo[k] + hi[k]) / 2;
    node.size = std::max(node.size, hi[k] - lo[k]);
  }
  if (count > LeafSize && depth < MaxDepth && node.size > 0)
  {
    for (int i = first; i < first + count; ++i)
    {
      const Vector3P &p = _at[size_t(_order[size_t(i)])];
      double w = _weight[size_t(_order[size_t(i)])];
      double x = double(p[0]) - node.centre[0], y = double(p[1]) - node.centre[1], z = double(p[2]) - node.centre[2];
      node.moment[0] += w * x * x, node.moment[1] += w * y * y, node.moment[2] += w * z * z;
      node.moment[3] += w * x * y, node.moment[4] += w * x * z, node.moment[5] += w * y * z;
    }
    // Eight octants around the middle of the box, each a run of the ordered index.
    double mid[3] = {(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2};
    auto octant = [&](int source) {
      const Vector3P &p = _at[size_t(source)];
      return (double(p[0]) > mid[0] ? 1 : 0) | (double(p[1]) > mid[1] ? 2 : 0) | (double(p[2]) > mid[2] ? 4 : 0);
    };
    auto begin = _order.begin() + first;
    std::stable_sort(begin, begin + count, [&](int a, int b) { return octant(a) < octant(b); });
    node.leaf = false;
    int start = first;
    for (int o = 0; o < 8; ++o)
    {
      int end = start;
      while (end < first + count && octant(_order[size_t(end)]) == o) ++end;
      if (end > start) node.children[o] = Build(start, end - start, depth + 1);
      start = end;
    }
  }
  _nodes[size_t(index)] = node;
  return index;
}

double Tree::Sum(const Vector3P &t, double opening) const
{
  if (_nodes.empty()) return 0;
  const double tx = t[0], ty = t[1], tz = t[2];
  double sum = 0;
  int stack[8 * MaxDepth + 8];
  int top = 0;
  stack[top++] = 0;
  while (top > 0)
  {
    const Node &node = _nodes[size_t(stack[--top])];
    if (node.weight <= 0) continue;
    double dx = node.centre[0] - tx, dy = node.centre[1] - ty, dz = node.centre[2] - tz;
    double d2 = dx * dx + dy * dy + dz * dz;
    if (!node.leaf && node.size * node.size < opening * opening * d2)
    {
      // The weight at the centre, and the quadrupole term: for a source at centre + e,
      // 1 / |d + e|^2 = (1 - 2 d.e / d^2 - e^2 / d^2 + 4 (d.e)^2 / d^4 + ...) / d^2, the
      // term in e vanishing about the centre of weight.
      const double *m = node.moment;
      double dmd = m[0] * dx * dx + m[1] * dy * dy + m[2] * dz * dz + 2 * (m[3] * dx * dy + m[4] * dx * dz + m[5] * dy * dz);
      sum += node.weight / d2 + (4 * dmd / d2 - (m[0] + m[1] + m[2])) / (d2 * d2);
      continue;
    }
    if (node.leaf)
    {
      for (int i = node.first; i < node.first + node.count; ++i)
      {
        int s = _order[size_t(i)];
        const Vector3P &p = _at[size_t(s)];
        double ex = double(p[0]) - tx, ey = double(p[1]) - ty, ez = double(p[2]) - tz;
        sum += _weight[size_t(s)] / (ex * ex + ey * ey + ez * ez);
      }
      continue;
    }
    for (int child : node.children)
      if (child >= 0) stack[top++] = child;
  }
  return sum;
}

} // namespace

std::vector<double> InverseSquareSums(const std::vector<Vector3P> &sources, const std::vector<double> &weights,
                                      const std::vector<Vector3P> &targets, double opening)
{
  Tree tree(sources, weights);
  std::vector<double> sums(targets.size());
  for (size_t i = 0; i < targets.size(); ++i) sums[i] = tree.Sum(targets[i], opening);
  return sums;
}

} // namespace KorvaneLib
