// Point welding by a spatial hash: the points are binned into cubic cells keyed by
// (flags, cell), each point looks for the nearest cell owner among the 27 cells around it,
// and each cell owner absorbs its nearest partner. A pass makes at most one weld per
// cell; passes repeat until one welds nothing, refining the cells while too few of them
// are occupied (fewer than one per eight points). The plain route bins every point in
// every pass (cells in a B-tree); the revisiting route (PointWeldingRevisit.cpp) decides
// again only the points whose surroundings changed, to the same welds. Where the route
// is chosen by cost (PassRoutes), each pass takes the cheaper of the two, and binnings of
// points that crowd into few cells go through a hash table instead of the tree.
#include "modellib/tools/weld/Welding.hpp"

#include "Es/Containers/BTree.hpp"
#include "modellib/FaceT.hpp"
#include "modellib/tools/weld/WeldingCells.hpp"
#include "support/base/ProgressBar.hpp"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace KorvaneLib
{

namespace WeldCells
{

namespace
{

// The mass-weighted mean (a * wa + b * wb) / (wa + wb) as single precision gives it
// (single); where that overflows (an intermediate beyond the float range: single is not
// finite, or force when the sum of the masses did), the same mean in double precision,
// so that finite points weld to a finite point. Ordinary inputs keep the
// single-precision result bit for bit.
float SafeMean(float single, float a, double wa, float b, double wb, bool force)
{
  if ((!force && std::isfinite(single)) || !std::isfinite(a) || !std::isfinite(b)) return single;
  const double mean = (double(a) * wa + double(b) * wb) / (wa + wb);
  return std::fabs(mean) <= double(NoDistance) ? float(mean) : single;
}

Vector3P SafeMean(const Vector3P &single, const Vector3P &a, double wa, const Vector3P &b, double wb, bool force)
{
  Vector3P r = single;
  for (int c = 0; c < 3; ++c) r[c] = SafeMean(single[c], a[c], wa, b[c], wb, force);
  return r;
}

} // namespace

void Weld(ObjectData &level, const AutoArray<NamedSelection *> &named, int q, int j, int32_t flags)
{
  PointAttrib<float> &mass = level.Mass();
  float wq = 1, wj = 1, sum = 2;
  if (q < mass.Size() && j < mass.Size())
  {
    float mq = mass[q], mj = mass[j];
    float total = mq + mj;
    mass[q] = total;
    if (total > 0)
    {
      wq = mq;
      wj = mj;
      sum = total;
    }
  }
  const bool overflow = !std::isfinite(sum); // masses whose sum overflowed
  float inv = 1 / sum;
  ObjPoint &pq = level.Point(q);
  const Vector3P a = pq.Position(), b = level.Point(j).Position();
  pq.SetPosition(SafeMean((a * wq + b * wj) * inv, a, wq, b, wj, overflow));
  pq.flags = flags;
  for (int k = 0; k < level.NAnimations(); ++k)
  {
    AnimationPhase *phase = level.GetAnimation(k);
    if (q < phase->Size() && j < phase->Size())
    {
      const Vector3P pa = (*phase)[q], pb = (*phase)[j];
      (*phase)[q] = SafeMean((pb * wj + pa * wq) * inv, pa, wq, pb, wj, overflow);
    }
  }
  for (NamedSelection *sel : named)
  {
    float w = (sel->PointWeight(j) / 255.0f + sel->PointWeight(q) / 255.0f) * 0.5f;
    sel->SetPointWeight(q, w);
  }
  if (level.GetLocked().PointSelected(j)) level.GetLocked().SetPointWeightByte(q, 255);
  if (!level.GetHidden().PointSelected(j)) level.GetHidden().SetPointWeightByte(q, 0);
}

} // namespace WeldCells

namespace
{

using namespace WeldCells;

struct GridCell
{
  int32_t ix = 0, iy = 0, iz = 0;
  int32_t flags = 0;
  int point = -1;
  int partner = -1;
  float partnerDist2 = NoDistance;
  int seen = 0; // the later points that measured their distance to the owner
};

// A point's cell at cells of the size, with no owner yet.
GridCell GridKeyOf(const ObjPoint &pt, double size)
{
  const CellKey cell = CellKeyOf(pt.flags, pt.Position(), size);
  GridCell key;
  key.flags = cell.flags;
  key.ix = cell.ix;
  key.iy = cell.iy;
  key.iz = cell.iz;
  return key;
}

struct GridCellCompare
{
  int operator()(const GridCell &a, const GridCell &b) const
  {
    if (a.flags != b.flags) return a.flags < b.flags ? -1 : 1;
    if (a.ix != b.ix) return a.ix < b.ix ? -1 : 1;
    if (a.iy != b.iy) return a.iy < b.iy ? -1 : 1;
    if (a.iz != b.iz) return a.iz < b.iz ? -1 : 1;
    return 0;
  }
};

// A filter of occupied cells in front of the tree: most of the 27 cells a point looks
// at are empty, and a clear bit answers that without a tree search.
class CellFilter
{
  AutoArray<uint64_t> _bits;
  uint32_t _mask = 0;
  KeyedMix _mix;

  uint32_t Bit(const GridCell &c) const
  {
    return uint32_t(CellHash(_mix, CellKey{c.flags, c.ix, c.iy, c.iz})) & _mask;
  }

public:
  // About 16 bits per cell for up to n cells.
  explicit CellFilter(int n)
  {
    uint32_t size = 64;
    while (size < 16u * uint32_t(n) && size < (1u << 30)) size <<= 1;
    _mask = size - 1;
    _bits.Resize(int(size / 64));
  }
  void Clear()
  {
    for (uint64_t &w : _bits) w = 0;
  }
  void Set(const GridCell &c)
  {
    uint32_t b = Bit(c);
    _bits[int(b >> 6)] |= uint64_t(1) << (b & 63);
  }
  bool MayHold(const GridCell &c) const
  {
    uint32_t b = Bit(c);
    return (_bits[int(b >> 6)] >> (b & 63)) & 1;
  }
};

bool Finite(const ObjPoint &p)
{
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Marks the finite points that take part (all, or the selected ones), lists them in
// order and cuts distance to the extent of the finite points (WeldDistanceWithin).
void ListTakingPart(const ObjectData &level, bool selectedOnly, const Selection &sel, std::vector<int> &taking,
                    double &distance)
{
  const int np = level.NPoints();
  Vector3P min(NoDistance, NoDistance, NoDistance), max(-NoDistance, -NoDistance, -NoDistance);
  for (int i = 0; i < np; ++i)
  {
    const ObjPoint &p = level.Point(i);
    if (!Finite(p)) continue;
    UpdateMinMax(min, max, p.Position());
    if (!selectedOnly || sel.PointSelected(i)) taking.push_back(i);
  }
  distance = WeldDistanceWithin(min, max, int(taking.size()), distance);
}

// Bins every listed point that is still its own representative into cells of the size
// (the cells hold list places): a point closer than dist2 to the owner of a cell around
// it becomes the partner of the nearest such owner (unless the owner has a nearer one),
// any other point owns its cell when the cell has no owner yet.
void BinPoints(const ObjectData &level, const std::vector<int> &taking, const std::vector<int> &rep, double size,
               float dist2, BTree<GridCell, GridCellCompare> &cells, CellFilter &occupied, PassResult &pass)
{
  for (int k = 0; k < int(taking.size()); ++k)
  {
    if (rep[size_t(k)] != k) continue;
    ++pass.points;
    const ObjPoint &pt = level.Point(taking[size_t(k)]);
    GridCell key = GridKeyOf(pt, size);
    GridCell *best = nullptr;
    float bestDist2 = NoDistance;
    for (const int *o : NeighbourOffsets)
    {
      GridCell probe = key;
      probe.ix += o[0];
      probe.iy += o[1];
      probe.iz += o[2];
      GridCell *cell = occupied.MayHold(probe) ? cells.Find(probe) : nullptr;
      if (!cell) continue;
      ++cell->seen;
      float d2 = level.Point(taking[size_t(cell->point)]).Position().Distance2(pt.Position());
      if (d2 < dist2 && d2 < cell->partnerDist2 && d2 < bestDist2)
      {
        best = cell;
        bestDist2 = d2;
      }
    }
    if (best)
    {
      best->partner = k;
      best->partnerDist2 = bestDist2;
    }
    else if (!occupied.MayHold(key) || !cells.Find(key))
    {
      key.point = k;
      cells.Add(key);
      occupied.Set(key);
    }
  }
}

// The cells of one binning in an open-addressing table instead of the tree: the same
// decisions (the tests hold the two against each other), a lookup without a descent,
// and each owner's position beside its cell. The welds of a pass are independent of
// each other, so the table's order serves.
class HashedCells
{
public:
  struct Cell
  {
    GridCell cell;
    Vector3P at; // the owner's position
  };

private:
  static CellKey KeyOfCell(const Cell &c) { return CellKey{c.cell.flags, c.cell.ix, c.cell.iy, c.cell.iz}; }
  using Slots = OpenTable<CellSlot, CellTableTraits<Cell, KeyOfCell>>;

  std::vector<Cell> _cells; // in the order they were added
  Slots _slots;             // indices into _cells

public:
  /// Empty, with room for about cells cells at half load (it grows past them).
  void Reset(int cells)
  {
    _slots = Slots(64); // (the old slots go before the new ones come)
    _slots.GetTraits().cells = &_cells;
    _slots.Reserve(size_t(std::max(cells, 0)));
    _cells.clear();
  }
  /// Empty, its memory let go of.
  void Release()
  {
    _slots = Slots(64);
    _cells = std::vector<Cell>();
  }
  /// The slots looked at since Reset (a run of taken slots makes lookups cost more than
  /// one each: the caller stops where they are too many).
  double Probes() const { return double(_slots.Probes()); }
  /// The index of the cell of the key, -1 for none.
  int Find(const GridCell &key)
  {
    const CellSlot *slot = _slots.Find(CellKey{key.flags, key.ix, key.iy, key.iz});
    return slot ? slot->cell : -1;
  }
  Cell &operator[](int i) { return _cells[size_t(i)]; }
  void Add(const GridCell &cell, const Vector3P &at)
  {
    _slots.Add(CellKey{cell.flags, cell.ix, cell.iy, cell.iz}).cell = int32_t(_cells.size());
    _cells.push_back(Cell{cell, at});
  }
  const std::vector<Cell> &Cells() const { return _cells; }
};

// The cells found around a cell: points of one cell find the same ones until a cell
// is added among them, so a few of the latest are kept (a crowd of points in one cell
// then costs a look at each cell found, not 27 lookups a point).
class AroundCache
{
  struct Around
  {
    GridCell key;
    bool valid = false;
    int count = 0;
    int cells[27]; // the cells found, in the order of NeighbourOffsets
  };
  Around _entries[8];

  static bool Near(const GridCell &a, const GridCell &b)
  {
    return a.flags == b.flags && std::abs(int64_t(a.ix) - b.ix) <= 1 && std::abs(int64_t(a.iy) - b.iy) <= 1 &&
           std::abs(int64_t(a.iz) - b.iz) <= 1;
  }

public:
  /// The cells around the key, looked up when they are not kept.
  const Around &Get(const GridCell &key, HashedCells &cells)
  {
    Around &a = _entries[(uint32_t(key.ix) * 3u + uint32_t(key.iy) * 5u + uint32_t(key.iz) * 7u) & 7u];
    if (a.valid && a.key.ix == key.ix && a.key.iy == key.iy && a.key.iz == key.iz && a.key.flags == key.flags)
      return a;
    a.key = key;
    a.valid = true;
    a.count = 0;
    for (const int *o : NeighbourOffsets)
    {
      GridCell probe = key;
      probe.ix += o[0];
      probe.iy += o[1];
      probe.iz += o[2];
      const int found = cells.Find(probe);
      if (found >= 0) a.cells[a.count++] = found;
    }
    return a;
  }
  /// A cell of the key was added: what was found around it no longer holds.
  void Added(const GridCell &key)
  {
    for (Around &a : _entries)
      if (a.valid && Near(a.key, key)) a.valid = false;
  }
};

// As BinPoints, into the table, over the listed places that are still their own
// representatives (live: rising places, some of them welded away): false when the
// lookups took more than allowance slots each on average (keys that crowd the table's
// runs, as crafted ones would), and the binning stops.
bool BinHashed(const ObjectData &level, const std::vector<int> &taking, const std::vector<int> &rep,
               const std::vector<int> &live, double size, float dist2, HashedCells &cells, double allowance,
               PassResult &pass)
{
  double lookups = 1024;
  AroundCache around;
  for (int k : live)
  {
    if (rep[size_t(k)] != k) continue;
    lookups += 28;
    if (cells.Probes() > allowance * lookups) return false;
    ++pass.points;
    const ObjPoint &pt = level.Point(taking[size_t(k)]);
    const Vector3P p = pt.Position();
    GridCell key = GridKeyOf(pt, size);
    GridCell *best = nullptr;
    bool own = false;
    float bestDist2 = NoDistance;
    const auto &found = around.Get(key, cells);
    for (int i = 0; i < found.count; ++i)
    {
      HashedCells::Cell &c = cells[found.cells[i]];
      GridCell &cell = c.cell;
      own = own || (cell.ix == key.ix && cell.iy == key.iy && cell.iz == key.iz);
      ++cell.seen;
      float d2 = c.at.Distance2(p);
      if (d2 < dist2 && d2 < cell.partnerDist2 && d2 < bestDist2)
      {
        best = &cell;
        bestDist2 = d2;
      }
    }
    if (best)
    {
      best->partner = k;
      best->partnerDist2 = bestDist2;
    }
    else if (!own)
    {
      key.point = k;
      cells.Add(key, p);
      around.Added(key);
    }
  }
  return true;
}

// The steps (cell lookups) of a pass that bins the points.
double BinningSteps(int points)
{
  return 27.0 * points;
}

// One pass with cells of the size: each cell owner absorbs its partner, which then
// stands for the owner in rep. The welds go to revisiting's log when it keeps cells;
// revisit becomes what deciding again after the welds would take (in steps: a weld
// takes a few lookups, an owner that moved sends every later point that measured its
// distance to it back to decide again).
// Welds the partner of a cell of a pass into its owner (see WeldPass).
void WeldCell(ObjectData &level, const std::vector<int> &taking, std::vector<int> &rep,
              const AutoArray<NamedSelection *> &named, const GridCell &cell, PassResult &pass,
              RevisitingPasses *revisiting, double &revisit)
{
  ++pass.cells;
  if (cell.partner < 0) return;
  pass.crowd += cell.seen;
  ObjPoint &owner = level.Point(taking[size_t(cell.point)]);
  const Vector3P before = owner.Position();
  Weld(level, named, taking[size_t(cell.point)], taking[size_t(cell.partner)], cell.flags);
  rep[size_t(cell.partner)] = cell.point;
  pass.welded = true;
  ++pass.welds;
  if (!revisiting) return;
  revisiting->Welded(cell.point, cell.partner);
  revisit += 2 * 27;
  const Vector3P after = owner.Position();
  if (std::memcmp(&before, &after, sizeof before) != 0) revisit += 28.0 * cell.seen;
}

PassResult WeldPass(ObjectData &level, const std::vector<int> &taking, std::vector<int> &rep,
                    const AutoArray<NamedSelection *> &named, double size, float dist2, CellFilter &occupied,
                    RevisitingPasses *revisiting, double &revisit)
{
  PassResult pass;
  BTree<GridCell, GridCellCompare> cells(BTreeDefaultDegree);
  occupied.Clear();
  BinPoints(level, taking, rep, size, dist2, cells, occupied, pass);
  revisit = 0;
  BTreeIterator<GridCell, GridCellCompare> it(cells);
  for (GridCell *cell = it.Next(); cell; cell = it.Next())
    WeldCell(level, taking, rep, named, *cell, pass, revisiting, revisit);
  return pass;
}

// The same pass with the cells in the table (about expected of them), over the listed
// places in live; false, with nothing welded, where the table gave up.
bool HashedPass(ObjectData &level, const std::vector<int> &taking, std::vector<int> &rep,
                const std::vector<int> &live, const AutoArray<NamedSelection *> &named, double size, float dist2,
                int expected, HashedCells &cells, double allowance, RevisitingPasses *revisiting, double &revisit,
                PassResult &pass)
{
  pass = PassResult{};
  cells.Reset(expected);
  if (!BinHashed(level, taking, rep, live, size, dist2, cells, allowance, pass)) return false;
  revisit = 0;
  for (const HashedCells::Cell &cell : cells.Cells())
    WeldCell(level, taking, rep, named, cell.cell, pass, revisiting, revisit);
  return true;
}

// What each pass costs by either route, for the choice between them: a pass revisits
// only where its cells are kept (or worth keeping) and what it would take is a small
// part of binning every point (a quarter). Keeping cells costs a binning of its own and
// memory (a few dozen bytes a point), so the cells of one size are kept at most, and new
// ones are made only where the divisor stays, the points crowding the cells that weld
// promise more passes (four a weld), and what the passes spent beyond the plain route's
// work (binnings for kept cells, passes that gave up) stays within a third of it after
// the new binning. A pass that gives up is made by binning every point.
class PassRoutes
{
  ObjectData &_level;
  const std::vector<int> &_taking;
  std::vector<int> &_rep;
  const AutoArray<NamedSelection *> &_named;
  const float _dist2;
  const WeldOptions _options;
  CellFilter _occupied;
  HashedCells _hashed;
  std::vector<int> _live; // the places the hashed passes bin (some welded away since)
  bool _crowded = false;  // the last pass's points crowded into few cells
  int _cells = 0;         // the cells of the last pass
  double _ahead = 0;      // the passes the crowd around a weld of the last pass promises
  bool _hashing = true;   // the table has not given up
  std::unique_ptr<RevisitingPasses> _revisiting;
  double _estimate = 0;   // what revisiting the next pass would take (steps)
  double _plain = 0;      // the steps the plain route would have taken so far
  double _extra = 0;      // the steps taken beyond them
  double _last = 0;       // the cell size of the last pass
  uint32_t _turn = 0;     // the passes made (InTurns)

  // Notes how crowded the pass found the cells.
  PassResult Seen(const PassResult &pass)
  {
    _crowded = 4.0 * pass.cells < pass.points;
    _cells = pass.cells;
    _ahead = pass.welds > 0 ? pass.crowd / pass.welds : 0;
    return pass;
  }

public:
  PassRoutes(ObjectData &level, const std::vector<int> &taking, std::vector<int> &rep,
             const AutoArray<NamedSelection *> &named, float dist2, const WeldOptions &options)
    : _level(level), _taking(taking), _rep(rep), _named(named), _dist2(dist2), _options(options),
      _occupied(int(taking.size()))
  {
    const int keep = options.which == WeldOptions::Revisiting::ByCost ? 1 : RevisitingPasses::MostKept;
    if (options.revisit) _revisiting = std::make_unique<RevisitingPasses>(level, taking, rep, named, dist2, keep);
  }

  PassResult Pass(double size, int points)
  {
    PassResult pass;
    const double binning = BinningSteps(points);
    using enum WeldOptions::Revisiting;
    const bool kept = _revisiting && _revisiting->Keeps(size);
    bool revisit = _revisiting && _options.which == Always;
    double budget = std::numeric_limits<double>::infinity();
    if (_revisiting && _options.which == ByCost && _estimate < binning / 4)
    {
      revisit = kept || (size == _last && _ahead >= 4 && _extra + binning <= _plain / 3);
      budget = binning / 2;
    }
    double allowance = 4; // slots a lookup of the table may take on average
    if (_revisiting && _options.which == InTurns)
    {
      // revisiting or not, a small budget, the table or the tree, a table that gives up
      uint32_t h = ++_turn * 0x9E3779B1u;
      h ^= h >> 15;
      revisit = h & 1;
      if ((h & 6) == 0) budget = 1 + (h >> 9) % 64;
      _crowded = h & 8;
      if ((h & 48) == 0) allowance = 0.05;
    }
    _last = size;
    _plain += binning;
    if (revisit)
    {
      const bool done = _revisiting->Pass(size, budget, pass);
      const double steps = _revisiting->Steps();
      _extra += kept ? std::max(0.0, steps - binning) : steps;
      if (done)
      {
        _estimate = kept ? steps : 0;
        return pass;
      }
    }
    // where the points crowd into few cells (more than four a cell in the last pass),
    // the table, over the places still their own
    if (_revisiting && _crowded && _hashing)
    {
      if (_live.empty() || size_t(points) < _live.size() / 2)
      {
        _live.clear();
        for (int k = 0; k < int(_taking.size()); ++k)
          if (_rep[size_t(k)] == k) _live.push_back(k);
      }
      if (HashedPass(_level, _taking, _rep, _live, _named, size, _dist2, _cells, _hashed, allowance,
                     _revisiting.get(), _estimate, pass))
        return Seen(pass);
      _hashing = _options.which == InTurns; // (else the tree from here on)
      _hashed.Release();
    }
    return Seen(WeldPass(_level, _taking, _rep, _named, size, _dist2, _occupied, _revisiting.get(), _estimate));
  }
};

// The passes, until one without a weld leaves the divisor at 1 or runs at the finest
// cells. A pass that welds nothing leaves the points as they were, so the next divisor
// depends on the divisor alone: a divisor met again since the last weld would repeat the
// same passes without end (points whose cells saturate, so that two cell sizes take turns
// each separating them into too few cells or just enough), and the passes end there
// instead. Passes that end by the first rules never meet a divisor twice without a weld
// in between, so they run as they did; between two welds there are at most
// WeldMaxCellDivisor passes.
void WeldPasses(ObjectData &level, const std::vector<int> &taking, double distance, std::vector<int> &rep,
                const WeldOptions &options)
{
  static_assert(WeldMaxCellDivisor >= 1 && WeldMaxCellDivisor <= 64, "a bit per divisor");
  const float dist2 = float(distance * distance);
  ProgressBar<int> progress(int(taking.size()));
  AutoArray<NamedSelection *> named;
  for (int s = 0; s < MaxNamedSelections; ++s)
    if (NamedSelection *sel = level.GetNamedSelection(s)) named.Add(sel);
  PassRoutes routes(level, taking, rep, named, dist2, options);
  int t = 1, points = int(taking.size()); // the points taking part that are still their own
  uint64_t since = 0; // bit t - 1: a pass at divisor t ran since the last weld
  for (bool more = true; more;)
  {
    const int at = t;
    PassResult pass = routes.Pass(distance / t, points);
    points = pass.points - pass.welds;
    const bool atFinest = t >= WeldMaxCellDivisor;
    if (pass.cells < (pass.points >> 3))
    {
      if (!atFinest) ++t;
    }
    else if (t > 1)
      --t;
    progress.SetPos(progress.GetTotal() - (pass.points - pass.cells));
    if (pass.welded) since = 0;
    else
    {
      assert(!(since >> (at - 1) & 1)); // the passes ended before a second one at a divisor
      since |= uint64_t(1) << (at - 1);
    }
    more = (pass.welded || t > 1) && !(atFinest && !pass.welded) && !(since >> (t - 1) & 1);
  }
}

// Points every entry of rep (the entry it was welded into, itself when none) at the end
// of its chain.
void FollowChains(int *rep, int n)
{
  for (int k = 0; k < n; ++k)
  {
    int end = k;
    while (rep[end] != end) end = rep[end];
    for (int x = k; x != end;)
    {
      int next = rep[x];
      rep[x] = end;
      x = next;
    }
  }
}

// Follows every chain of rep to its end, redirects faces and sharp edges, and deletes
// the welded-away points and the faces that collapsed.
void ApplyWelds(ObjectData &level, AutoArray<int> &rep)
{
  const int np = rep.Size();
  Selection drop(&level);
  drop.Validate();
  FollowChains(rep.Data(), np);
  for (int i = 0; i < np; ++i)
    if (rep[i] != i) drop.Weights()[i] = 255;
  for (int f = 0; f < level.NFaces(); ++f)
  {
    ObjFace &face = level.Face(f);
    for (int j = 0; j < face.n && j < MaxFaceVertices; ++j)
    {
      int p = face.vs[j].point;
      if (p >= 0 && p < np) face.vs[j].point = rep[p];
    }
    FaceT accessor(level, f);
    if (!accessor.RemoveRepeatedPoints()) drop.FaceFlagArray()[f] = 1;
  }
  for (SharpEdge &e : level.SharpEdges())
  {
    if (e.first >= 0 && e.first < np) e.first = rep[e.first];
    if (e.second >= 0 && e.second < np) e.second = rep[e.second];
  }
  level.DeleteSelected(&drop);
}

} // namespace

double WeldDistanceWithin(const Vector3P &min, const Vector3P &max, int taking, double distance)
{
  // A level whose points all coincide has no extent: its points still weld.
  double diagonal = taking > 0 ? double(min.Distance(max)) : 0.0;
  if (diagonal > 0 && 1.5 * diagonal < distance) distance = 1.5 * diagonal;
  return distance;
}

void WeldListedPoints(ObjectData &level, const std::vector<int> &points, double distance, std::vector<int> &rep,
                      const WeldOptions &options)
{
  rep.resize(points.size());
  for (size_t k = 0; k < points.size(); ++k) rep[k] = int(k);
  if (distance > 0 && !points.empty()) WeldPasses(level, points, distance, rep, options);
  FollowChains(rep.data(), int(rep.size()));
}

bool MergePoints(ObjectData &level, bool selectedOnly, const Selection *sel, double distance,
                 const WeldOptions &options)
{
  std::vector<int> taking, local;
  ListTakingPart(level, selectedOnly, sel ? *sel : level.GetSelection(), taking, distance);
  WeldListedPoints(level, taking, distance, local, options);
  AutoArray<int> rep;
  rep.Resize(level.NPoints());
  for (int i = 0; i < level.NPoints(); ++i) rep[i] = i;
  for (size_t k = 0; k < taking.size(); ++k) rep[taking[k]] = taking[size_t(local[k])];
  ApplyWelds(level, rep);
  return true;
}

} // namespace KorvaneLib
