#include "modellib/tools/hull/HullTreeSearch.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace KorvaneLib
{
namespace HullThinningSearch
{

using namespace DoubleVector;

TreeSearch::TreeSearch(const std::vector<Vector3P> &at, const std::vector<char> &alive)
  : _at(at), _alive(alive), _order(at.size()), _leafOf(at.size(), -1), _partnerOf(at.size(), -1)
{
  // The widest angle of a straight pair, less a margin of 0.4 degrees.
  const double limit = std::acos(double(-StraightCosine)) - 0.007;
  _cosLimit = std::cos(limit);
  _sinLimit = std::sin(limit);
  _sumLimit = -2 * std::cos(limit / 2);
  for (size_t i = 0; i < at.size(); ++i) _order[i] = {ToVec(at[i]), int(i)};
  _nodes.reserve(2 * at.size());
  _parent.reserve(2 * at.size());
  _living.reserve(2 * at.size());
  if (!at.empty())
  {
    Vec lo = _order[0].p, hi = _order[0].p;
    for (const Item &item : _order)
      for (size_t k = 0; k < 3; ++k) lo[k] = std::min(lo[k], item.p[k]), hi[k] = std::max(hi[k], item.p[k]);
    Build(0, int(at.size()), -1, lo, hi);
  }
  _walk.resize(_nodes.size());
  for (size_t x = 0; x < _nodes.size(); ++x)
  {
    const Node &node = _nodes[x];
    WalkBox &box = _walk[x];
    for (size_t k = 0; k < 3; ++k) box.centre[k] = (node.lo[k] + node.hi[k]) / 2;
    box.radius = Length(Sub(node.hi, node.lo)) / 2;
    const double reach = box.radius + MinReach;
    box.reach2 = reach * reach;
    box.sinRadius = _sinLimit * box.radius;
    box.radius2 = box.radius * box.radius;
    static_assert(LeafSize == 1);
    box.left = node.left;
    box.right = node.left < 0 ? _order[size_t(node.first)].index : node.right;
  }
  _cone.resize(_nodes.size());
  for (const Item &item : _order)
    for (double c : item.p) _scale = std::max(_scale, std::fabs(c));
}

int TreeSearch::Build(int first, int count, int parent, Vec lo, Vec hi)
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
  return index;
}

[[gnu::noinline]] const TreeSearch::Cone &TreeSearch::MakeCone(int x)
{
  Cone &cone = _cone[size_t(x)];
  cone.search = _search;
  const WalkBox &box = _walk[size_t(x)];
  Vec c = Sub(box.centre, _from);
  double d = Length(c);
  cone.cosine = -1;
  cone.rise = 4;
  cone.cosRest = 2;
  if (d - box.radius > MinReach)
  {
    const double inverse = 1 / d;
    for (double &v : c) v *= inverse;
    cone.axis = c;
    cone.sine = std::min(1.0, box.radius * inverse);
    cone.cosine = std::sqrt(1 - cone.sine * cone.sine);
    cone.cosRest = _cosLimit * cone.cosine + _sinLimit * cone.sine;
    cone.rise = 1;
    if (_planeSet)
    {
      const double c = std::clamp(Dot(_normal, cone.axis), -1.0, 1.0), s = std::sqrt(1 - c * c);
      if (c < cone.cosine) cone.rise = c * cone.cosine + s * cone.sine; // cos(angle to n - half)
    }
  }
  return cone;
}

bool TreeSearch::Directionless(int x) const
{
  const Node &box = _nodes[size_t(x)];
  if (box.left >= 0) return false;
  const Vector3P at = _at[size_t(_query)];
  for (int s = box.first; s < box.first + box.count; ++s)
  {
    const int p = _order[size_t(s)].index;
    if (_alive[size_t(p)] && (_at[size_t(p)] - at).SquareSize() > 0) return false;
  }
  return true;
}

bool TreeSearch::PointsStraight(int x, int y)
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
      if (Straight(at, _at, p, k) && !Unsure(p, k))
      {
        _pair = {p, k};
        return true;
      }
    }
  }
  return false;
}

