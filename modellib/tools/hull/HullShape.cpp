// The shape of a hull's points (see HullShape.hpp).
#include "modellib/tools/hull/HullShape.hpp"

#include "modellib/tools/GeometryHelpers.hpp"
#include "modellib/tools/hull/ExactHull.hpp"

#include <algorithm>
#include <cmath>

namespace KorvaneLib
{

namespace
{

using namespace DoubleVector;

Vec Unit(const Vec &v)
{
  const double length = Length(v);
  if (!(length > 0) || !std::isfinite(length)) return {0, 0, 0};
  return {v[0] / length, v[1] / length, v[2] / length};
}

// The two points farthest apart along the line of the box's longest side (the first of
// equals), and whether every point lies within the tolerance of the line through them.
bool WithinLine(const std::vector<Vec> &p, int &a, int &b)
{
  Vec lo = p[0], hi = p[0];
  int least[3] = {0, 0, 0}, most[3] = {0, 0, 0};
  for (size_t i = 0; i < p.size(); ++i)
    for (int k = 0; k < 3; ++k)
    {
      if (p[i][size_t(k)] < lo[size_t(k)]) lo[size_t(k)] = p[i][size_t(k)], least[k] = int(i);
      if (p[i][size_t(k)] > hi[size_t(k)]) hi[size_t(k)] = p[i][size_t(k)], most[k] = int(i);
    }
  int axis = 0;
  for (int k = 1; k < 3; ++k)
    if (hi[size_t(k)] - lo[size_t(k)] > hi[size_t(axis)] - lo[size_t(axis)]) axis = k;
  Vec u = Unit(Sub(p[size_t(most[axis])], p[size_t(least[axis])]));
  a = b = 0;
  double first = Dot(u, p[0]), last = first;
  for (size_t i = 1; i < p.size(); ++i)
  {
    const double t = Dot(u, p[i]);
    if (t < first) first = t, a = int(i);
    if (t > last) last = t, b = int(i);
  }
  u = Unit(Sub(p[size_t(b)], p[size_t(a)]));
  for (const Vec &q : p)
    if (!(Length(Cross(u, Sub(q, p[size_t(a)]))) <= PlaneTolerance)) return false;
  return true;
}

// The eigenvector of the least eigenvalue of a symmetric 3 x 3 matrix (Jacobi's
// rotations), in double precision: Matrix3P's decomposition is single precision, and its
// axis strays enough to move pieces whose width lies near the tolerance across it.
Vec LeastAxis(double m[3][3])
{
  double v[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int sweep = 0; sweep < 50; ++sweep)
  {
    const double off = std::fabs(m[0][1]) + std::fabs(m[0][2]) + std::fabs(m[1][2]);
    if (!(off > 1e-300)) break;
    for (int p = 0; p < 2; ++p)
      for (int q = p + 1; q < 3; ++q)
      {
        if (m[p][q] == 0) continue;
        const double theta = (m[q][q] - m[p][p]) / (2 * m[p][q]);
        const double t = (theta >= 0 ? 1 : -1) / (std::fabs(theta) + std::sqrt(theta * theta + 1));
        const double c = 1 / std::sqrt(t * t + 1), s = t * c;
        for (int k = 0; k < 3; ++k)
        {
          const double mkp = m[k][p], mkq = m[k][q];
          m[k][p] = c * mkp - s * mkq, m[k][q] = s * mkp + c * mkq;
        }
        for (int k = 0; k < 3; ++k)
        {
          const double mpk = m[p][k], mqk = m[q][k];
          m[p][k] = c * mpk - s * mqk, m[q][k] = s * mpk + c * mqk;
        }
        for (int k = 0; k < 3; ++k)
        {
          const double vkp = v[k][p], vkq = v[k][q];
          v[k][p] = c * vkp - s * vkq, v[k][q] = s * vkp + c * vkq;
        }
      }
  }
  int least = 0;
  for (int k = 1; k < 3; ++k)
    if (m[k][k] < m[least][least]) least = k;
  return Unit({v[0][least], v[1][least], v[2][least]});
}

// The width of the corners along the unit vector n.
double Width(const std::vector<Vec> &p, const std::vector<int> &corners, const Vec &n)
{
  double lo = Dot(n, p[size_t(corners[0])]), hi = lo;
  for (int c : corners)
  {
    const double t = Dot(n, p[size_t(c)]);
    lo = std::min(lo, t), hi = std::max(hi, t);
  }
  return hi - lo;
}

// A normal along which the corners of the solid are no wider than the tolerance, if
// there is one among those tried: the axis of their least spread, and the normals of the
// four largest triangles.
bool FlatNormal(const std::vector<Vec> &p, const HullShape &solid, Vec &normal)
{
  Vec mean = {0, 0, 0};
  for (int c : solid.corners)
    for (size_t k = 0; k < 3; ++k) mean[k] += p[size_t(c)][k];
  for (double &m : mean) m /= double(solid.corners.size());
  double m[3][3] = {};
  for (int c : solid.corners)
  {
    const Vec d = Sub(p[size_t(c)], mean);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) m[i][j] += d[size_t(i)] * d[size_t(j)];
  }
  std::vector<Vec> tried = {LeastAxis(m)};
  std::vector<std::pair<double, size_t>> areas;
  for (size_t i = 0; i < solid.triangles.size(); ++i)
  {
    const std::array<int, 3> &t = solid.triangles[i];
    const Vec n = Cross(Sub(p[size_t(t[1])], p[size_t(t[0])]), Sub(p[size_t(t[2])], p[size_t(t[0])]));
    areas.emplace_back(-Dot(n, n), i);
  }
  const size_t largest = std::min<size_t>(4, areas.size());
  std::partial_sort(areas.begin(), areas.begin() + std::ptrdiff_t(largest), areas.end());
  for (size_t i = 0; i < largest; ++i)
  {
    const std::array<int, 3> &t = solid.triangles[areas[i].second];
    tried.push_back(Unit(Cross(Sub(p[size_t(t[1])], p[size_t(t[0])]), Sub(p[size_t(t[2])], p[size_t(t[0])]))));
  }
  double best = 0;
  bool found = false;
  for (const Vec &n : tried)
  {
    if (Dot(n, n) == 0) continue;
    const double width = Width(p, solid.corners, n);
    if (width <= PlaneTolerance && (!found || width < best)) best = width, normal = n, found = true;
  }
  return found;
}

void TakeCorners(HullShape &shape)
{
  shape.corners.clear();
  for (const std::array<int, 3> &t : shape.triangles) shape.corners.insert(shape.corners.end(), t.begin(), t.end());
  std::sort(shape.corners.begin(), shape.corners.end());
  shape.corners.erase(std::unique(shape.corners.begin(), shape.corners.end()), shape.corners.end());
}

HullShape LineOf(int a, int b)
{
  HullShape line;
  line.kind = HullShape::Line;
  line.corners = {std::min(a, b), std::max(a, b)};
  return line;
}

} // namespace

