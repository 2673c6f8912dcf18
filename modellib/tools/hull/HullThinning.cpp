// The hull's thinning (see HullThinning.hpp): one pass over the points, each tested for
// a pair of the living points it lies between, by the searches of their own files: the
// tree along the anchors (HullTreeSearch), the nearest living points (HullNearSearch),
// the tree along the plane of a hull face (HullPlaneLookup finds the face), and the tree
// two boxes at a time. Only the tree can say "none". Coordinates past the tree's range
// take the cell search (HullCellSearch). This driver decides which to ask, when a look
// that mostly does not pay is given up, and which points inside the hull are left
// undecided until a point near it needs them.
#include "modellib/tools/hull/HullThinning.hpp"

#include "modellib/tools/DoubleVector.hpp"
#include "modellib/tools/GeometryHelpers.hpp"
#include "modellib/tools/hull/HullCellSearch.hpp"
#include "modellib/tools/hull/HullNearSearch.hpp"
#include "modellib/tools/hull/HullPlaneLookup.hpp"
#include "modellib/tools/hull/HullTreeSearch.hpp"
#include "modellib/tools/hull/QuickHull.hpp"
#include "modellib/tools/hull/SlabTree.hpp"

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

/// Coordinates past this take the cell search: the squares of single precision must
/// neither overflow nor lose their bits between the tree's bounds and the cosine.
constexpr double TreeCoordinateLimit = 1e8;
/// The points of the last pairs found that are tried first, and the boxes each may open.
/// A box is counted when it is looked at, so a walk down the tree to one point takes
/// about twice its depth (some 34 boxes at 80,000 points), and where points crowd around
/// the anchor's opposite many more. With 48 boxes the short rings near the poles of a
/// closed sphere of quads ran out before the partner was reached and most of their points
/// fell to the two-box search. With 256 its 80,000 faces found the pair of three points
/// in four by an anchor in place of one in five (the command 15 s -> 4.8 s); 1,024 found
/// more at 320,000 faces (81% -> 87% of the points by an anchor) and more boxes no more.
/// The half sphere of 80,000 faces went 19 s -> 5 s, a wavy grid and a flat disk of
/// 320,000 faces, whose anchors answer within a few boxes, a little faster, 100,000
/// points through a ball kept their time.
constexpr int Anchors = 4;
constexpr int Offsets = 4;
/// How far the distances of the symmetric pairs tried before a search stray from those of
/// the last pairs (a cylinder of 80,000 faces: 0.44 s -> 0.31 s with 16, 8 about half of it).
constexpr int SymmetricWindow = 16;
constexpr int AnchorBoxes = 1024;

