#pragma once
// A quick look for a pair among the living points nearest to the point, in a grid of
// about one point per cell, ring by ring: deep inside a cloud most points lie between
// two of their nearest. Only a pair found answers; without one the tree decides.

#include "modellib/GridCells.hpp"
#include "modellib/tools/DoubleVector.hpp"
#include "modellib/tools/hull/HullThinningSearch.hpp"

#include <utility>
#include <vector>

namespace KorvaneLib
{
namespace HullThinningSearch
{

class NearSearch
{
  static constexpr int Gather = 256; // living points looked at before giving up
  static constexpr int Visits = 4096; // places in the cells looked at before giving up
  static constexpr int MaxRing = 6;
  // Past half of Gather a look seldom finds a pair on some shapes (an icosphere: one find
  // in some seventy looks that get there) and often on others (a noisy mesh: one in
  // two; a blob: one in nine, where giving up there cost). Looks record how those that
  // got there ended, and while fewer than one in LateShare found a pair, a look gives up
  // at half of Gather; one look in FullEvery still goes the whole way, to keep the
  // record.
  static constexpr int LateShare = 16;
  static constexpr int LateTrial = 16;
  static constexpr int LateRecent = 256;
  static constexpr int FullEvery = 16;
  static constexpr int MaxCellsPerAxis = 1024;
  const std::vector<Vector3P> &_at;
  const std::vector<char> &_alive;
  int _living = 0, _built = 0; // living points now and when the cells were made
  Vec _lo{};
  double _cell = 1;
  int _size[3] = {1, 1, 1};
  // A place in the cells: the point's position beside it, so that the look reads one
  // record a place; point -1 once it has died.
  struct Slot
  {
    Vector3P at;
    int point;
  };
  std::vector<int> _cellStart, _slotOf;
  std::vector<Slot> _slots; // in cell order
  // Per look: the gathered points, their positions, and their chains by direction cell
  // (the chains the last look filled are cleared by the next).
  DirectionChains _chains{Gather};
  std::vector<int> _gathered;
  std::vector<Vector3P> _gatheredAt;
  std::pair<int, int> _pair{-1, -1};
  const std::vector<char> *_undecided = nullptr;
  bool _metUndecided = false;
  int _lateFound = 0, _lateFailed = 0; // the record of the looks that went past half of Gather
  int _sinceFull = 0;

  // Whether this look may give up at half of Gather.
  bool GiveUpAtHalf();
  // Adds a look that went the whole way and ended with gathered points to the record.
  void Record(bool found, int gathered);
  bool Look(int i, int gather);

  // Clamped before the conversion: along a long thin set the cells are small beside the
  // set's length, and the count of cells to a point may pass the range of int.
  int GridAxis(double v, int k) const { return GridCells::CellIndex((v - _lo[k]) / _cell, _size[k]); }

  // Sorts the living points into cells of about one point each.
  void Build();

public:
  /// The cells of the living points of at (alive, kept by the caller).
  NearSearch(const std::vector<Vector3P> &at, const std::vector<char> &alive);

  /// The point is no longer alive (as the caller's list already says; it may say so of
  /// several before they are told one by one). When half of the points in the cells have
  /// died, the cells are made again from the living.
  void Remove(int i);

  /// The pair the last look that found one found.
  std::pair<int, int> Pair() const { return _pair; }

  /// True when point i lies between two living points found near it; false: not known.
  bool Found(int i);

  /// The points whose thinning is not decided yet (TreeSearch::Undecided): a pair with
  /// such a point below the point tested is passed over.
  void Undecided(const std::vector<char> *undecided) { _undecided = undecided; }
  /// Whether the last look passed over such a pair.
  bool MetUndecided() const { return _metUndecided; }
};

} // namespace HullThinningSearch
} // namespace KorvaneLib
