// The hull's thinning (see HullThinning.hpp): one pass over the points, each tested for
// a pair of the living points it lies between: first among its nearest living points (a
// grid), then by two boxes of a k-d tree at a time. Only the tree can say "none".
#include "modellib/tools/HullThinning.hpp"

#include "modellib/tools/DoubleVector.hpp"
#include "modellib/tools/GeometryHelpers.hpp"
#include "modellib/tools/QuickHull.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

namespace KorvaneLib
{

namespace
{

using namespace DoubleVector;

// A point lies between p and k when the single-precision cosine of p - at and k - at is
// -StraightCosine or less.
bool Straight(const Vector3P &at, const Vector3P &p, const Vector3P &k)
{
  float cosine;
  return CosineOf(p - at, k - at, cosine) && cosine <= -StraightCosine;
}

// Whether at lies between points p and k of the list, tested with the smaller first.
bool Straight(const Vector3P &at, const std::vector<Vector3P> &points, int p, int k)
{
  return Straight(at, points[std::min(p, k)], points[std::max(p, k)]);
}

// Unit directions sorted into cells, per axis over [-1, 1]. A cell is wider than the
// chord of the 2.6 degrees a cosine of -StraightCosine allows, with room to spare, so a
// direction's partners lie in the cells around its opposite.
constexpr int DirectionCells = 20;
constexpr double DirectionCellSize = 2.0 / DirectionCells;

int DirectionCell(double u)
{
  return std::clamp(int((u + 1) / DirectionCellSize), 0, DirectionCells - 1);
}
int DirectionCellIndex(int x, int y, int z)
{
  return (x * DirectionCells + y) * DirectionCells + z;
}

// The search through directions sorted into cells, for every point: taken when the tree's
// bounds cannot be trusted (coordinates that are not finite or too large for the squares
// of single precision). Each point's directions to all others are sorted into cells, each
// direction tried only against those in the cells around its opposite.
class CellSearch
{
  static constexpr int Cells = DirectionCells;
  const std::vector<Vector3P> &_at;
  const std::vector<char> &_alive;
  std::vector<int> _cellStart, _inCell, _cellOf;
  std::vector<Vec> _direction;


public:
  CellSearch(const std::vector<Vector3P> &at, const std::vector<char> &alive) : _at(at), _alive(alive) {}

  bool Between(int i)
  {
    const int m = int(_at.size());
    const Vector3P at = _at[i];
    _cellStart.assign(Cells * Cells * Cells + 1, 0);
    _cellOf.assign(size_t(m), -1);
    _direction.resize(size_t(m));
    for (int k = 0; k < m; ++k)
    {
      if (k == i || !_alive[k]) continue;
      Vec u = ToVec(_at[k] - at);
      double length = Length(u);
      // No cosine with it: no length, or a component past the range of single precision
      // (and no direction to sort).
      if (!(length > 0) || !std::isfinite(length)) continue;
      for (double &c : u) c /= length;
      _direction[k] = u;
      _cellOf[k] = DirectionCellIndex(DirectionCell(u[0]), DirectionCell(u[1]), DirectionCell(u[2]));
      ++_cellStart[_cellOf[k] + 1];
    }
    for (size_t c = 1; c < _cellStart.size(); ++c) _cellStart[c] += _cellStart[c - 1];
    _inCell.resize(size_t(m));
    std::vector<int> fill(_cellStart.begin(), _cellStart.end() - 1);
    for (int k = 0; k < m; ++k)
      if (_cellOf[k] >= 0) _inCell[fill[_cellOf[k]]++] = k;
    for (int p = 0; p < m; ++p)
    {
      if (_cellOf[p] < 0) continue;
      int c[3];
      for (int a = 0; a < 3; ++a) c[a] = DirectionCell(-_direction[p][a]);
      for (int x = std::max(c[0] - 1, 0); x <= std::min(c[0] + 1, Cells - 1); ++x)
        for (int y = std::max(c[1] - 1, 0); y <= std::min(c[1] + 1, Cells - 1); ++y)
          for (int z = std::max(c[2] - 1, 0); z <= std::min(c[2] + 1, Cells - 1); ++z)
          {
            const int cell = DirectionCellIndex(x, y, z);
            for (int slot = _cellStart[cell]; slot < _cellStart[cell + 1]; ++slot)
            {
              int k = _inCell[slot];
              if (k != p && Straight(at, _at, p, k)) return true;
            }
          }
    }
    return false;
  }
};

// The search in a k-d tree. From the point tested, the directions to the points of a box
// lie in a cone around the direction to the box's centre, of half angle asin(r / d) (r
// the box's half diagonal, d the distance of its centre); two boxes hold no pair when the
// widest angle between their cones stays below the straight angle, with a margin far
// beyond the error of the single-precision cosine. A box that comes closer to the point
// than MinReach has no cone: it is opened down to its points, which are tested as the
// plain search tests them (there the squares of single precision lose their bits).
class TreeSearch
{
  struct Node
  {
    Vec lo, hi, centre;
    double radius = 0;
    int first = 0, count = 0, left = -1, right = -1;
  };
  struct Cone
  {
    Vec axis;
    double sine, cosine; ///< of the half angle; a negative cosine: no cone
    double rise;         ///< the largest n . u over its directions u
  };
  static constexpr int LeafSize = 1;
  static constexpr double MinReach = 1e-6;
  const std::vector<Vector3P> &_at;
  const std::vector<char> &_alive;
  struct Item
  {
    Vec p;
    int index;
  };
  std::vector<Vec> _p;
  std::vector<Item> _order; // the points in the order of the leaves, with their positions
  std::vector<int> _leafOf;
  std::vector<Node> _nodes;
  std::vector<int> _parent, _living; // of each node: its parent, its living points
  std::vector<int> _stamp;
  std::vector<Cone> _cone;
  int _query = -1, _search = -1; // the point tested; the search (cones are kept for it)
  Vec _from{};
  double _cosLimit, _sinLimit;
  // For any unit n, n . (u_p + u_k) >= -|u_p + u_k|, and for the unit directions of a
  // straight pair |u_p + u_k| is at most -_sumLimit: two boxes whose directions both fall
  // far enough below a plane hold no pair. With the plane of the hull face nearest to the
  // point, that passes over all but the boxes along the point's tangent plane.
  bool _planeSet = false;
  Vec _normal{};
  double _sumLimit;
  // The pair the last search found; the anchor of Opposite and its direction as a cone
  // without width.
  std::pair<int, int> _pair{-1, -1};
  int _anchor = -1;
  Cone _anchorCone{};
  // BetweenAlongPlane's points and cells of their directions; the largest coordinate.
  std::vector<int> _close, _along, _cellHead, _cellHeadStamp, _cellNext;
  std::vector<Vec> _alongDirection;
  int _cellStamp = 0;
  double _scale = 0;

