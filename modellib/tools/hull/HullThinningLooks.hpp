#pragma once
// The thinning's quick looks: those that only find pairs, never say "none", among a few
// points the list's order suggests (HullThinning.hpp tells why each is there) and along
// the anchors, the points kept and the nearest points. Which of them are tried, and the
// place of the nearest points among the anchors, HullThinningRules.hpp decides.

#include "modellib/tools/hull/HullNearSearch.hpp"
#include "modellib/tools/hull/HullThinningRules.hpp"
#include "modellib/tools/hull/HullTreeSearch.hpp"

#include <array>
#include <utility>
#include <vector>

namespace KorvaneLib
{
namespace HullThinningSearch
{

/// A point's state in the pass.
enum PointState : char
{
  Unvisited,
  Kept,
  Thinned,
  Undecided
};

class QuickLooks
{
public:
  /// The points of the last pairs found that are tried first.
  static constexpr int Anchors = 4;
  /// The last pairs' offsets from their points, tried first.
  static constexpr int Offsets = 4;

  /// The looks over the points at, alive and undecided as the pass keeps them (state
  /// for the points kept), through its searches and records.
  QuickLooks(const std::vector<Vector3P> &at, const std::vector<char> &alive, const std::vector<char> &undecided,
             const std::vector<char> &state, TreeSearch &search, NearSearch &near, LookPlan &plan);

  /// The cheapest looks: the points as far after i as the anchors are before it, and
  /// the points at the last pairs' offsets from it.
  bool Cheap(int i, std::pair<int, int> &pair);
  /// The looks after the cheapest: along the anchors, the points kept, the nearest
  /// points, the points as far before and after it, the point after it. turn is the
  /// point whose turn it is in the pass: the nearest points' cells, and the looks that
  /// pay only in order, serve that point alone.
  bool Find(int i, int turn, std::pair<int, int> &pair);
  /// Whether the last Find met a pair with an undecided point below its point.
  bool MetUndecided() const { return _metUndecided; }
  /// Point i was thinned as lying between pair: its points become the first anchors.
  void Remember(int i, std::pair<int, int> pair);

private:
  bool UndecidedBelow(int q, int i) const { return _undecided[size_t(q)] && q < i; }
  bool Straight(int i, int p, int k) const;
  bool OffsetPair(int i, std::pair<int, int> &pair);
  bool SymmetricPair(int i, std::pair<int, int> &pair);
  bool Nearest(int i, std::pair<int, int> &pair);
  bool KeptLook(int i, std::pair<int, int> &pair);
  bool Opposite(int i, int a, int boxes, std::pair<int, int> &pair);

  const std::vector<Vector3P> &_at;
  const std::vector<char> &_alive, &_undecided, &_state;
  const int _m;
  TreeSearch &_search;
  NearSearch &_near;
  LookPlan &_plan;
  bool _metUndecided = false;
  // The points of the pairs found last: a point lies between one of them and another
  // point more often than not where the points before it did (along a row of a grid
  // whose points between lie far apart).
  std::array<int, Anchors> _anchors;
  // The places of the last pairs found relative to their points: in a grid taken row by
  // row the next point mostly lies between points at the same offsets from it (its
  // neighbours along a row or a column), or between one of them and an anchor.
  std::array<int, Offsets> _offsets;
  // The points kept so far, the one whose look found a pair last first, of those below
  // _keptSeen when they were looked at.
  std::vector<int> _kept;
  int _keptSeen = 0;
};

} // namespace HullThinningSearch
} // namespace KorvaneLib
