// The passes that bin only the points that may act: see CrowdPasses.hpp.
#include "modellib/tools/weld/CrowdPasses.hpp"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <cmath>
#include <limits>
#include <queue>
#include <unordered_map>
#include <unordered_set>

namespace KorvaneLib::WeldCells
{

namespace
{

/// A point is quiet where no other point lies nearer than the distance times this (the
/// margin covers the rounding of the squared distances the passes compare), nor near
/// enough to share a cell (QuietBox).
constexpr double QuietMargin = 1 + 1e-5;
/// Along an axis, two points share a cell only where they lie closer than the cell's size
/// plus their coordinate's 2^-23 (the cell numbers are the quotient rounded to single
/// precision); twice that, for a margin.
constexpr double QuietBits = 1.0 / 4194304; // 2^-22
/// Below this many cells from the origin, a coordinate's cell numbers are the integers.
constexpr double ExactQuotient = 8388608; // 2^23
/// The points a search for the points within an owner's reach collects at once, and the
/// points it looks at in order before it lists those within reach from the index.
constexpr size_t SearchPoints = 16;
constexpr size_t ScanPoints = 256;
/// A single is alone at a divisor where no other point that may act lies in the 27 cells
/// around its own: where the nearest such point lies farther than the farthest point of
/// those cells (along an axis, two cells and the rounding of the cell numbers, CellBox),
/// with this margin.
constexpr double AloneMargin = 1 + 1e-6;
/// The singles alone at a divisor that the passes stay at are kept while the points that
/// came to bin since the last pass at it are fewer than this many times the singles and
/// AloneLanded (looking around where each came costs a few lookups; finding the singles
/// alone, a few dozen a single).
constexpr size_t AloneLandedPerSingle = 8;
constexpr size_t AloneLanded = 64;
/// The singles that moved or came since their index was made, at most, before it is made
/// again.
constexpr size_t SinglesOffIndex = 256;

/// A k-d tree of places and their positions (KdTree), searched by box and by reach.
class PlaceTree : public KdTree
{
public:
  /// Whether a place other than except lies in the box lo..hi (bounds included) or nearer
  /// to o than the square root of near2 (exactly, in double precision).
  bool AnyNear(const Vector3P &o, double near2, const double *lo, const double *hi, int except) const
  {
    auto prune = [&](const KdNode &node) { return !Meets(node, lo, hi) && Below(o, node) >= near2; };
    auto found = [&](const Item &item) {
      return item.place != except && (Inside(item.at, lo, hi) || ExactDist2(item.at, o) < near2);
    };
    return !_items.empty() && Walk(0, prune, found);
  }
  /// Whether a place lies in the box lo..hi (bounds included) and nearer to o than the
  /// square root of near2 (exactly, in double precision).
  bool AnyWithin(const Vector3P &o, double near2, const double *lo, const double *hi) const
  {
    auto prune = [&](const KdNode &node) { return !Meets(node, lo, hi) || Below(o, node) >= near2; };
    auto found = [&](const Item &item) { return Inside(item.at, lo, hi) && ExactDist2(item.at, o) < near2; };
    return !_items.empty() && Walk(0, prune, found);
  }
  /// The places in the box lo..hi (bounds included), added to out.
  void Collect(const double *lo, const double *hi, std::vector<int> &out) const
  {
    auto prune = [&](const KdNode &node) { return !Meets(node, lo, hi); };
    auto add = [&](const Item &item) {
      if (Inside(item.at, lo, hi)) out.push_back(item.place);
      return false;
    };
    if (!_items.empty()) Walk(0, prune, add);
  }
  /// Calls visit(place, at) for the places in the box lo..hi whose squared distance from
  /// o may lie below reach2 (and some beyond). steps grows by the nodes looked at.
  template <class Visit>
  void Within(const Vector3P &o, double reach2, const double *lo, const double *hi, Visit visit,
              double &steps) const
  {
    auto prune = [&](const KdNode &node) {
      ++steps;
      return Below(o, node) >= reach2 || !Meets(node, lo, hi);
    };
    auto each = [&](const Item &item) {
      visit(item.place, item.at);
      return false;
    };
    if (!_items.empty()) Walk(0, prune, each);
  }
  /// The place in the box lo..hi that accept takes (accept(place, d2): its squared
  /// distance from o as the passes measure it, in d2) whose squared distance from o is the
  /// least below reach2, the earliest among equal ones, its distance in d2; -1 for none.
  template <class Accept>
  int Nearest(const Vector3P &o, double reach2, const double *lo, const double *hi, Accept accept, double &d2,
              double &steps) const
  {
    return NearestItem(
      o, reach2, [&](int n) { return !Meets(_nodes[size_t(n)], lo, hi); },
      [&](const Item &item, double &d) {
        ++steps;
        return accept(item.place, d);
      },
      d2, steps);
  }

  /// The item that accept(place) takes nearest to o (exactly) below the square root of
  /// d2, its squared distance in d2; -1 (d2 as it was) for none.
  template <class Accept>
  int Nearest2(const Vector3P &o, double &d2, Accept accept) const
  {
    double steps = 0;
    return NearestItem(o, d2, [](int) { return false; },
                       [&](const Item &item, double &d) {
                         if (!accept(item.place)) return false;
                         d = ExactDist2(item.at, o);
                         return true;
                       },
                       d2, steps);
  }

private:
  static bool Meets(const KdNode &node, const double *lo, const double *hi)
  {
    for (int c = 0; c < 3; ++c)
      if (double(node.hi[c]) < lo[c] || double(node.lo[c]) > hi[c]) return false;
    return true;
  }
  static bool Inside(const Vector3P &at, const double *lo, const double *hi)
  {
    for (int c = 0; c < 3; ++c)
      if (double(at[c]) < lo[c] || double(at[c]) > hi[c]) return false;
    return true;
  }
};

/// A k-d tree of the singles (PlaceTree) whose nodes know the largest squared distance
/// (near2, per place) within which a point that comes may be the nearest to a single under
/// them: a point that comes passes over the nodes it lies beyond.
class SinglesTree : public PlaceTree
{
public:
  /// The tree of the items (places below places) anew, each node's largest near2 0.
  void Build(std::vector<Item> items, size_t places)
  {
    PlaceTree::Build(std::move(items));
    _most.assign(_nodes.size(), 0);
    _parent.assign(_nodes.size(), -1);
    _leafOf.assign(places, -1);
    for (size_t n = 0; n < _nodes.size(); ++n)
    {
      const KdNode &node = _nodes[n];
      if (node.left >= 0) _parent[size_t(node.left)] = _parent[size_t(node.right)] = int(n);
      else
        for (int k = node.begin; k < node.end; ++k) _leafOf[size_t(_items[size_t(k)].place)] = int(n);
    }
  }
  /// The place's near2 grew to near2: its nodes' largest with it.
  void Raise(int place, double near2)
  {
    for (int n = _leafOf[size_t(place)]; n >= 0 && _most[size_t(n)] < near2; n = _parent[size_t(n)])
      _most[size_t(n)] = near2;
  }
  /// Calls visit(place) for the places that keep(place) takes to which o may lie no
  /// farther than their near2 (and some others), which visit may lower; a near2 that grows
  /// is raised (Raise). The nodes looked at learn their largest near2 anew (of the places
  /// that keep takes: a place it passes over never comes back).
  template <class Keep, class Visit>
  void Near(const Vector3P &o, const std::vector<double> &near2, Keep keep, Visit visit)
  {
    if (!_items.empty()) Near(0, o, near2, keep, visit);
  }

