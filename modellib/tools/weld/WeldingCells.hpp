#pragma once
// What the two routes of the point welding share: the cells, the order in which a point
// looks at the cells around it, one weld, and what a pass did. A pass bins the points
// that are still their own representatives in list order: a point closer than the
// distance to the owner of a cell around it becomes the partner of the nearest such
// owner (unless that owner has a nearer one already: ties go to the earlier cell of
// NeighbourOffsets, then to the earlier point), any other point owns its cell when the
// cell has no owner yet; then each owner absorbs its last partner.

#include "Es/Containers/NumberHash.hpp"
#include "Es/Containers/OpenTable.hpp"
#include "modellib/GridCells.hpp"
#include "modellib/ObjectData.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace KorvaneLib::WeldCells
{

/// No partner yet: every distance that welds lies below it.
constexpr double NoPartner = std::numeric_limits<double>::infinity();

/// The squared distance of two points as the passes compare it: in single precision, as
/// they always have, where that is finite; where it overflows (points some 1.8e19 apart
/// and more), in double precision, so that points that far apart still weld at a distance
/// that reaches them (a weld distance's square is taken likewise, WeldReach2).
/// The squared distance of two points in double precision.
inline double ExactDist2(const Vector3P &a, const Vector3P &b)
{
  const double dx = double(a[0]) - b[0], dy = double(a[1]) - b[1], dz = double(a[2]) - b[2];
  return dx * dx + dy * dy + dz * dz;
}
inline double WeldDist2(const Vector3P &a, const Vector3P &b)
{
  const float single = a.Distance2(b);
  return std::isfinite(single) ? double(single) : ExactDist2(a, b);
}
/// The square of a weld distance as the passes compare distances with it (WeldDist2).
inline double WeldReach2(double distance)
{
  const float single = float(distance * distance);
  return std::isfinite(single) ? double(single) : distance * distance;
}

/// Below what WeldDist2 of o from a point in the box lo..hi can come out (single
/// precision: each difference, square and sum rounded, a few parts in 10^7 of the exact
/// sum, or a denormal's last bit; double precision past the float range): the exact
/// squared distance from the box, less a margin for that rounding. The indexes of points
/// pass over a box at or beyond a reach by it.
[[gnu::always_inline]] inline double WeldDist2Below(const Vector3P &o, const Vector3P &lo, const Vector3P &hi)
{
  double sum = 0;
  for (int c = 0; c < 3; ++c)
  {
    const double gap = std::max({double(lo[c]) - o[c], double(o[c]) - hi[c], 0.0});
    sum += gap * gap;
  }
  return sum * (1 - 1e-6) - 1e-44;
}

/// Below what WeldDist2 of two points whose squared distance is exact (ExactDist2) can
/// come out: a few parts in 10^7 of it (single precision), less what squares below the
/// smallest normal single lose.
inline double WeldDist2Above(double exact)
{
  return exact * (1 - 1e-6) - 4e-38;
}

/// A place and its position: the item of the welding's k-d trees of points.
struct PlacedPoint
{
  int place;
  Vector3P at;
};

/// A node of a k-d tree of PlacedPoints: the box of its items, its items (begin, end) and
/// its children (-1 for a leaf).
struct KdNode
{
  Vector3P lo, hi;
  int begin, end;
  int left = -1, right = -1;
};

/// Builds the nodes of the k-d tree of items[begin, end) into nodes, which it reorders:
/// split at the median of the widest side of their box, down to leaves of leafItems or
/// fewer. Returns the node of the range.
inline int KdSplit(std::vector<PlacedPoint> &items, std::vector<KdNode> &nodes, int begin, int end, int leafItems)
{
  const int n = int(nodes.size());
  nodes.push_back(KdNode{items[size_t(begin)].at, items[size_t(begin)].at, begin, end});
  for (int k = begin + 1; k < end; ++k) UpdateMinMax(nodes[size_t(n)].lo, nodes[size_t(n)].hi, items[size_t(k)].at);
  if (end - begin <= leafItems) return n;
  const Vector3P extent = nodes[size_t(n)].hi - nodes[size_t(n)].lo;
  const int axis = extent[0] >= extent[1] && extent[0] >= extent[2] ? 0 : extent[1] >= extent[2] ? 1 : 2;
  const int middle = begin + (end - begin) / 2;
  std::nth_element(items.begin() + begin, items.begin() + middle, items.begin() + end,
                   [axis](const PlacedPoint &a, const PlacedPoint &b) { return a.at[axis] < b.at[axis]; });
  const int left = KdSplit(items, nodes, begin, middle, leafItems);
  const int right = KdSplit(items, nodes, middle, end, leafItems);
  nodes[size_t(n)].left = left;
  nodes[size_t(n)].right = right;
  return n;
}

/// The nodes of the k-d tree of all items anew (KdSplit), none for none.
inline void KdBuild(std::vector<PlacedPoint> &items, std::vector<KdNode> &nodes, int leafItems)
{
  nodes.clear();
  if (!items.empty()) KdSplit(items, nodes, 0, int(items.size()), leafItems);
}

/// The items and nodes of a k-d tree of points (KdBuild), which the welding's indexes of
/// points search.
class KdTree
{
public:
  using Item = PlacedPoint;
  static constexpr int LeafItems = 8;

  /// The tree of the items anew.
  void Build(std::vector<Item> items)
  {
    _items = std::move(items);
    KdBuild(_items, _nodes, LeafItems);
  }

protected:
  std::vector<Item> _items;
  std::vector<KdNode> _nodes;

  static double Below(const Vector3P &o, const KdNode &node) { return WeldDist2Below(o, node.lo, node.hi); }

  /// The place of the item that accept takes (accept(item, d2): its squared distance from
  /// o as the passes measure it, in d2) whose distance is the least below reach2, the
  /// earliest among equally near ones, its distance in d2; -1 for none. skip(n) passes
  /// over node n and all under it. steps grows by the nodes looked at (accept counts the
  /// items it looks at).
  template <class Skip, class Accept>
  int NearestItem(const Vector3P &o, double reach2, Skip skip, Accept accept, double &d2, double &steps) const
  {
    int best = -1;
    d2 = reach2;
    if (!_items.empty()) NearestItem(0, o, reach2, skip, accept, best, d2, steps);
    return best;
  }

  /// Goes over the items of the leaves under node n that prune (prune(node): passed over
  /// with all under it) leaves, until visit(item) is true; whether it was.
  template <class Prune, class Visit>
  bool Walk(int n, Prune &prune, Visit &visit) const
  {
    const KdNode &node = _nodes[size_t(n)];
    if (prune(node)) return false;
    if (node.left >= 0) return Walk(node.left, prune, visit) || Walk(node.right, prune, visit);
    for (int k = node.begin; k < node.end; ++k)
      if (visit(_items[size_t(k)])) return true;
    return false;
  }

private:
  template <class Skip, class Accept>
  void NearestItem(int n, const Vector3P &o, double reach2, Skip &skip, Accept &accept, int &best, double &bestD2,
                   double &steps) const
  {
    ++steps;
    if (skip(n)) return;
    const KdNode &node = _nodes[size_t(n)];
    const double below = Below(o, node);
    // (an item as near as the best with an earlier place still counts)
    if (best < 0 ? below >= reach2 : below > bestD2) return;
    if (node.left >= 0)
    {
      const bool leftFirst = Below(o, _nodes[size_t(node.left)]) <= Below(o, _nodes[size_t(node.right)]);
      NearestItem(leftFirst ? node.left : node.right, o, reach2, skip, accept, best, bestD2, steps);
      NearestItem(leftFirst ? node.right : node.left, o, reach2, skip, accept, best, bestD2, steps);
      return;
    }
    for (int k = node.begin; k < node.end; ++k)
    {
      const Item &item = _items[size_t(k)];
      double d2;
      if (!accept(item, d2) || !(d2 < reach2)) continue;
      if (best < 0 || d2 < bestD2 || (d2 == bestD2 && item.place < best))
      {
        best = item.place;
        bestD2 = d2;
      }
    }
  }
};

/// The points a cell holds at least where the passes that revisit what changed find its
/// partner through an index of its points (a crowd, CrowdIndex.hpp) once its owner moves,
/// rather than deciding each point again.
constexpr int CrowdCellPoints = 32;

/// The order decides ties between cells at the same distance.
constexpr int NeighbourOffsets[27][3] = {
  {0, 0, 0},   {0, 1, 0},   {0, -1, 0},  {1, 0, 0},   {-1, 0, 0},  {0, 0, 1},   {0, 0, -1},
  {0, 1, 1},   {0, -1, 1},  {1, 0, 1},   {-1, 0, 1},  {0, 1, -1},  {0, -1, -1}, {1, 0, -1},
  {-1, 0, -1}, {-1, 1, 0},  {1, 1, 0},   {-1, -1, 0}, {1, -1, 0},  {-1, 1, 1},  {1, 1, 1},
  {-1, -1, 1}, {1, -1, 1},  {1, -1, -1}, {-1, 1, -1}, {1, 1, -1},  {-1, -1, -1}};

/// A point's cell: its flags (points whose flags differ never weld) and the cell numbers
/// (GridCells::WeldCellOf: within +-2^62 the integers, a neighbour offset never leaves
/// the int64 range).
struct CellKey
{
  int32_t flags = 0;
  int64_t ix = 0, iy = 0, iz = 0;

  bool operator==(const CellKey &) const = default;
};

/// The cell at offset o (a row of NeighbourOffsets) from the cell of key.
inline CellKey NeighbourKey(const CellKey &key, const int *o)
{
  return CellKey{key.flags, key.ix + o[0], key.iy + o[1], key.iz + o[2]};
}
/// Whether two cells are the same or neighbours (among each other's 27). (Cell numbers
/// reach +-(2^62 + 2^35): their differences could leave the int64 range.)
inline bool NearCells(const CellKey &a, const CellKey &b)
{
  auto adjacent = [](int64_t x, int64_t y) { return x >= y - 1 && x <= y + 1; };
  return a.flags == b.flags && adjacent(a.ix, b.ix) && adjacent(a.iy, b.iy) && adjacent(a.iz, b.iz);
}
/// Whether find(k) (the index of cell k, -1 for none) finds none of the 26 cells around
/// the cell of key, asked in the order of NeighbourOffsets: a cell alone among empty ones.
template <class Find>
bool NoCellAround(const CellKey &key, Find find)
{
  for (const int *o : NeighbourOffsets)
    if (o != NeighbourOffsets[0] && find(NeighbourKey(key, o)) >= 0) return false;
  return true;
}

/// The cell of a point of the flags at the position, at cells of the size.
inline CellKey CellKeyOf(int32_t flags, const Vector3P &at, double size)
{
  return CellKey{flags, GridCells::WeldCellOf(at[0], size), GridCells::WeldCellOf(at[1], size),
                 GridCells::WeldCellOf(at[2], size)};
}

/// The 32 bits of a cell number that its hash takes: ordinary levels' numbers as they are
/// (so their hashes are those the tables always took); the numbers beyond the int range
/// (huge coordinates, each cell of its own) through the keyed mixer, so that no level can
/// choose numbers that share those bits.
inline uint32_t CellLane(const KeyedMix &mix, int64_t c)
{
  return c == int32_t(c) ? uint32_t(c) : uint32_t(mix(uint64_t(c)) >> 32);
}

/// The hash of a cell for the tables of cells, under the keyed mixer (NumberHash.hpp):
/// cell numbers come from the level's coordinates, and a fixed hash would let a level be
/// built whose cells all share one run of a table. Nothing that the welding gives
/// depends on it.
inline uint64_t CellHashOfRow(const KeyedMix &mix, int32_t flags, int64_t ix)
{
  return mix(uint64_t(uint32_t(flags)) << 32 | CellLane(mix, ix));
}
/// The hash of a cell from that of its row (flags and x: the 27 cells around a point lie
/// in three rows, whose hashes a binning takes once) and the lanes of its y and z.
inline uint64_t CellHashInRow(const KeyedMix &mix, uint64_t row, uint32_t laneY, uint32_t laneZ)
{
  return mix(row ^ (uint64_t(laneY) << 32 | laneZ));
}
inline uint64_t CellHash(const KeyedMix &mix, const CellKey &key)
{
  return CellHashInRow(mix, CellHashOfRow(mix, key.flags, key.ix), CellLane(mix, key.iy), CellLane(mix, key.iz));
}
/// The hashes of the 27 cells around the cell of a key (CellHash), from those of their
/// three rows and of the lanes of their y and z.
class NeighbourHashes
{
public:
  NeighbourHashes(const KeyedMix &mix, const CellKey &key) : _mix(mix)
  {
    for (int d = 0; d < 3; ++d)
    {
      _rows[d] = CellHashOfRow(mix, key.flags, key.ix + d - 1);
      _laneY[d] = CellLane(mix, key.iy + d - 1);
      _laneZ[d] = CellLane(mix, key.iz + d - 1);
    }
  }
  /// The hash of the cell at offset o (a row of NeighbourOffsets).
  uint64_t At(const int *o) const { return CellHashInRow(_mix, _rows[o[0] + 1], _laneY[o[1] + 1], _laneZ[o[2] + 1]); }

private:
  const KeyedMix &_mix;
  uint64_t _rows[3];
  uint32_t _laneY[3], _laneZ[3];
};

/// The hash of a cell for the standard library's tables, under a keyed mixer of its own.
struct CellKeyHash
{
  KeyedMix mix;
  size_t operator()(const CellKey &key) const { return size_t(CellHash(mix, key)); }
};

/// A slot of a table of cells: the index of a cell in its user's list, -1 for none.
struct CellSlot
{
  int32_t cell = -1;
};

/// The traits of a table of cells (OpenTable of CellSlot) whose cells, with their keys,
/// the user keeps in a list: KeyOfCell gives the key of a cell of it. The list's address
/// is set before the table is used (SetCells) and must stay.
template <class Cell, CellKey (*KeyOfCell)(const Cell &)>
struct CellTableTraits
{
  using Key = CellKey;
  static constexpr TableHash HashChoice = TableHash::Keyed;

  const std::vector<Cell> *cells = nullptr;
  KeyedMix mix;

  uint64_t Hash(const CellKey &key) const { return CellHash(mix, key); }
  CellKey KeyOf(CellSlot slot) const { return KeyOfCell((*cells)[size_t(slot.cell)]); }
  static bool IsFree(CellSlot slot) { return slot.cell < 0; }
  bool Holds(CellSlot slot, const CellKey &key) const
  {
    return slot.cell >= 0 && KeyOfCell((*cells)[size_t(slot.cell)]) == key;
  }
};

/// A filter of the cells a table holds, in front of it: most of the 27 cells a point
/// looks at are empty, and a clear bit answers that without a search. The table's slots
/// and the cells they name are far larger than the processor's caches where every point
/// has a cell; the filter, 16 bits a cell, is not.
class CellFilter
{
public:
  /// Empty, for about cells cells.
  void Size(size_t cells)
  {
    uint32_t bits = 64;
    while (bits < 16 * cells && bits < (1u << 30)) bits <<= 1;
    _mask = bits - 1;
    _words.assign(bits / 64, 0);
  }
  /// Whether a cell of the hash (CellHash) may be there.
  bool MayHold(uint64_t hash) const
  {
    const uint32_t bit = uint32_t(hash >> 7) & _mask;
    return (_words[bit >> 6] >> (bit & 63)) & 1;
  }
  void Add(uint64_t hash)
  {
    const uint32_t bit = uint32_t(hash >> 7) & _mask;
    _words[bit >> 6] |= uint64_t(1) << (bit & 63);
  }

private:
  std::vector<uint64_t> _words;
  uint32_t _mask = 0;
};

/// Welds point j into point q (q owns the cell, flags are equal); named holds the
/// level's named selections. Touches q only: the welds of one pass are independent.
void Weld(ObjectData &level, const AutoArray<NamedSelection *> &named, int q, int j, int32_t flags);

/// What one pass did: the points it binned, the cells they occupied, the welds it made.
struct PassResult
{
  int points = 0;
  int cells = 0;
  int welds = 0;
  bool welded = false;
  double crowd = 0; // the points that looked at the owners that welded (binning passes)
};

/// The passes that revisit only what changed: the cells and the decisions of the points
/// are kept from pass to pass while the cell size stays; after the welds, only the points
/// whose view of the cells around them changed (an owner moved, a partner went, a
/// decision before them changed what they see) are decided again, in list order, each
/// seeing the cells as the points before it left them. The welds, and so every result,
/// are those of the passes that bin every point (WeldOptions).
///
/// The cells of up to keep sizes are kept (MostKept at most: the two a divisor may take
/// turns at, and one it keeps coming back to); each size's cells cost memory in
/// proportion to the points. When the divisor comes back to a kept size, its cells catch
/// up with the welds made since (by passes at the other size or plain passes, which
/// report theirs through Welded) instead of binning every point again. A
/// pass that would take more than its budget of steps gives up before it welds, and the
/// cells of its size are dropped: the caller makes the pass by the plain route.
class RevisitingPasses
{
public:
  static constexpr int MostKept = 3;

  RevisitingPasses(ObjectData &level, const std::vector<int> &taking, std::vector<int> &rep,
                   const AutoArray<NamedSelection *> &named, double dist2, int keep = MostKept);
  ~RevisitingPasses();
  RevisitingPasses(const RevisitingPasses &) = delete;
  RevisitingPasses &operator=(const RevisitingPasses &) = delete;

  /// Whether the cells of the size are kept.
  bool Keeps(double size) const;
  /// Whether the cells of any size are kept (the plain passes then report their welds).
  bool Keeping() const;
  /// One pass with cells of the size (binning every point when they are not kept), its
  /// welds applied; false, with nothing welded, when catching up and deciding again would
  /// take more than budget steps (a step: a cell looked up, a point looked at).
  bool Pass(double size, double budget, PassResult &pass);
  /// A weld of list place j into place q made by a plain pass.
  void Welded(int q, int j);
  /// The steps the last Pass took (binning included).
  double Steps() const;
  /// Drops every kept size.
  void Drop();

private:
  struct State;
  // (out of line: a profile names what binning new cells and revisiting kept ones cost)
  [[gnu::noinline]] static void FreshCells(State &s);
  [[gnu::noinline]] bool CatchUpAndRevisit(State &s);
  ObjectData &_level;
  const std::vector<int> &_taking;
  std::vector<int> &_rep;
  const AutoArray<NamedSelection *> &_named;
  const double _dist2;
  const int _keep;
  std::vector<std::unique_ptr<State>> _states; // the most recently used first
  std::vector<int> _log;                       // the welds: q, j, q, j, ...
  size_t _logStart = 0;                        // the welds dropped from its front
  double _steps = 0;
};

} // namespace KorvaneLib::WeldCells
