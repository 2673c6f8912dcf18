// Point welding by a spatial hash: the points are binned into cubic cells keyed by
// (flags, cell), each point looks for the nearest cell owner among the 27 cells around it,
// and each cell owner absorbs its nearest partner. A pass makes at most one weld per
// cell; passes repeat until one welds nothing, refining the cells while too few of them
// are occupied (fewer than one per eight points). The plain route bins every point in
// every pass (its cells in an open table); the revisiting route
// (PointWeldingRevisit.cpp) decides again only the points whose surroundings changed, to
// the same welds. Where the route is chosen by cost (PassRoutes), each pass takes the
// cheaper of the two. Binnings that stay at one size leave out the points alone there
// (AloneCells), which weld nothing.
#include "modellib/tools/weld/Welding.hpp"

#include "modellib/FaceT.hpp"
#include "modellib/tools/weld/Binning.hpp"
#include "modellib/tools/weld/CrowdPasses.hpp"
#include "modellib/tools/weld/WeldingCells.hpp"
#include "support/base/ProgressBar.hpp"

#include <algorithm>
#include <bit>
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
  return std::fabs(mean) <= double(std::numeric_limits<float>::max()) ? float(mean) : single;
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
  constexpr float Largest = std::numeric_limits<float>::max();
  Vector3P min(Largest, Largest, Largest), max(-Largest, -Largest, -Largest);
  for (int i = 0; i < np; ++i)
  {
    const ObjPoint &p = level.Point(i);
    if (!Finite(p)) continue;
    UpdateMinMax(min, max, p.Position());
    if (!selectedOnly || sel.PointSelected(i)) taking.push_back(i);
  }
  distance = WeldDistanceWithin(min, max, int(taking.size()), distance);
}


// The points alone at a cell size: no other point still its own lies in the 27 cells
// around its cell (of its flags). Such a point owns its cell in a binning, no point looks
// at it (a point looks at the cells around its own, and none of them is the alone point's
// neighbour), so it welds nothing, and a binning need not bin it. Which points are alone
// is found once for a size (every point's cell counted) and kept over the binnings at that
// size that follow: a weld takes its partner out of a cell, and the owner, which moves,
// may come within reach of a point alone, which then is alone no longer (a point that
// comes to be alone is not found again until the next count).
class AloneCells
{
public:
  AloneCells() = default;
  AloneCells(const AloneCells &) = delete; // (its table points at its cells)
  AloneCells &operator=(const AloneCells &) = delete;
  /// Whether the points alone are known at the size.
  bool Holds(double size) const { return _built && _size == size; }
  void Drop()
  {
    _built = false;
    _cells.clear();
    _slots = MakeSlots();
    _alone.clear();
    _count = 0;
  }
  /// Counts the cells of the places of live still their own at the size (about cells of
  /// them, as many as the last binning at the size found) and finds the points alone.
  void Build(const ObjectData &level, const std::vector<int> &taking, const std::vector<int> &rep,
             const std::vector<int> &live, double size, int cells)
  {
    Drop();
    _built = true;
    _size = size;
    _alone.assign(taking.size(), 0);
    _slots.Reserve(size_t(std::max(cells, 0)));
    _cells.reserve(size_t(std::max(cells, 0)));
    std::vector<int32_t> cellOf; // per place of live still its own, in order
    cellOf.reserve(live.size());
    for (int k : live)
      if (rep[size_t(k)] == k)
      {
        const int32_t c = CellAt(KeyOf(level, taking, k));
        ++_cells[size_t(c)].points;
        cellOf.push_back(c);
      }
    size_t next = 0;
    for (int k : live)
    {
      if (rep[size_t(k)] != k) continue;
      Cell &own = _cells[size_t(cellOf[next++])];
      if (own.points != 1) continue; // (another point in its cell)
      bool alone = true;
      ForAround(own.key, [&](const Cell &c) { alone = alone && (&c == &own || c.points == 0); });
      if (!alone) continue;
      _alone[size_t(k)] = 1;
      own.alone = k;
      ++_count;
    }
  }
  /// Whether place k is alone.
  bool Alone(int k) const { return _built && _alone[size_t(k)]; }
  /// The places alone.
  int Count() const { return _count; }
  /// Place j was welded into place q, which was at before.
  void Welded(const ObjectData &level, const std::vector<int> &taking, int q, int j, const Vector3P &before)
  {
    if (!_built) return;
    const int32_t flags = level.Point(taking[size_t(q)]).flags;
    --_cells[size_t(CellAt(KeyOf(level, taking, j)))].points;
    --_cells[size_t(CellAt(CellKeyOf(flags, before, _size)))].points;
    const CellKey now = KeyOf(level, taking, q);
    ++_cells[size_t(CellAt(now))].points;
    ForAround(now, [&](Cell &c) {
      if (c.alone < 0) return;
      _alone[size_t(c.alone)] = 0;
      c.alone = -1;
      --_count;
    });
  }

private:
  struct Cell
  {
    CellKey key;
    int points = 0;
    int alone = -1; // the place alone in it, -1 for none
  };
  static CellKey KeyOfCell(const Cell &c) { return c.key; }
  using Slots = OpenTable<CellSlot, CellTableTraits<Cell, KeyOfCell>>;

