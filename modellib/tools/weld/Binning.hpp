#pragma once
// One binning of the welding's points: the cells of a pass, found through a filter and an
// open table, and one point's decision among the cells around its own. The passes that
// bin every point (PointWelding.cpp) and the passes that bin only the points that may act
// (CrowdPasses.cpp) decide each point alike.

#include "modellib/tools/weld/WeldingCells.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <vector>

namespace KorvaneLib::WeldCells
{

struct GridCell
{
  int64_t ix = 0, iy = 0, iz = 0;
  int32_t flags = 0;
  int point = -1;
  int partner = -1;
  int seen = 0; // the later points that measured their distance to the owner
  double partnerDist2 = NoPartner;

  CellKey Key() const { return CellKey{flags, ix, iy, iz}; }
};

// A point's cell at cells of the size, with no owner yet.
inline GridCell GridKeyOf(const ObjPoint &pt, double size)
{
  const CellKey cell = CellKeyOf(pt.flags, pt.Position(), size);
  GridCell key;
  key.flags = cell.flags;
  key.ix = cell.ix;
  key.iy = cell.iy;
  key.iz = cell.iz;
  return key;
}

/// For each row of NeighbourOffsets, the row of the opposite offset.
constexpr std::array<int, 27> OppositeOffsets = [] {
  std::array<int, 27> opposite{};
  for (int i = 0; i < 27; ++i)
    for (int j = 0; j < 27; ++j)
      if (NeighbourOffsets[j][0] == -NeighbourOffsets[i][0] && NeighbourOffsets[j][1] == -NeighbourOffsets[i][1] &&
          NeighbourOffsets[j][2] == -NeighbourOffsets[i][2])
        opposite[size_t(i)] = j;
  return opposite;
}();

// The cells of one binning, in the order they were added, found through a filter and an
// open table (the cell numbers come from the level: its hash is keyed), each owner's
// position beside its cell. The welds of a pass are independent of each other, so the
// cells' order serves. Where a second point looks around a cell, what it finds is kept
// for the cell and kept up to date as cells are added around it: points of a crowded
// region, whose cells take turns, then look up their own cell instead of 27.
class BinnedCells
{
public:
  struct Cell
  {
    GridCell cell;
    Vector3P at; // the owner's position
  };
  /// The cells around a cell: bit i of mask for the cell at offset i (a row of
  /// NeighbourOffsets), cells[i] its index.
  struct Around
  {
    uint32_t mask = 0;
    int32_t cells[27];
  };

private:
  static CellKey KeyOfCell(const Cell &c) { return c.cell.Key(); }
  using Slots = OpenTable<CellSlot, CellTableTraits<Cell, KeyOfCell>>;

  std::vector<Cell> _cells; // in the order they were added
  Slots _slots;             // indices into _cells
  CellFilter _filter;
  bool _farOut = false;
  std::vector<int32_t> _aroundOf; // per cell: what was found around it in _arounds, -1 for none
  std::vector<Around> _arounds;

