// Levels numbered to defeat the fixed hashes that the tables of the model code had: the
// points of separate triangles numbered so that one edge of each shares a bucket of a
// standard table that hashes a number as itself, and points whose weld cells differ
// only in bits that a fixed multiply drops. The tables' work (the probes of every open
// table, OpenTableProbes) stays within twice what the same level numbered at random
// costs, and a few probes a face or a point: counted, not timed.
#include "Es/Containers/OpenTable.hpp"
#include "modellib/tools/weld/Welding.hpp"
#include "modeltools/ShadowLod.hpp"
#include "modelgeom/GeomFixtures.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{

using namespace KorvaneLib;
using namespace GeomFixtures;

/// The number of each corner (3 t + c) of faces separate triangles: with crafted, one
/// edge of each triangle (corners 0 and 1, the smaller point in the high half of its key)
/// in bucket 0 of a standard table of all their edges; else at random.
std::vector<int> Numbering(int faces, bool crafted)
{
  const int n = 3 * faces;
  std::vector<int> number(size_t(n), -1);
  if (!crafted)
  {
    for (int k = 0; k < n; ++k) number[size_t(k)] = k;
    std::shuffle(number.begin(), number.end(), std::mt19937(78));
    return number;
  }
  std::unordered_map<uint64_t, int> table;
  for (int k = 0; k < n; ++k) table.emplace(uint64_t(k) << 32 | uint64_t(k + 1), 0);
  const uint64_t buckets = table.bucket_count(), high = (uint64_t(1) << 32) % buckets;
  std::vector<char> used(size_t(n), 0);
  int paired = 0;
  for (int a = 0; a < n && paired < faces; ++a)
  {
    const uint64_t b = (buckets - uint64_t(a) % buckets * high % buckets) % buckets;
    if (used[size_t(a)] || b <= uint64_t(a) || b >= uint64_t(n) || used[b]) continue;
    used[size_t(a)] = used[b] = 1;
    number[size_t(3 * paired)] = a;
    number[size_t(3 * paired + 1)] = int(b);
    ++paired;
  }
  int next = 0;
  for (int t = 0; t < faces; ++t)
    for (int c = t < paired ? 2 : 0; c < 3; ++c)
    {
      while (used[size_t(next)]) ++next;
      used[size_t(next)] = 1;
      number[size_t(3 * t + c)] = next;
    }
  return number;
}

/// Separate small triangles a metre apart in rows on the ground, numbered as given.
ObjectData Triangles(const std::vector<int> &number)
{
  const int faces = int(number.size() / 3), cols = int(std::sqrt(double(faces))) + 1;
  std::vector<Vector3P> at(number.size());
  for (size_t k = 0; k < number.size(); ++k)
  {
    const int t = int(k / 3), c = int(k % 3);
    at[size_t(number[k])] = Vector3P(float(t % cols) + (c == 1 ? 0.3f : 0), 0, float(t / cols) + (c == 2 ? 0.3f : 0));
  }
  ObjectData level;
  for (const Vector3P &p : at) AddPoints(level, {p});
  for (int t = 0; t < faces; ++t)
  {
    const int f = level.NewFace();
    level.Face(f).n = 3;
    for (int c = 0; c < 3; ++c) level.Face(f).vs[c].point = number[size_t(3 * t + (c == 1 ? 2 : c == 2 ? 1 : 0))];
  }
  return level;
}

/// The probes of the open tables that f makes (all gone when it returns).
template <class F>
uint64_t ProbesOf(F f)
{
  const uint64_t before = OpenTableProbes();
  f();
  return OpenTableProbes() - before;
}

TEST(CraftedNumbers, TrianglesWhoseEdgesShareABucketCostTheShadowLevelWhatTheyCostNumberedAtRandom)
{
  const int faces = 3000;
  const std::vector<int> crafted = Numbering(faces, true), scattered = Numbering(faces, false);
  // the crafted edges do share one bucket of a table that hashes a number as itself
  std::unordered_map<uint64_t, int> plain;
  for (int t = 0; t < faces; ++t)
    for (int c = 0; c < 3; ++c)
    {
      const int a = crafted[size_t(3 * t + c)], b = crafted[size_t(3 * t + (c + 1) % 3)];
      plain.emplace(a < b ? uint64_t(a) << 32 | uint64_t(b) : uint64_t(b) << 32 | uint64_t(a), 0);
    }
  ASSERT_EQ(plain.size(), size_t(3 * faces));
  // (with a size_t of 32 bits the standard hash keeps a key's low half only, and these
  // keys are crafted for one of 64)
  if constexpr (sizeof(size_t) == 8)
  {
    EXPECT_GT(plain.bucket_size(0), size_t(faces * 9 / 10));
  }
  uint64_t probes[2];
  int k = 0;
  for (const std::vector<int> *numbering : {&crafted, &scattered})
  {
    ObjectData level = Triangles(*numbering);
    probes[k++] = ProbesOf([&] { ShadowLod(level, true); });
    EXPECT_EQ(level.NFaces(), faces);
  }
  EXPECT_LE(probes[0], 2 * probes[1]);
  // (the merges' binnings look at the 27 cells around each open point in each pass: some
  // two hundred probes a face, numbered either way)
  EXPECT_LT(probes[0], uint64_t(faces) * 300);
}

TEST(CraftedNumbers, PointsWhoseCellsDifferInDroppedBitsWeldInAFewProbesAPoint)
{
  // pairs of points 1 mm apart in rows along x and z, their cells (of 1 cm, the distance)
  // a power of two apart: the low bits of the cell numbers all alike
  const struct
  {
    const char *what;
    double step; // metres between neighbouring pairs
  } cases[] = {{"cells 2^20 apart", 0.01 * 1048576.0}, {"cells 1024 apart", 0.01 * 1024.0}};
  using enum WeldOptions::Revisiting;
  for (const auto &c : cases)
    for (WeldOptions::Revisiting which : {Always, InTurns})
    {
      SCOPED_TRACE(std::string(c.what) + (which == Always ? ", revisiting" : ", in turns"));
      const int pairs = 2000;
      ObjectData level;
      for (int k = 0; k < pairs; ++k)
      {
        const float x = float(double(k % 64) * c.step), z = float(double(k / 64) * c.step);
        AddPoints(level, {Vector3P(x, 0, z), Vector3P(x + 0.001f, 0, z)});
      }
      SelectAll(level);
      const uint64_t probes =
        ProbesOf([&] { MergePoints(level, false, nullptr, 0.01, WeldOptions{.revisit = true, .which = which}); });
      EXPECT_EQ(level.NPoints(), pairs);
      EXPECT_GT(probes, 0u); // (the cells went through the open tables)
      EXPECT_LT(probes, uint64_t(pairs) * 2 * 30);
    }
}

} // namespace
