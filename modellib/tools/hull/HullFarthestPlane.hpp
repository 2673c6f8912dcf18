#pragma once
// The farthest of a row of planes that a point lies beyond: Quickhull (QuickHull.cpp)
// sorts every point outside the faces it replaces into the farthest new face, and that
// is most of its work. Two routes give the same answer: the plain one takes plane after
// plane; the other takes two at a time in SSE2 registers (every x86 build has them),
// each distance made by the same operations in the same order, so to the same bits.

#include <limits>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define KORVANE_HULL_PAIRED_PLANES 1
#endif

namespace KorvaneLib
{

/// Planes, each a unit normal n and an offset d: a point p lies n . p - d beyond it.
/// They are kept two by two, by component, so that a pair loads at once; an odd count
/// gets a last plane nothing lies beyond. (The loads take any address: a 32-bit
/// Windows heap gives 8-byte alignment, below what a 16-byte type asks of it.)
class PlaneRow
{
public:
  struct Pair
  {
    double nx[2], ny[2], nz[2], d[2];
  };

  /// count planes, each to be set.
  void Resize(int count)
  {
    _count = count;
    _pairs.resize(size_t(count + 1) / 2);
    if (count % 2) _pairs.back() = Pair{{0, 0}, {0, 0}, {0, 0}, {Never, Never}};
  }
  void Set(int i, double nx, double ny, double nz, double d)
  {
    Pair &pair = _pairs[size_t(i / 2)];
    const int lane = i % 2;
    pair.nx[lane] = nx, pair.ny[lane] = ny, pair.nz[lane] = nz, pair.d[lane] = d;
  }
  int Count() const { return _count; }
  const std::vector<Pair> &Pairs() const { return _pairs; }
  /// How far (x, y, z) lies beyond plane i.
  double Distance(int i, double x, double y, double z) const
  {
    const Pair &pair = _pairs[size_t(i / 2)];
    const int lane = i % 2;
    return pair.nx[lane] * x + pair.ny[lane] * y + pair.nz[lane] * z - pair.d[lane];
  }

private:
  static constexpr double Never = std::numeric_limits<double>::max();
  std::vector<Pair> _pairs;
  int _count = 0;
};

/// The plane of the row that (x, y, z) (finite) lies farthest beyond, if that is more
/// than beyond (positive); the first of equals; -1 for none. Plane after plane.
inline int FarthestPlanePlain(const PlaneRow &row, double x, double y, double z, double beyond)
{
  int best = -1;
  double far = beyond;
  for (int i = 0; i < row.Count(); ++i)
    if (double d = row.Distance(i, x, y, z); d > far) far = d, best = i;
  return best;
}

/// FarthestPlanePlain, two planes at a time where the build has SSE2: each lane keeps
/// the first of its farthest, and the farther lane wins (the lower plane of equals).
inline int FarthestPlane(const PlaneRow &row, double x, double y, double z, double beyond)
{
#if KORVANE_HULL_PAIRED_PLANES
  const __m128d px = _mm_set1_pd(x), py = _mm_set1_pd(y), pz = _mm_set1_pd(z), two = _mm_set1_pd(2);
  __m128d far = _mm_set1_pd(beyond), best = _mm_set1_pd(-1), index = _mm_set_pd(1, 0);
  for (const PlaneRow::Pair &pair : row.Pairs())
  {
    const __m128d d = _mm_sub_pd(_mm_add_pd(_mm_add_pd(_mm_mul_pd(_mm_loadu_pd(pair.nx), px),
                                                       _mm_mul_pd(_mm_loadu_pd(pair.ny), py)),
                                            _mm_mul_pd(_mm_loadu_pd(pair.nz), pz)),
                                 _mm_loadu_pd(pair.d));
    const __m128d farther = _mm_cmpgt_pd(d, far);
    far = _mm_max_pd(d, far); // d where d > far, else far
    best = _mm_or_pd(_mm_and_pd(farther, index), _mm_andnot_pd(farther, best));
    index = _mm_add_pd(index, two);
  }
  double fars[2], bests[2];
  _mm_storeu_pd(fars, far);
  _mm_storeu_pd(bests, best);
  // A lane's far is beyond exactly when it found none, so equal lanes found both or none.
  if (fars[1] > fars[0]) return int(bests[1]);
  if (fars[0] > fars[1]) return int(bests[0]);
  return int(bests[0] < bests[1] ? bests[0] : bests[1]);
#else
  return FarthestPlanePlain(row, x, y, z, beyond);
#endif
}

} // namespace KorvaneLib