  // Splits at the median of the longest side of a box around the points (the parent's
  // box cut at its median); each node's own box is made from its children's.
  int Build(int first, int count, int parent, Vec lo, Vec hi)
  {
    Node node;
    node.first = first, node.count = count;
    const int index = int(_nodes.size());
    _nodes.push_back(node);
    _parent.push_back(parent);
    _living.push_back(count);
    if (count <= LeafSize)
    {
      Node &leaf = _nodes[index];
      leaf.lo = leaf.hi = _order[first].p;
      for (int s = first; s < first + count; ++s)
      {
        _leafOf[_order[s].index] = index;
        for (size_t k = 0; k < 3; ++k)
        {
          leaf.lo[k] = std::min(leaf.lo[k], _order[s].p[k]);
          leaf.hi[k] = std::max(leaf.hi[k], _order[s].p[k]);
        }
      }
    }
    else
    {
      size_t axis = 0;
      for (size_t k = 1; k < 3; ++k)
        if (hi[k] - lo[k] > hi[axis] - lo[axis]) axis = k;
      auto begin = _order.begin() + first, mid = begin + count / 2;
      std::nth_element(begin, mid, begin + count, [axis](const Item &a, const Item &b) { return a.p[axis] < b.p[axis]; });
      const double cut = mid->p[axis];
      Vec leftHi = hi, rightLo = lo;
      leftHi[axis] = rightLo[axis] = cut;
      const int left = Build(first, count / 2, index, lo, leftHi);
      const int right = Build(first + count / 2, count - count / 2, index, rightLo, hi);
      Node &inner = _nodes[index];
      inner.left = left;
      inner.right = right;
      for (size_t k = 0; k < 3; ++k)
      {
        inner.lo[k] = std::min(_nodes[left].lo[k], _nodes[right].lo[k]);
        inner.hi[k] = std::max(_nodes[left].hi[k], _nodes[right].hi[k]);
      }
    }
    Node &done = _nodes[index];
    for (size_t k = 0; k < 3; ++k) done.centre[k] = (done.lo[k] + done.hi[k]) / 2;
    done.radius = Length(Sub(done.hi, done.lo)) / 2;
    return index;
  }

  const Cone &ConeOf(int x)
  {
    if (_stamp[x] == _search) return _cone[x];
    _stamp[x] = _search;
    Cone &cone = _cone[x];
    const Node &node = _nodes[x];
    Vec c = Sub(node.centre, _from);
    double d = Length(c);
    cone.cosine = -1;
    if (d - node.radius > MinReach)
    {
      for (double &v : c) v /= d;
      cone.axis = c;
      cone.sine = std::min(1.0, node.radius / d);
      cone.cosine = std::sqrt(1 - cone.sine * cone.sine);
      cone.rise = 1;
      if (_planeSet)
      {
        const double c = std::clamp(Dot(_normal, cone.axis), -1.0, 1.0), s = std::sqrt(1 - c * c);
        if (c < cone.cosine) cone.rise = c * cone.cosine + s * cone.sine; // cos(angle to n - half)
      }
    }
    return cone;
  }

