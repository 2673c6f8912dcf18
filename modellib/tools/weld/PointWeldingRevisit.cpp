// The welding passes that revisit only what changed. A pass of the plain route is a
// sequence: the listed points in order, each deciding from what the points before it
// left in the 27 cells around it (whether a cell has an owner yet and where it lies,
// and the distance of the cell's latest partner). So the decisions are kept, with, per
// cell, its points, its owner and the list of the points that became its partner in
// turn (their distances fall along the list). After the welds, the points whose view
// changed are decided again, in list order through a queue: the owner that moved (and
// every later point around its cell, which measured its distance), and the later
// points around a cell whose owner or partner list a changed decision touched, until
// what they see is again what they saw (a cursor per changed cell and cell around it
// stops at the first point that sees no difference: a later difference comes from a
// later change, which starts cursors of its own). A crowd of k copies of a point that
// weld one pair a pass thus costs a few steps a pass, not k.
//
// The cells of a size keep the positions they decided by and the welds they have seen
// (an index into the log of welds). A pass at a kept size first catches up with the
// welds since: a welded-away point leaves what it owned or courted, a survivor that
// moved is decided again with the points after it around its cell, as after the welds
// of its own passes; then the points whose view changed decide again. A new size bins
// every point.
//
// An owner that moves sends every later point around its cell back to decide again, so
// a crowd of k distinct points in one cell (a cluster far smaller than the distance,
// whose cells cannot refine below a 64th of it) would cost k steps a pass and k passes.
// A crowded cell whose 26 neighbours are empty needs none of that: its owner is its first
// point and its partner the nearest of the others, which an index of them finds
// (CrowdIndex); the cell is a crowd until anything else touches it.
//
// The state is kept small, for it lives beside the level through every pass: a cell
// holds its key, its owner and its one point; a cell with more points or with partners
// has the lists in a side table of such cells; the cells are found through an open
// table of their indices; what a pass changes in a cell is kept in a side table of the
// cells it touched, cleared every round.
#include "modellib/tools/weld/CrowdIndex.hpp"
#include "modellib/tools/weld/WeldingCells.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <queue>
#include <span>

namespace KorvaneLib::WeldCells
{

namespace
{

/// A point that became the partner of a cell, and its distance.
struct Suitor
{
  int place;
  double dist2;
};

/// What a point decided: nothing (gone or not yet decided), the owner of its cell, the
/// partner of a cell at a distance, or neither.
enum class Decided : uint8_t
{
  Nothing,
  Owner,
  Partner,
  Idle
};

struct Cell
{
  CellKey key;
  int owner = -1;
  int sole = -1;   // its point, while it has no lists of its own (-1: none)
  int lists = -1;  // its lists (Lists), once it has more points than one or partners
  int change = -1; // what this round changed (Change), once it touched the cell
};

/// The lists of a cell with more points than one or with partners.
struct Lists
{
  std::vector<int> points;     // list places, rising; some may have gone or moved away
  std::vector<Suitor> suitors; // rising places, falling distances
  int stale = 0;               // how many of the points went or moved away
  bool listed = false;         // in the list of cells with partners
  int crowd = -1;              // its crowd (CrowdIndex) while it is one
};

/// A cell as the last round left it, once this round's changes touch it.
struct Change
{
  int cell;
  int oldOwner;
  Vector3P oldOwnerAt;
  uint32_t suitorsFrom, suitorsCount; // its partners, in the pool of old partners
};

/// The distance of the latest partner before place t.
double PartnerDist2(std::span<const Suitor> suitors, int t)
{
  auto at = std::lower_bound(suitors.begin(), suitors.end(), t, [](const Suitor &s, int p) { return s.place < p; });
  return at == suitors.begin() ? NoPartner : (at - 1)->dist2;
}

template <class Real>
bool SameBits(Real a, Real b)
{
  return std::memcmp(&a, &b, sizeof a) == 0;
}

bool SamePosition(const Vector3P &a, const Vector3P &b)
{
  return SameBits(a[0], b[0]) && SameBits(a[1], b[1]) && SameBits(a[2], b[2]);
}

/// Something to look at when the sequence reaches place t: point t (cell < 0), or the
/// point t of cell b's list, seen for the change of cell a.
struct Step
{
  int t;
  int a, b;
  bool operator>(const Step &o) const { return t > o.t; }
};

CellKey KeyOfCell(const Cell &cell)
{
  return cell.key;
}
using Slots = OpenTable<CellSlot, CellTableTraits<Cell, KeyOfCell>>;

} // namespace

struct RevisitingPasses::State
{
  ObjectData &level;
  const std::vector<int> &taking;
  std::vector<int> &rep;
  const double dist2;
  const double size; // the cell size

