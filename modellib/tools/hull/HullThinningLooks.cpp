// The thinning's quick looks (see HullThinningLooks.hpp).
#include "modellib/tools/hull/HullThinningLooks.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

namespace KorvaneLib
{
namespace HullThinningSearch
{

namespace
{

/// The boxes an anchor's walk may open (the short rings near a sphere's poles need many).
constexpr int AnchorBoxes = 1024;
/// How far the pairs as far before and after a point stray from the last pairs' distances.
constexpr int SymmetricWindow = 16;
/// The points kept that are tried as anchors (a building's floors need a few)...
constexpr int KeptAnchors = 32;
/// ...and the boxes each may open.
constexpr int KeptAnchorBoxes = 256;

} // namespace

QuickLooks::QuickLooks(const std::vector<Vector3P> &at, const std::vector<char> &alive,
                       const std::vector<char> &undecided, const std::vector<char> &state, TreeSearch &search,
                       NearSearch &near, LookPlan &plan)
  : _at(at), _alive(alive), _undecided(undecided), _state(state), _m(int(at.size())), _search(search), _near(near),
    _plan(plan)
{
  _anchors.fill(-1);
  _offsets.fill(0);
}

bool QuickLooks::Straight(int i, int p, int k) const
{
  return HullThinningSearch::Straight(_at[size_t(i)], _at, p, k);
}

bool QuickLooks::Cheap(int i, std::pair<int, int> &pair)
{
  // In a grid taken row by row, the partner across a row, a column or a diagonal.
  for (int a : _anchors)
  {
    const int k = 2 * i - a;
    if (a < 0 || k < 0 || k >= _m || k == i || !_alive[size_t(a)] || !_alive[size_t(k)] || UndecidedBelow(a, i) ||
        UndecidedBelow(k, i) || !Straight(i, a, k))
      continue;
    pair = {a, k};
    return true;
  }
  return OffsetPair(i, pair);
}

// The points at the last pairs' offsets from i, or one of them and an anchor (pairs of
// living points that are no undecided point below i).
bool QuickLooks::OffsetPair(int i, std::pair<int, int> &pair)
{
  std::array<int, Offsets> at;
  int count = 0;
  auto usable = [&](int q) { return q >= 0 && q < _m && q != i && _alive[size_t(q)] && !UndecidedBelow(q, i); };
  for (int d : _offsets)
    if (d != 0 && usable(i + d)) at[size_t(count++)] = i + d;
  for (int c = 0; c < count; ++c)
  {
    for (int e = c + 1; e < count; ++e)
      if (Straight(i, at[size_t(c)], at[size_t(e)]))
      {
        pair = {at[size_t(c)], at[size_t(e)]};
        return true;
      }
    for (int a : _anchors)
      if (a != at[size_t(c)] && usable(a) && Straight(i, a, at[size_t(c)]))
      {
        pair = {a, at[size_t(c)]};
        return true;
      }
  }
  return false;
}

// The points as far before and after i in the list, for distances around those of the
// last pairs: in a grid taken row by row, the lines across it (a row on, so many
// columns aside) are straight, and along a bent one (the side of a cylinder) those of a
// few columns a row too.
bool QuickLooks::SymmetricPair(int i, std::pair<int, int> &pair)
{
  for (int o : _offsets)
  {
    const int base = std::abs(o);
    if (base == 0) continue;
    for (int d = std::max(1, base - SymmetricWindow); d <= base + SymmetricWindow; ++d)
    {
      const int p = i - d, k = i + d;
      if (p < 0 || k >= _m || !_alive[size_t(p)] || !_alive[size_t(k)] || UndecidedBelow(p, i) || !Straight(i, p, k))
        continue;
      pair = {p, k};
      return true;
    }
  }
  return false;
}

bool QuickLooks::Nearest(int i, std::pair<int, int> &pair)
{
  const bool found = _near.Found(i);
  _plan.Count(Look::Near, found);
  if (found)
    pair = _near.Pair();
  else if (_near.MetUndecided())
    _metUndecided = true;
  return found;
}

bool QuickLooks::Opposite(int i, int a, int boxes, std::pair<int, int> &pair)
{
  if (_search.OppositeOf(i, a, boxes))
  {
    pair = _search.Pair();
    return true;
  }
  if (_search.Unsure()) _metUndecided = true;
  return false;
}

// The points kept so far as anchors (those of the last pairs, tried already, left out):
// past the points of a pass whose earlier points are mostly thinned (a building taken
// wall by wall, then floor by floor), the points alive below a point are the few kept,
// and the point lies between one of them and a point after it, mostly along the one
// that found the last pair (which goes first). A kept point stays alive from its turn
// on, and every point after i is alive in i's turn, so each is an anchor whatever the
// time the alive marks show.
bool QuickLooks::KeptLook(int i, std::pair<int, int> &pair)
{
  if (!_plan.Works(Look::Kept, i)) return false;
  for (; _keptSeen < i; ++_keptSeen)
    if (_state[size_t(_keptSeen)] == Kept) _kept.push_back(_keptSeen);
  if (_kept.empty()) return false;
  int tried = 0;
  bool found = false;
  for (size_t s = 0; s < _kept.size() && tried < KeptAnchors && !found; ++s)
  {
    const int a = _kept[s];
    if (std::find(_anchors.begin(), _anchors.end(), a) != _anchors.end()) continue;
    ++tried;
    found = Opposite(i, a, KeptAnchorBoxes, pair);
    if (found) std::rotate(_kept.begin(), _kept.begin() + std::ptrdiff_t(s), _kept.begin() + std::ptrdiff_t(s) + 1);
  }
  _plan.Count(Look::Kept, found);
  return found;
}

bool QuickLooks::Find(int i, int turn, std::pair<int, int> &pair)
{
  _metUndecided = false;
  const bool nearest = i == turn;
  const bool nearFirst = _plan.Works(Look::Near, i);
  const int nearSlot = nearFirst && !_plan.Works(Look::FirstAnchor, i) ? 0 : 1;
  for (int slot = 0; slot < Anchors; ++slot)
  {
    if (slot == nearSlot && nearFirst && nearest && Nearest(i, pair)) return true;
    const int a = _anchors[size_t(slot)];
    if (a < 0) continue;
    const bool found = Opposite(i, a, AnchorBoxes, pair);
    if (slot == 0) _plan.Count(Look::FirstAnchor, found);
    if (found) return true;
    if (UndecidedBelow(a, i)) _metUndecided = true;
  }
  if (!nearest) return false;
  if (KeptLook(i, pair) || (!nearFirst && Nearest(i, pair)) || SymmetricPair(i, pair)) return true;
  // Last the point after it, alive for sure: in a list taken row by row mostly its
  // neighbour along the row, and the point may lie between it and a living point far
  // behind along the row (where a grid's walls cross).
  return i + 1 < _m && Opposite(i, i + 1, AnchorBoxes, pair);
}

void QuickLooks::Remember(int i, std::pair<int, int> pair)
{
  for (int end : {pair.second, pair.first})
  {
    auto place = std::find(_anchors.begin(), _anchors.end(), end);
    if (place == _anchors.end()) place = _anchors.end() - 1;
    std::rotate(_anchors.begin(), place, place + 1);
    _anchors[0] = end;
    auto offset = std::find(_offsets.begin(), _offsets.end(), end - i);
    if (offset == _offsets.end()) offset = _offsets.end() - 1;
    std::rotate(_offsets.begin(), offset, offset + 1);
    _offsets[0] = end - i;
  }
}

} // namespace HullThinningSearch
} // namespace KorvaneLib