  // Whether the widest angle between directions of the two cones (their axes' angle
  // plus both half angles) stays below the limit. With s the sum of the half angles:
  // s < limit, and the axes' angle below limit - s, by cosines (both in [0, pi]).
  bool Apart(const Cone &a, const Cone &b, bool same) const
  {
    const double cosS = a.cosine * b.cosine - a.sine * b.sine, sinS = a.sine * b.cosine + a.cosine * b.sine;
    if (!(cosS > _cosLimit)) return false;
    const double cosRest = _cosLimit * cosS + _sinLimit * sinS; // cos(limit - s)
    return (same ? 1.0 : Dot(a.axis, b.axis)) > cosRest;
  }

  bool PointsStraight(int x, int y)
  {
    const Node &a = _nodes[x], &b = _nodes[y];
    const Vector3P at = _at[_query];
    for (int s = a.first; s < a.first + a.count; ++s)
    {
      const int p = _order[s].index;
      if (p == _query || !_alive[p]) continue;
      for (int t = (x == y ? s + 1 : b.first); t < b.first + b.count; ++t)
      {
        const int k = _order[t].index;
        if (k == _query || !_alive[k]) continue;
        if (Straight(at, _at, p, k))
        {
          _pair = {p, k};
          return true;
        }
      }
    }
    return false;
  }

  // Whether box x holds a living point k that the point lies between with the anchor
  // (its cone, _anchor): the box is passed over when no direction in it comes near the
  // anchor's opposite, its half more nearly opposite the anchor opened first. Stops
  // without an answer (false) when the budget of boxes runs out.
  bool Opposite(int x, int &budget)
  {
    if (_living[x] == 0 || --budget < 0) return false;
    const Cone &cx = ConeOf(x);
    if (cx.cosine >= 0 && Apart(cx, _anchorCone, false)) return false;
    const Node &node = _nodes[x];
    if (node.left < 0)
    {
      const Vector3P at = _at[_query];
      for (int s = node.first; s < node.first + node.count; ++s)
      {
        const int k = _order[s].index;
        if (k == _query || k == _anchor || !_alive[k] || !Straight(at, _at, _anchor, k)) continue;
        _pair = {_anchor, k};
        return true;
      }
      return false;
    }
    int first = node.left, second = node.right;
    const Cone &c1 = ConeOf(first);
    const Cone &c2 = ConeOf(second);
    if (c1.cosine >= 0 && c2.cosine >= 0 && Dot(c2.axis, _anchorCone.axis) < Dot(c1.axis, _anchorCone.axis))
      std::swap(first, second);
    return Opposite(first, budget) || Opposite(second, budget);
  }

  // Whether the boxes x and y (the same box, or two apart) hold a pair the point lies
  // between.
  bool Search(int x, int y)
  {
    const Node &a = _nodes[x], &b = _nodes[y];
    if (_living[x] == 0 || _living[y] == 0 || (x == y && _living[x] < 2)) return false;
    const Cone &ca = ConeOf(x);
    const Cone &cb = ConeOf(y);
    if (ca.cosine >= 0 && cb.cosine >= 0 && (Apart(ca, cb, x == y) || (_planeSet && ca.rise + cb.rise < _sumLimit)))
      return false;
    const bool leafA = a.left < 0, leafB = b.left < 0;
    if (leafA && leafB) return PointsStraight(x, y);
    if (x == y) return Search(a.left, a.right) || Search(a.left, a.left) || Search(a.right, a.right);
    // Open the box without a cone, else the wider one; its half more nearly opposite
    // the other box first.
    bool openA;
    if (leafA || leafB) openA = !leafA;
    else if ((ca.cosine < 0) != (cb.cosine < 0)) openA = ca.cosine < 0;
    else openA = ca.sine >= cb.sine;
    const int open = openA ? x : y, other = openA ? y : x;
    int first = _nodes[open].left, second = _nodes[open].right;
    const Cone &co = ConeOf(other);
    if (co.cosine >= 0)
    {
      const Cone &c1 = ConeOf(first);
      const Cone &c2 = ConeOf(second);
      if (c1.cosine >= 0 && c2.cosine >= 0 && Dot(c2.axis, co.axis) < Dot(c1.axis, co.axis)) std::swap(first, second);
    }
    return Search(first, other) || Search(second, other);
  }

  // Opposite from the tree's root for the living anchor (the point tested set up).
  bool OppositeOfAnchor(int anchor, int budget)
  {
    Vec d = Sub(_p[anchor], _from);
    const double length = Length(d);
    if (!(length > MinReach) || !std::isfinite(length)) return false;
    for (double &c : d) c /= length;
    _anchor = anchor;
    _anchorCone = Cone{d, 0.0, 1.0, 1.0};
    return Opposite(0, budget);
  }

