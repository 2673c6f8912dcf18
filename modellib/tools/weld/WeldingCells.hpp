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

#include <cstdint>
#include <memory>
#include <vector>

namespace KorvaneLib::WeldCells
{

/// No partner yet (the largest float: every distance that welds lies below it).
constexpr float NoDistance = 3.4028235e38f;

/// The order decides ties between cells at the same distance.
constexpr int NeighbourOffsets[27][3] = {
  {0, 0, 0},   {0, 1, 0},   {0, -1, 0},  {1, 0, 0},   {-1, 0, 0},  {0, 0, 1},   {0, 0, -1},
  {0, 1, 1},   {0, -1, 1},  {1, 0, 1},   {-1, 0, 1},  {0, 1, -1},  {0, -1, -1}, {1, 0, -1},
  {-1, 0, -1}, {-1, 1, 0},  {1, 1, 0},   {-1, -1, 0}, {1, -1, 0},  {-1, 1, 1},  {1, 1, 1},
  {-1, -1, 1}, {1, -1, 1},  {1, -1, -1}, {-1, 1, -1}, {1, 1, -1},  {-1, -1, -1}};

/// A point's cell: its flags (points whose flags differ never weld) and the cell numbers.
struct CellKey
{
  int32_t flags = 0, ix = 0, iy = 0, iz = 0;

  bool operator==(const CellKey &) const = default;
};

/// The cell of a point of the flags at the position, at cells of the size: its cell
/// numbers rounded to single precision (GridCells::SingleRoundedCellOf), cut to the int
/// range less one at each end so that the neighbour offsets stay in it. Huge coordinates
/// share the end cells, and so does a quotient that is not a number (an infinite
/// coordinate in cells of infinite size): nothing out of range reaches a cast.
inline CellKey CellKeyOf(int32_t flags, const Vector3P &at, double size)
{
  auto cell = [size](float c) {
    return int32_t(GridCells::SingleRoundedCellOf<INT32_MIN + 1, INT32_MAX - 1>(c, size));
  };
  return CellKey{flags, cell(at[0]), cell(at[1]), cell(at[2])};
}

/// The hash of a cell for the tables of cells, under the keyed mixer (NumberHash.hpp):
/// cell numbers come from the level's coordinates, and a fixed hash would let a level be
/// built whose cells all share one run of a table. Nothing that the welding gives
/// depends on it.
inline uint64_t CellHashOfRow(const KeyedMix &mix, int32_t flags, int32_t ix)
{
  return mix(uint64_t(uint32_t(flags)) << 32 | uint32_t(ix));
}
/// The hash of a cell from that of its row (flags and x: the 27 cells around a point lie
/// in three rows, whose hashes a binning takes once).
inline uint64_t CellHashInRow(const KeyedMix &mix, uint64_t row, int32_t iy, int32_t iz)
{
  return mix(row ^ (uint64_t(uint32_t(iy)) << 32 | uint32_t(iz)));
}
inline uint64_t CellHash(const KeyedMix &mix, const CellKey &key)
{
  return CellHashInRow(mix, CellHashOfRow(mix, key.flags, key.ix), key.iy, key.iz);
}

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
                   const AutoArray<NamedSelection *> &named, float dist2, int keep = MostKept);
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
  const float _dist2;
  const int _keep;
  std::vector<std::unique_ptr<State>> _states; // the most recently used first
  std::vector<int> _log;                       // the welds: q, j, q, j, ...
  size_t _logStart = 0;                        // the welds dropped from its front
  double _steps = 0;
};

} // namespace KorvaneLib::WeldCells