// Inlined into Opposite, which makes it twice for every box it opens. The record holds
// the products of the radius made once; each rounds as it would made here.
[[gnu::always_inline]] inline int TreeSearch::AnchorApart(const WalkBox &box, const Vec &from, const Vec &axis,
                                                          double cos2, double &key)
{
  const double c0 = box.centre[0] - from[0], c1 = box.centre[1] - from[1], c2 = box.centre[2] - from[2];
  const double d2 = c0 * c0 + c1 * c1 + c2 * c2;
  if (!(d2 > box.reach2)) return -1;
  const double along = c0 * axis[0] + c1 * axis[1] + c2 * axis[2];
  key = along * std::fabs(along) / d2;
  const double x2 = along - box.sinRadius;
  return x2 >= 0 || x2 * x2 < cos2 * (d2 - box.radius2) ? 1 : 0;
}

bool TreeSearch::Opposite(int x, int up, int &budget)
{
  const WalkBox *boxes = _walk.data();
  const int *living = _living.data();
  const Vec from = _from, axis = _anchorCone.axis;
  const double cos2 = _cosLimit * _cosLimit;
  // The boxes still to look at below the box taken last, each with living points and
  // its AnchorApart made: a half waits here while the other is walked. One box a level
  // at most.
  struct Pending
  {
    int x, apart;
  };
  Pending stack[128];
  int left = budget;
  double key1 = 0, key2 = 0;
  for (;;)
  {
    // The next box with living points: x, else the next beside the path up.
    while (x < 0 || living[x] == 0)
    {
      const int parent = up < 0 ? -1 : _parent[size_t(up)];
      if (parent < 0)
      {
        budget = left;
        return false;
      }
      x = boxes[parent].left == up ? boxes[parent].right : boxes[parent].left;
      up = parent;
    }
    int top = 0, apart = AnchorApart(boxes[x], from, axis, cos2, key1);
    for (;;)
    {
      // Box x holds living points. Once the budget runs out, the walk ends there: the
      // boxes after it would only take more of it.
      if (--left < 0)
      {
        budget = left;
        return false;
      }
      if (apart != 1)
      {
        const WalkBox &box = boxes[x];
        if (box.left < 0)
        {
          const int k = box.right;
          if (k != _query && k != _anchor && _alive[size_t(k)] && Straight(_at[size_t(_query)], _at, _anchor, k) &&
              !Unsure(_anchor, k))
          {
            budget = left;
            _pair = {_anchor, k};
            return true;
          }
        }
        // A half without living points is passed over as its own walk would pass it
        // over, without its cone (on a building's floors most of the boxes hold walls
        // thinned).
        else if (living[box.left] == 0)
        {
          x = box.right;
          apart = AnchorApart(boxes[x], from, axis, cos2, key1);
          continue;
        }
        else if (living[box.right] == 0)
        {
          x = box.left;
          apart = AnchorApart(boxes[x], from, axis, cos2, key1);
          continue;
        }
        else
        {
          int first = box.left, second = box.right;
          int apart1 = AnchorApart(boxes[first], from, axis, cos2, key1);
          int apart2 = AnchorApart(boxes[second], from, axis, cos2, key2);
          if (apart1 >= 0 && apart2 >= 0 && key2 < key1) std::swap(first, second), std::swap(apart1, apart2);
          stack[top++] = {second, apart2};
          x = first, apart = apart1;
          continue;
        }
      }
      if (top == 0) break;
      --top;
      x = stack[top].x, apart = stack[top].apart;
    }
    x = -1;
  }
}