  CellKey KeyOf(const ObjectData &level, const std::vector<int> &taking, int k) const
  {
    const ObjPoint &pt = level.Point(taking[size_t(k)]);
    return CellKeyOf(pt.flags, pt.Position(), _size);
  }
  /// The cell of the key, made where it is not there yet.
  int32_t CellAt(const CellKey &key)
  {
    bool added = false;
    CellSlot &slot = _slots.FindOrAdd(key, CellHash(_slots.GetTraits().mix, key), added);
    if (added)
    {
      slot.cell = int32_t(_cells.size());
      _cells.push_back(Cell{key});
    }
    return slot.cell;
  }
  /// Calls visit(cell) for each cell there among the 27 around the cell of key.
  template <class Visit>
  void ForAround(const CellKey &key, Visit visit)
  {
    const NeighbourHashes hashes(_slots.GetTraits().mix, key);
    for (const int *o : NeighbourOffsets)
      if (const CellSlot *slot = _slots.Find(NeighbourKey(key, o), hashes.At(o))) visit(_cells[size_t(slot->cell)]);
  }

  std::vector<Cell> _cells; // in the order they came
  Slots _slots = MakeSlots();
  std::vector<uint8_t> _alone;
  int _count = 0;
  double _size = 0;
  bool _built = false;

  Slots MakeSlots()
  {
    Slots slots(64);
    slots.GetTraits().cells = &_cells;
    return slots;
  }
};

// Bins the listed places that are still their own representatives (live: rising places,
// some of them welded away) into cells of the size (BinPoint), but for the points alone.
template <bool Far>
void BinPoints(const ObjectData &level, const std::vector<int> &taking, const std::vector<int> &rep,
               const std::vector<int> &live, double size, double dist2, BinnedCells &cells, PassResult &pass,
               const AloneCells &alone)
{
  AroundCache around;
  for (int k : live)
  {
    if (rep[size_t(k)] != k) continue;
    ++pass.points;
    if (alone.Alone(k)) continue; // (its cell is counted with the others')
    int cell;
    BinPoint<Far>(level, taking, k, size, dist2, cells, around, cell);
  }
}

// The steps (cell lookups) of a pass that bins the points.
double BinningSteps(int points)
{
  return 27.0 * points;
}

// Welds the partner of a cell of a pass into its owner, which then stands for it in rep.
// The welds go to revisiting's log when it keeps cells; revisit grows by what deciding
// again after the weld would take (in steps: a weld takes a few lookups, an owner that
// moved sends every later point that measured its distance to it back to decide again,
// but for a crowd alone in its cell, whose partner an index finds).
void WeldCell(ObjectData &level, const std::vector<int> &taking, std::vector<int> &rep,
              const AutoArray<NamedSelection *> &named, const BinnedCells &cells, const GridCell &cell,
              PassResult &pass, RevisitingPasses *revisiting, double &revisit, AloneCells &alone)
{
  ++pass.cells;
  if (cell.partner < 0) return;
  pass.crowd += cell.seen;
  ObjPoint &owner = level.Point(taking[size_t(cell.point)]);
  const Vector3P before = owner.Position();
  Weld(level, named, taking[size_t(cell.point)], taking[size_t(cell.partner)], cell.flags);
  alone.Welded(level, taking, cell.point, cell.partner, before);
  rep[size_t(cell.partner)] = cell.point;
  pass.welded = true;
  ++pass.welds;
  if (!revisiting) return;
  revisiting->Welded(cell.point, cell.partner);
  revisit += 2 * 27;
  const Vector3P after = owner.Position();
  if (std::memcmp(&before, &after, sizeof before) == 0) return;
  const bool crowd = cell.seen >= CrowdCellPoints && cells.Alone(cell);
  revisit += crowd ? 4 * std::log2(double(cell.seen)) : 28.0 * cell.seen;
}

