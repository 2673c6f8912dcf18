#include "modellib/tools/hull/HullPlaneLookup.hpp"

#include "modellib/tools/hull/QuickHull.hpp"

#include <algorithm>
#include <cmath>

namespace KorvaneLib
{
namespace HullThinningSearch
{

using namespace DoubleVector;

int PlaneLookup::CellOf(const Vec &u)
{
  size_t axis = 0;
  for (size_t k = 1; k < 3; ++k)
    if (std::fabs(u[k]) > std::fabs(u[axis])) axis = k;
  const double big = std::fabs(u[axis]);
  if (!(big > 0)) return 0;
  const int face = int(axis) * 2 + (u[axis] < 0 ? 1 : 0);
  auto slot = [&](double c) { return ClampedCell((c / big + 1) / 2 * Side, Side); };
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
  for (size_t f = 0; f < planes.size(); ++f) _inCell[size_t(fill[size_t(cellOf[f])]++)] = int(f);
}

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
  if (best < 0 && anyCell)
    for (int f = 0; f < int(_planes.size()); ++f) consider(f);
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