bool TreeSearch::Search(int x0, int y0)
{
  // The pairs still to look at, the next on top, in the order the recursion "x and y
  // hold a pair, else the first half with the other box, else the second" takes. A pair
  // without the living points to make a pair is never put on. Each pair taken off puts
  // on pairs one level deeper in one box or both, at most three, so the stack holds at
  // most two pairs for each level of depth in the two boxes (below 32 each) and the
  // first.
  constexpr int MaxPairs = 2 * 2 * 32 + 1;
  int stack[2 * MaxPairs], top = 0;
  const auto push = [&](int x, int y) {
    stack[top++] = x;
    stack[top++] = y;
  };
  if (_living[size_t(x0)] == 0 || _living[size_t(y0)] == 0 || (x0 == y0 && _living[size_t(x0)] < 2)) return false;
  push(x0, y0);
  while (top > 0)
  {
    const int y = stack[--top], x = stack[--top];
    ++_pairsLooked;
    if (_pairsLeft >= 0)
    {
      if (_pairsLeft == 0)
      {
        _unsure = true;
        continue;
      }
      --_pairsLeft;
    }
    const Cone &ca = ConeOf(x);
    const Cone &cb = ConeOf(y);
    // Without a plane every cone rises to 1; a box without a cone rises to 4 and is apart
    // from none.
    if (ca.rise + cb.rise < _sumLimit || Apart(ca, cb, x == y)) continue;
    const Node &a = _nodes[size_t(x)], &b = _nodes[size_t(y)];
    const bool leafA = a.left < 0, leafB = b.left < 0;
    if (leafA && leafB)
    {
      if (PointsStraight(x, y)) return true;
      continue;
    }
    if (x == y)
    {
      const int left = a.left, right = a.right, livingLeft = _living[size_t(left)], livingRight = _living[size_t(right)];
      if (livingRight >= 2) push(right, right);
      if (livingLeft >= 2) push(left, left);
      if (livingLeft > 0 && livingRight > 0) push(left, right);
      continue;
    }
    // A leaf whose points lie where the point tested lies (copies: no direction in single
    // precision) makes no pair with any box; without a cone (only a box that close has
    // none) it would open every box it is paired with down to its points.
    if (leafA ? ca.cosine < 0 && Directionless(x) : leafB && cb.cosine < 0 && Directionless(y)) continue;
    // Open the box without a cone, else the wider one; its half more nearly opposite
    // the other box first.
    bool openA;
    if (leafA || leafB) openA = !leafA;
    else if ((ca.cosine < 0) != (cb.cosine < 0)) openA = ca.cosine < 0;
    else openA = ca.sine >= cb.sine;
    const int other = openA ? y : x;
    const Node &open = openA ? a : b;
    int first = open.left, second = open.right;
    // A half without living points is not looked at (nor its cone made).
    if (_living[size_t(first)] == 0 || _living[size_t(second)] == 0)
    {
      push(_living[size_t(first)] == 0 ? second : first, other);
      continue;
    }
    const Cone &co = openA ? cb : ca;
    if (co.cosine >= 0)
    {
      const Cone &c1 = ConeOf(first);
      const Cone &c2 = ConeOf(second);
      if (c1.cosine >= 0 && c2.cosine >= 0 && Dot(c2.axis, co.axis) < Dot(c1.axis, co.axis)) std::swap(first, second);
    }
    push(second, other);
    push(first, other);
  }
  return false;
}

bool TreeSearch::OppositeOfAnchor(int anchor, int &budget, int start)
{
  Vec d = Sub(ToVec(_at[size_t(anchor)]), _from);
  const double length = Length(d);
  if (!(length > MinReach) || !std::isfinite(length)) return false;
  for (double &c : d) c /= length;
  _anchor = anchor;
  _anchorCone = Cone{d, 0.0, 1.0, 1.0};
  // The start's boxes unless it is the point's own leaf, then from the start's leaf up
  // the boxes beside the path to the root, the nearest first, where the partner mostly
  // lies.
  return Opposite(start != _leafOf[size_t(_query)] ? start : -1, start, budget);
}

