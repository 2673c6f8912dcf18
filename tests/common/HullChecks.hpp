#pragma once
// What a convex hull owes its points, checked from outside the hull's code: a closed
// surface of one shell (every edge in exactly two faces that run it in opposite
// directions, V - E + F = 2) that holds every point within the plane test's tolerance (and
// the thinning's bound). A point's distance from the hull is measured, not its side of
// the faces' planes, so that a flat hull's outline counts: the hull's faces point into it
// (Topology.hpp), and a point outside the solid lies on or beyond the plane of the faces
// nearest to it, so its distance is the least of its distances from the triangles (each
// corner triangle of a face of four alone) whose planes it lies on or beyond.
// The volume is that of the closed surface the faces make (the divergence theorem). Used
// by the hullcheck tool and the hull's tests alike, on a level's points and faces as
// PointsOf and FacesOf read them.

#include "modellib/tools/DoubleVector.hpp"
#include "modellib/tools/GeometryHelpers.hpp"
#include "common/SlabTree.hpp"

#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace HullChecks
{

using Vec = KorvaneLib::DoubleVector::Vec;
using Face = std::vector<int>;

/// The level's points in double precision, by their index.
inline std::vector<Vec> PointsOf(const KorvaneLib::ObjectData &level)
{
  std::vector<Vec> at;
  for (int i = 0; i < level.NPoints(); ++i)
    at.push_back(KorvaneLib::DoubleVector::ToVec(KorvaneLib::PointPos(level, i)));
  return at;
}

/// The level's faces as lists of their points.
inline std::vector<Face> FacesOf(const KorvaneLib::ObjectData &level)
{
  std::vector<Face> faces;
  for (int f = 0; f < level.NFaces(); ++f)
  {
    const KorvaneLib::ObjFace &face = level.Face(f);
    faces.emplace_back();
    for (int k = 0; k < face.n; ++k) faces.back().push_back(face.vs[k].point);
  }
  return faces;
}

/// The faults of a surface's edges; it is closed when all three are 0. Each edge (a pair
/// of points) counts once, in the first of these it falls in.
struct Edges
{
  long oneFace = 0;      // run by one face only
  long threeOrMore = 0;  // run by three faces or more
  long sameWay = 0;      // run by two faces in the same direction
  long euler = 2;        // V - E + F of the points the faces use
  bool Closed() const { return oneFace == 0 && threeOrMore == 0 && sameWay == 0; }
  bool OneShell() const { return Closed() && euler == 2; }
};

inline Edges CountEdges(const std::vector<Face> &faces)
{
  std::map<std::pair<int, int>, std::pair<long, long>> runs; // (low, high): low->high, high->low
  for (const Face &f : faces)
    for (size_t k = 0; k < f.size(); ++k)
    {
      const int a = f[k], b = f[(k + 1) % f.size()];
      auto &run = runs[{std::min(a, b), std::max(a, b)}];
      ++(a < b ? run.first : run.second);
    }
  Edges edges;
  std::map<int, int> used;
  for (const Face &f : faces)
    for (int p : f) used[p] = 1;
  edges.euler = long(used.size()) - long(runs.size()) + long(faces.size());
  for (const auto &[edge, run] : runs)
  {
    const long all = run.first + run.second;
    if (all == 1) ++edges.oneFace;
    else if (all >= 3) ++edges.threeOrMore;
    else if (run.first != run.second) ++edges.sameWay;
  }
  return edges;
}

/// A face's corner triangles (0, k, k + 1).
template <class Visit>
void ForEachTriangle(const Face &f, Visit visit)
{
  for (size_t k = 1; k + 1 < f.size(); ++k) visit(f[0], f[k], f[k + 1]);
}

/// The normal of the plane test for the triangle a, b, c: the sum of its corner cross
/// products (TriangleNormalSum), in double precision.
inline Vec NormalSum(const Vec &a, const Vec &b, const Vec &c)
{
  using namespace KorvaneLib::DoubleVector;
  const Vec p[3] = {a, b, c};
  Vec sum{0, 0, 0};
  for (int k = 0; k < 3; ++k)
  {
    const Vec &prev = p[(k + 2) % 3];
    const Vec n = Cross(Sub(p[k], prev), Sub(p[(k + 1) % 3], prev));
    for (size_t i = 0; i < 3; ++i) sum[i] += n[i];
  }
  return sum;
}

/// The distance of x from the triangle a, b, c (the nearest point of the triangle by its
/// regions: C. Ericson, "Real-Time Collision Detection", 5.1.5).
inline double TriangleDistance(const Vec &x, const Vec &a, const Vec &b, const Vec &c)
{
  using namespace KorvaneLib::DoubleVector;
  const Vec ab = Sub(b, a), ac = Sub(c, a), ax = Sub(x, a);
  auto at = [&](double v, double w) {
    const Vec q = {a[0] + v * ab[0] + w * ac[0], a[1] + v * ab[1] + w * ac[1], a[2] + v * ab[2] + w * ac[2]};
    return Length(Sub(x, q));
  };
  const double d1 = Dot(ab, ax), d2 = Dot(ac, ax);
  if (d1 <= 0 && d2 <= 0) return Length(ax);
  const Vec bx = Sub(x, b);
  const double d3 = Dot(ab, bx), d4 = Dot(ac, bx);
  if (d3 >= 0 && d4 <= d3) return Length(bx);
  const double vc = d1 * d4 - d3 * d2;
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return at(d1 / (d1 - d3), 0);
  const Vec cx = Sub(x, c);
  const double d5 = Dot(ab, cx), d6 = Dot(ac, cx);
  if (d6 >= 0 && d5 <= d6) return Length(cx);
  const double vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return at(0, d2 / (d2 - d6));
  const double va = d3 * d6 - d5 * d4;
  if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0)
  {
    const double w = (d4 - d3) / ((d4 - d3) + (d5 - d6));
    return at(1 - w, w);
  }
  const double denominator = va + vb + vc;
  if (!(denominator != 0)) return std::min({Length(ax), Length(bx), Length(cx)});
  return at(vb / denominator, vc / denominator);
}