  int round = 0;
  int owners = 0, live = 0;
  size_t synced = 0; // the welds of the log this state has seen (counted from its start)
  std::vector<Cell> cells;
  std::vector<Lists> lists;       // of the cells with more points than one or partners
  Slots slots;                    // the cells by their keys
  std::vector<Vector3P> at;       // per place: the position the decisions were made by
  std::vector<int> cellOf;        // per place: its cell
  std::vector<Decided> decided;   // per place
  std::vector<int> target;        // per place: the cell it owns or is the partner of
  std::vector<int> stamp;         // per place: the round it was decided again in
  std::vector<Change> changes;    // the cells this round changed
  std::vector<Suitor> oldSuitors; // their partners as the last round left them
  std::vector<int> partnered;     // the cells with partners (some may have lost them)
  std::priority_queue<Step, std::vector<Step>, std::greater<Step>> queue;
  std::vector<CrowdIndex> crowds; // of the cells that are crowds (some free)
  std::vector<int> freeCrowds;    // crowds no cell holds
  std::vector<int> stirred;       // the crowds whose partner is to be found again
  int crowdCells = 0;
  mutable double steps = 0; // the steps taken so far
  double budget = 0;        // the steps it may take before it gives up

  State(ObjectData &l, const std::vector<int> &t, std::vector<int> &r, double d2, double s)
    : level(l), taking(t), rep(r), dist2(d2), size(s), slots(64)
  {
    slots.GetTraits().cells = &cells;
    const size_t count = taking.size();
    at.resize(count);
    cellOf.assign(count, -1);
    decided.assign(count, Decided::Nothing);
    target.assign(count, -1);
    stamp.assign(count, -1);
  }

  Vector3P Now(int place) const { return level.Point(taking[size_t(place)]).Position(); }
  const Vector3P &At(int place) const { return at[size_t(place)]; }
  bool Live(int place) const { return rep[size_t(place)] == place; }
  bool Over() const { return steps > budget; }

  CellFilter filter; // in front of the table

  uint64_t Hash(const CellKey &key) const { return slots.GetTraits().Hash(key); }

  int Find(const CellKey &key) const
  {
    ++steps;
    const uint64_t hash = Hash(key);
    if (!filter.MayHold(hash)) return -1;
    const CellSlot *slot = slots.Find(key, hash);
    return slot ? slot->cell : -1;
  }
  int FindOrAdd(const CellKey &key)
  {
    ++steps;
    const uint64_t hash = Hash(key);
    bool added;
    CellSlot &slot = slots.FindOrAdd(key, hash, added);
    if (!added) return slot.cell;
    const int c = int(cells.size());
    slot.cell = c;
    cells.emplace_back();
    cells.back().key = key;
    filter.Add(hash);
    // a crowd beside it is no longer alone: its points decide as every point does
    if (crowdCells > 0)
      for (const int *o : NeighbourOffsets)
        if (const int b = o == NeighbourOffsets[0] ? -1 : Find(NeighbourKey(key, o)); b >= 0 && Crowd(b)) Disperse(b);
    return c;
  }
  CellKey KeyOf(int place) const
  {
    return CellKeyOf(level.Point(taking[size_t(place)]).flags, at[size_t(place)], size);
  }