// The give-up rules of the looks that mostly do not pay on some pieces, each kept by its
// record over the whole pass.
/// The look along a plane is kept until it has ended undecided this many times...
constexpr int AlongTrialPoints = 16;
/// ...and then is given up while one look in AlongUndecidedShare or more ends undecided:
/// on flat pieces, whose points all lie along the plane, it nearly never decides and
/// only adds its cost before the tree search that follows anyway.
constexpr int AlongUndecidedShare = 4;
/// The look among the nearest points is tried on this many points before it may be
/// given up...
constexpr int NearTrialPoints = 64;
/// ...and then is given up while fewer than one look in NearFoundShare finds a pair
/// (where the points a point lies between lie far apart: a flat disk of 320,000 faces
/// around one point went from 9 s to 5.5 s).
constexpr int NearFoundShare = 8;
/// Once it has been tried on NearTrialPoints points, it goes right after the first
/// anchor's search, before the other anchors', while at least NearFirstFound of its last
/// looks in NearFirstOf find a pair (a record halved every NearFirstRecent looks): deep
/// inside a noisy closed mesh the nearest points hold a pair for seven points in eight
/// that the anchors pass, and the other anchors' searches find one for one in three,
/// each a quarter of its cost (80,000 faces: the hull's instructions 5.12 G -> 4.84 G;
/// an icosphere of 81,920 faces, about three in four, 3.87 G -> 3.70 G). Where it finds
/// less (two in three on a blob and on a closed sphere of quads), the other anchors,
/// which find more there, are cheaper first. A building of rooms finds three in four on
/// its first walls and one in two over the whole: the record over the whole pass kept the
/// look first through half its points and cost 0.6%; the recent one turns within some
/// hundred looks.
constexpr int NearFirstFound = 3;
constexpr int NearFirstOf = 4;
constexpr int NearFirstRecent = 256;
/// ... and before the first anchor's search too while that finds a pair for fewer than
/// one point in FirstAnchorFoundShare (a record of the last ones, tried on at least
/// FirstAnchorTrialPoints, halved as the look's): on an icosphere most of the first
/// anchor's walks fail (81,920 faces: the hull's instructions 3.38 G -> 2.98 G), where on
/// a noisy closed mesh it finds more, and the look going first there cost 0.9%.
constexpr int FirstAnchorTrialPoints = 64;
constexpr int FirstAnchorFoundShare = 4;
/// The look along a plane goes before the anchors' searches for the hull's corners that
/// the cheapest looks do not thin, where it keeps them at once; it is tried on this many
/// corners and then kept while at least one in CornerKeptShare is kept (a rounded box, a
/// blob, a noisy mesh: two in three and more), else the corners take the anchors first
/// (an icosphere, whose corners the anchors mostly thin: one in seven kept, and the look
/// first took 8 s against 3 s at 320,000 faces).
constexpr int CornerTrialPoints = 64;
constexpr int CornerKeptShare = 4;
/// Either look, given up, is still tried on one point in LookRetryEvery, so that it
/// comes back where it pays again. The look along a plane needs it on a closed sphere of
/// quads: its first points crowd around a pole, where the look cannot decide, and
/// without it the look stayed given up over the rest of the sphere, where it decides
/// nearly every point (320,000 faces, with 256 anchor boxes: 44 s -> 37 s).
constexpr int LookRetryEvery = 64;
/// The look among the points kept so far, as anchors, for a point the anchors of the
/// last pairs do not thin: past the points of a pass whose earlier points are mostly
/// thinned (a building of rooms taken wall by wall, then floor by floor), the points
/// still alive below a point are the few kept, and the point lies between one of them
/// and a point after it; the pair the anchors of the last pairs miss is found along one
/// of them, mostly the one that found the last (the one that finds a pair goes first).
/// Up to KeptAnchors of them, each opening up to KeptAnchorBoxes boxes, KeptLookBoxes in
/// all (a building of 80,000 faces: 646 of its floors' points fell to the search two
/// boxes at a time, which took 0.38 G of the thinning's 1.15 G instructions; with 8
/// anchors 76, with 32 none, the look some 50 boxes a point). It goes before the nearest
/// points, which seldom make a pair on a floor whose neighbours below are thinned (the
/// building's thinning 0.71 G -> 0.65 G instructions; a closed sphere of quads of 80,000
/// faces 3.55 G -> 3.30 G). The look is tried on KeptTrialPoints points and then kept
/// while at least one look in KeptFoundShare finds a pair: where many points are kept (a
/// rounded box, a blob, a noisy mesh), the kept points near a point are no anchors for
/// it and their searches run out of boxes, and the trials and the retries (one point
/// in KeptRetryEvery) cost their thinning 0.1% at most.
constexpr int KeptAnchors = 32;
constexpr int KeptAnchorBoxes = 256;
constexpr int KeptLookBoxes = 1024;
constexpr int KeptTrialPoints = 4;
constexpr int KeptFoundShare = 2;
constexpr int KeptRetryEvery = 1024;
/// A point this much deeper inside the hull of all the points than the wrapping's own
/// depth (HullInside: twice the plane tolerance and a share of the coordinates) counts
/// as inside: the wrapping does not look at it, the look along a plane, made for points
/// on the hull, is not tried on it, and its search, which has no face's plane to prune
/// along, is the costliest.
constexpr double InsideDepths = 2;
/// Points inside are left undecided only where their searches cost: once this many have
/// been searched whole and they looked at more than InsideCostlyPairs pairs of boxes
/// each on average, and more than InsideCostlyPairsPerRoot times the root of the count
/// of points (the searches of points near a surface grow with it). Measured over the
/// first points, once the quick looks thin the easy ones: a noisy closed mesh some
/// 24,500 at 80,000 faces and 47,600 at 320,000 (87 and 84 times the root), against
/// 2,400 to 8,500 on a building of rooms and a rounded box and 5,000 and 16,800 on a
/// blob (25 and 42 times the root), where leaving them undecided costs more than it
/// saves (the blob of 320,000 faces 2 s -> 3 s). A search is stopped, and the points
/// inside left undecided from it on, once the pairs looked at pass what the rule allows
/// after this many searches: the rule would choose so anyway, and the searches it spares
/// cost the most (a noisy closed mesh of 80,000 faces some 4.6 million instructions
/// each, a third of the trial's searches).
constexpr int InsideTrialSearches = 128;
constexpr int InsideCostlyPairs = 16000;
constexpr double InsideCostlyPairsPerRoot = 60;
/// From then on, a point inside that the quick looks do not thin is left undecided when
/// they met a pair with an undecided point, else after a search of this many pairs of
/// boxes that found no sure answer.
constexpr int InsidePairs = 1000;
/// That short search is tried on this many points and then given up (the point left
/// undecided at once) while fewer than one in ShortDecidedShare decides: inside a noisy
/// closed mesh of 80,000 faces it decided 3 points of 1,074, at some 200,000
/// instructions each (the hull's instructions 4.84 G -> 4.63 G).
constexpr int ShortTrialPoints = 64;
constexpr int ShortDecidedShare = 16;
/// The moves of the time the alive marks show (TreePass::MoveTo), per point, before the
/// pass stops leaving points undecided and decides every one still undecided in order.
/// A move costs a look at the point's state and at most a walk up the tree. A noisy
/// closed mesh of 320,000 faces made some 8.4 a point (at 8 it ran out, and every
/// undecided point was decided: 8.6 s against 6 s). Besides those, a move is allowed for
/// each pair of boxes the tree's searches have looked at, which costs more than a move:
/// the moves then never cost more than the searches they serve, however far behind the
/// points to decide lie. (A noisy closed mesh of 1,000,000 faces made some 32 a point,
/// the points undecided lying further behind the larger the mesh, and its pass that ran
/// out took 38.6 s against 26.5 s.)
constexpr int MovesPerPoint = 32;