// One pass that bins every listed place still its own with cells of the size (about
// expected of them), its welds applied.
// (out of line: a profile names what binning every point costs)
[[gnu::noinline]] PassResult BinningPass(ObjectData &level, const std::vector<int> &taking, std::vector<int> &rep,
                                         const std::vector<int> &live, const AutoArray<NamedSelection *> &named,
                                         double size, double dist2, int expected, BinnedCells &cells,
                                         RevisitingPasses *revisiting, double &revisit, AloneCells &alone)
{
  PassResult pass;
  cells.Reset(expected);
  if (cells.HoldsFarOut()) BinPoints<true>(level, taking, rep, live, size, dist2, cells, pass, alone);
  else BinPoints<false>(level, taking, rep, live, size, dist2, cells, pass, alone);
  pass.cells += alone.Count(); // (counted before the welds, which leave fewer alone)
  revisit = 0;
  for (const BinnedCells::Cell &cell : cells.Cells())
    WeldCell(level, taking, rep, named, cells, cell.cell, pass, revisiting, revisit, alone);
  return pass;
}

// The way each pass is made: by binning every point still its own (BinningPass), or by
// revisiting (RevisitingPasses), where that is asked for or costs less. A pass revisits
// only where its cells are kept (or worth keeping) and what it would take is a small
// part of binning every point (a quarter). Keeping cells costs a binning of its own and
// memory (a few dozen bytes a point), so the cells of one size are kept at most, and new
// ones are made only where the divisor stays, the points crowding the cells that weld
// promise more passes (four a weld), and what the passes spent beyond the binnings'
// work (binnings for kept cells, passes that gave up) stays within a third of it after
// the new binning. A pass that gives up is made by binning every point.
class PassRoutes
{
  ObjectData &_level;
  const std::vector<int> &_taking;
  std::vector<int> &_rep;
  const AutoArray<NamedSelection *> &_named;
  const double _dist2;
  const WeldOptions _options;
  BinnedCells _cells;
  std::vector<int> _live; // the places the binnings go over (some welded away since)
  std::unique_ptr<RevisitingPasses> _revisiting;
  int _lastCells = 0;   // the cells of the last binning
  double _ahead = 0;    // the passes the crowd around a weld of the last pass promises
  double _estimate = 0; // what revisiting the next pass would take (steps)
  double _binnings = 0; // the steps that binning every point in every pass would have taken
  double _extra = 0;    // the steps the revisiting passes took beyond them
  double _last = 0;     // the cell size of the last pass
  uint32_t _turn = 0;   // the passes made (InTurns)
  AloneCells _alone;    // the points alone at the size of the binnings
  double _binnedAt = 0; // the cell size of the last binning
  int _sameSize = 0;    // the binnings at it before the last, without a revisiting pass
  const double _distance;
  std::unique_ptr<CrowdPasses> _crowds; // while the passes bin only the points that may act
  int _crowded = 0;                     // the binnings in a row that left crowds behind
  int _lastDivisor = 0;                 // the divisor of the last binning
  int _sortBelow = INT_MAX;             // the points below which sorting is tried again
  int _everyBelow = INT_MAX;            // (for passes that bin every single)
  int _crowdCells = 0;                  // the cells of the last crowd pass's table
  int _costly = 0;                      // the crowd passes in a row that cost more than binning
  bool _binning = false;                // the last pass binned every point
  int _lastT = 0;                       // the divisor of the last pass