  // The largest n . (q - from) over the living points q, 0 when all lie below.
  double Rise(const Vec &n) const
  {
    double best = 0;
    int stack[128], top = 0;
    stack[top++] = 0;
    const double base = Dot(n, _from);
    while (top > 0)
    {
      const Node &node = _nodes[stack[--top]];
      if (_living[size_t(&node - _nodes.data())] == 0) continue;
      double high = -base;
      for (size_t k = 0; k < 3; ++k) high += std::max(n[k] * node.lo[k], n[k] * node.hi[k]);
      if (high <= best) continue;
      if (node.left < 0)
      {
        for (int s = node.first; s < node.first + node.count; ++s)
          if (_order[s].index != _query && _alive[_order[s].index])
            best = std::max(best, Dot(n, _order[s].p) - base);
        continue;
      }
      stack[top++] = node.left;
      stack[top++] = node.right;
    }
    return best;
  }

  // With D the largest n . (q - from) (Rise), a point k at least r away has n . u_k at
  // most D / r (u the unit direction from the point tested). Two unit directions of a
  // straight pair sum to at most 0.045 in length (a cosine of -StraightCosine, and room
  // for rounding), so n . u_p >= -0.045 - n . u_k. So when both points of a pair lie at
  // least r away, both lie along the plane: n . u >= -(0.045 + D / r). Taking r = 200 D
  // leaves the points nearer than r (on a surface, where D is nearly 0, none), each
  // tried with every point opposite it (OppositeOfAnchor without a budget), and the
  // points along the plane, whose pairs are tried through cells of their directions.
  int BetweenAlongPlane()
  {
    constexpr int MaxClose = 32, MaxAlong = 1024;
    const double rise = Rise(_normal) * (1 + 1e-9) + 1e-12 * (1 + _scale);
    const double reach = std::max(200 * rise, 4 * MinReach), slope = 0.0455 + rise / reach;
    _close.clear();
    _along.clear();
    int stack[128], top = 0;
    stack[top++] = 0;
    while (top > 0)
    {
      const int x = stack[--top];
      if (_living[x] == 0) continue;
      const Cone &cone = ConeOf(x);
      const Node &node = _nodes[x];
      if (cone.cosine >= 0 && cone.rise < -slope && Length(Sub(node.centre, _from)) - node.radius >= reach) continue;
      if (node.left >= 0)
      {
        stack[top++] = node.left;
        stack[top++] = node.right;
        continue;
      }
      for (int s = node.first; s < node.first + node.count; ++s)
      {
        const int q = _order[s].index;
        if (q == _query || !_alive[q]) continue;
        const Vec d = Sub(_order[s].p, _from);
        const double length = Length(d);
        if (!(length > 2 * MinReach) || !std::isfinite(length)) return -1;
        if (length < reach)
          _close.push_back(q);
        else if (Dot(_normal, d) >= -slope * length * (1 + 1e-9))
          _along.push_back(q);
        if (int(_close.size()) > MaxClose || int(_along.size()) > MaxAlong) return -1;
      }
    }
    for (int k : _close)
      if (OppositeOfAnchor(k, std::numeric_limits<int>::max())) return 1;
    // The directions into cells; a straight partner's lies in the cells around the
    // opposite of a direction (HullThinning's DirectionCells).
    ++_cellStamp;
    _cellNext.resize(_along.size());
    _alongDirection.resize(_along.size());
    for (size_t a = 0; a < _along.size(); ++a)
    {
      Vec u = Sub(_p[_along[a]], _from);
      const double length = Length(u);
      for (double &c : u) c /= length;
      _alongDirection[a] = u;
      const int cell = DirectionCellIndex(DirectionCell(u[0]), DirectionCell(u[1]), DirectionCell(u[2]));
      if (_cellHeadStamp[size_t(cell)] != _cellStamp) _cellHeadStamp[size_t(cell)] = _cellStamp, _cellHead[size_t(cell)] = -1;
      _cellNext[a] = _cellHead[size_t(cell)];
      _cellHead[size_t(cell)] = int(a);
    }
    const Vector3P at = _at[_query];
    for (size_t a = 0; a < _along.size(); ++a)
    {
      const Vec &u = _alongDirection[a];
      int c[3];
      for (size_t k = 0; k < 3; ++k) c[k] = DirectionCell(-u[k]);
      for (int x = std::max(c[0] - 1, 0); x <= std::min(c[0] + 1, DirectionCells - 1); ++x)
        for (int y = std::max(c[1] - 1, 0); y <= std::min(c[1] + 1, DirectionCells - 1); ++y)
          for (int z = std::max(c[2] - 1, 0); z <= std::min(c[2] + 1, DirectionCells - 1); ++z)
          {
            const size_t cell = size_t(DirectionCellIndex(x, y, z));
            if (_cellHeadStamp[cell] != _cellStamp) continue;
            for (int b = _cellHead[cell]; b >= 0; b = _cellNext[size_t(b)])
              if (size_t(b) != a && Straight(at, _at, _along[a], _along[size_t(b)]))
              {
                _pair = {_along[a], _along[size_t(b)]};
                return 1;
              }
          }
    }
    return 0;
  }

public:
  TreeSearch(const std::vector<Vector3P> &at, const std::vector<char> &alive)
    : _at(at), _alive(alive), _p(at.size()), _order(at.size()), _leafOf(at.size(), -1)
  {
    // The widest angle of a straight pair, less a margin of 0.4 degrees.
    const double limit = std::acos(double(-StraightCosine)) - 0.007;
    _cosLimit = std::cos(limit);
    _sinLimit = std::sin(limit);
    _sumLimit = -2 * std::cos(limit / 2);
    for (size_t i = 0; i < at.size(); ++i)
    {
      _p[i] = ToVec(at[i]);
      _order[i] = {_p[i], int(i)};
    }
    _nodes.reserve(2 * at.size());
    _parent.reserve(2 * at.size());
    _living.reserve(2 * at.size());
    if (!at.empty())
    {
      Vec lo = _p[0], hi = _p[0];
      for (const Vec &q : _p)
        for (size_t k = 0; k < 3; ++k) lo[k] = std::min(lo[k], q[k]), hi[k] = std::max(hi[k], q[k]);
      Build(0, int(at.size()), -1, lo, hi);
    }
    _stamp.assign(_nodes.size(), -1);
    _cone.resize(_nodes.size());
    _cellHead.assign(DirectionCells * DirectionCells * DirectionCells, -1);
    _cellHeadStamp.assign(_cellHead.size(), -1);
    for (const Vec &q : _p)
      for (double c : q) _scale = std::max(_scale, std::fabs(c));
  }