  /// Looks up the cells around the cell of key.
  void LookAround(const GridCell &key, Around &out) const
  {
    const CellKey at = key.Key();
    const NeighbourHashes hashes(Mix(), at);
    out.mask = 0;
    for (int i = 0; i < 27; ++i)
    {
      const int *o = NeighbourOffsets[i];
      const int found = Find(NeighbourKey(at, o), hashes.At(o));
      if (found < 0) continue;
      out.mask |= uint32_t(1) << i;
      out.cells[i] = found;
    }
  }

public:
  /// Empty, with room for about cells cells, the slots at half load (both grow past
  /// them). The list's room is made at once: grown by doubling, it would hold up to twice
  /// the cells, and three times as many while it moves, where every point has a cell of
  /// its own; the first pass asks for a cell a point, which no later pass passes, and the
  /// part of that room that the cells leave unused is never touched.
  void Reset(int cells)
  {
    _slots = Slots(64); // (the old slots go before the new ones come)
    _slots.GetTraits().cells = &_cells;
    _slots.Reserve(size_t(std::max(cells, 0)));
    _cells.clear();
    _cells.reserve(size_t(std::max(cells, 0)));
    _filter.Size(size_t(std::max(cells, 1)));
    _aroundOf.clear();
    _arounds.clear();
  }
  /// Whether the points binned may lie far out (FarOut), for all binnings to come.
  void HoldsFarOut(bool farOut) { _farOut = farOut; }
  bool HoldsFarOut() const { return _farOut; }
  /// The mixer of the cells' hashes.
  const KeyedMix &Mix() const { return _slots.GetTraits().mix; }
  /// The index of the cell of the key (whose CellHash is hash), -1 for none.
  int Find(const CellKey &key, uint64_t hash) const
  {
    if (!_filter.MayHold(hash)) return -1;
    const CellSlot *slot = _slots.Find(key, hash);
    return slot ? slot->cell : -1;
  }
  Cell &operator[](int i) { return _cells[size_t(i)]; }
  /// The cells around the cell of key: kept where the cell is there (the second point to
  /// look around it keeps what it finds), else looked up into scratch.
  const Around &AroundOf(const GridCell &key, Around &scratch)
  {
    const CellKey at = key.Key();
    const int own = Find(at, CellHash(Mix(), at));
    if (own >= 0 && _aroundOf[size_t(own)] >= 0) return _arounds[size_t(_aroundOf[size_t(own)])];
    LookAround(key, scratch);
    if (own < 0) return scratch;
    _aroundOf[size_t(own)] = int32_t(_arounds.size());
    _arounds.push_back(scratch);
    return _arounds.back();
  }
  /// Adds the cell (not there yet); around, where given, holds the cells around it.
  void Add(const GridCell &cell, const Vector3P &at, const Around *around = nullptr)
  {
    Around looked;
    if (!_arounds.empty() && !around)
    {
      LookAround(cell, looked);
      around = &looked;
    }
    const CellKey key = cell.Key();
    const uint64_t hash = CellHash(Mix(), key);
    const int32_t added = int32_t(_cells.size());
    _slots.Add(key, hash).cell = added;
    _filter.Add(hash);
    _cells.push_back(Cell{cell, at});
    _aroundOf.push_back(-1);
    // (the cells around it that keep what is around them gain it)
    if (_arounds.empty()) return;
    for (uint32_t m = around->mask; m; m &= m - 1)
    {
      const int i = std::countr_zero(m);
      const int32_t kept = _aroundOf[size_t(around->cells[i])];
      if (kept < 0) continue;
      const int opposite = OppositeOffsets[size_t(i)];
      _arounds[size_t(kept)].mask |= uint32_t(1) << opposite;
      _arounds[size_t(kept)].cells[opposite] = added;
    }
  }
  const std::vector<Cell> &Cells() const { return _cells; }
  /// Whether none of the 26 cells around the cell is there.
  bool Alone(const GridCell &cell) const
  {
    return NoCellAround(cell.Key(),
                        [&](const CellKey &key) { return Find(key, CellHash(Mix(), key)); });
  }
};

// The cells found around a cell: points of one cell find the same ones until a cell
// is added among them, so a few of the latest are kept (a crowd of points in one cell
// then costs a look at each cell found, not a lookup a point).
class AroundCache
{
  struct Entry
  {
    GridCell key;
    bool valid = false;
    BinnedCells::Around around;
  };
  Entry _entries[8];

public:
  /// The cells around the key, from the cells where they are not kept here.
  [[gnu::always_inline]] const BinnedCells::Around &Get(const GridCell &key, BinnedCells &cells)
  {
    Entry &a = _entries[(uint32_t(key.ix) + uint32_t(key.iy) * 2u + uint32_t(key.iz) * 4u) & 7u];
    if (a.valid && a.key.ix == key.ix && a.key.iy == key.iy && a.key.iz == key.iz && a.key.flags == key.flags)
      return a.around;
    return Keep(a, key, cells);
  }

private:
  [[gnu::noinline]] static const BinnedCells::Around &Keep(Entry &a, const GridCell &key, BinnedCells &cells)
  {
    a.key = key;
    a.valid = true;
    a.around = cells.AroundOf(key, a.around);
    return a.around;
  }

public:
  /// A cell of the key was added: what was found around it no longer holds.
  void Added(const GridCell &key)
  {
    for (Entry &a : _entries)
      if (a.valid && NearCells(a.key.Key(), key.Key())) a.valid = false;
  }
};

/// What a point did in a binning: became the partner of a cell, came to own its cell, or
/// neither (its cell had an owner and no owner around was within reach).
enum class BinnedAs : uint8_t
{
  Partner,
  Owner,
  Idle
};

/// Whether a coordinate of the position lies so far out (or is not a number) that its
/// squared distances from most points overflow single precision.
inline bool FarOut(const Vector3P &p)
{
  return !(std::max({std::fabs(p[0]), std::fabs(p[1]), std::fabs(p[2])}) < 1e18f);
}

/// Bins place k (still its own) into the cells of the size: the point becomes the partner
/// of the nearest owner around it closer than dist2 (unless that owner has a nearer one),
/// else owns its cell when the cell has no owner yet. The cell it courts or owns in cell.
/// Where points lie far out (FarOut: their distances overflow single precision), an owner
/// whose exact distance lies well beyond what it would have to beat is passed over before
/// its distance as the passes measure it (most are).
template <bool Far>
BinnedAs BinPoint(const ObjectData &level, const std::vector<int> &taking, int k, double size, double dist2,
                  BinnedCells &cells, AroundCache &around, int &cell)
{
  const ObjPoint &pt = level.Point(taking[size_t(k)]);
  const Vector3P p = pt.Position();
  GridCell key = GridKeyOf(pt, size);
  int best = -1;
  double bestDist2 = NoPartner;
  const BinnedCells::Around &found = around.Get(key, cells);
  const bool own = found.mask & 1; // (the first row of NeighbourOffsets: the cell itself)
  for (uint32_t m = found.mask; m; m &= m - 1)
  {
    const int i = std::countr_zero(m);
    BinnedCells::Cell &c = cells[found.cells[i]];
    GridCell &owner = c.cell;
    ++owner.seen;
    if (Far && WeldDist2Above(ExactDist2(c.at, p)) >= std::min({dist2, owner.partnerDist2, bestDist2})) continue;
    const double d2 = WeldDist2(c.at, p);
    if (d2 < dist2 && d2 < owner.partnerDist2 && d2 < bestDist2)
    {
      best = found.cells[i];
      bestDist2 = d2;
    }
  }
  if (best >= 0)
  {
    GridCell &courted = cells[best].cell;
    courted.partner = k;
    courted.partnerDist2 = bestDist2;
    cell = best;
    return BinnedAs::Partner;
  }
  if (own) return BinnedAs::Idle;
  key.point = k;
  cell = int(cells.Cells().size());
  cells.Add(key, p, &found);
  around.Added(key);
  return BinnedAs::Owner;
}

} // namespace KorvaneLib::WeldCells
