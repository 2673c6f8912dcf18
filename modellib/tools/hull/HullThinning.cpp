// The hull's thinning (see HullThinning.hpp): one pass over the points, each tested for
// a pair of the living points it lies between. The quick looks (HullThinningLooks) only
// find pairs; the tree along the plane of a hull face (HullPlaneLookup finds the face)
// and two boxes at a time (HullTreeSearch) can say "none". Coordinates past the tree's
// range take the cell search (HullCellSearch). This driver takes each point in its turn
// and decides which points inside the hull are left undecided until a point near it
// needs them.
#include "modellib/tools/hull/HullThinning.hpp"

#include "modellib/tools/DoubleVector.hpp"
#include "modellib/tools/GeometryHelpers.hpp"
#include "modellib/tools/hull/HullCellSearch.hpp"
#include "modellib/tools/hull/HullPlaneLookup.hpp"
#include "modellib/tools/hull/HullThinningLooks.hpp"
#include "modellib/tools/hull/QuickHull.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <utility>

namespace KorvaneLib
{

namespace
{

using namespace DoubleVector;
using namespace HullThinningSearch;

/// Past this the squares of single precision overflow or lose their bits: the cell search.
constexpr double TreeCoordinateLimit = 1e8;
/// A point this many of the wrapping's depths (HullInside) inside the hull counts as inside.
constexpr double InsideDepths = 2;
/// Points inside are left undecided where their first searches (this many) cost more...
constexpr int InsideTrialSearches = 128;
/// ...pairs of boxes each than this (a noisy closed mesh does; a blob, a rounded box not)...
constexpr int InsideCostlyPairs = 16000;
/// ...and than this times the root of the count of points (searches near a surface grow so).
constexpr double InsideCostlyPairsPerRoot = 60;
/// The pairs of boxes of the short search a point inside gets before it is left undecided.
constexpr int InsidePairs = 1000;
/// The moves of the alive marks' time (MoveTo) a point, beside one a pair of boxes searched.
constexpr int MovesPerPoint = 32;

// The pass with the tree and the looks that go before it, for coordinates within
// TreeCoordinateLimit.
//
// Where the searches of points deep inside the hull cost (InsideCostlyPairs), such a
// point that the quick looks do not thin is left undecided. It stays in the searches as
// if alive, and a pair with an undecided point below the one tested counts neither way:
// a point near the hull whose search met such a pair, and no sure one, has those points
// decided first, then is tested again. A point's answer rests on the points below it as
// they were when the plain pass reached it, so an undecided point is decided with the
// alive marks as they were then: the points thinned after it alive again (MoveTo).
// Nothing decided after an undecided point depended on it (its pairs counted neither
// way), so deciding it late changes nothing else. The points still undecided at the end
// are those no point near the hull needed; the caller decides those the wrapping could
// meet (Decide).
class TreePass
{
  enum Answer
  {
    Between,
    NotBetween,
    Unsure
  };
  const AutoArray<int> &_points;
  const std::vector<Vector3P> &_at;
  const int _m;
  std::vector<char> _alive, _state, _undecided;
  std::vector<int> _lookedUp;       // of each point: the plane the lookup found, -2 not looked up yet
  std::vector<double> _lookedDepth; // and its depth below it
  std::vector<std::array<double, 4>> _planes;
  std::vector<int> _planeOfCorner;
  std::unique_ptr<PlaneLookup> _lookup;
  std::unique_ptr<TreeSearch> _search;
  std::unique_ptr<NearSearch> _near;
  LookPlan _plan;
  std::unique_ptr<QuickLooks> _looks;
  bool _mayDefer = false;    // points inside may be left undecided once their searches cost
  bool _onDemand = false;    // they are
  bool _everyInside = false; // every one is, half of them unsearched
  int _insideSearchPairs = InsidePairs;
  int _trialSearches = InsideTrialSearches;
  double _costlyPairs = 0; // per search, on average, in the trial
  double _insideDepth = 0;
  long long _insideSearches = 0, _insidePairs = 0;
  bool _trialRanOut = false; // the last search stopped where the trial's rule chose
  int _turn = 0;             // the point whose turn it is in the pass
  int _alongTriedAt = -1;    // the point whose look along its corner's plane did not decide
  int _cursor = 0;           // the alive marks are those the plain pass saw at this point
  long long _moves = 0;      // of the cursor, with the budget below
  long long _maxMoves = 0;
  Vec _normal{};

