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
// weld one pair a pass thus costs a few steps a pass, not k. A new cell size starts
// over from every point.
#include "modellib/tools/weld/WeldingCells.hpp"

#include <algorithm>
#include <cstring>
#include <queue>
#include <unordered_map>

namespace KorvaneLib::WeldCells
{

namespace
{

struct CellKeyHash
{
  size_t operator()(const CellKey &k) const
  {
    uint64_t h = uint64_t(uint32_t(k.flags)) * 0x9E3779B97F4A7C15ull;
    h = (h ^ uint32_t(k.ix)) * 0xC2B2AE3D27D4EB4Full;
    h = (h ^ uint32_t(k.iy)) * 0x165667B19E3779F9ull;
    h = (h ^ uint32_t(k.iz)) * 0x85EBCA77C2B2AE63ull;
    return size_t(h ^ (h >> 29));
  }
};

/// A point that became the partner of a cell, and its distance.
struct Suitor
{
  int place;
  float dist2;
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
  std::vector<int> points; // list places, rising; some may have gone or moved away
  int stale = 0;           // how many of them
  int owner = -1;
  std::vector<Suitor> suitors; // rising places, falling distances
  bool listed = false;         // in the list of cells with partners
  // the cell as the last pass left it, once this pass's changes touch it
  int snapshotRound = -1;
  int oldOwner = -1;
  Vector3P oldOwnerAt;
  std::vector<Suitor> oldSuitors;
};

/// The distance of the latest partner before place t.
float PartnerDist2(const std::vector<Suitor> &suitors, int t)
{
  auto at = std::lower_bound(suitors.begin(), suitors.end(), t, [](const Suitor &s, int p) { return s.place < p; });
  return at == suitors.begin() ? NoDistance : (at - 1)->dist2;
}

bool SameBits(float a, float b)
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

} // namespace

struct RevisitingPasses::State
{
  ObjectData &level;
  const std::vector<int> &taking;
  std::vector<int> &rep;
  const AutoArray<NamedSelection *> &named;
  const float dist2;

  double size = 0; // the cell size of what is kept; 0 before the first pass
  int round = 0;
  int owners = 0, live = 0;
  std::vector<Cell> cells;
  std::unordered_map<CellKey, int, CellKeyHash> index;
  std::vector<int> cellOf;      // per place: its cell
  std::vector<Decided> decided; // per place
  std::vector<int> target;      // per place: the cell it is the partner of
  std::vector<float> distance;  // per place: that distance
  std::vector<int> stamp;       // per place: the round it was decided again in
  std::vector<int> partnered;   // the cells with partners (some may have lost them)
  std::priority_queue<Step, std::vector<Step>, std::greater<Step>> queue;

  State(ObjectData &l, const std::vector<int> &t, std::vector<int> &r, const AutoArray<NamedSelection *> &n, float d2)
    : level(l), taking(t), rep(r), named(n), dist2(d2)
  {
    const size_t count = taking.size();
    cellOf.assign(count, -1);
    decided.assign(count, Decided::Nothing);
    target.assign(count, -1);
    distance.assign(count, NoDistance);
    stamp.assign(count, -1);
  }

  Vector3P At(int place) const { return level.Point(taking[size_t(place)]).Position(); }
  bool Live(int place) const { return rep[size_t(place)] == place; }

  // A filter of the cells there are, in front of the index: most of the 27 cells a
  // point looks at are empty, and a clear bit answers that without a search.
  std::vector<uint64_t> filter;
  uint32_t filterMask = 0;

  uint32_t FilterBit(const CellKey &key) const { return uint32_t(CellKeyHash()(key) >> 7) & filterMask; }
  void SizeFilter(size_t points)
  {
    uint32_t bits = 64;
    while (bits < 16 * points && bits < (1u << 30)) bits <<= 1;
    filterMask = bits - 1;
    filter.assign(bits / 64, 0);
  }

  int Find(const CellKey &key) const
  {
    const uint32_t bit = FilterBit(key);
    if (!((filter[bit >> 6] >> (bit & 63)) & 1)) return -1;
    auto at = index.find(key);
    return at == index.end() ? -1 : at->second;
  }
  int FindOrAdd(const CellKey &key)
  {
    auto [at, added] = index.try_emplace(key, int(cells.size()));
    if (added)
    {
      cells.emplace_back();
      cells.back().key = key;
      const uint32_t bit = FilterBit(key);
      filter[bit >> 6] |= uint64_t(1) << (bit & 63);
    }
    return at->second;
  }
  CellKey Neighbour(const CellKey &key, const int *o) const
  {
    return CellKey{key.flags, key.ix + o[0], key.iy + o[1], key.iz + o[2]};
  }