double TreeSearch::Rise(const Vec &n) const
{
  double best = 0;
  int stack[128], top = 0;
  stack[top++] = 0;
  const double base = Dot(n, _from);
  // n[k] * lo[k] or n[k] * hi[k], the larger: that of the side n points to (exactly so,
  // as the products round alike).
  bool upper[3];
  for (size_t k = 0; k < 3; ++k) upper[k] = n[k] >= 0;
  while (top > 0)
  {
    const int x = stack[--top];
    if (_living[size_t(x)] == 0) continue;
    const Node &node = _nodes[size_t(x)];
    double high = -base;
    for (size_t k = 0; k < 3; ++k) high += n[k] * (upper[k] ? node.hi[k] : node.lo[k]);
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

int TreeSearch::BetweenAlongPlane()
{
  const double rise = Rise(_normal) * (1 + 1e-9) + 1e-12 * (1 + _scale);
  const double reach = std::max(200 * rise, 4 * MinReach), slope = 0.0455 + rise / reach;
  _close.clear();
  _along.clear();
  _alongAt.clear();
  _later.clear();
  _chains.Clear();
  int stack[128], top = 0;
  if (_living[0] > 0) stack[top++] = 0;
  // A box is passed over when all of it lies at least reach away and below the slope:
  // over the box n . (q - from) is at most high (from its corner highest along n) and
  // |q - from| at most sqrt(far), so high < -slope sqrt(far) puts every point below
  // -slope |q - from|. By squares, with margins far beyond rounding. A leaf is not
  // tested: its one point's own test below passes it over just the same.
  static_assert(LeafSize == 1);
  const double margin = 1e-12 * (1 + _scale), slope2 = slope * slope * (1 + 1e-6), reach2 = reach * reach * (1 + 1e-6);
  const double slopeReach2 = slope2 * reach2;
  bool upper[3];
  for (size_t k = 0; k < 3; ++k) upper[k] = _normal[k] >= 0;
  const int queryLeaf = _leafOf[size_t(_query)];
  while (top > 0)
  {
    const int x = stack[--top];
    const Node &node = _nodes[size_t(x)];
    if (node.left >= 0)
    {
      // n . lo and n . hi: the larger is that of the side n points to (exactly so, as
      // the products round alike). Each square below is that of the larger size, and of
      // the gap from the box to the point along the axis (none inside).
      double high = margin;
      for (size_t k = 0; k < 3; ++k) high += _normal[k] * ((upper[k] ? node.hi[k] : node.lo[k]) - _from[k]);
      // (far holds near's squares at least, so high * high must pass slope2 * reach2.)
      if (high < 0 && high * high > slopeReach2)
      {
        double far = 0, near = 0;
        for (size_t k = 0; k < 3; ++k)
        {
          const double lo = node.lo[k] - _from[k], hi = node.hi[k] - _from[k];
          const double wide = std::max(-lo, hi), gap = std::max(std::max(lo, -hi), 0.0);
          far += wide * wide;
          near += gap * gap;
        }
        if (near > reach2 && high * high > slope2 * far) continue;
      }
      // The half that holds the point tested last, to be opened next: the partners of a
      // point on a surface mostly lie around it. (A box's subtree takes the indices from
      // its own on, twice its points less one.)
      const bool leftHolds = queryLeaf >= node.left && queryLeaf < node.left + 2 * _nodes[size_t(node.left)].count - 1;
      const int first = leftHolds ? node.left : node.right, second = leftHolds ? node.right : node.left;
      if (_living[size_t(second)] > 0) stack[top++] = second;
      if (_living[size_t(first)] > 0) stack[top++] = first;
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
      {
        if (int(_along.size()) >= EarlyAlong)
          _later.push_back(s);
        else if (PairsAlong(s, d, length))
          return 1;
      }
      if (int(_close.size()) > MaxClose || int(_along.size() + _later.size()) > MaxAlong) return -1;
    }
  }
  for (int k : _close)
    if (int budget = std::numeric_limits<int>::max(); OppositeOfAnchor(k, budget, _leafOf[size_t(_query)])) return 1;
  for (int s : _later)
  {
    const Vec d = Sub(_order[s].p, _from);
    if (PairsAlong(s, d, Length(d))) return 1;
  }
  return 0;
}

bool TreeSearch::PairsAlong(int s, const Vec &d, double length)
{
  const int q = _order[s].index;
  const Vec &p = _order[s].p;
  const Vector3P at = _at[size_t(_query)], qAt{float(p[0]), float(p[1]), float(p[2])};
  // The direction scaled to cells at once, in single precision: the cells only steer.
  const double scale = DirectionChains::Half / length;
  float t[3];
  for (size_t k = 0; k < 3; ++k) t[k] = float(d[k] * scale) + DirectionChains::Half;
  const bool found = _chains.AroundOpposite(t, [&](int b) {
    const int k = _along[size_t(b)];
    const Vector3P &kAt = _alongAt[size_t(b)];
    if (!(q < k ? Straight(at, qAt, kAt) : Straight(at, kAt, qAt)) || Unsure(q, k)) return false;
    _pair = {q, k};
    return true;
  });
  if (found) return true;
  _along.push_back(q);
  _alongAt.push_back(qAt);
  _chains.Add(t);
  return false;
}

void TreeSearch::Start(int i, const Vec *normal)
{
  // The cones hang on the point and the plane alone: the searches of one point with the
  // same plane (or none) share them.
  const bool planeSet = normal != nullptr;
  if (i != _query || planeSet != _planeSet || (planeSet && *normal != _normal) || _search == 0) ++_search;
  _planeSet = planeSet;
  if (normal) _normal = *normal;
  _query = i;
  _from = ToVec(_at[size_t(i)]);
  _unsure = false;
  _unsurePoints.clear();
}

bool TreeSearch::Unsure(int p, int k)
{
  if (!_undecided) return false;
  const bool belowP = (*_undecided)[size_t(p)] && p < _query, belowK = (*_undecided)[size_t(k)] && k < _query;
  if (!belowP && !belowK) return false;
  _unsure = true;
  if (belowP) _unsurePoints.push_back(p);
  if (belowK) _unsurePoints.push_back(k);
  return true;
}

bool TreeSearch::Between(int i, const Vec *normal, int pairs)
{
  Start(i, normal);
  _pairsLeft = pairs;
  // The point itself counts as no living point of its boxes while it is tested.
  Remove(i, 1);
  const bool found = Search(0, 0);
  Remove(i, -1);
  return found;
}

bool TreeSearch::OppositeOf(int i, int anchor, int budget)
{
  _boxesLeft = budget;
  if (anchor == i || !_alive[anchor] || (_undecided && (*_undecided)[size_t(anchor)] && anchor < i)) return false;
  Start(i, nullptr);
  Remove(i, 1);
  const int partner = _partnerOf[size_t(anchor)];
  int walk = 0;
  if (partner >= 0 && partner != i)
  {
    const WalkRecord &home = _walks[0], &last = _walks[1];
    walk = last.walks == 0 || last.work * home.walks < home.work * last.walks ? 1 : 0;
    if (++_walksChosen == WalkRetryEvery) _walksChosen = 0, walk = 1 - walk;
    // The work since the last choice goes to the walk chosen then.
    const long long work = _walkBoxes + _pairsLooked;
    if (_lastWalk >= 0)
    {
      WalkRecord &record = _walks[_lastWalk];
      record.work += work - _lastWork;
      if (++record.walks == WalkRecent) record.walks /= 2, record.work /= 2;
    }
    _lastWalk = walk, _lastWork = work;
  }
  const bool found = OppositeOfAnchor(anchor, _boxesLeft, _leafOf[size_t(walk == 1 ? partner : i)]);
  _walkBoxes += budget - std::max(_boxesLeft, 0);
  if (found) _partnerOf[size_t(anchor)] = _pair.second;
  Remove(i, -1);
  return found;
}

int TreeSearch::BetweenAlong(int i, const Vec &n)
{
  Start(i, &n);
  Remove(i, 1);
  const int answer = BetweenAlongPlane();
  Remove(i, -1);
  return answer;
}

void TreeSearch::Remove(int i, int by)
{
  for (int x = _leafOf[i]; x >= 0; x = _parent[x]) _living[x] -= by;
}

} // namespace HullThinningSearch
} // namespace KorvaneLib