  /// Adds to out the places that keep(place) takes to which a point in the box lo..hi
  /// may lie no farther than their near2 (exactly, with a margin for the rounding).
  template <class Keep>
  void Reaching(const double *lo, const double *hi, const std::vector<double> &near2, Keep keep,
                std::vector<int> &out) const
  {
    auto below = [&](const Vector3P &a, const Vector3P &b) {
      double sum = 0;
      for (int c = 0; c < 3; ++c)
      {
        const double gap = std::max(std::max(lo[c] - double(b[c]), double(a[c]) - hi[c]), 0.0);
        sum += gap * gap;
      }
      return sum * (1 - 1e-9);
    };
    auto prune = [&](const KdNode &node) { return below(node.lo, node.hi) > _most[size_t(&node - _nodes.data())]; };
    auto each = [&](const Item &item) {
      if (keep(item.place) && below(item.at, item.at) <= near2[size_t(item.place)]) out.push_back(item.place);
      return false;
    };
    if (!_items.empty()) Walk(0, prune, each);
  }

private:
  template <class Keep, class Visit>
  double Near(int n, const Vector3P &o, const std::vector<double> &near2, Keep &keep, Visit &visit)
  {
    const KdNode &node = _nodes[size_t(n)];
    double &most = _most[size_t(n)];
    if (Below(o, node) > most) return most;
    if (node.left >= 0)
    {
      const double left = Near(node.left, o, near2, keep, visit);
      most = std::max(left, Near(node.right, o, near2, keep, visit));
      return most;
    }
    most = 0;
    for (int k = node.begin; k < node.end; ++k)
    {
      const int place = _items[size_t(k)].place;
      if (!keep(place)) continue;
      visit(place);
      most = std::max(most, near2[size_t(place)]);
    }
    return most;
  }

  std::vector<double> _most;
  std::vector<int> _parent, _leafOf; // per node; per place (-1: none)
};

/// A cell of the singles at a size (FindAlone): their count, the first (the others linked
/// in a list of their own), whether it is a crowd's.
struct SinglesCell
{
  CellKey key;
  int count = 0, first = -1;
  bool crowd = false;

  static CellKey KeyOf(const SinglesCell &c) { return c.key; }
};

/// What a place is to the sorting.
enum class Kind : uint8_t
{
  Gone, // welded away, or not its own when sorted
  Quiet,
  Crowd,
  Single // binned one by one
};

} // namespace

struct CrowdPasses::State
{
  const ObjectData &level;
  const std::vector<int> &taking;
  const std::vector<int> &rep;
  const double distance, dist2;

  int lo = 1, hi = 1;
  int live = 0, liveSorted = 0;
  std::vector<Kind> kind;     // per place
  std::vector<int> crowdOf;   // per place: its crowd (Crowd)
  std::vector<uint8_t> loose; // per place: moved since the index was built (Crowd)

  struct Crowd
  {
    CellKey key;
    std::vector<int> points{}; // rising places; some gone or moved away
    size_t next = 0;         // where this pass's search for the first point goes on
    int stale = 0;
    bool apart = false; // no other crowd lies around it
    // the box of its points that moved since the index was made, where they are now
    bool loose = false;
    Vector3P looseLo{}, looseHi{};
    // the singles of the index whose near2 reaches into its cell (Reaching), as they were
    // at singlesEpoch reaching (none: never)
    std::vector<int> reaching{};
    uint64_t reachingAt = UINT64_MAX;
  };
  std::vector<Crowd> crowds;
  std::unordered_map<CellKey, int, CellKeyHash> crowdByKey;
  std::unordered_set<CellKey, CellKeyHash> aroundCrowds; // the cells in and around the crowds
  int crowdPoints = 0, crowdGone = 0; // the crowd's points when sorted; those welded away or gone out since
  PlaceTree crowdTree, quietTree;
  std::vector<int> looseCrowds; // the crowds with points that moved since the index was made
  std::vector<int> moved; // the crowd's points out of the index, rising
  // The crowd's points listed in rising order with their positions (kept as they move)
  // and crowds (-1 for one gone since), and where each place stands in that list.
  struct Entry
  {
    int place;
    int crowd;
    Vector3P at;
  };
  std::vector<Entry> entries;
  std::vector<int> entryOf;
  int quiet = 0;
  std::vector<int> singles, added; // rising places (some gone or no longer single); new ones
  int singlesGone = 0;
  // A pass's searches for the points within an owner's reach (kept from pass to pass for
  // their room): what a stretch of places held, the next of them, the stretch's end
  // (exclusive), how far the next stretch reaches at least.
  struct Search
  {
    std::vector<std::pair<int, double>> found;
    size_t next = 0;
    int end = 0;
    uint32_t version = 0;
  };
  std::vector<Search> searches;
  std::vector<int> searchOf; // per cell of the pass: its search, -1 for none
  std::unordered_set<CellKey, CellKeyHash> singleCells; // the cells of the singles in a pass
  // The singles alone at a divisor: per single, the squared distance (exactly) within
  // which no other point that may act lies (no more than the nearest: the least that
  // leaves it alone from the same divisor) and the divisor from which on it is alone
  // (AloneFrom; beyond WeldMaxCellDivisor for none). A point that comes to bin (a weld's
  // owner where it lands, a quiet point that is quiet no longer) within it measures the
  // single again; a point that goes leaves it as it was, but where its nearest point went
  // or moved, or it moved itself, the single is measured again before it is binned
  // (Remeasure). The singles in an index, but for those that moved or came since it was
  // made (offIndex), which are looked at one by one.
  std::vector<double> near2;
  std::vector<uint8_t> aloneFrom, offIndex;
  uint64_t singlesEpoch = 0; // grows where the index's singles reach farther (a near2 rose, the index anew)
  // Where the passes stay at a divisor (crowds whose points are cells apart at the largest
  // sizes), the singles alone there by a count of the cells around them, as the measures
  // cannot tell: no other point in their cell, and none within reach in the 27 cells
  // around it. Per place a bit for each divisor t (t - 1), and each divisor's singles by
  // cell. Where points came to bin since (a weld's owner where it lands, a quiet point
  // that is quiet no longer) is logged, and a divisor's singles around those places are
  // alone no longer when the passes come back to it.
  struct Alone
  {
    bool held = false;
    size_t upTo = 0; // the entries of the log looked at
    std::unordered_map<CellKey, int, CellKeyHash> byKey;
  };
  struct Landed
  {
    int place;
    Vector3P at;
  };
  std::vector<Landed> landed; // the log, from entry landedFrom on
  size_t landedFrom = 0;
  std::vector<int> nextInCell; // per place (FindAlone)
  std::vector<Alone> alones = std::vector<Alone>(WeldMaxCellDivisor + 1);
  std::vector<uint64_t> alone;
  int lastDivisor = 0; // the divisor of the last pass
  std::vector<int> nearestOf;
  std::vector<uint32_t> movesOf, nearestMoves;
  std::vector<uint8_t> waiting, waits, waitFor; // (Remeasure)
  SinglesTree singlesTree;
  std::vector<int> singlesOff;
  double steps = 0;
  double binSize = 0; // the cell size of the pass
  size_t scanPoints = ScanPoints; // (forced: fewer in every other pass, so that the lists serve too)
  bool forced = false;
  const bool everySingle; // (no single is measured, none is quiet)