  /// Point t's decision from what the points before it left: the same tests in the same
  /// order as the plain route's binning.
  void Decide(int t, Decided &kind, int &cell, float &d2) const
  {
    const Cell &own = cells[size_t(cellOf[size_t(t)])];
    const Vector3P p = At(t);
    int best = -1;
    float bestDist2 = NoDistance;
    for (const int *o : NeighbourOffsets)
    {
      const int c = o == NeighbourOffsets[0] ? cellOf[size_t(t)] : Find(Neighbour(own.key, o));
      if (c < 0) continue;
      const Cell &around = cells[size_t(c)];
      if (around.owner < 0 || around.owner >= t) continue;
      const float d = At(around.owner).Distance2(p);
      if (d < dist2 && d < PartnerDist2(around.suitors, t) && d < bestDist2)
      {
        best = c;
        bestDist2 = d;
      }
    }
    cell = best >= 0 ? best : cellOf[size_t(t)];
    d2 = best >= 0 ? bestDist2 : NoDistance;
    kind = best >= 0 ? Decided::Partner : own.owner >= 0 && own.owner < t ? Decided::Idle : Decided::Owner;
  }

  void Snapshot(int c)
  {
    Cell &cell = cells[size_t(c)];
    if (cell.snapshotRound == round) return;
    cell.snapshotRound = round;
    cell.oldOwner = cell.owner;
    if (cell.owner >= 0) cell.oldOwnerAt = At(cell.owner);
    cell.oldSuitors = cell.suitors;
  }

  /// Whether point t sees cell c otherwise than the last pass's point t saw it.
  bool Differs(int c, int t) const
  {
    const Cell &cell = cells[size_t(c)];
    if (cell.snapshotRound != round) return false;
    const bool now = cell.owner >= 0 && cell.owner < t, before = cell.oldOwner >= 0 && cell.oldOwner < t;
    if (now != before) return true;
    if (now && !SamePosition(At(cell.owner), cell.oldOwnerAt)) return true;
    return !SameBits(PartnerDist2(cell.suitors, t), PartnerDist2(cell.oldSuitors, t));
  }

  /// The first point still in cell c's list after place t, or -1.
  int NextIn(int c, int t) const
  {
    const std::vector<int> &points = cells[size_t(c)].points;
    for (auto at = std::upper_bound(points.begin(), points.end(), t); at != points.end(); ++at)
      if (Live(*at) && cellOf[size_t(*at)] == c) return *at;
    return -1;
  }

  /// Cell c changed from place t on: the later points around it are looked at.
  void Changed(int c, int t)
  {
    const CellKey key = cells[size_t(c)].key;
    for (const int *o : NeighbourOffsets)
    {
      const int b = Find(Neighbour(key, o));
      if (b < 0) continue;
      const int next = NextIn(b, t);
      if (next >= 0) queue.push(Step{next, c, b});
    }
  }

  void AddSuitor(int c, int t, float d2)
  {
    Cell &cell = cells[size_t(c)];
    auto at = std::lower_bound(cell.suitors.begin(), cell.suitors.end(), t,
                               [](const Suitor &s, int p) { return s.place < p; });
    cell.suitors.insert(at, Suitor{t, d2});
    if (!cell.listed)
    {
      cell.listed = true;
      partnered.push_back(c);
    }
  }
  void RemoveSuitor(int c, int t)
  {
    std::vector<Suitor> &suitors = cells[size_t(c)].suitors;
    auto at = std::lower_bound(suitors.begin(), suitors.end(), t, [](const Suitor &s, int p) { return s.place < p; });
    if (at != suitors.end() && at->place == t) suitors.erase(at);
  }

  /// Point t decides again; a changed decision changes the cells it leaves and joins.
  void Redecide(int t)
  {
    if (stamp[size_t(t)] == round) return;
    stamp[size_t(t)] = round;
    Decided kind;
    int cell;
    float d2;
    Decide(t, kind, cell, d2);
    const Decided was = decided[size_t(t)];
    const int wasCell = was == Decided::Idle ? cellOf[size_t(t)] : target[size_t(t)];
    if (kind == was && (kind == Decided::Idle || (cell == wasCell && SameBits(d2, distance[size_t(t)])))) return;
    if (was == Decided::Owner)
    {
      const int c = wasCell; // the cell it owned (before it moved, for an owner that did)
      Snapshot(c);
      if (cells[size_t(c)].owner == t) cells[size_t(c)].owner = -1;
      --owners;
      Changed(c, t);
    }
    else if (was == Decided::Partner)
    {
      Snapshot(wasCell);
      RemoveSuitor(wasCell, t);
      Changed(wasCell, t);
    }
    Record(t, kind, cell, d2, true);
  }