  std::span<const int> PointsOf(int c) const
  {
    const Cell &cell = cells[size_t(c)];
    if (cell.lists >= 0) return lists[size_t(cell.lists)].points;
    return cell.sole >= 0 ? std::span<const int>(&cell.sole, 1) : std::span<const int>();
  }
  std::span<const Suitor> SuitorsOf(int c) const
  {
    const Cell &cell = cells[size_t(c)];
    return cell.lists >= 0 ? std::span<const Suitor>(lists[size_t(cell.lists)].suitors) : std::span<const Suitor>();
  }
  /// The lists of cell c, made where it has none yet (from its one point).
  Lists &ListsOf(int c)
  {
    Cell &cell = cells[size_t(c)];
    if (cell.lists < 0)
    {
      cell.lists = int(lists.size());
      lists.emplace_back();
      if (cell.sole >= 0) lists.back().points.push_back(cell.sole);
      cell.sole = -1;
    }
    return lists[size_t(cell.lists)];
  }
  /// Place k joins cell c's points (in order; it may be there already).
  void AddPoint(int c, int k)
  {
    Cell &cell = cells[size_t(c)];
    if (cell.lists < 0 && (cell.sole < 0 || cell.sole == k || !Live(cell.sole) || cellOf[size_t(cell.sole)] != c))
    {
      cell.sole = k; // (a point that went or moved away leaves no trace)
      return;
    }
    std::vector<int> &points = ListsOf(c).points;
    auto place = std::lower_bound(points.begin(), points.end(), k);
    if (place == points.end() || *place != k) points.insert(place, k);
  }

  /// Point t's decision from what the points before it left: the same tests in the same
  /// order as the plain route's binning.
  void Decide(int t, Decided &kind, int &cell, double &d2) const
  {
    const Cell &own = cells[size_t(cellOf[size_t(t)])];
    const Vector3P p = At(t);
    int best = -1;
    double bestDist2 = NoPartner;
    for (const int *o : NeighbourOffsets)
    {
      const int c = o == NeighbourOffsets[0] ? cellOf[size_t(t)] : Find(NeighbourKey(own.key, o));
      if (c < 0) continue;
      const Cell &around = cells[size_t(c)];
      if (around.owner < 0 || around.owner >= t) continue;
      const double d = WeldDist2(At(around.owner), p);
      if (d < dist2 && d < PartnerDist2(SuitorsOf(c), t) && d < bestDist2)
      {
        best = c;
        bestDist2 = d;
      }
    }
    cell = best >= 0 ? best : cellOf[size_t(t)];
    d2 = best >= 0 ? bestDist2 : NoPartner;
    kind = best >= 0 ? Decided::Partner : own.owner >= 0 && own.owner < t ? Decided::Idle : Decided::Owner;
  }

  /// This round's change of cell c, or null.
  const Change *ChangeOf(int c) const
  {
    const int k = cells[size_t(c)].change;
    return k >= 0 && size_t(k) < changes.size() && changes[size_t(k)].cell == c ? &changes[size_t(k)] : nullptr;
  }
  void Snapshot(int c)
  {
    if (ChangeOf(c)) return;
    Cell &cell = cells[size_t(c)];
    cell.change = int(changes.size());
    const std::span<const Suitor> suitors = SuitorsOf(c);
    changes.push_back(Change{c, cell.owner, cell.owner >= 0 ? At(cell.owner) : Vector3P(),
                             uint32_t(oldSuitors.size()), uint32_t(suitors.size())});
    oldSuitors.insert(oldSuitors.end(), suitors.begin(), suitors.end());
  }
  void NextRound()
  {
    ++round;
    changes.clear();
    oldSuitors.clear();
  }

  /// Whether point t sees cell c otherwise than the last pass's point t saw it.
  bool Differs(int c, int t) const
  {
    const Change *change = ChangeOf(c);
    if (!change) return false;
    const Cell &cell = cells[size_t(c)];
    const bool now = cell.owner >= 0 && cell.owner < t, before = change->oldOwner >= 0 && change->oldOwner < t;
    if (now != before) return true;
    if (now && !SamePosition(At(cell.owner), change->oldOwnerAt)) return true;
    const std::span<const Suitor> old(oldSuitors.data() + change->suitorsFrom, change->suitorsCount);
    return !SameBits(PartnerDist2(SuitorsOf(c), t), PartnerDist2(old, t));
  }