  /// Whether point i lies between two living points; normal, when given, is a unit
  /// vector the search may prune along (any gives the same answer; the outward normal of
  /// the hull face nearest to the point prunes the most).
  bool Between(int i, const Vec *normal)
  {
    _query = i;
    ++_search;
    _from = _p[i];
    _planeSet = normal != nullptr;
    if (normal) _normal = *normal;
    // The point itself counts as no living point of its boxes while it is tested.
    Remove(i, 1);
    const bool found = Search(0, 0);
    Remove(i, -1);
    return found;
  }

  /// The pair of living points that the last search that found one found.
  std::pair<int, int> Pair() const { return _pair; }

  /// Whether point i lies between the living point anchor and another living point,
  /// looked for among at most budget boxes: true only when such a point was found.
  bool OppositeOf(int i, int anchor, int budget)
  {
    if (anchor == i || !_alive[anchor]) return false;
    _query = i;
    ++_search;
    _from = _p[i];
    _planeSet = false;
    Remove(i, 1);
    const bool found = OppositeOfAnchor(anchor, budget);
    Remove(i, -1);
    return found;
  }

  /// Whether point i lies between two living points, decided among the points along the
  /// plane through it across the unit vector n (see BetweenAlongPlane): 1 yes, 0 no, -1
  /// not decided here (many points along the plane, or a point very near): the caller
  /// asks Between.
  int BetweenAlong(int i, const Vec &n)
  {
    _query = i;
    ++_search;
    _from = _p[i];
    _planeSet = true;
    _normal = n;
    Remove(i, 1);
    const int answer = BetweenAlongPlane();
    Remove(i, -1);
    return answer;
  }

  /// The point is no longer alive (by -1: again alive).
  void Remove(int i, int by = 1)
  {
    for (int x = _leafOf[i]; x >= 0; x = _parent[x]) _living[x] -= by;
  }
};

// A quick look for a pair among the living points nearest to the point, in a grid of
// about one point per cell, ring by ring: deep inside a cloud most points lie between
// two of their nearest. Only a pair found answers; without one the tree decides.
class NearSearch
{
  static constexpr int Cells = DirectionCells;
  /// How far a straight partner's unit direction may stray from the opposite, per axis.
  static constexpr double Slack = 0.05;
  static constexpr int Gather = 256; // living points looked at before giving up
  static constexpr int Visits = 4096; // places in the cells looked at before giving up
  static constexpr int MaxRing = 6;
  const std::vector<Vector3P> &_at;
  const std::vector<char> &_alive;
  int _living = 0, _built = 0; // living points now and when the cells were made
  Vec _lo{};
  double _cell = 1;
  int _size[3] = {1, 1, 1};
  std::vector<int> _cellStart, _inCell, _slotOf;
  std::vector<Vector3P> _slotAt; // the positions in cell order
  std::vector<char> _slotAlive;
  // Per look: the gathered points by direction cell (heads stamped by the look).
  std::vector<int> _head, _headStamp, _next, _gathered;
  int _stamp = 0;
  std::pair<int, int> _pair{-1, -1};