  // The plane of a face the point is a corner of, else one found by direction (looked
  // up once a point).
  const Vec *NearestPlane(int i)
  {
    int f = _planes.empty() ? -1 : _planeOfCorner[size_t(i)];
    if (f < 0 && !_planes.empty()) f = LookedUp(i);
    if (f < 0) return nullptr;
    _normal = {_planes[size_t(f)][0], _planes[size_t(f)][1], _planes[size_t(f)][2]};
    return &_normal;
  }
  // The plane the lookup finds near point i and the point's depth below it.
  int LookedUp(int i)
  {
    if (_lookedUp[size_t(i)] == -2)
    {
      double depth = 0;
      _lookedUp[size_t(i)] = _lookup->NearPlane(_at[size_t(i)], depth);
      _lookedDepth[size_t(i)] = depth;
    }
    return _lookedUp[size_t(i)];
  }
  // Whether the moves of the time passed their budget (MovesPerPoint; every point on
  // demand, the budget alone, so that small sets reach its end).
  bool MovesRanOut() const { return _moves > _maxMoves + (_everyInside ? 0 : _search->PairsLooked()); }

  // Whether the point lies deep inside the hull: no corner of its faces, and at least
  // the depth below the plane of the face the lookup finds near it (the answer only
  // steers the searches; the wrapping decides the points it could meet).
  bool Inside(int i)
  {
    if (_insideDepth <= 0 || _planeOfCorner[size_t(i)] >= 0) return false;
    return LookedUp(i) >= 0 && _lookedDepth[size_t(i)] >= _insideDepth;
  }

  // The alive marks as the plain pass saw them at point t: every point from t on alive,
  // below it those kept or undecided.
  void MoveTo(int t)
  {
    _moves += std::abs(t - _cursor);
    for (; _cursor > t; --_cursor)
    {
      const int q = _cursor - 1;
      if (!_alive[size_t(q)]) _alive[size_t(q)] = 1, _search->Remove(q, -1);
    }
    for (; _cursor < t; ++_cursor)
      if (_state[size_t(_cursor)] == Thinned && _alive[size_t(_cursor)]) _alive[size_t(_cursor)] = 0, _search->Remove(_cursor);
  }

  // The look along the plane of the face through point i, or near it.
  int Along(int i, const Vec &n)
  {
    const int decided = _search->BetweenAlong(i, n);
    _plan.Count(Look::Along, decided >= 0);
    return decided;
  }

  // The look along the plane of a hull face the point is a corner of, for such a point
  // that the cheapest looks did not thin, before the searches along the anchors: about
  // half of the hull's corners are kept, and along their faces' planes the look decides
  // them at once, where the anchors' searches that go before it would run out of boxes.
  // False when it does not decide (answer Unsure).
  bool CornerAlong(int i, std::pair<int, int> &pair, Answer &answer)
  {
    _alongTriedAt = -1;
    if (_planes.empty() || _planeOfCorner[size_t(i)] < 0) return false;
    if (!_plan.Works(Look::Along, i) || !_plan.Works(Look::Corner, i)) return false;
    const int decided = Along(i, *NearestPlane(i));
    _plan.Count(Look::Corner, decided == 0);
    if (decided < 0) _alongTriedAt = i;
    if (decided == 1)
    {
      pair = _search->Pair();
      answer = Between;
      return true;
    }
    if (decided == 0 && !_search->Unsure())
    {
      answer = NotBetween;
      return true;
    }
    return false;
  }