  /// The first point still in cell c's list after place t, or -1.
  int NextIn(int c, int t) const
  {
    const std::span<const int> points = PointsOf(c);
    for (auto next = std::upper_bound(points.begin(), points.end(), t); next != points.end(); ++next)
    {
      ++steps;
      if (Live(*next) && cellOf[size_t(*next)] == c) return *next;
    }
    return -1;
  }

  /// Cell c changed from place t on: the later points around it are looked at.
  void Changed(int c, int t)
  {
    const CellKey key = cells[size_t(c)].key;
    for (const int *o : NeighbourOffsets)
    {
      const int b = Find(NeighbourKey(key, o));
      if (b < 0) continue;
      const int next = NextIn(b, t);
      if (next >= 0) queue.push(Step{next, c, b});
    }
  }

  void AddSuitor(int c, int t, double d2)
  {
    Lists &l = ListsOf(c);
    auto place =
      std::lower_bound(l.suitors.begin(), l.suitors.end(), t, [](const Suitor &s, int p) { return s.place < p; });
    l.suitors.insert(place, Suitor{t, d2});
    if (!l.listed)
    {
      l.listed = true;
      partnered.push_back(c);
    }
  }
  void RemoveSuitor(int c, int t)
  {
    if (cells[size_t(c)].lists < 0) return;
    std::vector<Suitor> &suitors = lists[size_t(cells[size_t(c)].lists)].suitors;
    auto place =
      std::lower_bound(suitors.begin(), suitors.end(), t, [](const Suitor &s, int p) { return s.place < p; });
    if (place != suitors.end() && place->place == t) suitors.erase(place);
  }
  /// The distance at which point t courts cell c (NoPartner where it does not).
  double SuitorDist2(int c, int t) const
  {
    const std::span<const Suitor> suitors = SuitorsOf(c);
    auto place =
      std::lower_bound(suitors.begin(), suitors.end(), t, [](const Suitor &s, int p) { return s.place < p; });
    return place != suitors.end() && place->place == t ? place->dist2 : NoPartner;
  }

  /// Point t decides again; a changed decision changes the cells it leaves and joins.
  void Redecide(int t)
  {
    if (stamp[size_t(t)] == round) return;
    stamp[size_t(t)] = round;
    Decided kind;
    int cell;
    double d2;
    Decide(t, kind, cell, d2);
    const Decided was = decided[size_t(t)];
    const int wasCell = was == Decided::Idle ? cellOf[size_t(t)] : target[size_t(t)];
    if (kind == was &&
        (kind == Decided::Idle ||
         (cell == wasCell && (kind == Decided::Owner || SameBits(d2, SuitorDist2(wasCell, t))))))
      return;
    Leave(t);
    Record(t, kind, cell, d2, true);
  }

  /// Point t's decision no longer holds: the cell it owned or courted changes.
  void Leave(int t)
  {
    const Decided was = decided[size_t(t)];
    const int c = target[size_t(t)]; // the cell it owned (before it moved, for an owner that did)
    if (was == Decided::Owner)
    {
      Snapshot(c);
      if (cells[size_t(c)].owner == t) cells[size_t(c)].owner = -1;
      --owners;
      Changed(c, t);
    }
    else if (was == Decided::Partner)
    {
      Snapshot(c);
      RemoveSuitor(c, t);
      Changed(c, t);
    }
    decided[size_t(t)] = Decided::Nothing;
  }

  /// Point t's decision is kind (of cell at d2); changed: the cells it joins changed.
  void Record(int t, Decided kind, int cell, double d2, bool changed)
  {
    decided[size_t(t)] = kind;
    target[size_t(t)] = cell;
    if (kind == Decided::Owner)
    {
      if (changed) Snapshot(cell);
      cells[size_t(cell)].owner = t;
      ++owners;
    }
    else if (kind == Decided::Partner)
    {
      if (changed) Snapshot(cell);
      AddSuitor(cell, t, d2);
    }
    else
      return;
    if (changed) Changed(cell, t);
  }

