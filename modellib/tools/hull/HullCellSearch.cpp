/*
 * A counting sort groups the unit directions from one point by grid cell, then each direction
 * meets only the candidates in at most 27 cells around its negation, where Straight decides. The
 * member arrays are scratch refilled by every call, so concurrent calls on one object would clash.
 */
#include "modellib/tools/hull/HullCellSearch.hpp"

namespace KorvaneLib
{
namespace HullThinningSearch
{

using namespace DoubleVector;

bool CellSearch::Between(int i)
{
  const int m = int(_at.size());
  const Vector3P at = _at[i];
  _cellStart.assign(Cells * Cells * Cells + 1, 0);
  // -1 keeps a point out of both later passes: i itself, dead points and those without a usable
  // direction.
  _cellOf.assign(size_t(m), -1);
  _direction.resize(size_t(m));
  for (int k = 0; k < m; ++k)
  {
    if (k == i || !_alive[k]) continue;
    Vec u = ToVec(_at[k] - at);
    double length = Length(u);
    // No cosine with it: no length, or a component past the range of single precision
    // (and no direction to sort).
    if (!(length > 0) || !std::isfinite(length)) continue;
    for (double &c : u) c /= length;
    _direction[k] = u;
    _cellOf[k] = DirectionCellIndex(DirectionCell(u[0]), DirectionCell(u[1]), DirectionCell(u[2]));
    ++_cellStart[_cellOf[k] + 1];
  }
  // Counts sit one slot up, so sums become starts: counts 2, 0, 3, held as 0, 2, 0, 3, turn into
  // 0, 2, 2, 5.
  for (size_t c = 1; c < _cellStart.size(); ++c) _cellStart[c] += _cellStart[c - 1];
  _inCell.resize(size_t(m));
  // A copy advances while filling, since the scan below still needs the starts.
  std::vector<int> fill(_cellStart.begin(), _cellStart.end() - 1);
  for (int k = 0; k < m; ++k)
    if (_cellOf[k] >= 0) _inCell[fill[_cellOf[k]]++] = k;
  for (int p = 0; p < m; ++p)
  {
    if (_cellOf[p] < 0) continue;
    int c[3];
    for (int a = 0; a < 3; ++a) c[a] = DirectionCell(-_direction[p][a]);
    for (int x = std::max(c[0] - 1, 0); x <= std::min(c[0] + 1, Cells - 1); ++x)
      for (int y = std::max(c[1] - 1, 0); y <= std::min(c[1] + 1, Cells - 1); ++y)
        for (int z = std::max(c[2] - 1, 0); z <= std::min(c[2] + 1, Cells - 1); ++z)
        {
          const int cell = DirectionCellIndex(x, y, z);
          for (int slot = _cellStart[cell]; slot < _cellStart[cell + 1]; ++slot)
          {
            int k = _inCell[slot];
            if (k != p && Straight(at, _at, p, k)) return true;
          }
        }
  }
  return false;
}

} // namespace HullThinningSearch
} // namespace KorvaneLib