/// The volume the faces enclose, positive when they point into it as the hull's do
/// (tetrahedra from one of their corners, so that far coordinates cancel less).
inline double Volume(const std::vector<Vec> &at, const std::vector<Face> &faces)
{
  using namespace KorvaneLib::DoubleVector;
  if (faces.empty() || faces[0].empty()) return 0;
  const Vec o = at[size_t(faces[0][0])];
  double sum = 0;
  for (const Face &f : faces)
    ForEachTriangle(f, [&](int a, int b, int c) {
      sum += Dot(Sub(at[size_t(a)], o), Cross(Sub(at[size_t(b)], o), Sub(at[size_t(c)], o)));
    });
  return -sum / 6;
}

/// How far each point lies outside the hull (at, its faces' corners indices into at),
/// less the rounding that double precision makes of the coordinates of the point and of
/// the face nearest to it (1e-12 of their largest): 0 inside. A point outside a solid
/// lies on or beyond the planes of the faces nearest to it; a k-d tree of the points
/// finds those on or beyond each face's plane when there are many. A flat hull (no
/// thicker than the tolerance: its two sides need not be fanned alike, so a point of its
/// plane may lie beyond the planes of far triangles and not of the one under it) has
/// each point measured against every triangle.
inline std::vector<double> Distances(const std::vector<Vec> &points, const std::vector<Vec> &at,
                                     const std::vector<Face> &faces)
{
  using namespace KorvaneLib::DoubleVector;
  std::vector<double> distance(points.size(), 0);
  std::vector<char> beyond(points.size(), 0);
  auto size = [](const Vec &p) { return std::max({std::fabs(p[0]), std::fabs(p[1]), std::fabs(p[2])}); };
  double largest = 0, area = 0;
  for (const Vec &p : points) largest = std::max(largest, size(p));
  for (const Face &f : faces)
    ForEachTriangle(f, [&](int a, int b, int c) {
      area += Length(Cross(Sub(at[size_t(b)], at[size_t(a)]), Sub(at[size_t(c)], at[size_t(a)]))) / 2;
    });
  const bool flat = std::fabs(Volume(at, faces)) <= area * KorvaneLib::PlaneTolerance;
  const bool tree = !flat && points.size() * faces.size() > 1000000;
  std::optional<SlabTree> slabs;
  if (tree) slabs.emplace(points);
  for (const Face &f : faces)
    ForEachTriangle(f, [&](int a, int b, int c) {
      const Vec &pa = at[size_t(a)], &pb = at[size_t(b)], &pc = at[size_t(c)];
      const Vec n = NormalSum(pa, pb, pc);
      const double length = Length(n);
      const double corners = std::max({size(pa), size(pb), size(pc)});
      auto test = [&](int j) {
        const Vec &p = points[size_t(j)];
        // on or beyond the plane, with room for the rounding of the test
        if (!flat && length > 0 && !(Dot(n, Sub(p, pa)) <= 1e-9 * length * std::max(corners, size(p)))) return true;
        const double d = std::max(0.0, TriangleDistance(p, pa, pb, pc) - 1e-12 * std::max(corners, size(p)));
        distance[size_t(j)] = beyond[size_t(j)] ? std::min(distance[size_t(j)], d) : d;
        beyond[size_t(j)] = 1;
        return true;
      };
      if (tree && length > 0)
        slabs->Slab(n, -std::numeric_limits<double>::infinity(), Dot(n, pa) + 1e-9 * length * std::max(corners, largest) + 1e-6 * length, test);
      else
        for (size_t j = 0; j < points.size(); ++j) test(int(j));
    });
  return distance;
}

/// Which of the points lie outside the hull by more than the allowance (the plane test's
/// tolerance when left out): true at their places.
inline std::vector<bool> Outside(const std::vector<Vec> &points, const std::vector<Vec> &at,
                                 const std::vector<Face> &faces, double allowance = KorvaneLib::PlaneTolerance)
{
  const std::vector<double> distance = Distances(points, at, faces);
  std::vector<bool> outside(points.size());
  for (size_t i = 0; i < points.size(); ++i) outside[i] = distance[i] > allowance;
  return outside;
}

} // namespace HullChecks