  /// Every point decides afresh.
  void Bin()
  {
    NextRound();
    filter.Size(taking.size());
    size_t count = 0;
    for (int k = 0; k < int(taking.size()); ++k) count += Live(k);
    // room for a cell a point; what the cells leave unused is never touched
    cells.reserve(count + count / 8);
    slots.Reserve(std::min(count, size_t(1) << 16));
    for (int k = 0; k < int(taking.size()); ++k)
    {
      if (!Live(k)) continue;
      ++live;
      at[size_t(k)] = Now(k);
      const int c = FindOrAdd(KeyOf(k));
      cellOf[size_t(k)] = c;
      AddPoint(c, k);
    }
    for (int k = 0; k < int(taking.size()); ++k)
    {
      if (!Live(k)) continue;
      Decided kind;
      int cell;
      double d2;
      Decide(k, kind, cell, d2);
      Record(k, kind, cell, d2, false);
    }
  }

  // Crowds. A cell of CrowdCellPoints points and more whose 26 neighbours hold no cell
  // has one owner, its first point, and each other point decides by its distance from
  // the owner alone: the partner the passes leave it is the nearest point (the earliest
  // among equally near ones). So when its owner moves within it, the cell's points are
  // not decided again one by one: it becomes a crowd, its points in a CrowdIndex that
  // finds that partner, and their decisions are left as they were. A crowd disperses (its
  // points decide again, in order, as every point does) before anything else touches it:
  // a cell made beside it, a point moving into it, its owner leaving it or going, one of
  // its other points moving.
  bool Crowd(int c) const
  {
    const Cell &cell = cells[size_t(c)];
    return cell.lists >= 0 && lists[size_t(cell.lists)].crowd >= 0;
  }
  bool Alone(int c) const
  {
    return NoCellAround(cells[size_t(c)].key, [&](const CellKey &key) { return Find(key); });
  }
  /// Cell c, whose owner stays in it, becomes a crowd where it may.
  bool Gather(int c)
  {
    if (Crowd(c)) return true;
    const Cell &cell = cells[size_t(c)];
    if (cell.lists < 0) return false;
    Lists &l = lists[size_t(cell.lists)];
    if (int(l.points.size()) - l.stale < CrowdCellPoints || !Alone(c)) return false;
    std::vector<CrowdIndex::Item> items;
    for (int p : l.points)
      if (p != cell.owner && Live(p) && cellOf[size_t(p)] == c) items.push_back({p, At(p)});
    if (int(items.size()) < CrowdCellPoints) return false;
    steps += double(items.size());
    if (freeCrowds.empty())
    {
      freeCrowds.push_back(int(crowds.size()));
      crowds.emplace_back();
    }
    l.crowd = freeCrowds.back();
    freeCrowds.pop_back();
    crowds[size_t(l.crowd)].Build(std::move(items));
    ++crowdCells;
    stirred.push_back(c);
    return true;
  }
  /// The crowd of cell c disperses: its points decide again in order.
  void Disperse(int c)
  {
    Lists &l = lists[size_t(cells[size_t(c)].lists)];
    crowds[size_t(l.crowd)].Build({});
    freeCrowds.push_back(l.crowd);
    l.crowd = -1;
    --crowdCells;
    while (!l.suitors.empty()) RemoveSuitor(c, l.suitors.back().place);
    const int owner = cells[size_t(c)].owner;
    const std::vector<int> points = l.points;
    for (int t : points)
    {
      if (t == owner || !Live(t) || cellOf[size_t(t)] != c) continue;
      Decided kind;
      int cell;
      double d2;
      Decide(t, kind, cell, d2);
      Record(t, kind, cell, d2, false);
    }
  }
  /// The partner of each stirred crowd is found again.
  void Settle()
  {
    for (int c : stirred)
    {
      if (!Crowd(c)) continue;
      while (!SuitorsOf(c).empty()) RemoveSuitor(c, SuitorsOf(c).back().place);
      double d2;
      const int nearest =
        crowds[size_t(lists[size_t(cells[size_t(c)].lists)].crowd)].Nearest(At(cells[size_t(c)].owner), dist2, d2, steps);
      if (nearest < 0) continue;
      decided[size_t(nearest)] = Decided::Partner;
      target[size_t(nearest)] = c;
      AddSuitor(c, nearest, d2);
    }
    stirred.clear();
  }

