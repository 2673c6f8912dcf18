/*
 * Finds a hull plane close to a point without testing every plane where it can. The constructor
 * sorts the planes into direction cells by their normals, and NearPlane tests those in the cell of
 * the point's direction from the centre, falling back on NearestOfAll when that cell is empty.
 * NearestOfAll uses bounds that Bound makes on first need, or tests the planes one by one. The
 * planes are held by reference, so they must outlive the lookup and stay unchanged.
 */
#include "modellib/tools/hull/HullPlaneLookup.hpp"

#include "modellib/GridCells.hpp"
#include "modellib/tools/hull/QuickHull.hpp"

#include <algorithm>
#include <cmath>

namespace KorvaneLib
{
namespace HullThinningSearch
{

using namespace DoubleVector;

// The largest component picks one of six cube faces, and the other two, divided by it, pick the
// slot on that face. For (1, 0.5, -2) the face is 5 and the slots are 18 and 15, so the cell is (5
// * 24 + 18) * 24 + 15 = 3327. A zero vector goes to cell 0.
int PlaneLookup::CellOf(const Vec &u)
{
  size_t axis = 0;
  for (size_t k = 1; k < 3; ++k)
    if (std::fabs(u[k]) > std::fabs(u[axis])) axis = k;
  const double big = std::fabs(u[axis]);
  if (!(big > 0)) return 0;
  const int face = int(axis) * 2 + (u[axis] < 0 ? 1 : 0);
  auto slot = [&](double c) { return GridCells::CellIndex((c / big + 1) / 2 * Side, Side); };
  return (face * Side + slot(u[(axis + 1) % 3])) * Side + slot(u[(axis + 2) % 3]);
}

PlaneLookup::PlaneLookup(const std::vector<std::array<double, 4>> &planes, const std::vector<Vector3P> &at) : _planes(planes)
{
  if (planes.empty() || at.empty()) return;
  Vec lo = ToVec(at[0]), hi = lo;
  for (const Vector3P &p : at)
    for (size_t k = 0; k < 3; ++k) lo[k] = std::min(lo[k], double(p[int(k)])), hi[k] = std::max(hi[k], double(p[int(k)]));
  for (size_t k = 0; k < 3; ++k) _centre[k] = (lo[k] + hi[k]) / 2;
  _cellStart.assign(6 * Side * Side + 1, 0);
  std::vector<int> cellOf(planes.size());
  for (size_t f = 0; f < planes.size(); ++f)
  {
    cellOf[f] = CellOf({planes[f][0], planes[f][1], planes[f][2]});
    ++_cellStart[size_t(cellOf[f]) + 1];
  }
  for (size_t c = 1; c < _cellStart.size(); ++c) _cellStart[c] += _cellStart[c - 1];
  _inCell.resize(planes.size());
  std::vector<int> fill(_cellStart.begin(), _cellStart.end() - 1);
  // Filling in index order leaves each cell's planes ascending, so a strict comparison keeps the
  // first of equals.
  for (size_t f = 0; f < planes.size(); ++f) _inCell[size_t(fill[size_t(cellOf[f])]++)] = int(f);
}

// The plane found in the point's own cell need not be the nearest of all, so depth may exceed the
// point's least depth. When -1 is returned, depth is left as it was.
int PlaneLookup::NearPlane(const Vector3P &point, double &depth, bool anyCell) const
{
  if (_planes.empty()) return -1;
  const Vec p = ToVec(point);
  const int cell = CellOf(Sub(p, _centre));
  int best = -1;
  auto consider = [&](int f) {
    if (double d = PlaneDepth(_planes[size_t(f)], p[0], p[1], p[2]); best < 0 || d < depth) best = f, depth = d;
  };
  for (int slot = _cellStart[size_t(cell)]; slot < _cellStart[size_t(cell) + 1]; ++slot) consider(_inCell[size_t(slot)]);
  if (best < 0 && anyCell) best = NearestOfAll(point, depth);
  return best;
}

void PlaneLookup::Bound() const
{
  for (int c = 0; c + 1 < int(_cellStart.size()); ++c)
  {
    // Leaving out empty cells means that looking at a bound's cell is sure to find a plane.
    if (_cellStart[size_t(c)] == _cellStart[size_t(c) + 1]) continue;
    CellBound bound;
    bound.cell = c;
    for (int slot = _cellStart[size_t(c)]; slot < _cellStart[size_t(c) + 1]; ++slot)
    {
      const std::array<double, 4> &plane = _planes[size_t(_inCell[size_t(slot)])];
      const bool first = slot == _cellStart[size_t(c)];
      for (size_t k = 0; k < 3; ++k)
      {
        bound.lo[k] = first ? plane[k] : std::min(bound.lo[k], plane[k]);
        bound.hi[k] = first ? plane[k] : std::max(bound.hi[k], plane[k]);
      }
      bound.least = first ? plane[3] : std::min(bound.least, plane[3]);
    }
    _bounds.push_back(bound);
  }
  _below.resize(_bounds.size());
  for (const std::array<double, 4> &plane : _planes) _offsetScale = std::max(_offsetScale, std::fabs(plane[3]));
}

void PlaneLookup::Consider(int cell, const Vec &p, int &best, double &depth) const
{
  for (int slot = _cellStart[size_t(cell)]; slot < _cellStart[size_t(cell) + 1]; ++slot)
  {
    const int f = _inCell[size_t(slot)];
    const double d = PlaneDepth(_planes[size_t(f)], p[0], p[1], p[2]);
    // Cells are not visited in order of plane index, so ties go to the lower index here to give
    // the same answer as the plain look.
    if (best < 0 || d < depth || (d == depth && f < best)) best = f, depth = d;
  }
}

// Though const, this fills _bounds and uses _below as scratch space, so two threads must not call
// it on one lookup at the same time.
int PlaneLookup::NearestOfAll(const Vector3P &point, double &depth, bool plain) const
{
  if (_planes.empty()) return -1;
  const Vec p = ToVec(point);
  int best = -1;
  if (!plain && !_cellStart.empty() && _bounds.empty()) Bound();
  // The look by cells pays where the cells that hold faces hold many each (a cylinder's
  // sides and caps fill a hundred cells with 10,000 faces); where they hold a few (the
  // tangent faces of a ball) the cells' bounds cost more than the faces they pass over.
  if (plain || _cellStart.empty() || _bounds.size() * FacesPerBoundCell > _planes.size())
  {
    for (int f = 0; f < int(_planes.size()); ++f)
      if (double d = PlaneDepth(_planes[size_t(f)], p[0], p[1], p[2]); best < 0 || d < depth) best = f, depth = d;
    return best;
  }
  // A face of a cell lies at least least - max(n . p) above the point, n in the box of
  // the normals; the bound is passed over only when it lies beyond the nearest face by
  // far more than the rounding of either sum.
  const double margin = 1e-10 * (_offsetScale + std::fabs(p[0]) + std::fabs(p[1]) + std::fabs(p[2]));
  size_t start = 0;
  for (size_t c = 0; c < _bounds.size(); ++c)
  {
    const CellBound &bound = _bounds[c];
    double rise = 0;
    // A product is largest at one end of the normals' range, and the sign of p decides which: for
    // 0.6 to 0.8 and p = -10 it is -6, from the low end.
    for (size_t k = 0; k < 3; ++k) rise += std::max(bound.lo[k] * p[k], bound.hi[k] * p[k]);
    _below[c] = bound.least - rise;
    if (_below[c] < _below[start]) start = c;
  }
  // Starting with the lowest bound tends to give a small depth at once, and it sets depth before
  // the loop below compares with it.
  Consider(_bounds[start].cell, p, best, depth);
  // If the first cell gives depth 2, a cell bounded by 1.5 is still looked at and one bounded by 3
  // is passed over. A bound equal to depth is not skipped, as it may hold an equal plane of lower
  // index.
  for (size_t c = 0; c < _bounds.size(); ++c)
    if (c != start && _below[c] - margin <= depth) Consider(_bounds[c].cell, p, best, depth);
  return best;
}

bool PlaneLookup::Near(const Vector3P &point, Vec &normal) const
{
  double depth = 0;
  const int f = NearPlane(point, depth);
  if (f < 0) return false;
  normal = {_planes[size_t(f)][0], _planes[size_t(f)][1], _planes[size_t(f)][2]};
  return true;
}

} // namespace HullThinningSearch
} // namespace KorvaneLib
