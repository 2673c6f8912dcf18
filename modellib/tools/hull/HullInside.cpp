// The planes and twins of the wrapping's shortcuts (see HullInside.hpp).
#include "modellib/tools/hull/HullInside.hpp"

#include "modellib/PointGrid.hpp"
#include "modellib/tools/DoubleVector.hpp"
#include "modellib/tools/GeometryHelpers.hpp"
#include "modellib/tools/hull/QuickHull.hpp"
#include "modellib/tools/hull/SlabTree.hpp"

#include <algorithm>
#include <cmath>

namespace KorvaneLib
{

namespace
{

// The positions of the points of the list in double precision, for a SlabTree.
std::vector<DoubleVector::Vec> Positions(const ObjectData &level, const AutoArray<int> &list)
{
  std::vector<DoubleVector::Vec> at(size_t(list.Size()));
  for (int j = 0; j < list.Size(); ++j) at[size_t(j)] = DoubleVector::ToVec(PointPos(level, list[j]));
  return at;
}

} // namespace

bool HullInside::Find(const ObjectData &level, const AutoArray<int> &points)
{
  _lookup.reset();
  if (!HullPlanes(level, std::vector<int>(points.begin(), points.end()), _planes)) return false;
  double scale = 0;
  std::vector<Vector3P> at;
  for (int p : points)
  {
    at.push_back(PointPos(level, p));
    for (int k = 0; k < 3; ++k) scale = std::max(scale, double(std::fabs(at.back()[k])));
  }
  _deep = 2 * PlaneTolerance + 1e-5 * scale;
  _lookup = std::make_shared<const HullThinningSearch::PlaneLookup>(_planes, at);
  return true;
}

bool HullInside::Deep(double x, double y, double z) const
{
  for (const std::array<double, 4> &plane : _planes)
    if (PlaneDepth(plane, x, y, z) < _deep) return false;
  return true;
}

bool HullInside::MidpointDeep(const Vector3P &a, const Vector3P &b, int first) const
{
  const double x = (double(a.X()) + b.X()) / 2, y = (double(a.Y()) + b.Y()) / 2, z = (double(a.Z()) + b.Z()) / 2;
  if (first >= 0 && PlaneDepth(_planes[size_t(first)], x, y, z) < _deep) return false;
  return Deep(x, y, z);
}

AutoArray<int> HullInside::NotDeep(const ObjectData &level, const AutoArray<int> &points) const
{
  std::vector<char> shallow(size_t(points.Size()), 0);
  std::vector<DoubleVector::Vec> at;
  std::vector<int> left;
  for (int j = 0; j < points.Size(); ++j)
  {
    double depth = 0;
    const Vector3P p = PointPos(level, points[j]);
    if (_lookup && _lookup->NearPlane(p, depth, false) >= 0 && depth < _deep)
      shallow[size_t(j)] = 1;
    else
    {
      at.push_back(DoubleVector::ToVec(p));
      left.push_back(j);
    }
  }
  const SlabTree tree(at);
  for (const std::array<double, 4> &plane : _planes)
    tree.Shallow(plane, _deep, [&](int k) {
      shallow[size_t(left[size_t(k)])] = 1;
      return true;
    });
  AutoArray<int> near;
  for (int j = 0; j < points.Size(); ++j)
    if (shallow[size_t(j)]) near.Add(points[j]);
  return near;
}

// The most pairs of points near a plane that Partners looks at: the benchmark's closed
// shapes of up to 320,000 faces look at some 730,000 at most.
constexpr double MaxPairWork = 1e8;

bool HullInside::Partners(const ObjectData &level, const AutoArray<int> &list, std::vector<std::vector<int>> &partners) const
{
  const int m = list.Size();
  const std::vector<DoubleVector::Vec> at = Positions(level, list);
  const SlabTree tree(at);
  double outside = 0, scale = 0;
  for (const DoubleVector::Vec &p : at)
    for (double c : p) scale = std::max(scale, std::fabs(c));
  // One walk along each plane finds the points near it with some room to spare and how
  // far points lie outside (they lie less than nothing deep): when that fits in the room,
  // the points near each plane are those found that lie less than shallow deep; else
  // each plane is walked again.
  // The pairs of points near one plane bound the work (each is looked at below): past
  // MaxPairWork, or eight times the square of the points, there are no partners, and the
  // walks stop as soon as that shows (near twins along a sphere put thousands of points
  // near every plane, and their lists alone would take gigabytes).
  const double maxWork = std::min(8.0 * m * m + 1e6, MaxPairWork);
  std::vector<std::vector<int>> nearPlane(_planes.size());
  const double wide = 2 * _deep + _deep / 8 + 1e-12 * (1 + scale);
  double pairs = 0;
  for (size_t f = 0; f < _planes.size(); ++f)
  {
    tree.Shallow(_planes[f], wide, [&](int j) {
      nearPlane[f].push_back(j);
      outside = std::max(outside, -PlaneDepth(_planes[f], at[size_t(j)][0], at[size_t(j)][1], at[size_t(j)][2]));
      return true;
    });
    pairs += double(nearPlane[f].size()) * double(nearPlane[f].size());
    if (pairs > maxWork) return false;
  }
  // Room for the points a little outside the planes and for rounding.
  const double shallow = 2 * _deep + outside + 1e-12 * (1 + scale);
  std::vector<std::vector<int>> planesOf(static_cast<size_t>(m));
  double work = 0;
  for (size_t f = 0; f < _planes.size(); ++f)
  {
    std::vector<int> &on = nearPlane[f];
    if (shallow <= wide)
      on.erase(std::remove_if(on.begin(), on.end(),
                              [&](int j) {
                                const DoubleVector::Vec &q = at[size_t(j)];
                                return !(PlaneDepth(_planes[f], q[0], q[1], q[2]) < shallow);
                              }),
               on.end());
    else
    {
      on.clear();
      tree.Shallow(_planes[f], shallow, [&](int j) {
        on.push_back(j);
        return true;
      });
    }
    work += double(on.size()) * double(on.size());
    if (work > maxWork) return false;
    std::sort(on.begin(), on.end());
    for (int j : on) planesOf[size_t(j)].push_back(int(f));
  }
  // A plane that one end lies shallow deep below (less than shallow) leaves the midpoint
  // deeper than _deep, by more than the rounding: only the planes both ends lie near (each
  // point's list ascending) can find the midpoint not deep. The answer is the same from
  // either end, so each pair is looked at from its lower position.
  auto midpointDeep = [&](int j, int k) {
    const DoubleVector::Vec &a = at[size_t(j)], &b = at[size_t(k)];
    const double x = (a[0] + b[0]) / 2, y = (a[1] + b[1]) / 2, z = (a[2] + b[2]) / 2;
    const std::vector<int> &of = planesOf[size_t(j)], &other = planesOf[size_t(k)];
    for (size_t u = 0, v = 0; u < of.size() && v < other.size();)
      if (of[u] < other[v]) ++u;
      else if (other[v] < of[u]) ++v;
      else
      {
        if (PlaneDepth(_planes[size_t(of[u])], x, y, z) < _deep) return false;
        ++u, ++v;
      }
    return true;
  };
  partners.assign(size_t(m), {});
  std::vector<int> seen(size_t(m), -1);
  for (int j = 0; j < m; ++j)
  {
    for (int f : planesOf[size_t(j)])
    {
      const std::vector<int> &on = nearPlane[size_t(f)];
      for (auto k = std::upper_bound(on.begin(), on.end(), j); k != on.end(); ++k)
        if (seen[size_t(*k)] != j)
        {
          seen[size_t(*k)] = j;
          if (!midpointDeep(j, *k)) partners[size_t(j)].push_back(*k), partners[size_t(*k)].push_back(j);
        }
    }
    // The lower partners came first, ascending, from the pairs' lower ends.
    std::vector<int> &of = partners[size_t(j)];
    std::sort(std::upper_bound(of.begin(), of.end(), j), of.end());
  }
  return true;
}

// The twins are found through a grid of the points' offsets from the least corner of
// their box (a grid of the places themselves would clamp a piece far from the origin into
// a few cells).
std::vector<std::vector<int>> Twins(const ObjectData &level, const AutoArray<int> &points)
{
  const int m = points.Size();
  std::vector<std::vector<int>> twins(static_cast<size_t>(m));
  if (m == 0) return twins;
  std::array<double, 3> lo, hi;
  for (int k = 0; k < 3; ++k) lo[k] = hi[k] = PointPos(level, points[0])[k];
  for (int p : points)
    for (int k = 0; k < 3; ++k)
      lo[k] = std::min(lo[k], double(PointPos(level, p)[k])), hi[k] = std::max(hi[k], double(PointPos(level, p)[k]));
  const double extent = std::sqrt((hi[0] - lo[0]) * (hi[0] - lo[0]) + (hi[1] - lo[1]) * (hi[1] - lo[1]) +
                                  (hi[2] - lo[2]) * (hi[2] - lo[2]));
  const double reach = TwinReach * extent;
  std::vector<Vector3P> offsets(static_cast<size_t>(m));
  for (int j = 0; j < m; ++j)
  {
    const Vector3P p = PointPos(level, points[j]);
    offsets[size_t(j)] = Vector3P(float(p.X() - lo[0]), float(p.Y() - lo[1]), float(p.Z() - lo[2]));
  }
  const PointGrid grid(offsets, reach > 0 ? reach : 1);
  for (int j = 0; j < m; ++j)
  {
    const Vector3P pj = PointPos(level, points[j]);
    grid.ForNear(offsets[size_t(j)], [&](int k) {
      if (k == j) return;
      const Vector3P d = PointPos(level, points[k]) - pj;
      if (std::sqrt(double(d.X()) * d.X() + double(d.Y()) * d.Y() + double(d.Z()) * d.Z()) <= reach)
        twins[size_t(j)].push_back(points[k]);
    });
    std::sort(twins[size_t(j)].begin(), twins[size_t(j)].end());
    twins[size_t(j)].erase(std::unique(twins[size_t(j)].begin(), twins[size_t(j)].end()), twins[size_t(j)].end());
  }
  return twins;
}

} // namespace KorvaneLib