  // Clamped before the conversion: along a long thin set the cells are small beside the
  // set's length, and the count of cells to a point may pass the range of int.
  int GridAxis(double v, int k) const { return int(std::clamp((v - _lo[k]) / _cell, 0.0, double(_size[k] - 1))); }

  // Sorts the living points into cells of about one point each.
  void Build()
  {
    const int m = int(_at.size());
    _built = _living;
    Vec hi{};
    bool any = false;
    for (int i = 0; i < m; ++i)
    {
      if (!_alive[i]) continue;
      for (size_t k = 0; k < 3; ++k)
      {
        double v = _at[i][int(k)];
        if (!any || v < _lo[k]) _lo[k] = v;
        if (!any || v > hi[k]) hi[k] = v;
      }
      any = true;
    }
    const int n = std::max(_living, 1);
    double volume = 1;
    for (size_t k = 0; k < 3; ++k) volume *= std::max(hi[k] - _lo[k], 1e-9);
    _cell = std::cbrt(volume / n);
    long long cells = 1;
    for (size_t k = 0; k < 3; ++k)
    {
      _size[k] = int(std::clamp((hi[k] - _lo[k]) / _cell + 1, 1.0, 1024.0));
      cells *= _size[k];
    }
    if (cells > 8LL * n + 64) // a flat or straight set: one cell per point at most
    {
      _cell *= std::cbrt(double(cells) / (8.0 * n + 64));
      for (size_t k = 0; k < 3; ++k) _size[k] = int(std::clamp((hi[k] - _lo[k]) / _cell + 1, 1.0, 1024.0));
    }
    _cellStart.assign(size_t(_size[0]) * _size[1] * _size[2] + 1, 0);
    std::vector<int> cellOf(static_cast<size_t>(m), -1);
    for (int i = 0; i < m; ++i)
    {
      if (!_alive[i]) continue;
      const Vector3P &p = _at[i];
      cellOf[i] = (GridAxis(p.X(), 0) * _size[1] + GridAxis(p.Y(), 1)) * _size[2] + GridAxis(p.Z(), 2);
      ++_cellStart[cellOf[i] + 1];
    }
    for (size_t c = 1; c < _cellStart.size(); ++c) _cellStart[c] += _cellStart[c - 1];
    _inCell.assign(size_t(_living), -1);
    std::vector<int> fill(_cellStart.begin(), _cellStart.end() - 1);
    _slotOf.assign(size_t(m), -1);
    for (int i = 0; i < m; ++i)
      if (cellOf[i] >= 0)
      {
        _slotOf[i] = fill[cellOf[i]]++;
        _inCell[_slotOf[i]] = i;
      }
    _slotAt.resize(size_t(_living));
    _slotAlive.assign(size_t(_living), 1);
    for (int slot = 0; slot < _living; ++slot) _slotAt[slot] = _at[_inCell[slot]];
  }

public:
  NearSearch(const std::vector<Vector3P> &at, const std::vector<char> &alive) : _at(at), _alive(alive)
  {
    _living = int(std::count(alive.begin(), alive.end(), 1));
    Build();
    _head.assign(Cells * Cells * Cells, -1);
    _headStamp.assign(Cells * Cells * Cells, -1);
  }

  /// The point is no longer alive (as the caller's list already says). When half of the
  /// points in the cells have died, the cells are made again from the living.
  void Remove(int i)
  {
    if (_slotOf[i] >= 0) _slotAlive[_slotOf[i]] = 0;
    if (--_living < _built / 2 && _built > 64) Build();
  }

  /// The pair the last look that found one found.
  std::pair<int, int> Pair() const { return _pair; }