  // What the revisiting passes that follow may go by; the welded places leave the list
  // that the binnings go over once they are half of it.
  PassResult Binned(double size, int points)
  {
    if (_live.empty() || size_t(points) < _live.size() / 2)
    {
      _live.clear();
      for (int k = 0; k < int(_taking.size()); ++k)
        if (_rep[size_t(k)] == k) _live.push_back(k);
    }
    // The points alone are counted where the binnings have stayed at the size for two
    // passes (as where a crowd takes a pass for each few welds), and kept while a third of
    // the points or more are alone.
    _sameSize = size == _binnedAt ? _sameSize + 1 : 0;
    _binnedAt = size;
    if (!_alone.Holds(size))
    {
      _alone.Drop();
      if (_options.skipAlone && _sameSize == 2) _alone.Build(_level, _taking, _rep, _live, size, _lastCells);
    }
    if (_alone.Holds(size) && _alone.Count() < points / 3) _alone.Drop();
    const PassResult pass = BinningPass(_level, _taking, _rep, _live, _named, size, _dist2,
                                        _lastCells ? _lastCells : points, _cells, _revisiting.get(), _estimate,
                                        _alone);
    _lastCells = pass.cells;
    _ahead = pass.welds > 0 ? pass.crowd / pass.welds : 0;
    _binning = true;
    return pass;
  }

  // Passes that bin only the points that may act, where the points are sorted for the
  // divisor t (Sort). While the divisor grows, every single is binned (CrowdPasses.hpp),
  // for the divisors from t to the finest, where a sample of the points finds a quarter or
  // more of them keeping their cells over those divisors (the crowds are to hold as many;
  // looked at as the divisor doubles, below the finest), until the divisor does not grow.
  // Else begun, where the divisor does not grow, after two passes in a row that binned
  // every point (where revisiting does not pay) each of which welded fewer than one point
  // in 256 while every weld's owner had been measured by 64 points and more (a crowd that
  // will take many such passes), over the divisors of the two; sorted again for a divisor
  // out of the range, and where the sorting has grown stale. A divisor above the range
  // grows it by its width; one below it, down to 1 at once (a divisor that falls goes on
  // falling while the cells part the points: each step down would sort again). Where the
  // points that would be binned one by one are too many, the plain passes go on, until an
  // eighth of the points has been welded away.
  bool Crowded(int t, int points)
  {
    using enum WeldOptions::Crowds;
    if (_options.crowds == Never) return false;
    const bool force = _options.crowds == Always;
    int lo = t, hi = t;
    const bool rising = _lastT > 0 && t > _lastT;
    if (_crowds && _crowds->EverySingle() && !rising) _crowds.reset();
    if (_crowds)
    {
      lo = _crowds->Low();
      hi = _crowds->High();
      if (t >= lo && t <= hi && !_crowds->Stale()) return true;
      const int width = hi - lo + 1;
      if (t < lo) lo = 1;
      if (t > hi) hi = std::min(WeldMaxCellDivisor, t + width);
    }
    else if (rising && t < WeldMaxCellDivisor &&
             (force || (points < _everyBelow && std::has_single_bit(unsigned(t)) &&
                        CrowdPasses::CoreShare(_level, _taking, _rep, _distance, t, WeldMaxCellDivisor) >= 0.25)))
    {
      hi = WeldMaxCellDivisor;
      _crowds = std::make_unique<CrowdPasses>(_level, _taking, _rep, _distance, _dist2, true);
    }
    else
    {
      if (!force && (_crowded < 2 || points >= _sortBelow || t > _lastDivisor)) return false;
      if (!force && _lastDivisor > 0) lo = std::min(t, _lastDivisor), hi = std::max(t, _lastDivisor);
      _crowds = std::make_unique<CrowdPasses>(_level, _taking, _rep, _distance, _dist2);
    }
    if (!_crowds->Sort(lo, hi, force ? 2 : CrowdCellPoints, force))
    {
      GiveUp(points);
      return false;
    }
    // (the crowd passes' welds move points that the other routes' state does not follow)
    _alone.Drop();
    _binnedAt = 0;
    _sameSize = 0;
    if (_revisiting) _revisiting->Drop();
    _estimate = std::numeric_limits<double>::infinity();
    return true;
  }

  // The crowd passes end (or do not begin), of points still their own: tried again once
  // an eighth of them has been welded away (those that bin every single, and the others,
  // each by their own count).
  void GiveUp(int points)
  {
    if (_crowds->EverySingle()) _everyBelow = points - points / 8;
    else
    {
      _sortBelow = points - points / 8;
      _crowded = 0;
    }
    _crowds.reset();
  }

