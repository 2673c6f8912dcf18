#pragma once
// The passes that bin only the points that may act. Where a few cells hold thousands of
// points each (a cluster far smaller than the distance, whose cells cannot refine below a
// 64th of it, or points of every size from 1e20 to 1e30 m around the origin at 1e30),
// each pass makes a few welds there and the passes run thousands of times; binning every
// point in every pass then costs the number of points for each of them. These passes
// sort the points still their own once for a range of divisors:
//
//   quiet points, with no other point nearer than the distance nor near enough to share
//     a cell at a size of the range: at every size each owns a cell of its own, is no
//     owner's partner and has none; they are counted, never binned;
//   crowds: cells that hold many points whose cell is the same at every size of the
//     range (the core points); their points are found as they come to act: the first
//     point of a cell that has no owner yet, and for each owner around a crowd the later
//     points within reach of it and nearer than its partner, looked at in order while
//     such points are many, listed from an index (a k-d tree) once they are few;
//   the other points (singles), binned one by one, but for those alone at the divisor:
//     no other point in their cell and none within reach in the 27 cells around it, so
//     that each owns its cell and nothing happens around it. Each single knows how near
//     the nearest other point may lie, which tells the divisors from which on it is alone
//     (a point that comes nearer tells it again); where the passes stay at a divisor, a
//     count of the cells there finds those alone that the distance leaves out. Both are
//     counted, not binned.
//
// While the divisor rises (the passes refine the cells, each welding many points apart
// from the crowds), every single is binned and none is quiet: the passes then weld too
// many of them for what knowing which are alone costs, and the crowds are left out alone.
//
// The points that act are binned in list order as the plain passes bin every point
// (BinPoint); a point that none of these finds would have done nothing (its cell had an
// owner before it and no owner around was within its reach). So the passes make the welds
// of the plain passes, and the tests compare them.

#include "modellib/tools/weld/Binning.hpp"

#include <memory>
#include <vector>

namespace KorvaneLib::WeldCells
{

class CrowdPasses
{
public:
  /// Over the listed points (rep: their representatives, which the caller keeps) welded
  /// at distance (its square as the passes compare it: dist2); with everySingle, every
  /// single is binned (while the divisor rises).
  CrowdPasses(const ObjectData &level, const std::vector<int> &taking, const std::vector<int> &rep,
              double distance, double dist2, bool everySingle = false);
  ~CrowdPasses();
  CrowdPasses(const CrowdPasses &) = delete;
  CrowdPasses &operator=(const CrowdPasses &) = delete;

  /// Sorts the points still their own for the divisors lo to hi, a crowd being a cell of
  /// at least least core points. False, holding nothing, where more than half the points
  /// would be binned one by one, or the crowds hold less than a quarter of the points
  /// that are not quiet; binning every single, where the crowds hold less than a quarter
  /// of the points (unless force).
  bool Sort(int lo, int hi, int least, bool force);
  /// About what share of the points still their own keeps its cell at the divisors lo to
  /// hi (a sample of them looked at): where few do, no crowd is there to sort.
  static double CoreShare(const ObjectData &level, const std::vector<int> &taking, const std::vector<int> &rep,
                          double distance, int lo, int hi);
  /// Whether every single is binned.
  bool EverySingle() const;
  /// The range of divisors the sorting holds for.
  int Low() const;
  int High() const;
  /// Whether the sorting has grown stale (a quarter of its points welded away): it pays to
  /// sort again.
  bool Stale() const;
  /// Bins, at cells of the size (distance / t, t within the range), the points that may
  /// act into cells; counts every point still its own in pass.points and the cells of the
  /// quiet points in pass.cells.
  void Bin(int t, double size, BinnedCells &cells, PassResult &pass);
  /// The steps the last Bin took (a step: a point binned, a node or a point of the index
  /// looked at), the sorting's index made anew included.
  double Steps() const;
  /// Place q, which was at before, absorbed place j (the weld of a pass that Bin made).
  void Welded(int q, int j, const Vector3P &before);

private:
  struct State;
  std::unique_ptr<State> _s;
};

} // namespace KorvaneLib::WeldCells