  /// Point k moved to another cell: its place moves from one list to the other.
  void Move(int k, int to)
  {
    if (Crowd(to)) Disperse(to);
    const int from = cellOf[size_t(k)];
    Stale(from);
    cellOf[size_t(k)] = to;
    AddPoint(to, k);
  }

  /// One of cell c's points went or moved away: the places that went leave a list that
  /// holds more of them than of points.
  void Stale(int c)
  {
    if (cells[size_t(c)].lists < 0) return; // (its one point is looked at where it is read)
    Lists &l = lists[size_t(cells[size_t(c)].lists)];
    if (++l.stale < 16 || l.stale * 2 < int(l.points.size())) return;
    std::erase_if(l.points, [&](int p) { return !Live(p) || cellOf[size_t(p)] != c; });
    l.stale = 0;
  }

  /// Point j was welded away: what it owned or courted changes.
  void Gone(int j)
  {
    if (decided[size_t(j)] == Decided::Nothing && cellOf[size_t(j)] < 0) return; // (never binned here)
    const int c = cellOf[size_t(j)];
    if (c >= 0 && Crowd(c) && cells[size_t(c)].owner != j)
    {
      crowds[size_t(lists[size_t(cells[size_t(c)].lists)].crowd)].Remove(j);
      RemoveSuitor(c, j);
      decided[size_t(j)] = Decided::Nothing;
      stirred.push_back(c);
      --live;
      Stale(c);
      return;
    }
    if (c >= 0 && Crowd(c)) Disperse(c);
    Leave(j);
    --live;
    Stale(cellOf[size_t(j)]);
  }

  /// Point q took part in a weld: where it moved, it is decided again, and so are the
  /// later points around the cell it owns, which measured their distance to it.
  void Moved(int q)
  {
    const Vector3P now = Now(q);
    if (SamePosition(now, At(q))) return;
    const int from = cellOf[size_t(q)];
    if (decided[size_t(q)] == Decided::Owner && target[size_t(q)] == from &&
        CellKeyOf(level.Point(taking[size_t(q)]).flags, now, size) == cells[size_t(from)].key && Gather(from))
    {
      at[size_t(q)] = now;
      stirred.push_back(from);
      return;
    }
    if (Crowd(from)) Disperse(from);
    if (decided[size_t(q)] == Decided::Owner)
    {
      Snapshot(target[size_t(q)]);
      Changed(target[size_t(q)], q);
    }
    at[size_t(q)] = now;
    queue.push(Step{q, -1, -1});
    const int to = FindOrAdd(KeyOf(q));
    if (to != cellOf[size_t(q)]) Move(q, to);
  }

  /// Catches up with the welds of the log from its entry first on (q, j pairs): false
  /// when that took more than the budget.
  bool CatchUp(const std::vector<int> &log, size_t first)
  {
    for (size_t i = first; i + 1 < log.size() && !Over(); i += 2)
    {
      Gone(log[i + 1]);
      if (Live(log[i])) Moved(log[i]);
    }
    return !Over();
  }

  /// The welds of the pass: each owner absorbs its latest partner; what they change is
  /// queued for the next pass. The welds go to the log.
  int Weld(const AutoArray<NamedSelection *> &named, std::vector<int> &log)
  {
    Settle();
    NextRound();
    int welded = 0;
    size_t kept = 0;
    for (size_t i = 0; i < partnered.size(); ++i)
    {
      const int c = partnered[i];
      Lists &l = lists[size_t(cells[size_t(c)].lists)];
      if (l.suitors.empty())
      {
        l.listed = false;
        continue;
      }
      partnered[kept++] = c;
      const int q = cells[size_t(c)].owner, j = l.suitors.back().place;
      WeldCells::Weld(level, named, taking[size_t(q)], taking[size_t(j)], cells[size_t(c)].key.flags);
      ++welded;
      rep[size_t(j)] = q;
      log.push_back(q);
      log.push_back(j);
      Gone(j);
      Moved(q);
    }
    partnered.resize(kept);
    return welded;
  }

