// The shadow level's routes on crowds of small faces whose merges collapse faces again
// and again: the index of later faces and their places kept through the collapses, built
// again after each, and every merge one of the whole level leave the same level; and the
// index finds what the test of every later face finds, also where normals overflow.
#include "modeltools/ShadowLod.hpp"
#include "modelgeom/GeomFixtures.hpp"
#include "common/LevelBytes.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace
{

using namespace KorvaneLib;
using namespace GeomFixtures;

/// Small faces around three points 3 cm apart: triangles and quads in the planes of a
/// few normals, tilted by less or more than the normal tolerance, a few millimetres to
/// two centimetres wide (so that a merge at a centimetre welds some of their corners and
/// collapses them), each corner moved by a jitter; some turned the other way (the second
/// pass takes them with the first), some starting on the last point of the face before
/// (a weld then reaches a face of another group). With odd, a few faces have a point at
/// infinity (their normal is not finite: it matches no normal) and a few a point twice
/// (the faces are never settled: every merge is one of the whole level).
void JitteredFaces(ObjectData &level, std::mt19937 &random, int faces, bool odd)
{
  auto unit = [&] { return float(random() % 100000) / 100000.f; };
  auto below = [&](int n) { return int(random() % unsigned(n)); };
  const Vector3P normals[] = {Vector3P(0, 0, 1), Vector3P(1, 0, 0), Vector3P(0.6f, 0.8f, 0), Vector3P(0, 0.6f, 0.8f)};
  const float tilts[] = {0, 0.004f, 0.02f}, sizes[] = {0.002f, 0.006f, 0.02f};
  for (int k = 0; k < faces; ++k)
  {
    const Vector3P anchor(0.03f * float(below(3)), 0, 0);
    Vector3P n = normals[below(4)] + Vector3P(unit() - 0.5f, unit() - 0.5f, unit() - 0.5f) * tilts[below(3)];
    n = n.Normalized();
    const Vector3P u = (std::fabs(n.X()) < 0.9f ? Vector3P(1, 0, 0) : Vector3P(0, 1, 0)).CrossProduct(n);
    const Vector3P a = u.Normalized(), b = n.CrossProduct(a);
    const int corners = 3 + below(2);
    const float size = sizes[below(3)], turn = 6.2831853f * unit();
    std::vector<int> points;
    for (int c = 0; c < corners; ++c)
    {
      const float angle = turn + 6.2831853f * float(c) / float(corners);
      const Vector3P jitter = Vector3P(unit() - 0.5f, unit() - 0.5f, unit() - 0.5f) * (0.3f * size * unit());
      points.push_back(AddPoints(level, {anchor + a * (size * std::cos(angle)) + b * (size * std::sin(angle)) + jitter}));
    }
    if (k > 0 && below(5) == 0) points[0] = level.NPoints() - corners - 1; // the last point of the face before
    if (below(4) == 0) std::swap(points[1], points[size_t(corners - 1)]);
    if (odd && below(40) == 0) level.Point(points[1]).x = std::numeric_limits<float>::infinity();
    if (odd && below(60) == 0) points[2] = points[0];
    const int f = level.NewFace();
    level.Face(f).n = corners;
    for (int c = 0; c < corners; ++c) level.Face(f).vs[c].point = points[size_t(c)];
  }
}

TEST(ShadowLod, KeptIndexLeavesWhatIndexesBuiltAgainAndMergesOfTheWholeLevelLeave)
{
  const ShadowLodOptions plain{.groupMerges = false,
                               .keptIndex = false,
                               .weld = {.revisit = false, .skipAlone = false, .crowds = WeldOptions::Crowds::Never}},
    builtAgain{.keptIndex = false, .weld = {}}, kept{};
  int collapsed = 0, runs = 0;
  for (unsigned seed = 1; seed <= 30; ++seed)
  {
    std::mt19937 random(seed);
    ObjectData read;
    JitteredFaces(read, random, 20 + int(random() % 400), seed % 3 == 0);
    for (bool split : {false, true})
    {
      const std::string name = "seed " + std::to_string(seed) + (split ? ", split" : "");
      std::string bytes[3];
      int k = 0;
      for (const ShadowLodOptions &options : {plain, builtAgain, kept})
      {
        ObjectData level(read);
        ShadowLod(level, split, options);
        bytes[k++] = LevelBytes::Of(level);
        if (k == 3) collapsed += level.NFaces() < read.NFaces();
      }
      ++runs;
      ASSERT_FALSE(bytes[0].empty()) << name;
      EXPECT_TRUE(bytes[1] == bytes[0]) << name << ": built again, from " << LevelBytes::FirstDifference(bytes[0], bytes[1]);
      EXPECT_TRUE(bytes[2] == bytes[0]) << name << ": kept, from " << LevelBytes::FirstDifference(bytes[0], bytes[2]);
    }
  }
  // the merges collapsed faces in most levels
  EXPECT_GT(collapsed, runs * 3 / 4);
}

/// Triangles with edges of some 1e13 m (their normals overflow: infinities of either
/// sign, or NaN where a triangle lies in a plane of the axes), some of them copies of the
/// one before on points of their own at the same places, turned over or not (their open
/// points merge), among the small faces of JitteredFaces.
void FarFlungFaces(ObjectData &level, std::mt19937 &random, int faces)
{
  auto unit = [&] { return float(random() % 100000) / 100000.f - 0.5f; };
  JitteredFaces(level, random, faces / 2, false);
  Vector3P corners[3];
  for (int k = faces / 2; k < faces; ++k)
  {
    const int roll = int(random() % 6);
    if (k == faces / 2 || roll < 3)
      for (Vector3P &c : corners) c = Vector3P(unit(), unit(), unit()) * 2e13f;
    if (roll == 3) // in a plane of the axes
      for (Vector3P &c : corners) c[int(random() % 3)] = 0;
    const bool over = roll == 5;
    const int a = AddPoints(level, {corners[0]}), b = AddPoints(level, {corners[1]}), c = AddPoints(level, {corners[2]});
    over ? AddFace(level, {a, c, b}) : AddFace(level, {a, b, c});
  }
}

TEST(ShadowLod, TheIndexFindsWhatTheTestOfEveryLaterFaceFinds)
{
  const ShadowLodOptions every{.normalIndex = false, .weld = {}}, apart{},
    everyBuiltAgain{.keptIndex = false, .normalIndex = false, .weld = {}}, apartBuiltAgain{.keptIndex = false, .weld = {}};
  for (unsigned seed = 1; seed <= 24; ++seed)
  {
    std::mt19937 random(seed);
    ObjectData read;
    if (seed <= 16)
      FarFlungFaces(read, random, 20 + int(random() % 300));
    else
      JitteredFaces(read, random, 20 + int(random() % 300), seed % 2 == 0);
    for (bool split : {false, true})
    {
      const std::string name = "seed " + std::to_string(seed) + (split ? ", split" : "");
      auto bytes = [&](const ShadowLodOptions &options) {
        ObjectData level(read);
        ShadowLod(level, split, options);
        return LevelBytes::Of(level);
      };
      const std::string reference = bytes(every), builtAgain = bytes(everyBuiltAgain);
      ASSERT_FALSE(reference.empty()) << name;
      EXPECT_TRUE(bytes(apart) == reference) << name << ", from " << LevelBytes::FirstDifference(reference, bytes(apart));
      EXPECT_TRUE(bytes(apartBuiltAgain) == builtAgain)
        << name << ", built again, from " << LevelBytes::FirstDifference(builtAgain, bytes(apartBuiltAgain));
    }
  }
}

} // namespace
