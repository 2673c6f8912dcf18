#pragma once
// What a convex hull owes its points, checked from outside the hull's code: a closed
// surface (every edge in exactly two faces that run it in opposite directions) that holds
// every point within the plane test's tolerance. The hull's faces point into it
// (Topology.hpp), so a point p fails a face through q with the normal n (the sum of its
// corner cross products, as the plane test takes it) when n . (p - q) < -PlaneTolerance
// |n|; here in double precision, confirmed by the exact orientation test, each corner
// triangle of a face of four tested alone.
// The volume is that of the closed surface the faces make (the divergence theorem). Used
// by the hullcheck tool and the hull's tests alike, on a level's points and faces as
// PointsOf and FacesOf read them.

#include "modellib/tools/DoubleVector.hpp"
#include "modellib/tools/GeometryHelpers.hpp"
#include "modellib/tools/hull/ExactHull.hpp"
#include "modellib/tools/hull/SlabTree.hpp"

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
  bool Closed() const { return oneFace == 0 && threeOrMore == 0 && sameWay == 0; }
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

/// Which of the points lie outside the plane of some face (of the hull at, its faces'
/// corners indices into at) by more than the tolerance: true at their places. A k-d tree
/// of the points finds those below each plane when there are many.
inline std::vector<bool> Outside(const std::vector<Vec> &points, const std::vector<Vec> &at,
                                 const std::vector<Face> &faces)
{
  using namespace KorvaneLib::DoubleVector;
  std::vector<bool> outside(points.size(), false);
  const bool tree = points.size() * faces.size() > 1000000;
  std::optional<KorvaneLib::SlabTree> slabs;
  if (tree) slabs.emplace(points);
  for (const Face &f : faces)
    ForEachTriangle(f, [&](int a, int b, int c) {
      const Vec n = NormalSum(at[size_t(a)], at[size_t(b)], at[size_t(c)]);
      const double length = Length(n);
      if (!(length > 0)) return;
      const Vec &q = at[size_t(a)];
      // (the normal of a sliver with a far corner strays in double precision: a point
      // is outside only where the exact test puts it there too)
      auto test = [&](int j) {
        if (Dot(n, Sub(points[size_t(j)], q)) < -KorvaneLib::PlaneTolerance * length &&
            KorvaneLib::OrientationSign(at[size_t(a)], at[size_t(b)], at[size_t(c)], points[size_t(j)]) < 0)
          outside[size_t(j)] = true;
        return true;
      };
      if (tree)
        slabs->Slab(n, -std::numeric_limits<double>::infinity(), Dot(n, q) - 0.5 * KorvaneLib::PlaneTolerance * length,
                    test);
      else
        for (size_t j = 0; j < points.size(); ++j) test(int(j));
    });
  return outside;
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

} // namespace HullChecks