  State(const ObjectData &l, const std::vector<int> &t, const std::vector<int> &r, double d, double d2, bool every)
    : level(l), taking(t), rep(r), distance(d), dist2(d2), everySingle(every)
  {
  }

  Vector3P At(int place) const { return level.Point(taking[size_t(place)]).Position(); }
  int32_t FlagsOf(int place) const { return level.Point(taking[size_t(place)]).flags; }
  bool Live(int place) const { return rep[size_t(place)] == place; }
  /// Whether the place is still its own and a single, or a point of crowd c.
  bool IsSingle(int place) const { return Live(place) && kind[size_t(place)] == Kind::Single; }
  bool InCrowd(int place, int c) const
  {
    return Live(place) && kind[size_t(place)] == Kind::Crowd && crowdOf[size_t(place)] == c;
  }

  /// The cell of place k where it is the same at every size of the range, else none.
  bool CoreKey(int k, CellKey &key) const
  {
    const Vector3P at = At(k);
    key = CellKeyOf(FlagsOf(k), at, distance / hi);
    return key == CellKeyOf(FlagsOf(k), at, distance / lo);
  }

  /// The box around a quiet point (around) that holds every point that could share its
  /// cell at a size of the range: along each axis, the largest size with a margin; where
  /// the cells number the quotient rounded to single precision (beyond 2^23 cells from
  /// the origin at the smallest size), the width of a cell at the largest size twice over
  /// and the coordinate's 2^-22 (a cell there is as wide as the quotient's last bit). Or
  /// (!around) the box around a position that holds every quiet point whose box holds the
  /// position, or that lies nearer to it than the distance (with the margin).
  void QuietBox(const Vector3P &at, bool around, double *boxLo, double *boxHi) const
  {
    const double largest = distance / lo;
    for (int c = 0; c < 3; ++c)
    {
      const double x = std::fabs(double(at[c]));
      const double exact = ExactQuotient * (distance / hi); // (the cells number the quotient below it)
      double half = largest * QuietMargin;
      if (!around)
      {
        // the quiet points near enough to take it into their boxes lie within the cells
        // numbered exactly, whose boxes are no wider than the distance, or beyond them
        half = std::max(distance, largest) * QuietMargin;
        if (x + 4 * largest + x * 2 * QuietBits >= exact * (1 - 4 * QuietBits))
          half = std::max(half, 4 * largest + x * 2 * QuietBits);
      }
      else if (x >= exact)
        half = std::max(half, 2 * largest + x * QuietBits);
      boxLo[c] = double(at[c]) - half;
      boxHi[c] = double(at[c]) + half;
    }
  }
  /// The box that holds every point whose cell at the size lies within cells of the key's
  /// (0: the cell itself, 1: the 27 cells around it). Along an axis, a cell numbers the
  /// quotient rounded to single precision (as wide as its last bit beyond 2^23 cells from
  /// the origin), and the division rounds: the box has a margin for both; the cells past
  /// the numbers that are the quotient itself (CellKeyOf) are not bounded.
  static void CellBox(const CellKey &key, double size, int cells, double *boxLo, double *boxHi)
  {
    const int64_t at[3] = {key.ix, key.iy, key.iz};
    for (int c = 0; c < 3; ++c)
    {
      boxLo[c] = -std::numeric_limits<double>::infinity();
      boxHi[c] = std::numeric_limits<double>::infinity();
      if (at[c] <= -GridCells::WeldExactCells / 2 || at[c] >= GridCells::WeldExactCells / 2) continue;
      const double i = double(at[c]), bits = std::fabs(i) * QuietBits;
      const double a = (i - cells - bits) * size, b = (i + 1 + cells + bits) * size;
      boxLo[c] = a - std::fabs(a) * 1e-9;
      boxHi[c] = b + std::fabs(b) * 1e-9;
    }
  }

  /// The squared distance within which no point may lie from a quiet one (exactly): the
  /// distance, with the margin.
  double QuietReach2() const
  {
    return (distance * QuietMargin) * (distance * QuietMargin);
  }

  bool Sort(int lowest, int highest, int least, bool force)
  {
    forced = force;
    // Sorted again for the same range, the quiet points are still quiet (a weld that comes
    // near one makes it a single).
    const bool again = lowest == lo && highest == hi && !kind.empty();
    const size_t count = taking.size();
    std::vector<uint8_t> wasQuiet;
    if (again)
    {
      wasQuiet.resize(count);
      for (size_t k = 0; k < count; ++k) wasQuiet[k] = kind[k] == Kind::Quiet;
    }
    lo = lowest;
    hi = highest;
    kind.assign(count, Kind::Gone);
    alone.resize(count, 0);
    crowdOf.assign(count, -1);
    loose.assign(count, 0);
    crowds.clear();
    crowdByKey.clear();
    moved.clear();
    looseCrowds.clear();
    singles.clear();
    added.clear();
    live = quiet = crowdPoints = crowdGone = singlesGone = 0;

    // the crowds first (their points share cells, so none is quiet): where they hold too
    // few of the points, or are too many, nothing more is sorted
    std::vector<PlaceTree::Item> all;
    for (int k = 0; k < int(count); ++k)
      if (Live(k)) all.push_back({k, At(k)});
    live = liveSorted = int(all.size());
    std::vector<std::pair<bool, CellKey>> cores(all.size());
    std::unordered_map<CellKey, int, CellKeyHash> inCore;
    for (size_t i = 0; i < all.size(); ++i)
    {
      cores[i].first = CoreKey(all[i].place, cores[i].second);
      if (cores[i].first) ++inCore[cores[i].second];
    }
    std::vector<PlaceTree::Item> crowdItems;
    for (size_t i = 0; i < all.size(); ++i)
    {
      if (!cores[i].first || inCore[cores[i].second] < least) continue;
      const int k = all[i].place;
      auto [found, isNew] = crowdByKey.try_emplace(cores[i].second, int(crowds.size()));
      if (isNew) crowds.push_back(Crowd{.key = cores[i].second});
      crowds[size_t(found->second)].points.push_back(k);
      kind[size_t(k)] = Kind::Crowd;
      crowdOf[size_t(k)] = found->second;
      crowdItems.push_back(all[i]);
      ++crowdPoints;
    }
    if (!force && (crowdPoints < CrowdCellPoints || 128 * crowds.size() > size_t(live))) return false;
    // (the points near a point that is not a crowd's: the crowds' and the others')
    crowdTree.Build(std::move(crowdItems));
    PlaceTree others;
    if (!everySingle)
    {
      std::vector<PlaceTree::Item> items;
      for (const PlaceTree::Item &item : all)
        if (kind[size_t(item.place)] != Kind::Crowd) items.push_back(item);
      others.Build(std::move(items));
    }
    std::vector<PlaceTree::Item> quietItems;
    for (const PlaceTree::Item &item : all)
    {
      if (kind[size_t(item.place)] == Kind::Crowd) continue;
      double boxLo[3], boxHi[3];
      QuietBox(item.at, true, boxLo, boxHi);
      if (!everySingle &&
          ((again && wasQuiet[size_t(item.place)]) ||
           (!others.AnyNear(item.at, QuietReach2(), boxLo, boxHi, item.place) &&
            !crowdTree.AnyNear(item.at, QuietReach2(), boxLo, boxHi, item.place))))
      {
        kind[size_t(item.place)] = Kind::Quiet;
        quietItems.push_back(item);
        ++quiet;
      }
      else
      {
        kind[size_t(item.place)] = Kind::Single;
        singles.push_back(item.place);
      }
    }
    others = PlaceTree();
    // (quiet points cost the passes nothing: the crowds are weighed against the others)
    if (!force && (everySingle ? 4 * crowdPoints < live
                               : 2 * singles.size() > size_t(live) || 4 * crowdPoints < live - quiet))
      return false;
    aroundCrowds.clear();
    for (const Crowd &crowd : crowds)
      for (const int *o : NeighbourOffsets) aroundCrowds.insert(NeighbourKey(crowd.key, o));
    for (Crowd &crowd : crowds)
    {
      crowd.apart = true;
      for (const Crowd &other : crowds)
        if (&other != &crowd && NearCells(other.key, crowd.key)) crowd.apart = false;
    }
    // (crowds alone among empty cells, and nothing else but quiet points: the passes that
    // revisit what changed find each crowd's partner at once, and need no sorting)
    bool apart = singles.empty();
    for (const Crowd &crowd : crowds) apart = apart && crowd.apart;
    if (!force && apart) return false;
    ListCrowds();
    quietTree.Build(std::move(quietItems));
    if (everySingle) return true;
    IndexSingles(true);
    for (int t = 1; t <= WeldMaxCellDivisor; ++t)
      std::erase_if(alones[size_t(t)].byKey, [&](const auto &entry) {
        if (kind[size_t(entry.second)] == Kind::Single) return false;
        alone[size_t(entry.second)] &= ~(uint64_t(1) << (t - 1));
        return true;
      });
    return true;
  }