// A look's record over the pass: how often it was tried and how often it paid. It keeps
// being tried over its first trial points, then while at least one try in share pays,
// and on one point in retry whatever its record.
struct LookRecord
{
  int tried = 0, paid = 0;

  bool Works(int i, int trial, int share, int retry) const
  {
    return tried < trial || paid * share >= tried || i % retry == 0;
  }
  void Count(bool paidOff)
  {
    ++tried;
    paid += paidOff;
  }
};

// A look's record over its last tries: halved every NearFirstRecent tries, so that it
// follows the part of the list at hand.
struct RecentRecord
{
  int tried = 0, paid = 0;

  void Try()
  {
    if (++tried == NearFirstRecent) tried /= 2, paid /= 2;
  }
};

// The pass with the tree and the looks that go before it, for coordinates within
// TreeCoordinateLimit.
//
// Where the searches of points deep inside the hull cost (InsideCostlyPairs), such a
// point that the quick looks (the anchors, the nearest points) do not thin is left
// undecided. It stays in the searches as if alive, and a pair with an
// undecided point below the one tested counts neither way: a point near the hull whose
// search met such a pair, and no sure one, has those points decided first, then is tested
// again. A point's answer rests on the points below it as they were when the plain pass
// reached it, so an undecided point is decided with the alive marks as they were then:
// the points thinned after it alive again (MoveTo). Nothing decided after an undecided
// point depended on it (its pairs counted neither way), so deciding it late changes
// nothing else. The points still undecided at the end are those no point near the hull
// needed; the caller decides those the wrapping could meet (Decide).
class TreePass
{
  enum State : char
  {
    Unvisited,
    Kept,
    Thinned,
    Undecided
  };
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
  std::vector<int> _lookedUp;     // of each point: the plane the lookup found, -2 not looked up yet
  std::vector<double> _lookedDepth; // and its depth below it
  std::vector<std::array<double, 4>> _planes;
  std::vector<int> _planeOfCorner;
  std::unique_ptr<PlaneLookup> _lookup;
  std::unique_ptr<TreeSearch> _search;
  std::unique_ptr<NearSearch> _near;
  bool _mayDefer = false; // points inside may be left undecided once their searches cost
  bool _onDemand = false; // they are
  bool _everyInside = false; // every one is, half of them unsearched
  int _insideSearchPairs = InsidePairs;
  int _trialSearches = InsideTrialSearches;
  double _costlyPairs = 0; // per search, on average, in the trial
  double _insideDepth = 0;
  long long _insideSearches = 0, _insidePairs = 0;
  bool _trialRanOut = false; // the last search stopped where the trial's rule chose
  int _cursor = 0;      // the alive marks are those the plain pass saw at this point
  long long _moves = 0; // of the cursor, with the budget below
  long long _maxMoves = 0;
  Vec _normal{};
  // The points of the pairs found last: a point lies between one of them and another
  // point more often than not where the points before it did (along a row of a grid
  // whose points between lie far apart), and that is looked for first.
  std::array<int, Anchors> _anchors;
  // The places of the last pairs found relative to their points: in a grid taken row by
  // row the next point mostly lies between points at the same offsets from it (its
  // neighbours along a row or a column), or between one of them and an anchor.
  std::array<int, Offsets> _offsets;
  // The points kept so far, the one whose look found a pair last first (KeptLook), of
  // those below _keptSeen when they were looked at.
  std::vector<int> _kept;
  int _keptSeen = 0;
  // The looks that mostly do not pay are given up (the rules above).
  int _alongTried = 0, _alongUndecided = 0;
  LookRecord _nearLook, _cornerLook, _keptLook, _shortLook;
  RecentRecord _nearRecent, _firstRecent; // of the last looks among the nearest points, the first anchor's last searches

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
  // Whether point q is undecided below point i.
  bool UndecidedBelow(int q, int i) const { return _undecided[size_t(q)] && q < i; }
  // Whether the moves of the time passed their budget (MovesPerPoint; every point on
  // demand, the budget alone, so that small sets reach its end).
  bool MovesRanOut() const { return _moves > _maxMoves + (_everyInside ? 0 : _search->PairsLooked()); }
  bool AlongWorks(int i) const
  {
    return _alongUndecided < AlongTrialPoints || _alongUndecided * AlongUndecidedShare < _alongTried ||
           i % LookRetryEvery == 0;
  }
  bool CornerAlongWorks(int i) const
  {
    return _cornerLook.Works(i, CornerTrialPoints, CornerKeptShare, LookRetryEvery);
  }
  bool ShortWorks(int i) const
  {
    return _shortLook.Works(i, ShortTrialPoints, ShortDecidedShare, LookRetryEvery);
  }
  bool NearFirst() const
  {
    return _nearLook.tried >= NearTrialPoints && _nearRecent.paid * NearFirstOf >= _nearRecent.tried * NearFirstFound;
  }
  bool NearWorks(int i) const
  {
    return _nearLook.Works(i, NearTrialPoints, NearFoundShare, LookRetryEvery);
  }
  bool KeptWorks(int i) const
  {
    return _keptLook.Works(i, KeptTrialPoints, KeptFoundShare, KeptRetryEvery);
  }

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

