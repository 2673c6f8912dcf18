#pragma once
// What the two routes of the point welding share: the cells, the order in which a point
// looks at the cells around it, one weld, and what a pass did. A pass bins the points
// that are still their own representatives in list order: a point closer than the
// distance to the owner of a cell around it becomes the partner of the nearest such
// owner (unless that owner has a nearer one already: ties go to the earlier cell of
// NeighbourOffsets, then to the earlier point), any other point owns its cell when the
// cell has no owner yet; then each owner absorbs its last partner.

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

/// The cell number of a coordinate: floor(c / size) rounded to single precision, cut to
/// the int range so that the neighbour offsets stay in it. Huge coordinates share the end
/// cells, and so does a quotient that is not a number (an infinite coordinate in cells of
/// infinite size): nothing out of range reaches a cast.
int32_t CellOf(float c, double size);

/// A point's cell: its flags (points whose flags differ never weld) and the cell numbers.
struct CellKey
{
  int32_t flags = 0, ix = 0, iy = 0, iz = 0;

  bool operator==(const CellKey &) const = default;
};

/// The cell of a point at cells of the size.
CellKey CellKeyOf(const ObjPoint &point, double size);

/// The hash of a cell for the tables of cells, under a key that each process draws at
/// random once: cell numbers come from the level's coordinates, and a fixed hash would let
/// a level be built whose cells all share one run of a table. Nothing that the welding
/// gives depends on it.
uint64_t CellHash(int32_t flags, int32_t ix, int32_t iy, int32_t iz);

/// The indices of cells found by their hashes (CellHash): open addressing with linear
/// probing, kept at most half full by its user, for the binning's table of cells and the
/// revisiting passes' kept cells. The cells and their keys are the user's: a lookup asks
/// whether the cell at an index has the key it seeks.
class CellSlots
{
  std::vector<int32_t> _slots; // indices of cells, -1 for none
  uint32_t _mask = 0;

public:
  /// Empty, with room for count cells at half load (the old slots go before the new ones
  /// come: no two tables at once at the peak).
  void Reset(size_t count)
  {
    const uint32_t size = SizeFor(count);
    _slots = std::vector<int32_t>();
    _slots.assign(size, -1);
    _mask = size - 1;
  }
  /// The slots that Reset(count) makes.
  static uint32_t SizeFor(size_t count)
  {
    uint32_t size = 64;
    while (size < 2 * count && size < (1u << 30)) size <<= 1;
    return size;
  }
  size_t Size() const { return _slots.size(); }
  /// The slot of the cell for which same(index) holds, else the free slot where it would
  /// go; looked counts the slots looked at, that one too.
  template <class Same>
  uint32_t Seek(uint64_t hash, Same same, int &looked) const
  {
    uint32_t i = uint32_t(hash >> 32) & _mask;
    for (looked = 1; _slots[i] >= 0 && !same(_slots[i]); ++looked) i = (i + 1) & _mask;
    return i;
  }
  /// The cell at the slot (-1 for none).
  int32_t At(uint32_t slot) const { return _slots[slot]; }
  /// Puts the cell into the free slot Seek gave.
  void Set(uint32_t slot, int32_t cell) { _slots[slot] = cell; }
  /// Puts a cell known not to be there; the slots passed over before the free one.
  int Place(uint64_t hash, int32_t cell)
  {
    int looked;
    const uint32_t i = Seek(hash, [](int32_t) { return false; }, looked);
    _slots[i] = cell;
    return looked - 1;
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