  /// Whether a cell of the key lies in or around a crowd.
  bool NearCrowd(const CellKey &key) const
  {
    return aroundCrowds.count(key) > 0;
  }

  /// The first point of crowd c after place after, INT_MAX for none.
  int NextOf(int c, int after)
  {
    Crowd &crowd = crowds[size_t(c)];
    while (crowd.next < crowd.points.size())
    {
      const int p = crowd.points[crowd.next];
      ++steps;
      if (p > after && InCrowd(p, c)) return p;
      ++crowd.next;
    }
    return INT_MAX;
  }

  /// The points of the crowds after place after that lie around the cell and within the
  /// reach of its owner (nearer than the distance and than its partner), in rising order
  /// with their distances from the owner, in out; returns the place up to which (exclusive)
  /// out holds every such point, INT_MAX for all. The points that follow are looked at in
  /// order, up to count of them found or ScanPoints looked at (a reach that holds many);
  /// where those hold none, every point within the reach is listed from the index (a
  /// reach that holds few: it only shrinks in a pass, so the list serves the rest of it).
  int Collect(const BinnedCells::Cell &cell, int after, size_t count, std::vector<std::pair<int, double>> &out)
  {
    out.clear();
    const CellKey key = cell.cell.Key();
    const double reach2 = std::min(dist2, cell.cell.partnerDist2);
    // (most points lie well beyond the reach: their exact distance tells)
    auto takeAt = [&](int place, int crowd, const Vector3P &at) {
      if (WeldDist2Above(ExactDist2(cell.at, at)) >= reach2) return;
      if (crowd < 0 || !NearCells(crowds[size_t(crowd)].key, key)) return;
      const double d2 = WeldDist2(cell.at, at);
      if (d2 < reach2) out.push_back({place, d2});
    };
    auto take = [&](const Entry &e) { takeAt(e.place, e.crowd, e.at); };
    const size_t first = size_t(std::upper_bound(entries.begin(), entries.end(), after,
                                                 [](int p, const Entry &e) { return p < e.place; }) -
                                entries.begin());
    const size_t stop = std::min(entries.size(), first + scanPoints);
    size_t k = first;
    while (k < stop && out.size() < count) take(entries[k++]);
    steps += double(k - first) / 8; // (a look at a place in a list)
    if (k == entries.size()) return INT_MAX;
    if (!out.empty()) return entries[k - 1].place + 1;
    double boxLo[3], boxHi[3];
    CellBox(key, binSize, 1, boxLo, boxHi);
    // (a point of the index that did not move lies where the index has it, in the crowd it
    // was listed with while it is a crowd's: its entry, far off in the list, is not needed)
    crowdTree.Within(cell.at, reach2, boxLo, boxHi,
                     [&](int p, const Vector3P &at) {
                       if (p > after && !loose[size_t(p)])
                         takeAt(p, kind[size_t(p)] == Kind::Crowd ? crowdOf[size_t(p)] : -1, at);
                     },
                     steps);
    for (auto p = std::upper_bound(moved.begin(), moved.end(), after); p != moved.end(); ++p)
      if (loose[size_t(*p)]) take(entries[size_t(entryOf[size_t(*p)])]);
    steps += double(out.size());
    std::sort(out.begin(), out.end());
    return INT_MAX;
  }

  /// A point of crowd c moved to the position (its box of loose points grows).
  void Loosened(int c, const Vector3P &at)
  {
    Crowd &crowd = crowds[size_t(c)];
    if (crowd.loose) UpdateMinMax(crowd.looseLo, crowd.looseHi, at);
    else
    {
      crowd.loose = true;
      crowd.looseLo = crowd.looseHi = at;
      looseCrowds.push_back(c);
    }
  }
  void ClearLoose()
  {
    for (int c : looseCrowds) crowds[size_t(c)].loose = false;
    looseCrowds.clear();
  }
  /// Whether a crowd's point may lie within the reach (dist2) of an owner at the position
  /// in a cell of the key (among the 27 cells around it): the index's points in those cells
  /// (with a margin for the rounding of the distances the passes compare), and the boxes
  /// of the points that moved since.
  bool CrowdWithin(const CellKey &key, const Vector3P &at) const
  {
    for (int c : looseCrowds)
    {
      const Crowd &crowd = crowds[size_t(c)];
      if (NearCells(crowd.key, key) && WeldDist2Below(at, crowd.looseLo, crowd.looseHi) < dist2) return true;
    }
    // (the exact distances whose WeldDist2Above lies below the reach)
    const double reach2 = (dist2 + 4e-38) / (1 - 1e-6);
    double boxLo[3], boxHi[3];
    CellBox(key, binSize, 1, boxLo, boxHi);
    return crowdTree.AnyWithin(at, reach2, boxLo, boxHi);
  }

