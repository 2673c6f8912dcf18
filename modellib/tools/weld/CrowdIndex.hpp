#pragma once
// The points of a crowded cell by position, for the passes that revisit what changed
// (PointWeldingRevisit.cpp): a k-d tree (the points split at the median of the widest
// side of their box, down to leaves of a few) whose points leave one by one, asked for the
// point nearest a position as the passes measure it.
//
// A cell whose 26 neighbours are empty has one owner, and each of its other points
// becomes the owner's partner when it lies nearer than every point before it: after the
// passes the owner absorbs the nearest of them, the earliest among equally near ones.
// When the owner moves, every one of them measures its distance again; this index finds
// that partner in some log n steps instead.

#include "modellib/tools/weld/WeldingCells.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace KorvaneLib::WeldCells
{

class CrowdIndex : public KdTree
{
public:
  /// The index of the items (places distinct).
  void Build(std::vector<Item> items)
  {
    KdTree::Build(std::move(items));
    _live = int(_items.size());
    _byPlace.resize(_items.size());
    _liveIn.resize(_nodes.size());
    for (size_t n = 0; n < _nodes.size(); ++n) _liveIn[n] = _nodes[n].end - _nodes[n].begin;
    for (size_t k = 0; k < _items.size(); ++k) _byPlace[k] = {_items[k].place, int(k)};
    std::sort(_byPlace.begin(), _byPlace.end());
  }

  /// The points left.
  int Count() const { return _live; }

  /// The item of place leaves (nothing when it is not there).
  void Remove(int place)
  {
    auto at = std::lower_bound(_byPlace.begin(), _byPlace.end(), std::pair<int, int>(place, -1));
    if (at == _byPlace.end() || at->first != place || _items[size_t(at->second)].place < 0) return;
    const int k = at->second;
    _items[size_t(k)].place = -1;
    --_live;
    for (int n = 0; n >= 0;)
    {
      const KdNode &node = _nodes[size_t(n)];
      --_liveIn[size_t(n)];
      n = node.left < 0 ? -1 : k < _nodes[size_t(node.left)].end ? node.left : node.right;
    }
  }

  /// The place of the item whose squared distance from o (WeldDist2(o, item)) is the
  /// least below reach2, the earliest among equal ones, its distance in d2; -1 when none.
  /// steps grows by the nodes and items looked at.
  int Nearest(const Vector3P &o, double reach2, double &d2, double &steps) const
  {
    d2 = reach2;
    if (_live == 0) return -1;
    return NearestItem(
      o, reach2, [&](int n) { return _liveIn[size_t(n)] == 0; },
      [&](const Item &item, double &d) {
        if (item.place < 0) return false;
        ++steps;
        d = WeldDist2(o, item.at);
        return true;
      },
      d2, steps);
  }

private:
  // (an item of place -1 is gone)
  std::vector<int> _liveIn; // per node: its items not gone
  std::vector<std::pair<int, int>> _byPlace; // (place, item), by place
  int _live = 0;
};

} // namespace KorvaneLib::WeldCells