  // Whether point i lies between the points at the last pairs' offsets from it, or one
  // of them and an anchor (pairs of living points that are no undecided point below i).
  bool OffsetPair(int i, std::pair<int, int> &pair)
  {
    std::array<int, Offsets> at;
    int count = 0;
    auto usable = [&](int q) { return q >= 0 && q < _m && q != i && _alive[size_t(q)] && !UndecidedBelow(q, i); };
    for (int d : _offsets)
      if (d != 0 && usable(i + d)) at[size_t(count++)] = i + d;
    for (int c = 0; c < count; ++c)
    {
      for (int e = c + 1; e < count; ++e)
        if (Straight(_at[size_t(i)], _at, at[size_t(c)], at[size_t(e)]))
        {
          pair = {at[size_t(c)], at[size_t(e)]};
          return true;
        }
      for (int a : _anchors)
        if (a != at[size_t(c)] && usable(a) && Straight(_at[size_t(i)], _at, a, at[size_t(c)]))
        {
          pair = {a, at[size_t(c)]};
          return true;
        }
    }
    return false;
  }

  // Whether point i lies between the points as far before and after it in the list, for
  // distances around those of the last pairs: in a grid taken row by row, the lines
  // across it (a row on, so many columns aside) are straight, and along a bent one (the
  // side of a cylinder) those of a few columns a row too.
  bool SymmetricPair(int i, std::pair<int, int> &pair)
  {
    for (int o : _offsets)
    {
      const int base = std::abs(o);
      if (base == 0) continue;
      for (int d = std::max(1, base - SymmetricWindow); d <= base + SymmetricWindow; ++d)
      {
        const int p = i - d, k = i + d;
        if (p < 0 || k >= _m || !_alive[size_t(p)] || !_alive[size_t(k)] || UndecidedBelow(p, i) ||
            !Straight(_at[size_t(i)], _at, p, k))
          continue;
        pair = {p, k};
        return true;
      }
    }
    return false;
  }