  /// Lists the crowds' points anew (entries).
  void ListCrowds()
  {
    entries.clear();
    for (size_t c = 0; c < crowds.size(); ++c)
      for (int p : crowds[c].points)
        if (InCrowd(p, int(c)))
          entries.push_back({p, int(c), At(p)});
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.place < b.place; });
    entries.erase(std::unique(entries.begin(), entries.end(),
                              [](const Entry &a, const Entry &b) { return a.place == b.place; }),
                  entries.end());
    entryOf.assign(taking.size(), -1);
    for (size_t k = 0; k < entries.size(); ++k) entryOf[size_t(entries[k].place)] = int(k);
  }

  /// Measures place p, a single, where it is: the nearest other point that may act (a
  /// crowd's or a single; a quiet point is alone wherever it is), exactly.
  void Measure(int p)
  {
    const Vector3P at = At(p);
    // (no farther than where it is alone at every divisor; the indexes hold the points
    // that moved where they were: they are looked at one by one)
    double d2 = 2 * Reaches2(at, 1, 2);
    int nearest = singlesTree.Nearest2(at, d2, [&](int r) { return r != p && IsSingle(r) && !offIndex[size_t(r)]; });
    if (const int crowd = crowdTree.Nearest2(at, d2, [&](int r) {
          return r != p && Live(r) && kind[size_t(r)] == Kind::Crowd && !loose[size_t(r)];
        });
        crowd >= 0)
      nearest = crowd;
    auto nearer = [&](int r) {
      if (const double d = ExactDist2(At(r), at); d < d2) d2 = d, nearest = r;
    };
    for (int r : moved)
      if (r != p && loose[size_t(r)] && Live(r) && kind[size_t(r)] == Kind::Crowd) nearer(r);
    for (int r : singlesOff)
      if (r != p && IsSingle(r)) nearer(r);
    Measure(p, d2, nearest);
  }
  /// Whether the nearest point of place p, a single, has gone or moved since it was measured.
  bool Unmeasured(int p) const
  {
    const int nearest = nearestOf[size_t(p)];
    return nearest >= 0 && (!Live(nearest) || movesOf[size_t(nearest)] != nearestMoves[size_t(p)]);
  }
  /// The square of how far from a point at the position the cells within cells of its own
  /// reach at divisor t (AloneFrom), with the margin.
  double Reaches2(const Vector3P &at, int t, int cells) const
  {
    const double size = distance / t;
    double sum = 0;
    for (int c = 0; c < 3; ++c)
    {
      const double side = (cells * size + 2 * (std::fabs(double(at[c])) + size) * QuietBits) * AloneMargin;
      sum += side * side;
    }
    return sum * AloneMargin;
  }
  /// The divisor from which on place p, whose nearest other point that may act lies no
  /// nearer than the square root of d2, is alone: no other point in its cell, and none
  /// within reach (the distance, with the margin of quiet points) in the 27 cells around
  /// it, or none there at all. At cells of the size s, a cell reaches along each axis no
  /// farther from a point in it than one cell and the rounding of the cell numbers
  /// (CellBox: 2^-22 of the coordinate's cell number a side), the 27 cells around it two;
  /// where the numbers are not the integers at the smallest size, never.
  int AloneFrom(int p, double d2) const
  {
    const Vector3P at = At(p);
    const double smallest = distance / WeldMaxCellDivisor;
    for (int c = 0; c < 3; ++c)
      if (!(std::fabs(double(at[c])) < smallest * (GridCells::WeldExactCells / 4))) return WeldMaxCellDivisor + 1;
    const bool beyondReach = d2 >= QuietReach2();
    auto alone = [&](int t) { return Reaches2(at, t, 2) < d2 || (beyondReach && Reaches2(at, t, 1) < d2); };
    // (the cells shrink as the divisor grows: the least divisor that leaves it alone)
    int low = 1, high = WeldMaxCellDivisor + 1;
    while (low < high)
    {
      const int middle = (low + high) / 2;
      if (alone(middle)) high = middle;
      else low = middle + 1;
    }
    return low;
  }
  /// Place p, a single, lies d2 (squared) from its nearest point, place nearest (-1: none).
  /// What it keeps of the distance is the least that leaves it alone from the same divisor
  /// (0 where it is alone at none): a point that comes no nearer changes nothing.
  void Measure(int p, double d2, int nearest)
  {
    const Vector3P at = At(p);
    const int from = AloneFrom(p, d2);
    double least = 0;
    if (from <= WeldMaxCellDivisor)
    {
      least = Reaches2(at, from, 2);
      if (d2 >= QuietReach2()) least = std::min(least, std::max(QuietReach2(), Reaches2(at, from, 1)));
      least = std::min(least, d2);
    }
    // (where it grows, the index of the singles follows)
    if (least > near2[size_t(p)] && !offIndex[size_t(p)])
    {
      singlesTree.Raise(p, least);
      ++singlesEpoch;
    }
    near2[size_t(p)] = least;
    aloneFrom[size_t(p)] = uint8_t(from);
    nearestOf[size_t(p)] = nearest;
    nearestMoves[size_t(p)] = nearest >= 0 ? movesOf[size_t(nearest)] : 0;
  }
  /// The singles (their index anew where all is new or where many are off it).
  void IndexSingles(bool all)
  {
    if (!all && singlesOff.size() <= SinglesOffIndex) return;
    const size_t count = taking.size();
    near2.resize(count, 0);
    aloneFrom.resize(count, WeldMaxCellDivisor + 1);
    nearestOf.resize(count, -1);
    nearestMoves.resize(count, 0);
    movesOf.resize(count, 0);
    waiting.resize(count, 0);
    waits.resize(count, 0);
    waitFor.resize(count, 1);
    offIndex.assign(count, 0);
    singlesOff.clear();
    std::vector<PlaceTree::Item> items;
    for (int p : singles)
      if (IsSingle(p)) items.push_back({p, At(p)});
    for (int p : added)
      if (IsSingle(p)) items.push_back({p, At(p)});
    singlesTree.Build(std::move(items), count);
    ++singlesEpoch;
    // (the singles sorted anew are measured when first they are binned)
    if (all)
      for (int p : singles)
        if (IsSingle(p))
        {
          Measure(p, 0, -1);
          waiting[size_t(p)] = 1;
          waits[size_t(p)] = 0;
          waitFor[size_t(p)] = 1;
        }
    for (int p : singles)
      if (IsSingle(p) && near2[size_t(p)] > 0) singlesTree.Raise(p, near2[size_t(p)]);
  }
  /// A place came to bin where it is: the singles it lies no farther from than what they
  /// keep of their distance (Measure) are measured by it. A crowd's point lands in its
  /// crowd's cell (at the finest cells of the range), where the crowd's owners land pass
  /// after pass: the singles that such a point may come near are kept for the crowd, until
  /// a near2 rises.
  void Came(int place)
  {
    const Vector3P at = At(place);
    auto nearer = [&](int r) {
      if (r == place || !IsSingle(r)) return;
      const double d2 = ExactDist2(At(r), at);
      if (d2 <= near2[size_t(r)]) Measure(r, d2, place);
    };
    auto inIndex = [&](int r) { return IsSingle(r) && !offIndex[size_t(r)]; };
    if (kind[size_t(place)] == Kind::Crowd)
    {
      Crowd &crowd = crowds[size_t(crowdOf[size_t(place)])];
      if (crowd.reachingAt != singlesEpoch)
      {
        double boxLo[3], boxHi[3];
        CellBox(crowd.key, distance / hi, 0, boxLo, boxHi);
        crowd.reaching.clear();
        singlesTree.Reaching(boxLo, boxHi, near2, inIndex, crowd.reaching);
        crowd.reachingAt = singlesEpoch;
      }
      // (Measure lowers near2 alone: what reached stays a superset)
      for (int r : crowd.reaching)
        if (inIndex(r)) nearer(r);
    }
    else
      singlesTree.Near(at, near2, inIndex, nearer);
    for (int r : singlesOff) nearer(r);
  }
  /// Place p, a single, moved or came: alone nowhere until it is measured where it is
  /// (Remeasure), and the singles around it measured again.
  void SingleCame(int p)
  {
    if (!offIndex[size_t(p)])
    {
      offIndex[size_t(p)] = 1;
      singlesOff.push_back(p);
    }
    Measure(p, 0, -1);
    waiting[size_t(p)] = 1;
    Came(p);
  }
  /// Place p, a single about to be binned, is measured again where what it was measured by
  /// no longer holds (it moved, or its nearest point went or moved): after some passes
  /// binned, as many again each time it stays not alone (a single that keeps welding, or
  /// whose nearest point does, is measured seldom).
  void Remeasure(int p, int t)
  {
    if (!waiting[size_t(p)] && !Unmeasured(p)) return;
    if (++waits[size_t(p)] < waitFor[size_t(p)]) return;
    Measure(p);
    waiting[size_t(p)] = 0;
    waits[size_t(p)] = 0;
    waitFor[size_t(p)] = t < aloneFrom[size_t(p)] ? uint8_t(std::min(2 * waitFor[size_t(p)], 64)) : 1;
  }

  // Singles alone at one divisor by a count of the cells: no other point in their cell,
  // and none but quiet ones within reach in the 27 cells around it (with the margin of
  // quiet points), among those their measures leave binned there. Such a point owns its
  // cell, is no owner's partner and has none: nothing happens around it, so it is
  // counted, not binned, while the passes come back to the divisor. A weld that brings a
  // point near it, or a quiet point near it that is quiet no longer, ends it.
  void FindAlone(int t, double size)
  {
    Alone &set = alones[size_t(t)];
    set.held = true;
    // the cells of the singles (their count, the first, the others linked through
    // nextInCell) and of the crowds; the crowds' points that moved, where they are now
    using Cell = SinglesCell;
    std::vector<Cell> cellsAt;
    OpenTable<CellSlot, CellTableTraits<Cell, SinglesCell::KeyOf>> slots(64);
    slots.GetTraits().cells = &cellsAt;
    slots.Reserve(singles.size() + crowds.size());
    cellsAt.reserve(singles.size() + crowds.size());
    const KeyedMix &mix = slots.GetTraits().mix;
    auto cellOf = [&](const CellKey &key) -> Cell & {
      const uint64_t hash = CellHash(mix, key);
      if (const CellSlot *slot = slots.Find(key, hash)) return cellsAt[size_t(slot->cell)];
      slots.Add(key, hash).cell = int32_t(cellsAt.size());
      return cellsAt.emplace_back(Cell{key});
    };
    auto find = [&](const CellKey &key) -> const Cell * {
      const CellSlot *slot = slots.Find(key, CellHash(mix, key));
      return slot ? &cellsAt[size_t(slot->cell)] : nullptr;
    };
    nextInCell.resize(taking.size());
    for (const Crowd &crowd : crowds) cellOf(crowd.key).crowd = true;
    std::vector<std::pair<int, CellKey>> keyed;
    keyed.reserve(singles.size());
    for (int p : singles)
      if (IsSingle(p))
      {
        keyed.push_back({p, CellKeyOf(FlagsOf(p), At(p), size)});
        Cell &cell = cellOf(keyed.back().second);
        ++cell.count;
        nextInCell[size_t(p)] = cell.first;
        cell.first = p;
      }
    std::vector<PlaceTree::Item> movedItems;
    for (int m : moved)
      if (loose[size_t(m)]) movedItems.push_back({m, At(m)});
    PlaceTree movedTree;
    movedTree.Build(std::move(movedItems));
    const double reach2 = QuietReach2();
    for (const auto &[p, key] : keyed)
    {
      if (t >= aloneFrom[size_t(p)]) continue; // (alone by its measure)
      const Vector3P at = At(p);
      const Cell &own = *find(key);
      bool notAlone = own.count != 1 || own.crowd, crowdAround = false;
      for (const int *o : NeighbourOffsets)
      {
        const CellKey around = NeighbourKey(key, o);
        if (notAlone) break;
        if (around == key) continue;
        const Cell *found = find(around);
        if (!found) continue;
        crowdAround = crowdAround || found->crowd;
        for (int r = found->first; r >= 0 && !notAlone; r = nextInCell[size_t(r)])
          notAlone = ExactDist2(At(r), at) < reach2;
      }
      // (the index holds the crowds' points gone since it was made, and those that moved
      // where they were: each counts against it, and those that moved where they are too)
      if (!notAlone && crowdAround)
      {
        double boxLo[3], boxHi[3];
        CellBox(key, size, 1, boxLo, boxHi);
        notAlone = crowdTree.AnyWithin(at, reach2, boxLo, boxHi) || movedTree.AnyWithin(at, reach2, boxLo, boxHi);
      }
      if (notAlone) continue;
      alone[size_t(p)] |= uint64_t(1) << (t - 1);
      set.byKey[key] = p;
    }
    set.upTo = landedFrom + landed.size();
  }
  /// The singles alone at divisor t by their cells are alone there no longer.
  void DropAlone(int t)
  {
    for (const auto &[key, p] : alones[size_t(t)].byKey) alone[size_t(p)] &= ~(uint64_t(1) << (t - 1));
    alones[size_t(t)].byKey.clear();
    alones[size_t(t)].held = false;
  }
  /// Place p, at the position at, is alone at no divisor.
  void ForgetAlone(int p, const Vector3P &at)
  {
    for (uint64_t bits = alone[size_t(p)]; bits; bits &= bits - 1)
    {
      const int t = std::countr_zero(bits) + 1;
      auto &byKey = alones[size_t(t)].byKey;
      if (auto found = byKey.find(CellKeyOf(FlagsOf(p), at, distance / t)); found != byKey.end() && found->second == p)
        byKey.erase(found);
    }
    alone[size_t(p)] = 0;
  }
  /// A place came to bin where it is: the singles alone around it are no longer (at each
  /// divisor, once the passes come back to it: CatchUp).
  void NearAlone(int place)
  {
    landed.push_back({place, At(place)});
  }
  /// The singles alone at divisor t around the places logged since the last pass at it
  /// are alone no longer (each cell looked around once).
  void CatchUp(int t)
  {
    Alone &set = alones[size_t(t)];
    const double size = distance / t;
    std::unordered_set<CellKey, CellKeyHash> seen;
    for (size_t k = set.upTo - landedFrom; k < landed.size() && !set.byKey.empty(); ++k)
    {
      // (a place that has gone or moved on since is around them no longer: where it is
      // now, it was logged again)
      const Landed &came = landed[k];
      const Vector3P now = At(came.place);
      if (!Live(came.place) || std::memcmp(&now, &came.at, sizeof now) != 0) continue;
      const CellKey key = CellKeyOf(FlagsOf(came.place), came.at, size);
      if (!seen.insert(key).second) continue;
      for (const int *o : NeighbourOffsets)
        if (auto found = set.byKey.find(NeighbourKey(key, o)); found != set.byKey.end())
        {
          alone[size_t(found->second)] &= ~(uint64_t(1) << (t - 1));
          set.byKey.erase(found);
        }
    }
    set.upTo = landedFrom + landed.size();
  }

  void Bin(int t, double size, BinnedCells &cells, PassResult &pass)
  {
    if (!added.empty())
    {
      std::sort(added.begin(), added.end());
      std::vector<int> merged;
      merged.reserve(singles.size() + added.size());
      std::merge(singles.begin(), singles.end(), added.begin(), added.end(), std::back_inserter(merged));
      merged.erase(std::unique(merged.begin(), merged.end()), merged.end());
      std::erase_if(merged, [&](int p) { return !IsSingle(p); });
      singles = std::move(merged);
      added.clear();
      singlesGone = 0;
    }
    else if (singlesGone > 64 && 2 * singlesGone > int(singles.size()))
    {
      std::erase_if(singles, [&](int p) { return !IsSingle(p); });
      singlesGone = 0;
    }
    IndexSingles(false);
    // the singles alone at the divisor by their cells are found where the passes stay at
    // it, and kept while catching up with the places logged since costs less than finding
    // them again
    const size_t keep = AloneLandedPerSingle * singles.size() + AloneLanded;
    size_t from = landedFrom + landed.size();
    for (int d = 1; d <= WeldMaxCellDivisor; ++d)
    {
      Alone &set = alones[size_t(d)];
      if (set.held && landedFrom + landed.size() - set.upTo > keep) DropAlone(d);
      if (set.held) from = std::min(from, set.upTo);
    }
    if (from - landedFrom > landed.size() / 2)
    {
      landed.erase(landed.begin(), landed.begin() + std::ptrdiff_t(from - landedFrom));
      landedFrom = from;
    }
    Alone &atT = alones[size_t(t)];
    if (atT.held) CatchUp(t);
    if (!atT.held && !everySingle && lastDivisor == t && singles.size() >= 64) FindAlone(t, size);
    lastDivisor = t;
    const uint64_t aloneBit = atT.held ? uint64_t(1) << (t - 1) : 0;
    steps = 0;
    binSize = size;
    if (forced) scanPoints = scanPoints == ScanPoints ? 4 : ScanPoints;
    Reindex();
    pass.points += live;
    pass.cells += quiet;

    // The sources of points that may act: the singles in order; and in a queue, for each
    // crowd whose cell has no owner yet its first point, for each owner in or around a
    // crowd the first point of a crowd within its reach. An owner's points are collected
    // a few at a time; a new partner shortens the reach, and those collected that lie
    // beyond it are passed over (the version of the owner's source). Where the collected
    // points are used up, the owner's source holds the place after the last of them, to
    // collect from there should it come first.
    struct Source
    {
      int place;
      int crowd; // the crowd of the first point, or -1: the points within the reach of cell
      int cell;
      uint32_t version;
      bool end; // the end of the stretch collected
      bool operator>(const Source &o) const { return place > o.place; }
    };
    std::priority_queue<Source, std::vector<Source>, std::greater<>> queue;
    // A crowd with no other point in the cells around its own (no other crowd there, no
    // single) has one owner, its first point, and each of its other points measures its
    // distance to that owner alone: the partner it is left with is the nearest within
    // reach (the earliest among equally near ones), which the index finds. The other
    // crowds' points are binned as they come to act.
    singleCells.clear();
    bool anyApart = false;
    for (const Crowd &crowd : crowds) anyApart = anyApart || crowd.apart;
    if (anyApart)
      for (int p : singles)
        if (IsSingle(p))
        {
          const ObjPoint &pt = level.Point(taking[size_t(p)]);
          singleCells.insert(CellKeyOf(pt.flags, pt.Position(), size));
        }
    for (size_t c = 0; c < crowds.size(); ++c)
    {
      crowds[c].next = 0;
      const int first = NextOf(int(c), -1);
      if (first == INT_MAX) continue;
      bool alone = crowds[c].apart;
      for (const int *o : NeighbourOffsets)
        if (alone && singleCells.count(NeighbourKey(crowds[c].key, o))) alone = false;
      if (!alone)
      {
        queue.push({first, int(c), -1, 0, false});
        continue;
      }
      GridCell owner;
      owner.flags = crowds[c].key.flags;
      owner.ix = crowds[c].key.ix;
      owner.iy = crowds[c].key.iy;
      owner.iz = crowds[c].key.iz;
      owner.point = first;
      const Vector3P at = At(first);
      auto member = [&](int p, double &d2) {
        if (p == first || !InCrowd(p, int(c))) return false;
        d2 = WeldDist2(at, At(p));
        return true;
      };
      double d2, boxLo[3], boxHi[3];
      CellBox(crowds[c].key, size, 0, boxLo, boxHi);
      int nearest = crowdTree.Nearest(at, dist2, boxLo, boxHi, [&](int p, double &d) { return !loose[size_t(p)] && member(p, d); },
                                      d2, steps);
      for (int p : moved)
      {
        double d;
        if (!loose[size_t(p)] || !member(p, d) || !(d < dist2)) continue;
        if (nearest < 0 || d < d2 || (d == d2 && p < nearest)) nearest = p, d2 = d;
      }
      if (nearest >= 0)
      {
        owner.partner = nearest;
        owner.partnerDist2 = d2;
      }
      cells.Add(owner, at);
    }
    size_t single = 0;
    int last = -1, used = 0;
    searchOf.assign(cells.Cells().size(), -1);
    auto nextSingle = [&] { return single < singles.size() ? singles[single] : INT_MAX; };
    // the next point of cell's search, or the end of its stretch
    auto next = [&](int cell) {
      Search &search = searches[size_t(searchOf[size_t(cell)])];
      const double reach2 = std::min(dist2, cells[cell].cell.partnerDist2);
      while (search.next < search.found.size() &&
             (search.found[search.next].first <= last || !(search.found[search.next].second < reach2)))
        ++search.next;
      if (search.next < search.found.size())
        queue.push({search.found[search.next].first, -1, cell, search.version, false});
      else if (search.end != INT_MAX)
        queue.push({search.end, -1, cell, search.version, true});
    };
    // cell's search collects the next few points after its end
    auto collect = [&](int cell) {
      Search &search = searches[size_t(searchOf[size_t(cell)])];
      search.end = Collect(cells[cell], std::max(last, search.end - 1), SearchPoints, search.found);
      search.next = 0;
      next(cell);
    };
    auto holds = [&](const Source &s) {
      if (s.crowd < 0) return searches[size_t(searchOf[size_t(s.cell)])].version == s.version;
      const Crowd &crowd = crowds[size_t(s.crowd)];
      return cells.Find(crowd.key, CellHash(cells.Mix(), crowd.key)) < 0; // (no owner yet)
    };
    AroundCache around;
    int aloneCells = 0; // (each single alone owns a cell)
    for (;;)
    {
      auto passedBy = [&](int p) {
        if (p <= last || !IsSingle(p)) return true;
        if (everySingle) return false;
        if (!(alone[size_t(p)] & aloneBit))
        {
          if (t < aloneFrom[size_t(p)]) Remeasure(p, t);
          if (t < aloneFrom[size_t(p)]) return false;
        }
        ++aloneCells;
        return true;
      };
      while (single < singles.size() && passedBy(singles[single])) ++single;
      // the sources whose point was binned go on after it, those that no longer hold end,
      // and the end of a stretch that comes first is collected from
      if (!queue.empty())
      {
        const Source s = queue.top();
        const bool goesOn = holds(s);
        if (!goesOn || s.place <= last || (s.end && s.place <= nextSingle()))
        {
          queue.pop();
          if (!goesOn) continue;
          if (s.crowd >= 0)
          {
            if (const int first = NextOf(s.crowd, last); first != INT_MAX) queue.push({first, s.crowd, -1, 0, false});
          }
          else if (s.end)
            collect(s.cell);
          else
            next(s.cell);
          continue;
        }
      }
      const int point = std::min(nextSingle(), queue.empty() ? INT_MAX : queue.top().place);
      if (point == INT_MAX)
      {
        pass.cells += aloneCells;
        break;
      }
      int cell = -1;
      const BinnedAs as = cells.HoldsFarOut() ? BinPoint<true>(level, taking, point, size, dist2, cells, around, cell)
                                              : BinPoint<false>(level, taking, point, size, dist2, cells, around, cell);
      last = point;
      ++steps;
      if (as == BinnedAs::Idle) continue;
      if (size_t(cell) >= searchOf.size()) searchOf.resize(size_t(cell) + 1 + searchOf.size() / 2, -1);
      if (as == BinnedAs::Owner)
      {
        const BinnedCells::Cell &made = cells[cell];
        // (an owner that is no crowd's may have none of the crowds' points within reach at
        // all: a reach only shrinks in a pass, so it needs no search)
        if (NearCrowd(made.cell.Key()) &&
            (kind[size_t(point)] == Kind::Crowd || CrowdWithin(made.cell.Key(), made.at)))
        {
          if (size_t(used) == searches.size()) searches.emplace_back();
          searchOf[size_t(cell)] = used;
          Search &search = searches[size_t(used++)];
          search.found.clear();
          search.next = 0;
          search.end = point + 1;
          ++search.version;
          next(cell);
        }
      }
      else if (as == BinnedAs::Partner && searchOf[size_t(cell)] >= 0)
      {
        ++searches[size_t(searchOf[size_t(cell)])].version;
        next(cell);
      }
    }
  }

  void Welded(int q, int j, const Vector3P &before)
  {
    --live;
    // (either may have been alone at some divisors: it is alone no longer)
    if (!everySingle)
    {
      ForgetAlone(j, At(j));
      ForgetAlone(q, before);
    }
    if (kind[size_t(j)] == Kind::Crowd)
    {
      ++crowds[size_t(crowdOf[size_t(j)])].stale;
      ++crowdGone;
    }
    if (kind[size_t(j)] == Kind::Single) ++singlesGone;
    if (kind[size_t(j)] == Kind::Crowd && entryOf[size_t(j)] >= 0) entries[size_t(entryOf[size_t(j)])].crowd = -1;
    kind[size_t(j)] = Kind::Gone;
    const Vector3P now = At(q);
    if (kind[size_t(q)] == Kind::Crowd)
    {
      CellKey key;
      auto crowd = CoreKey(q, key) ? crowdByKey.find(key) : crowdByKey.end();
      if (crowd == crowdByKey.end())
      {
        ++crowdGone;
        kind[size_t(q)] = Kind::Single;
        added.push_back(q);
      }
      else
      {
        if (crowd->second != crowdOf[size_t(q)])
        {
          ++crowds[size_t(crowdOf[size_t(q)])].stale;
          crowdOf[size_t(q)] = crowd->second;
          std::vector<int> &points = crowds[size_t(crowd->second)].points;
          points.insert(std::lower_bound(points.begin(), points.end(), q), q);
        }
        if (!loose[size_t(q)])
        {
          loose[size_t(q)] = 1;
          moved.insert(std::upper_bound(moved.begin(), moved.end(), q), q);
        }
        Loosened(crowdOf[size_t(q)], now);
      }
      if (entryOf[size_t(q)] >= 0) // (the list follows q where it goes)
      {
        Entry &e = entries[size_t(entryOf[size_t(q)])];
        e.crowd = kind[size_t(q)] == Kind::Crowd ? crowdOf[size_t(q)] : -1;
        e.at = now;
      }
    }
    if (!everySingle)
    {
      ++movesOf[size_t(q)];
      NearAlone(q);
      if (kind[size_t(q)] == Kind::Single) SingleCame(q);
      else Came(q);
    }
    // the quiet points it came near are quiet no longer
    if (quiet > 0)
    {
      double boxLo[3], boxHi[3];
      QuietBox(now, false, boxLo, boxHi);
      std::vector<int> nearby;
      quietTree.Collect(boxLo, boxHi, nearby);
      for (int p : nearby)
        if (kind[size_t(p)] == Kind::Quiet)
        {
          kind[size_t(p)] = Kind::Single;
          added.push_back(p);
          --quiet;
          NearAlone(p);
          SingleCame(p);
        }
    }
    for (Crowd &crowd : crowds)
      if (crowd.stale > 16 && 2 * crowd.stale > int(crowd.points.size()))
      {
        const int c = int(&crowd - crowds.data());
        std::erase_if(crowd.points, [&](int p) { return !InCrowd(p, c); });
        crowd.stale = 0;
      }
  }

  bool Stale() const
  {
    // (binning every single, the points that weld are mostly singles; the index of the
    // crowds is made again as they go)
    if (everySingle) return false;
    return 4 * live < 3 * liveSorted;
  }

  /// The index of the crowds' points is made again where many of its points have gone or
  /// moved since it was made (the searches pass over them, and look at those that moved
  /// one by one: up to a sixteenth of the index, which costs about what making it again
  /// every few passes would); the crowds stay as they are.
  void Reindex()
  {
    const size_t mostMoved = size_t(std::max(256, crowdPoints / 16));
    if (double(crowdGone) + double(moved.size()) <= 64 + crowdPoints / 4.0 && moved.size() <= mostMoved) return;
    std::vector<PlaceTree::Item> items;
    for (size_t c = 0; c < crowds.size(); ++c)
    {
      std::erase_if(crowds[c].points,
                    [&](int p) { return !InCrowd(p, int(c)); });
      crowds[c].stale = 0;
      for (int p : crowds[c].points) items.push_back({p, At(p)});
    }
    for (int p : moved) loose[size_t(p)] = 0;
    moved.clear();
    ClearLoose();
    crowdPoints = int(items.size());
    crowdGone = 0;
    crowdTree.Build(std::move(items));
    ListCrowds();
  }
};