  PassResult CrowdPass(int t, double size)
  {
    PassResult pass;
    _cells.Reset(_crowdCells + 64);
    _crowds->Bin(t, size, _cells, pass);
    _crowdCells = int(_cells.Cells().size());
    double revisit = 0;
    for (const BinnedCells::Cell &cell : _cells.Cells())
    {
      WeldCell(_level, _taking, _rep, _named, _cells, cell.cell, pass, nullptr, revisit, _alone);
      if (cell.cell.partner >= 0) _crowds->Welded(cell.cell.point, cell.cell.partner, cell.at);
    }
    _lastCells = pass.cells;
    // passes that take more steps than binning every point would end (twice in a row)
    _costly = _crowds->Steps() > 2.0 * pass.points ? _costly + 1 : 0;
    if (_options.crowds == WeldOptions::Crowds::ByCost && _costly >= 2)
    {
      GiveUp(pass.points);
      _costly = 0;
    }
    return pass;
  }

public:
  PassRoutes(ObjectData &level, const std::vector<int> &taking, std::vector<int> &rep,
             const AutoArray<NamedSelection *> &named, double distance, double dist2, const WeldOptions &options)
    : _level(level), _taking(taking), _rep(rep), _named(named), _dist2(dist2), _options(options), _distance(distance)
  {
    const int keep = options.which == WeldOptions::Revisiting::ByCost ? 1 : RevisitingPasses::MostKept;
    if (options.revisit) _revisiting = std::make_unique<RevisitingPasses>(level, taking, rep, named, dist2, keep);
    bool farOut = false;
    for (int k : taking) farOut = farOut || FarOut(level.Point(k).Position());
    _cells.HoldsFarOut(farOut);
  }

  /// One pass at the divisor t (cells of the size distance / t).
  PassResult Pass(int t, double size, int points)
  {
    const bool crowded = Crowded(t, points);
    _lastT = t;
    if (crowded) return CrowdPass(t, size);
    _binning = false;
    const PassResult pass = ChosenPass(size, points);
    _crowded = _binning && pass.welds * 256 < pass.points && _ahead >= 64 ? _crowded + 1 : 0;
    _lastDivisor = t;
    return pass;
  }

private:
  PassResult ChosenPass(double size, int points)
  {
    if (!_revisiting) return Binned(size, points);
    const double binning = BinningSteps(points);
    using enum WeldOptions::Revisiting;
    const bool kept = _revisiting->Keeps(size);
    bool revisit = _options.which == Always;
    double budget = std::numeric_limits<double>::infinity();
    if (_options.which == ByCost && _estimate < binning / 4)
    {
      revisit = kept || (size == _last && _ahead >= 4 && _extra + binning <= _binnings / 3);
      budget = binning / 2;
    }
    if (_options.which == InTurns)
    {
      // revisiting or not, and a small budget, in an irregular turn
      uint32_t h = ++_turn * 0x9E3779B1u;
      h ^= h >> 15;
      revisit = h & 1;
      if ((h & 6) == 0) budget = 1 + (h >> 9) % 64;
    }
    _last = size;
    _binnings += binning;
    if (revisit)
    {
      PassResult pass;
      const bool done = _revisiting->Pass(size, budget, pass);
      const double steps = _revisiting->Steps();
      _extra += kept ? std::max(0.0, steps - binning) : steps;
      if (done)
      {
        _estimate = kept ? steps : 0;
        _alone.Drop(); // (the revisiting pass's welds moved points that it does not follow)
        _binnedAt = 0;
        return pass;
      }
    }
    return Binned(size, points);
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
  const double dist2 = WeldReach2(distance);
  ProgressBar<int> progress(int(taking.size()));
  AutoArray<NamedSelection *> named;
  for (int s = 0; s < MaxNamedSelections; ++s)
    if (NamedSelection *sel = level.GetNamedSelection(s)) named.Add(sel);
  PassRoutes routes(level, taking, rep, named, distance, dist2, options);
  int t = 1, points = int(taking.size()); // the points taking part that are still their own
  uint64_t since = 0; // bit t - 1: a pass at divisor t ran since the last weld
  for (bool more = true; more;)
  {
    const int at = t;
    PassResult pass = routes.Pass(t, distance / t, points);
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
  // A level whose points all coincide has no extent: its points still weld. A diagonal
  // whose square overflows single precision is taken in double precision (a far point
  // then still cuts a big distance to what reaches every point).
  double diagonal = 0;
  if (taking > 0)
    diagonal = std::isfinite(min.Distance2(max)) ? double(min.Distance(max)) : std::sqrt(WeldDist2(min, max));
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