  /// True when point i lies between two living points found near it; false: not known.
  bool Found(int i)
  {
    ++_stamp;
    _gathered.clear();
    _next.clear();
    const Vector3P at = _at[i];
    const int c[3] = {GridAxis(at.X(), 0), GridAxis(at.Y(), 1), GridAxis(at.Z(), 2)};
    int visits = 0;
    for (int ring = 0; ring <= MaxRing; ++ring)
    {
      for (int x = std::max(c[0] - ring, 0); x <= std::min(c[0] + ring, _size[0] - 1); ++x)
        for (int y = std::max(c[1] - ring, 0); y <= std::min(c[1] + ring, _size[1] - 1); ++y)
          for (int z = std::max(c[2] - ring, 0); z <= std::min(c[2] + ring, _size[2] - 1); ++z)
          {
            // Only the cells of the ring: inside it, z jumps from one face to the other.
            if (std::abs(x - c[0]) != ring && std::abs(y - c[1]) != ring && std::abs(z - c[2]) != ring)
            {
              if (z < c[2] + ring) z = c[2] + ring - 1;
              continue;
            }
            const int cell = (x * _size[1] + y) * _size[2] + z;
            // Points along a curve crowd the cells, which are made for their extent.
            if ((visits += _cellStart[cell + 1] - _cellStart[cell]) > Visits) return false;
            for (int slot = _cellStart[cell]; slot < _cellStart[cell + 1]; ++slot)
            {
              if (!_slotAlive[slot]) continue;
              const int k = _inCell[slot];
              if (k == i) continue;
              // The cells only steer the look (a pair found is tested exactly), so
              // single precision does for the direction.
              const Vector3P d = _slotAt[slot] - at;
              const float length = std::sqrt(d.SquareSize());
              if (!(length > 0) || !std::isfinite(length)) continue;
              const float u[3] = {d.X() / length, d.Y() / length, d.Z() / length};
              int lo[3], hi[3];
              for (int a = 0; a < 3; ++a)
              {
                lo[a] = DirectionCell(-u[a] - Slack);
                hi[a] = DirectionCell(-u[a] + Slack);
              }
              for (int dx = lo[0]; dx <= hi[0]; ++dx)
                for (int dy = lo[1]; dy <= hi[1]; ++dy)
                  for (int dz = lo[2]; dz <= hi[2]; ++dz)
                  {
                    const int dc = DirectionCellIndex(dx, dy, dz);
                    if (_headStamp[dc] != _stamp) continue;
                    for (int g = _head[dc]; g >= 0; g = _next[g])
                    {
                      const int p = _gathered[g];
                      if (Straight(at, _at, p, k))
                      {
                        _pair = {p, k};
                        return true;
                      }
                    }
                  }
              const int own = DirectionCellIndex(DirectionCell(u[0]), DirectionCell(u[1]), DirectionCell(u[2]));
              if (_headStamp[own] != _stamp) _headStamp[own] = _stamp, _head[own] = -1;
              _gathered.push_back(k);
              _next.push_back(_head[own]);
              _head[own] = int(_gathered.size()) - 1;
              if (int(_gathered.size()) >= Gather) return false;
            }
          }
    }
    return false;
  }
};

// The outward normal of a hull face near a point, for the tree search to prune along: the
// faces sorted by the direction of their normals into the cells of a cube around the
// centre of the points, the nearest of those whose normals share the cell of the point's
// direction from the centre (the faces next to a point of a rounded piece), else the
// nearest of all.
class PlaneLookup
{
  static constexpr int Side = 24;
  const std::vector<std::array<double, 4>> &_planes;
  Vec _centre{};
  std::vector<int> _cellStart, _inCell;

  static int CellOf(const Vec &u)
  {
    size_t axis = 0;
    for (size_t k = 1; k < 3; ++k)
      if (std::fabs(u[k]) > std::fabs(u[axis])) axis = k;
    const double big = std::fabs(u[axis]);
    if (!(big > 0)) return 0;
    const int face = int(axis) * 2 + (u[axis] < 0 ? 1 : 0);
    auto slot = [&](double c) { return std::clamp(int((c / big + 1) / 2 * Side), 0, Side - 1); };
    return (face * Side + slot(u[(axis + 1) % 3])) * Side + slot(u[(axis + 2) % 3]);
  }

public:
  PlaneLookup(const std::vector<std::array<double, 4>> &planes, const std::vector<Vector3P> &at) : _planes(planes)
  {
    if (planes.empty() || at.empty()) return;
    Vec lo = ToVec(at[0]), hi = lo;
    for (const Vector3P &p : at)
      for (size_t k = 0; k < 3; ++k) lo[k] = std::min(lo[k], double(p[int(k)])), hi[k] = std::max(hi[k], double(p[int(k)]));
    for (size_t k = 0; k < 3; ++k) _centre[k] = (lo[k] + hi[k]) / 2;
    _cellStart.assign(6 * Side * Side + 1, 0);
    std::vector<int> cellOf(planes.size());
    for (size_t f = 0; f < planes.size(); ++f)
    {
      cellOf[f] = CellOf({planes[f][0], planes[f][1], planes[f][2]});
      ++_cellStart[size_t(cellOf[f]) + 1];
    }
    for (size_t c = 1; c < _cellStart.size(); ++c) _cellStart[c] += _cellStart[c - 1];
    _inCell.resize(planes.size());
    std::vector<int> fill(_cellStart.begin(), _cellStart.end() - 1);
    for (size_t f = 0; f < planes.size(); ++f) _inCell[size_t(fill[size_t(cellOf[f])]++)] = int(f);
  }

