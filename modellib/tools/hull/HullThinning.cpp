// The hull's thinning (see HullThinning.hpp).
#include "modellib/tools/hull/HullThinning.hpp"

#include "Es/Containers/NumberHash.hpp"
#include "modellib/tools/GeometryHelpers.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

namespace KorvaneLib
{

namespace
{

using namespace DoubleVector;

// The corners' neighbours on the hull, ascending, in one array (CSR).
struct Neighbours
{
  // The neighbours of point v are list[start[v]] up to, but not including, list[start[v + 1]]; a
  // point that is in no triangle has an empty range.
  std::vector<int> start, list;
  Neighbours(size_t points, const std::vector<std::array<int, 3>> &triangles)
  {
    std::vector<std::pair<int, int>> edges;
    edges.reserve(triangles.size() * 6);
    // Each side goes in both ways round, so that either end finds the other: six entries a
    // triangle.
    for (const std::array<int, 3> &t : triangles)
      for (int i = 0; i < 3; ++i) edges.emplace_back(t[size_t(i)], t[size_t((i + 1) % 3)]), edges.emplace_back(t[size_t((i + 1) % 3)], t[size_t(i)]);
    // Triangles that share an edge enter it again, so the repeats must go before the counting. The
    // sort also puts each point's neighbours in ascending order, on which both pair searches rely
    // for the lowest pair.
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    start.assign(points + 1, 0);
    // Counts go one place up, so that the running sum turns them into starts: for a tetrahedron 0,
    // 3, 3, 3, 3 becomes 0, 3, 6, 9, 12.
    for (const auto &e : edges) ++start[size_t(e.first) + 1];
    for (size_t i = 0; i < points; ++i) start[i + 1] += start[i];
    list.reserve(edges.size());
    for (const auto &e : edges) list.push_back(e.second);
  }
};

// The unit direction from v to p; false where p is v.
bool Direction(const Vec &v, const Vec &p, Vec &u, double &length)
{
  u = Sub(p, v);
  length = Length(u);
  // Written as a negation so that a NaN length fails too; an overflowed one would give a zero
  // direction.
  if (!(length > 0) || !std::isfinite(length)) return false;
  for (double &c : u) c /= length;
  return true;
}

constexpr double Straight = -double(StraightCosine);

// The pair of the lowest indices (first, then second) among the live neighbours n of v
// at a straight angle, by trying every pair; false when there is none.
bool PairByEveryPair(const std::vector<Vec> &p, int v, const int *n, int count, const std::vector<char> &deleted,
                     int &a, int &b)
{
  for (int i = 0; i < count; ++i)
  {
    if (deleted[size_t(n[i])]) continue;
    Vec ui;
    double li;
    if (!Direction(p[size_t(v)], p[size_t(n[i])], ui, li)) continue;
    for (int j = i + 1; j < count; ++j)
    {
      Vec uj;
      double lj;
      if (deleted[size_t(n[j])] || !Direction(p[size_t(v)], p[size_t(n[j])], uj, lj)) continue;
      if (Dot(ui, uj) <= Straight)
      {
        a = n[i], b = n[j];
        return true;
      }
    }
  }
  return false;
}

// The same pair through buckets of the unit directions: a cell of 0.05 holds every
// direction within its reach of the straight angle's chord (2 sin(1.28 degrees) = 0.0447)
// among the 27 cells around the opposite of a direction.
bool PairByBuckets(const std::vector<Vec> &p, int v, const int *n, int count, const std::vector<char> &deleted,
                   int &a, int &b)
{
  constexpr double cell = 0.05;
  // A component in [-1, 1] falls in cells -20 to 20 and a look around it goes one further, so
  // adding 64 keeps each part positive and below 256: eight bits hold it and no two cells share a
  // key.
  auto key = [](long long x, long long y, long long z) {
    return uint64_t(x + 64) << 16 | uint64_t(y + 64) << 8 | uint64_t(z + 64);
  };
  auto cellOf = [](double c) { return (long long)std::floor(c / cell); };
  // The extra parentheses keep this from being read as a function declaration.
  std::vector<Vec> u((size_t(count)));
  std::vector<char> live(size_t(count), 0);
  std::unordered_map<uint64_t, std::vector<int>, NumberHasher> buckets;
  for (int i = 0; i < count; ++i)
  {
    double length;
    if (deleted[size_t(n[i])] || !Direction(p[size_t(v)], p[size_t(n[i])], u[size_t(i)], length)) continue;
    live[size_t(i)] = 1;
    buckets[key(cellOf(u[size_t(i)][0]), cellOf(u[size_t(i)][1]), cellOf(u[size_t(i)][2]))].push_back(i);
  }
  for (int i = 0; i < count; ++i)
  {
    if (!live[size_t(i)]) continue;
    const Vec &ui = u[size_t(i)];
    const long long cx = cellOf(-ui[0]), cy = cellOf(-ui[1]), cz = cellOf(-ui[2]);
    int best = -1;
    for (long long dx = -1; dx <= 1; ++dx)
      for (long long dy = -1; dy <= 1; ++dy)
        for (long long dz = -1; dz <= 1; ++dz)
        {
          auto found = buckets.find(key(cx + dx, cy + dy, cz + dz));
          if (found == buckets.end()) continue;
          // The cells come in order of place, not of index, so all 27 are searched for the
          // smallest j. With i ascending outside, the first i that has a partner gives the same
          // pair as trying every pair.
          for (int j : found->second)
            if (j > i && (best < 0 || j < best) && Dot(ui, u[size_t(j)]) <= Straight) best = j;
        }
    if (best >= 0)
    {
      a = n[i], b = n[best];
      return true;
    }
  }
  return false;
}

// The distance of x from the segment a b.
double SegmentDistance(const Vec &x, const Vec &a, const Vec &b)
{
  const Vec ab = Sub(b, a), ax = Sub(x, a);
  const double length = Dot(ab, ab);
  double t = length > 0 ? Dot(ax, ab) / length : 0;
  t = std::clamp(t, 0.0, 1.0);
  const Vec off = {ax[0] - t * ab[0], ax[1] - t * ab[1], ax[2] - t * ab[2]};
  return Length(off);
}

} // namespace

HullThinned ThinCorners(const std::vector<Vec> &points, const HullShape &shape, int bucketsAbove)
{
  HullThinned thinned;
  thinned.deleted.assign(points.size(), 0);
  if (shape.kind != HullShape::Flat && shape.kind != HullShape::Solid) return thinned;
  // Built once from the whole hull and not updated: deleting a corner does not join its neighbours
  // to each other, it only takes the corner out of their choices.
  const Neighbours neighbours(points.size(), shape.triangles);
  std::vector<char> kept(points.size(), 0);
  const double sine = std::sqrt(1.0 - double(StraightCosine) * double(StraightCosine));
  for (int v : shape.corners)
  {
    // This corner is an end of an earlier deleted point's pair; deleting it would leave that point
    // measured against a point that is gone.
    if (kept[size_t(v)]) continue;
    const int from = neighbours.start[size_t(v)], count = neighbours.start[size_t(v) + 1] - from;
    const int *n = neighbours.list.data() + from;
    int a, b;
    const bool found = count > bucketsAbove ? PairByBuckets(points, v, n, count, thinned.deleted, a, b)
                                            : PairByEveryPair(points, v, n, count, thinned.deleted, a, b);
    if (!found) continue;
    thinned.deleted[size_t(v)] = 1;
    // The mark matters for an end after v; one before v has had its turn and stayed.
    kept[size_t(a)] = kept[size_t(b)] = 1;
    ++thinned.count;
    const Vec &x = points[size_t(v)];
    // The angles at a and b add up to at most the straight angle's tolerance, so x lies off the
    // segment by at most the sine times its distance to either end, and the nearer gives the
    // tighter bound.
    const double nearer = std::min(Length(Sub(points[size_t(a)], x)), Length(Sub(points[size_t(b)], x)));
    thinned.farthest = std::max(thinned.farthest, SegmentDistance(x, points[size_t(a)], points[size_t(b)]));
    thinned.bound = std::max(thinned.bound, sine * nearer);
  }
  return thinned;
}

} // namespace KorvaneLib