  // The cheapest looks: a few points tested, no search.
  bool CheapLooks(int i, std::pair<int, int> &pair)
  {
    // First the point as far after i as each anchor is before it: in a grid taken row by
    // row, the partner across a row, a column or a diagonal.
    for (int a : _anchors)
    {
      const int k = 2 * i - a;
      if (a < 0 || k < 0 || k >= _m || k == i || !_alive[size_t(a)] || !_alive[size_t(k)] || UndecidedBelow(a, i) ||
          UndecidedBelow(k, i) || !Straight(_at[size_t(i)], _at, a, k))
        continue;
      pair = {a, k};
      return true;
    }
    return OffsetPair(i, pair);
  }

  // The look along the plane of a hull face the point is a corner of, for such a point
  // that the cheapest looks did not thin, before the searches along the anchors: about
  // half of the hull's corners are kept, and along their faces' planes the look decides
  // them at once, where the anchors' searches that go before it would run out of boxes.
  // False when it does not decide (answer Unsure); alongTried tells Search not to look
  // again.
  bool CornerAlong(int i, std::pair<int, int> &pair, Answer &answer, bool &alongTried)
  {
    alongTried = false;
    if (_planes.empty() || _planeOfCorner[size_t(i)] < 0 || !AlongWorks(i) || !CornerAlongWorks(i)) return false;
    const Vec *n = NearestPlane(i);
    ++_alongTried;
    const int decided = _search->BetweenAlong(i, *n);
    _alongUndecided += decided < 0;
    _cornerLook.Count(decided == 0);
    alongTried = decided < 0;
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

  // The quick looks, which only find pairs: along the anchors, among the nearest points
  // (only with the cursor at the pass's own point: the nearest points' cells know no
  // other time). metUndecided, when given, is set when they met a pair with an undecided
  // point below the point.
  bool QuickLooks(int i, std::pair<int, int> &pair, bool *metUndecided = nullptr, bool nearest = true, bool cheapDone = false)
  {
    if (!cheapDone && CheapLooks(i, pair)) return true;
    auto nearestLook = [&] {
      if (nearest && NearWorks(i))
      {
        ++_nearLook.tried;
        _nearRecent.Try();
        if (_near->Found(i))
        {
          ++_nearLook.paid;
          ++_nearRecent.paid;
          pair = _near->Pair();
          return true;
        }
      }
      if (metUndecided && _near->MetUndecided()) *metUndecided = true;
      return false;
    };
    const bool nearFirst = NearFirst();
    const int nearSlot = nearFirst && _firstRecent.tried >= FirstAnchorTrialPoints &&
                                 _firstRecent.paid * FirstAnchorFoundShare < _firstRecent.tried
                             ? 0
                             : 1;
    for (int slot = 0; slot < Anchors; ++slot)
    {
      if (slot == nearSlot && nearFirst && nearestLook()) return true;
      const int a = _anchors[size_t(slot)];
      if (a < 0) continue;
      if (slot == 0) _firstRecent.Try();
      if (_search->OppositeOf(i, a, AnchorBoxes))
      {
        _firstRecent.paid += slot == 0;
        pair = _search->Pair();
        return true;
      }
      if (metUndecided && (_search->Unsure() || (_undecided[size_t(a)] && a < i))) *metUndecided = true;
    }
    if (nearest && KeptLook(i, pair, metUndecided)) return true;
    if (!nearFirst && nearestLook()) return true;
    if (nearest && SymmetricPair(i, pair)) return true;
    // Last the point after it, alive for sure: in a list taken row by row mostly its
    // neighbour along the row, and the point may lie between it and a living point far
    // behind along the row (where a grid's walls cross).
    if (nearest && i + 1 < _m)
    {
      if (_search->OppositeOf(i, i + 1, AnchorBoxes))
      {
        pair = _search->Pair();
        return true;
      }
      if (metUndecided && _search->Unsure()) *metUndecided = true;
    }
    return false;
  }

  // Whether point i lies between a point kept so far and another living point (the
  // anchors of the last pairs, tried already, left out). A kept point stays alive from
  // its turn on, and every point after i is alive in i's turn, so each is an anchor
  // whatever the time the alive marks show.
  bool KeptLook(int i, std::pair<int, int> &pair, bool *metUndecided)
  {
    if (!KeptWorks(i)) return false;
    for (; _keptSeen < i; ++_keptSeen)
      if (_state[size_t(_keptSeen)] == Kept) _kept.push_back(_keptSeen);
    if (_kept.empty()) return false;
    ++_keptLook.tried;
    int tried = 0, boxes = KeptLookBoxes;
    for (size_t s = 0; s < _kept.size() && tried < KeptAnchors && boxes > 0; ++s)
    {
      const int a = _kept[s];
      if (std::find(_anchors.begin(), _anchors.end(), a) != _anchors.end()) continue;
      ++tried;
      const int budget = std::min(boxes, KeptAnchorBoxes);
      const bool found = _search->OppositeOf(i, a, budget);
      boxes -= budget - std::max(_search->BoxesLeft(), 0);
      if (found)
      {
        ++_keptLook.paid;
        std::rotate(_kept.begin(), _kept.begin() + std::ptrdiff_t(s), _kept.begin() + std::ptrdiff_t(s) + 1);
        pair = _search->Pair();
        return true;
      }
      if (metUndecided && _search->Unsure()) *metUndecided = true;
    }
    return false;
  }

  // The searches that can say "none": along the plane of a face near the point (not for
  // a point deep inside, unless a point near the hull needs it: needed), then the tree
  // two boxes at a time, looking at up to pairs pairs of boxes (-1: no bound); the cursor
  // at i.
  Answer Search(int i, std::pair<int, int> &pair, int pairs = -1, bool alongTried = false, bool needed = false)
  {
    const Vec *n = NearestPlane(i);
    int decided = -1;
    if (n && !alongTried && (needed || !Inside(i)) && AlongWorks(i))
    {
      ++_alongTried;
      decided = _search->BetweenAlong(i, *n);
      _alongUndecided += decided < 0;
    }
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
  // their searches meet; the cursor ends at home. Points thinned go into thinned.
  void Resolve(std::vector<int> list, int home, std::vector<int> &thinned)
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
        DecideAllBelow(home, thinned);
        return;
      }
      MoveTo(p);
      // A point inside that a point near the hull needs mostly lies near the surface
      // itself (under corners of the hull that were thinned), where the look along the
      // plane decides it for a fraction of the tree's search: a noisy closed mesh of
      // 320,000 faces 18.7 G -> 16.5 G instructions.
      const Answer answer = QuickLooks(p, pair, nullptr, false) ? Between : Search(p, pair, -1, false, true);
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
    MoveTo(home);
  }