  /// The normal of a face near the point; false when there are no faces.
  bool Near(const Vector3P &point, Vec &normal) const
  {
    if (_planes.empty()) return false;
    const Vec p = ToVec(point);
    const int cell = CellOf(Sub(p, _centre));
    const std::array<double, 4> *best = nullptr;
    double least = 0;
    auto consider = [&](const std::array<double, 4> &plane) {
      if (double depth = PlaneDepth(plane, p[0], p[1], p[2]); !best || depth < least) best = &plane, least = depth;
    };
    for (int slot = _cellStart[size_t(cell)]; slot < _cellStart[size_t(cell) + 1]; ++slot) consider(_planes[size_t(_inCell[size_t(slot)])]);
    if (!best)
      for (const std::array<double, 4> &plane : _planes) consider(plane);
    normal = {(*best)[0], (*best)[1], (*best)[2]};
    return true;
  }
};

/// Coordinates past this take the cell search: the squares of single precision must
/// neither overflow nor lose their bits between the tree's bounds and the cosine.
constexpr double TreeCoordinateLimit = 1e8;
/// The points of the last pairs found that are tried first, and the boxes each may open.
constexpr int Anchors = 4;
constexpr int AnchorBoxes = 48;

} // namespace

std::vector<int> ThinnedPoints(const ObjectData &level, const AutoArray<int> &points)
{
  const int m = points.Size();
  std::vector<Vector3P> at(static_cast<size_t>(m));
  bool tree = true;
  for (int i = 0; i < m; ++i)
  {
    at[i] = PointPos(level, points[i]);
    for (int k = 0; k < 3; ++k)
      if (!(std::fabs(at[i][k]) <= TreeCoordinateLimit)) tree = false;
  }
  std::vector<char> alive(size_t(m), 1);
  std::vector<int> doomed;
  if (tree)
  {
    std::vector<std::array<double, 4>> planes;
    std::vector<int> planeOfCorner;
    if (!HullPlanes(level, std::vector<int>(points.begin(), points.end()), planes, &planeOfCorner)) planes.clear();
    PlaneLookup lookup(planes, at);
    // The plane of a face the point is a corner of, else one found by direction.
    Vec normal{};
    auto nearestPlane = [&](int i) -> const Vec * {
      if (!planes.empty() && planeOfCorner[size_t(i)] >= 0)
      {
        const std::array<double, 4> &plane = planes[size_t(planeOfCorner[size_t(i)])];
        normal = {plane[0], plane[1], plane[2]};
        return &normal;
      }
      return lookup.Near(at[i], normal) ? &normal : nullptr;
    };
    TreeSearch search(at, alive);
    NearSearch near(at, alive);
    // The points of the pairs found last: a point lies between one of them and another
    // point more often than not where the points before it did (along a row of a grid
    // whose points between lie far apart), and that is looked for first.
    std::array<int, Anchors> anchors;
    anchors.fill(-1);
    auto byAnchor = [&](int i) {
      for (int a : anchors)
        if (a >= 0 && search.OppositeOf(i, a, AnchorBoxes)) return true;
      return false;
    };
    // The look along a plane is given up where it mostly cannot decide (flat pieces, whose
    // points all lie along the plane).
    int alongTried = 0, alongUndecided = 0;
    auto alongWorks = [&] { return alongUndecided < 16 || alongUndecided * 4 < alongTried; };
    // So is the look among the nearest points where it mostly finds nothing (the points
    // a point lies between far apart), but for a look now and then.
    int nearTried = 0, nearFound = 0;
    auto nearWorks = [&](int i) { return nearTried < 64 || nearFound * 8 >= nearTried || i % 64 == 0; };
    for (int i = 0; i < m; ++i)
    {
      std::pair<int, int> pair;
      if (byAnchor(i))
        pair = search.Pair();
      else if (nearWorks(i) && (++nearTried, near.Found(i)))
      {
        ++nearFound;
        pair = near.Pair();
      }
      else
      {
        const Vec *n = nearestPlane(i);
        int decided = -1;
        if (n && alongWorks())
        {
          ++alongTried;
          decided = search.BetweenAlong(i, *n);
          alongUndecided += decided < 0;
        }
        if (decided == 0 || (decided < 0 && !search.Between(i, n))) continue;
        pair = search.Pair();
      }
      alive[i] = 0;
      search.Remove(i);
      near.Remove(i);
      doomed.push_back(points[i]);
      for (int end : {pair.second, pair.first})
      {
        auto at = std::find(anchors.begin(), anchors.end(), end);
        if (at == anchors.end()) at = anchors.end() - 1;
        std::rotate(anchors.begin(), at, at + 1);
        anchors[0] = end;
      }
    }
    return doomed;
  }
  CellSearch search(at, alive);
  for (int i = 0; i < m; ++i)
    if (search.Between(i))
    {
      alive[i] = 0;
      doomed.push_back(points[i]);
    }
  return doomed;
}

} // namespace KorvaneLib