  /// The points whose view changed decide again, in order: false when that took more
  /// than the budget.
  bool Revisit()
  {
    while (!queue.empty() && !Over())
    {
      ++steps;
      const Step step = queue.top();
      queue.pop();
      // (a crowd's points are not decided one by one: see Crowd)
      if (step.a < 0)
      {
        if (Live(step.t) && !(cellOf[size_t(step.t)] >= 0 && Crowd(cellOf[size_t(step.t)]))) Redecide(step.t);
        continue;
      }
      if (Crowd(step.b)) continue;
      // (a point that went or moved since the step was queued is passed over)
      if (Live(step.t) && cellOf[size_t(step.t)] == step.b)
      {
        if (!Differs(step.a, step.t)) continue;
        Redecide(step.t);
      }
      const int next = NextIn(step.b, step.t);
      if (next >= 0) queue.push(Step{next, step.a, step.b});
    }
    return !Over();
  }
};

RevisitingPasses::RevisitingPasses(ObjectData &level, const std::vector<int> &taking, std::vector<int> &rep,
                                   const AutoArray<NamedSelection *> &named, double dist2, int keep)
  : _level(level), _taking(taking), _rep(rep), _named(named), _dist2(dist2), _keep(std::clamp(keep, 1, MostKept))
{
}

RevisitingPasses::~RevisitingPasses() = default;

bool RevisitingPasses::Keeps(double size) const
{
  for (const std::unique_ptr<State> &s : _states)
    if (s->size == size) return true;
  return false;
}

bool RevisitingPasses::Keeping() const
{
  return !_states.empty();
}

void RevisitingPasses::Welded(int q, int j)
{
  if (_states.empty()) return;
  _log.push_back(q);
  _log.push_back(j);
}

double RevisitingPasses::Steps() const
{
  return _steps;
}

void RevisitingPasses::Drop()
{
  _states.clear();
  _log.clear();
  _logStart = 0;
}

void RevisitingPasses::FreshCells(State &s)
{
  s.Bin();
}

bool RevisitingPasses::CatchUpAndRevisit(State &s)
{
  return s.CatchUp(_log, s.synced - _logStart) && s.Revisit();
}

bool RevisitingPasses::Pass(double size, double budget, PassResult &pass)
{
  // the kept cells of the size, moved to the front; else new ones in place of the
  // least recently used
  size_t k = 0;
  while (k < _states.size() && _states[k]->size != size) ++k;
  bool fresh = false;
  if (k == _states.size())
  {
    if (_states.size() == size_t(_keep)) _states.pop_back();
    _states.insert(_states.begin(), std::make_unique<State>(_level, _taking, _rep, _dist2, size));
    fresh = true;
  }
  else
    std::rotate(_states.begin(), _states.begin() + long(k), _states.begin() + long(k) + 1);
  State &s = *_states.front();
  s.steps = 0;
  s.budget = budget;
  bool done = true;
  if (fresh)
  {
    s.budget = std::numeric_limits<double>::infinity();
    FreshCells(s);
  }
  else
    done = CatchUpAndRevisit(s);
  _steps = s.steps;
  if (!done)
  {
    _states.erase(_states.begin());
    if (_states.empty()) Drop();
    return false;
  }
  pass.points = s.live;
  pass.cells = s.owners;
  pass.welds = s.Weld(_named, _log);
  pass.welded = pass.welds > 0;
  s.synced = _logStart + _log.size();
  // the welds that every kept size has seen leave the log
  size_t seen = s.synced;
  for (const std::unique_ptr<State> &other : _states) seen = std::min(seen, other->synced);
  if (seen - _logStart > _log.size() / 2)
  {
    _log.erase(_log.begin(), _log.begin() + long(seen - _logStart));
    _logStart = seen;
  }
  _steps = s.steps;
  return true;
}

} // namespace KorvaneLib::WeldCells