CrowdPasses::CrowdPasses(const ObjectData &level, const std::vector<int> &taking, const std::vector<int> &rep,
                         double distance, double dist2, bool everySingle)
  : _s(std::make_unique<State>(level, taking, rep, distance, dist2, everySingle))
{
}

CrowdPasses::~CrowdPasses() = default;

bool CrowdPasses::Sort(int lo, int hi, int least, bool force)
{
  return _s->Sort(lo, hi, least, force);
}

double CrowdPasses::CoreShare(const ObjectData &level, const std::vector<int> &taking, const std::vector<int> &rep,
                              double distance, int lo, int hi)
{
  constexpr size_t Sample = 1024;
  const size_t step = std::max<size_t>(1, taking.size() / Sample);
  size_t looked = 0, core = 0;
  for (size_t k = 0; k < taking.size(); k += step)
  {
    if (rep[k] != int(k)) continue;
    const ObjPoint &pt = level.Point(taking[k]);
    ++looked;
    core += CellKeyOf(pt.flags, pt.Position(), distance / hi) == CellKeyOf(pt.flags, pt.Position(), distance / lo);
  }
  return looked ? double(core) / double(looked) : 0;
}

bool CrowdPasses::EverySingle() const
{
  return _s->everySingle;
}

int CrowdPasses::Low() const
{
  return _s->lo;
}

int CrowdPasses::High() const
{
  return _s->hi;
}

bool CrowdPasses::Stale() const
{
  return _s->Stale();
}

void CrowdPasses::Bin(int t, double size, BinnedCells &cells, PassResult &pass)
{
  _s->Bin(t, size, cells, pass);
}

double CrowdPasses::Steps() const
{
  return _s->steps;
}

void CrowdPasses::Welded(int q, int j, const Vector3P &before)
{
  _s->Welded(q, j, before);
}

} // namespace KorvaneLib::WeldCells