  // The searches that can say "none": along the plane of a face near the point (not
  // again where CornerAlong tried it, nor for a point deep inside unless a point near the
  // hull needs it decided), then the tree two boxes at a time, looking at up to pairs
  // pairs of boxes (-1: no bound); the cursor at i.
  Answer Search(int i, std::pair<int, int> &pair, int pairs)
  {
    const bool alongTried = std::exchange(_alongTriedAt, -1) == i;
    const bool needed = i < _turn && _mayDefer;
    const Vec *n = NearestPlane(i);
    int decided = -1;
    if (n && !alongTried && (needed || !Inside(i)) && _plan.Works(Look::Along, i)) decided = Along(i, *n);
    _trialRanOut = false;
    if (decided < 0)
    {
      // One of the trial's first searches may look at as many pairs as keep the rule's
      // choice open: past them the pairs of the searches so far pass the costly average
      // of InsideTrialSearches, and it would choose to leave the points undecided. No
      // point is undecided yet, so only that stops it. (Later searches go unbounded: the
      // count of the pairs left would cost on every pair, where the rule rarely chooses.)
      const bool trial = _mayDefer && !_onDemand && pairs < 0 && Inside(i);
      if (trial && _insideSearches < _trialSearches)
        pairs = int(std::min(std::floor(_costlyPairs * double(_trialSearches)) - double(_insidePairs),
                             double(std::numeric_limits<int>::max())));
      const long long before = _search->PairsLooked();
      decided = _search->Between(i, n, pairs) ? 1 : 0;
      if (trial)
      {
        _insidePairs += _search->PairsLooked() - before;
        _trialRanOut = pairs >= 0 && _search->Unsure();
        _onDemand = _trialRanOut ||
                    (++_insideSearches >= _trialSearches && double(_insidePairs) > _costlyPairs * double(_insideSearches));
      }
    }
    if (decided == 1)
    {
      pair = _search->Pair();
      return Between;
    }
    return _search->Unsure() ? Unsure : NotBetween;
  }

  // A point decided out of its turn: the quick looks (a point inside that a point near
  // the hull needs mostly lies near the surface, under corners of the hull that were
  // thinned, where the look along the plane decides it for a fraction of the tree's
  // search), then the searches.
  Answer DecideLate(int p, std::pair<int, int> &pair)
  {
    MoveTo(p);
    return _looks->Cheap(p, pair) || _looks->Find(p, _turn, pair) ? Between : Search(p, pair, -1);
  }

  void LeaveUndecided(int i)
  {
    _state[size_t(i)] = Undecided;
    _undecided[size_t(i)] = 1;
  }

  void Settle(int i, Answer answer)
  {
    _state[size_t(i)] = answer == Between ? Thinned : Kept;
    _undecided[size_t(i)] = 0;
  }

  // Decides the undecided points of the list, and first those undecided below them that
  // their searches meet; the cursor ends at the turn's point. Points thinned go into
  // thinned.
  void Resolve(std::vector<int> list, std::vector<int> &thinned)
  {
    std::sort(list.begin(), list.end(), std::greater<int>());
    std::pair<int, int> pair;
    while (!list.empty())
    {
      const int p = list.back();
      if (_state[size_t(p)] != Undecided)
      {
        list.pop_back();
        continue;
      }
      if (MovesRanOut())
      {
        DecideAllBelow(thinned);
        return;
      }
      const Answer answer = DecideLate(p, pair);
      if (answer == Unsure)
      {
        for (int q : _search->UnsurePoints())
          if (_state[size_t(q)] == Undecided) list.push_back(q);
        continue;
      }
      list.pop_back();
      Settle(p, answer);
      if (answer == Between) thinned.push_back(p);
    }
    MoveTo(_turn);
  }