HullShape ShapeOfPoints(const std::vector<Vec> &p)
{
  HullShape shape;
  if (p.empty()) return shape;
  if (p.size() == 1)
  {
    shape.kind = HullShape::Point;
    shape.corners = {0};
    return shape;
  }
  int a, b;
  if (WithinLine(p, a, b)) return LineOf(a, b);
  if (!ExactConvexHull(p, shape.triangles)) return LineOf(a, b);
  shape.kind = HullShape::Solid;
  TakeCorners(shape);
  Vec n;
  if (!FlatNormal(p, shape, n)) return shape;
  // The outline in the plane: the corners in coordinates along it, exactly in one plane.
  const Vec helper = std::fabs(n[0]) < 0.6 ? Vec{1, 0, 0} : Vec{0, 1, 0};
  const Vec e1 = Unit(Cross(n, helper)), e2 = Cross(n, e1);
  std::vector<Vec> flat;
  flat.reserve(shape.corners.size());
  for (int c : shape.corners) flat.push_back({Dot(e1, p[size_t(c)]), Dot(e2, p[size_t(c)]), 0});
  std::vector<std::array<int, 3>> outline;
  if (!ExactConvexHull(flat, outline)) return LineOf(a, b);
  for (std::array<int, 3> &t : outline)
    for (int &c : t) c = shape.corners[size_t(c)];
  shape.kind = HullShape::Flat;
  shape.triangles = std::move(outline);
  TakeCorners(shape);
  return shape;
}

} // namespace KorvaneLib