  /// Point t's decision is kind (of cell at d2); changed: the cells it joins changed.
  void Record(int t, Decided kind, int cell, float d2, bool changed)
  {
    decided[size_t(t)] = kind;
    target[size_t(t)] = cell;
    distance[size_t(t)] = d2;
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

  /// Every point decides afresh at cells of the size.
  void StartOver(double cellSize)
  {
    size = cellSize;
    ++round;
    cells.clear();
    index.clear();
    SizeFilter(taking.size());
    index.reserve(taking.size());
    partnered.clear();
    queue = {};
    owners = live = 0;
    for (int k = 0; k < int(taking.size()); ++k)
    {
      decided[size_t(k)] = Decided::Nothing;
      if (!Live(k)) continue;
      ++live;
      const int c = FindOrAdd(CellKeyOf(level.Point(taking[size_t(k)]), size));
      cellOf[size_t(k)] = c;
      cells[size_t(c)].points.push_back(k);
    }
    for (int k = 0; k < int(taking.size()); ++k)
    {
      if (!Live(k)) continue;
      Decided kind;
      int cell;
      float d2;
      Decide(k, kind, cell, d2);
      Record(k, kind, cell, d2, false);
    }
  }

  /// Point k moved to another cell: its place moves from one list to the other.
  void Move(int k, int to)
  {
    Cell &from = cells[size_t(cellOf[size_t(k)])];
    ++from.stale;
    Compact(from);
    cellOf[size_t(k)] = to;
    std::vector<int> &points = cells[size_t(to)].points;
    auto at = std::lower_bound(points.begin(), points.end(), k);
    if (at == points.end() || *at != k) points.insert(at, k);
  }

  /// Drops the places that went from a list that holds more of them than of points.
  void Compact(Cell &cell)
  {
    if (cell.stale < 16 || cell.stale * 2 < int(cell.points.size())) return;
    const int c = int(&cell - cells.data());
    std::erase_if(cell.points, [&](int p) { return !Live(p) || cellOf[size_t(p)] != c; });
    cell.stale = 0;
  }

  /// The welds of the pass: each owner absorbs its latest partner; what they change is
  /// queued for the next pass.
  bool Weld()
  {
    ++round;
    bool welded = false;
    size_t kept = 0;
    for (size_t i = 0; i < partnered.size(); ++i)
    {
      const int c = partnered[i];
      Cell &cell = cells[size_t(c)];
      if (cell.suitors.empty())
      {
        cell.listed = false;
        continue;
      }
      partnered[kept++] = c;
      const int q = cell.owner, j = cell.suitors.back().place;
      Snapshot(c);
      const Vector3P before = At(q);
      WeldCells::Weld(level, named, taking[size_t(q)], taking[size_t(j)], cell.key.flags);
      welded = true;
      rep[size_t(j)] = q;
      --live;
      decided[size_t(j)] = Decided::Nothing;
      Cell &partnerCell = cells[size_t(cellOf[size_t(j)])];
      ++partnerCell.stale;
      Compact(partnerCell);
      cells[size_t(c)].suitors.pop_back();
      Changed(c, j);
      if (SamePosition(before, At(q))) continue;
      queue.push(Step{q, -1, -1});
      Changed(c, q);
      const int to = FindOrAdd(CellKeyOf(level.Point(taking[size_t(q)]), size));
      if (to != cellOf[size_t(q)]) Move(q, to);
    }
    partnered.resize(kept);
    return welded;
  }

  /// The points whose view changed decide again, in order.
  void Revisit()
  {
    while (!queue.empty())
    {
      const Step step = queue.top();
      queue.pop();
      if (step.a < 0)
      {
        if (Live(step.t)) Redecide(step.t);
        continue;
      }
      // (a point that went or moved since the step was queued is passed over)
      if (Live(step.t) && cellOf[size_t(step.t)] == step.b)
      {
        if (!Differs(step.a, step.t)) continue;
        Redecide(step.t);
      }
      const int next = NextIn(step.b, step.t);
      if (next >= 0) queue.push(Step{next, step.a, step.b});
    }
  }
};

RevisitingPasses::RevisitingPasses(ObjectData &level, const std::vector<int> &taking, std::vector<int> &rep,
                                   const AutoArray<NamedSelection *> &named, float dist2)
  : _s(std::make_unique<State>(level, taking, rep, named, dist2))
{
}

RevisitingPasses::~RevisitingPasses() = default;

PassResult RevisitingPasses::Pass(double size)
{
  State &s = *_s;
  if (size != s.size) s.StartOver(size);
  else s.Revisit();
  PassResult pass;
  pass.points = s.live;
  pass.cells = s.owners;
  pass.welded = s.Weld();
  return pass;
}

} // namespace KorvaneLib::WeldCells