  // Decides every undecided point below the turn's in order, from which on none is left
  // undecided: each search meets none below it.
  void DecideAllBelow(std::vector<int> &thinned)
  {
    _mayDefer = _onDemand = _everyInside = false;
    std::pair<int, int> pair;
    for (int p = 0; p < _turn; ++p)
      if (_state[size_t(p)] == Undecided)
      {
        const Answer answer = DecideLate(p, pair);
        Settle(p, answer);
        if (answer == Between) thinned.push_back(p);
      }
    MoveTo(_turn);
  }

  // Point i in its turn: thinned, kept or left undecided.
  void Visit(int i, std::vector<int> &thinned)
  {
    _turn = i;
    _alongTriedAt = -1;
    MoveTo(i);
    std::pair<int, int> pair;
    // (every point on demand: half of them unsearched, the others by the rule)
    const bool unsearched = _everyInside && i % 2 == 0 && Inside(i);
    Answer answer = Unsure;
    if (unsearched)
      ;
    else if (_looks->Cheap(i, pair))
      answer = Between;
    else if (!CornerAlong(i, pair, answer))
      answer = _looks->Find(i, _turn, pair) ? Between : Unsure;
    // A point inside that met a pair with an undecided point is left undecided at once
    // (its search would most likely meet it again), else after a short search (while
    // that decides enough).
    if (answer == Unsure && _onDemand && Inside(i))
    {
      if (!unsearched && !_looks->MetUndecided() && _plan.Works(Look::Short, i))
      {
        answer = Search(i, pair, _insideSearchPairs);
        _plan.Count(Look::Short, answer != Unsure);
      }
      if (answer == Unsure) return LeaveUndecided(i);
    }
    while (answer == Unsure)
    {
      answer = Search(i, pair, -1);
      if (answer != Unsure || _trialRanOut) break;
      thinned.clear();
      Resolve(_search->UnsurePoints(), thinned);
      for (int p : thinned) _near->Remove(p);
    }
    if (answer == Unsure) // the trial's search stopped: the point is inside
      return LeaveUndecided(i);
    Settle(i, answer);
    if (answer != Between) return;
    MoveTo(i + 1);
    _near->Remove(i);
    _looks->Remember(i, pair);
  }

public:
  TreePass(const ObjectData &level, const AutoArray<int> &points, const std::vector<Vector3P> &at, const PointsHull *hull,
           HullThinning::Inside inside)
    : _points(points), _at(at), _m(points.Size()), _alive(size_t(_m), 1), _state(size_t(_m), Unvisited),
      _undecided(size_t(_m), 0), _lookedUp(size_t(_m), -2), _lookedDepth(size_t(_m), 0)
  {
    PointsHull own;
    if (!hull || !hull->Built())
    {
      own.Build(level, std::vector<int>(points.begin(), points.end()));
      hull = &own;
    }
    if (!hull->Planes(_planes, &_planeOfCorner)) _planes.clear();
    _lookup = std::make_unique<PlaneLookup>(_planes, at);
    _search = std::make_unique<TreeSearch>(at, _alive);
    _near = std::make_unique<NearSearch>(at, _alive);
    _looks = std::make_unique<QuickLooks>(at, _alive, _undecided, _state, *_search, *_near, _plan);
    if (!_planes.empty())
    {
      double scale = 0;
      for (const Vector3P &p : at)
        for (int k = 0; k < 3; ++k) scale = std::max(scale, double(std::fabs(p[k])));
      _insideDepth = InsideDepths * (2 * PlaneTolerance + 1e-5 * scale);
      _mayDefer = inside != HullThinning::InOrder;
      _everyInside = inside == HullThinning::AlwaysOnDemand;
      _costlyPairs = std::max(double(InsideCostlyPairs), InsideCostlyPairsPerRoot * std::sqrt(double(_m)));
      // (every point on demand: the short searches short enough for small sets to run
      // out, and the trial stops at its first search that looks at more than two pairs)
      if (_everyInside) _insideSearchPairs = 20, _trialSearches = 1, _costlyPairs = 2;
    }
    if (_mayDefer)
    {
      _search->Undecided(&_undecided);
      _near->Undecided(&_undecided);
    }
    // (every point on demand: a budget that small sets run out of too)
    _maxMoves = _everyInside ? 3LL * _m : (long long)MovesPerPoint * _m + 4096;
  }