  // Decides every undecided point below home in order, from which on none is left
  // undecided: each search meets none below it.
  void DecideAllBelow(int home, std::vector<int> &thinned)
  {
    _mayDefer = _onDemand = _everyInside = false;
    std::pair<int, int> pair;
    for (int p = 0; p < home; ++p)
      if (_state[size_t(p)] == Undecided)
      {
        MoveTo(p);
        const Answer answer = QuickLooks(p, pair, nullptr, false) ? Between : Search(p, pair);
        Settle(p, answer);
        if (answer == Between) thinned.push_back(p);
      }
    MoveTo(home);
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
    _anchors.fill(-1);
    _offsets.fill(0);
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
    for (int i = 0; i < _m; ++i)
    {
      MoveTo(i);
      std::pair<int, int> pair;
      bool metUndecided = false;
      // (every point on demand: half of them unsearched, the others by the rule)
      const bool unsearched = _everyInside && i % 2 == 0 && Inside(i);
      Answer answer = Unsure;
      bool alongTried = false;
      if (unsearched)
        ;
      else if (CheapLooks(i, pair))
        answer = Between;
      else if (!CornerAlong(i, pair, answer, alongTried))
        answer = QuickLooks(i, pair, &metUndecided, true, true) ? Between : Unsure;
      // A point inside that met a pair with an undecided point is left undecided at once
      // (its search would most likely meet it again), else after a short search (while
      // that decides enough).
      bool leave = false;
      if (answer == Unsure && _onDemand && Inside(i))
      {
        if (unsearched || metUndecided || !ShortWorks(i))
          leave = true;
        else
        {
          answer = Search(i, pair, _insideSearchPairs);
          _shortLook.Count(answer != Unsure);
          leave = answer == Unsure;
        }
      }
      if (leave)
      {
        LeaveUndecided(i);
        continue;
      }
      while (answer == Unsure)
      {
        answer = Search(i, pair, -1, alongTried);
        alongTried = false;
        if (answer != Unsure || _trialRanOut) break;
        thinned.clear();
        Resolve(_search->UnsurePoints(), i, thinned);
        for (int p : thinned) _near->Remove(p);
      }
      if (answer == Unsure) // the trial's search stopped: the point is inside
      {
        LeaveUndecided(i);
        continue;
      }
      Settle(i, answer);
      if (answer != Between) continue;
      MoveTo(i + 1);
      _near->Remove(i);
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
    MoveTo(_m);
  }

  /// The points of the list at these positions that are undecided are decided.
  void Decide(const std::vector<int> &positions)
  {
    std::vector<int> thinned;
    Resolve(positions, _m, thinned);
  }
  void DecideAll()
  {
    std::vector<int> thinned;
    DecideAllBelow(_m, thinned);
  }

  /// The points thinned (indices into the level, ascending), or those undecided.
  std::vector<int> List(bool undecided) const
  {
    std::vector<int> list;
    for (int i = 0; i < _m; ++i)
      if (_state[size_t(i)] == (undecided ? Undecided : Thinned)) list.push_back(_points[i]);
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
  return _pass->tree ? _pass->tree->List(false) : _pass->byCells;
}

std::vector<int> HullThinning::Undecided() const
{
  return _pass->tree ? _pass->tree->List(true) : std::vector<int>{};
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