  void Run()
  {
    std::vector<int> thinned;
    for (int i = 0; i < _m; ++i) Visit(i, thinned);
    _turn = _m;
    MoveTo(_m);
  }

  /// The points of the list at these positions that are undecided are decided.
  void Decide(const std::vector<int> &positions)
  {
    std::vector<int> thinned;
    Resolve(positions, thinned);
  }
  void DecideAll()
  {
    std::vector<int> thinned;
    DecideAllBelow(thinned);
  }

  /// The points thinned (indices into the level, ascending), or those undecided.
  std::vector<int> List(PointState state) const
  {
    std::vector<int> list;
    for (int i = 0; i < _m; ++i)
      if (_state[size_t(i)] == state) list.push_back(_points[i]);
    return list;
  }
};

// The pass with the cell search, for any coordinates.
std::vector<int> ThinnedByCells(const AutoArray<int> &points, const std::vector<Vector3P> &at)
{
  std::vector<char> alive(at.size(), 1);
  std::vector<int> doomed;
  CellSearch search(at, alive);
  for (int i = 0; i < points.Size(); ++i)
    if (search.Between(i))
    {
      alive[size_t(i)] = 0;
      doomed.push_back(points[i]);
    }
  return doomed;
}

} // namespace

struct HullThinning::Pass
{
  AutoArray<int> points;
  std::vector<Vector3P> at;
  std::unique_ptr<TreePass> tree;
  std::vector<int> byCells; // the points the cell search thinned
};

HullThinning::HullThinning(const ObjectData &level, const AutoArray<int> &points, const PointsHull *hull, Inside inside)
  : _pass(std::make_unique<Pass>())
{
  Pass &pass = *_pass;
  pass.points = points;
  const int m = points.Size();
  pass.at.resize(size_t(m));
  bool tree = true;
  for (int i = 0; i < m; ++i)
  {
    pass.at[size_t(i)] = PointPos(level, points[i]);
    for (int k = 0; k < 3; ++k)
      if (!(std::fabs(pass.at[size_t(i)][k]) <= TreeCoordinateLimit)) tree = false;
  }
  if (!tree)
  {
    pass.byCells = ThinnedByCells(pass.points, pass.at);
    return;
  }
  pass.tree = std::make_unique<TreePass>(level, pass.points, pass.at, hull, inside);
  pass.tree->Run();
}

HullThinning::~HullThinning() = default;

std::vector<int> HullThinning::Thinned() const
{
  return _pass->tree ? _pass->tree->List(PointState::Thinned) : _pass->byCells;
}

std::vector<int> HullThinning::Undecided() const
{
  return _pass->tree ? _pass->tree->List(PointState::Undecided) : std::vector<int>{};
}

void HullThinning::Decide(const std::vector<int> &points)
{
  if (!_pass->tree) return;
  std::vector<int> positions;
  const AutoArray<int> &list = _pass->points;
  for (int p : points)
  {
    const int *at = std::lower_bound(list.begin(), list.end(), p);
    if (at != list.end() && *at == p) positions.push_back(int(at - list.begin()));
  }
  _pass->tree->Decide(positions);
}

void HullThinning::DecideAll()
{
  if (_pass->tree) _pass->tree->DecideAll();
}

std::vector<int> ThinnedPoints(const ObjectData &level, const AutoArray<int> &points, const PointsHull *hull)
{
  return HullThinning(level, points, hull, HullThinning::InOrder).Thinned();
}

} // namespace KorvaneLib
