// The closing of open edges (CloseTopology): its queue of corners against the plain scan
// of every pair of open edges on small random levels whose faces crowd edges and points,
// and its limits on levels where faces crowd one edge or one point by the thousand.

#include "GeomFixtures.hpp"
#include "common/LevelBytes.hpp"
#include "common/MessageCapture.hpp"
#include "modellib/tools/Topology.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace
{

using namespace GeomFixtures;

// The kinds of random level: how many points, how many faces, how their points are drawn.
struct Kind
{
  const char *name;
  int points, faces;
  enum Draw
  {
    Copies, // a few triangles, each copied many times, some copies turned over
    Hinge,  // triangles on the edge 0 -> 1 (or 1 -> 0), a third point of the pool
    Star,   // triangles that all hold point 0
    Mixed,  // triangles and quads of any points (repeated points among them)
  } draw;
  bool extreme; // some points far out, infinite or not a number: areas without a number
};

// Coordinates of a coarse grid, so that points coincide, lie in line and faces repeat.
float Coordinate(std::mt19937 &random, bool extreme)
{
  static const float plain[] = {0, 1, 2, -1, 0.5f, 3};
  static const float far[] = {1e30f, -3e38f, std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::quiet_NaN()};
  if (extreme && random() % 8 == 0) return far[random() % 4];
  return plain[random() % 6];
}

void RandomLevel(ObjectData &level, std::mt19937 &random, const Kind &kind)
{
  const int first = level.ReservePoints(kind.points);
  for (int i = 0; i < kind.points; ++i)
    level.Point(first + i).SetPosition(
      Vector3P(Coordinate(random, kind.extreme), Coordinate(random, kind.extreme), Coordinate(random, kind.extreme)));
  auto point = [&] { return int(random() % unsigned(kind.points)); };
  std::vector<std::vector<int>> bases;
  for (int k = 0; k < 3; ++k) bases.push_back({point(), point(), point()});
  for (int f = 0; f < kind.faces; ++f)
  {
    std::vector<int> face;
    switch (kind.draw)
    {
    case Kind::Copies: face = bases[random() % 3]; break;
    case Kind::Hinge: face = {0, 1, 2 + int(random() % unsigned(kind.points - 2))}; break;
    case Kind::Star: face = {0, point(), point()}; break;
    case Kind::Mixed:
      face = {point(), point(), point()};
      if (random() % 3 == 0) face.push_back(point());
      break;
    }
    if (random() % 4 == 0) std::reverse(face.begin(), face.end());
    if (face.size() == 3) AddFace(level, {face[0], face[1], face[2]});
    else AddFace(level, {face[0], face[1], face[2], face[3]});
  }
}

// The level closed by the options: its bytes, and the messages.
std::string Closed(const ObjectData &start, const ClosingOptions &options, std::string &messages)
{
  ObjectData level(start);
  MessageCapture capture;
  CloseTopology(level, options);
  messages = capture.Joined();
  return LevelBytes::Of(level);
}

TEST(Closing, QueueClosesAsTheScanOnRandomCrowdedLevels)
{
  const Kind kinds[] = {
    {"copies of three triangles", 6, 16, Kind::Copies, false},
    {"a hinge of triangles on one edge", 9, 14, Kind::Hinge, false},
    {"a star of triangles around one point", 12, 16, Kind::Star, false},
    {"triangles and quads of a few points", 8, 20, Kind::Mixed, false},
    {"many faces of few points", 5, 22, Kind::Mixed, false},
    {"copies far out, infinite or not numbers", 6, 16, Kind::Copies, true},
    {"triangles and quads far out, infinite or not numbers", 8, 16, Kind::Mixed, true},
  };
  std::mt19937 random(4110);
  int crowded = 0, limited = 0;
  for (const Kind &kind : kinds)
    for (int round = 0; round < 40; ++round)
    {
      ObjectData level;
      RandomLevel(level, random, kind);
      if (OpenEdgeEntries(level) > 2 * level.NFaces()) ++crowded;
      // every fourth round without the spare of the allowance nor the share of the level's
      // faces: where the closing triangles meet more than ClosingMeetsPerFace faces each,
      // as where they crowd, the closing stops short
      // (lean: each group of the queue keeps its best one to three corners, up to twice
      // as many, and weighs its corners again when those run out)
      ClosingOptions scan, queue, lean, chosen;
      scan.cornerQueue = false;
      queue.scanUpTo = lean.scanUpTo = 0;
      lean.heapedCorners = 0;
      lean.leanCorners = 1 + round % 3;
      if (round % 4 == 3)
        scan.meetsSpare = queue.meetsSpare = lean.meetsSpare = chosen.meetsSpare = -ClosingMeetsPerFace * level.NFaces();
      std::string scanned, queued, leaned, either;
      const std::string a = Closed(level, scan, scanned), b = Closed(level, queue, queued);
      const std::string c = Closed(level, chosen, either), d = Closed(level, lean, leaned);
      EXPECT_TRUE(a == d && scanned == leaned) << kind.name << ", round " << round << ": the lean queue differs from "
                                               << LevelBytes::FirstDifference(a, d);
      if (!scanned.empty()) ++limited;
      ASSERT_FALSE(a.empty()) << kind.name;
      EXPECT_TRUE(a == b) << kind.name << ", round " << round << ": they differ from "
                          << LevelBytes::FirstDifference(a, b);
      EXPECT_EQ(scanned, queued) << kind.name << ", round " << round;
      EXPECT_TRUE(a == c && scanned == either) << kind.name << ", round " << round << ": the default route differs";
    }
  // the levels crowd their edges, and the limit was met
  EXPECT_GT(crowded, 50);
  EXPECT_GT(limited, 10);
}

// n triangles of the shape: copies of one triangle, a hinge on one edge, or a star of
// triangles that meet only at one point.
void Crowd(ObjectData &level, const char *shape, int n)
{
  const std::string kind = shape;
  const double step = 2 * std::acos(-1.0) / n;
  if (kind == "star")
  {
    AddPoints(level, {Vector3P(0, 0, 0)});
    for (int k = 0; k < n; ++k)
    {
      const float x = float(1000 * std::cos(k * step)), y = float(1000 * std::sin(k * step));
      const int a = AddPoints(level, {Vector3P(x, y, 0), Vector3P(x, y, 300)});
      AddFace(level, {0, a, a + 1});
    }
    return;
  }
  AddPoints(level, {Vector3P(0, 0, 0), Vector3P(1000, 0, 0)});
  for (int k = 0; k < (kind == "hinge" ? n : 1); ++k)
    AddPoints(level, {Vector3P(500, float(1000 * std::cos(k * step)), float(1000 * std::sin(k * step)))});
  for (int k = 0; k < n; ++k) AddFace(level, {0, 1, kind == "hinge" ? 2 + k : 2});
}

TEST(Closing, FacesCrowdingAnEdgeOrAPointCloseOrStopAtTheLimits)
{
  struct Case
  {
    const char *shape;
    int n;
    int facesAfter; // -1: the closing stops at a limit
    const char *why;
  };
  const Case cases[] = {
    // 30 copies close with 30^2 turned over (the list holds 30 entries of each edge for
    // each copy), which the joining leaves as they are
    {"copies", 30, 30 + 30 * 30, nullptr},
    // 2,000 copies would close with 4 million
    {"copies", 2000, -1, "the closing triangles would meet too many faces along their edges"},
    // each triangle of a hinge gets its turned copy; at 20,000 each meets the 40,000 on
    // the hinge
    {"hinge", 1000, 2000, nullptr},
    {"hinge", 20000, -1, "the closing triangles would meet too many faces along their edges"},
    // a star closes each triangle, weighing n^2 / 2 corners at its centre first; at 8,000
    // they are counted and found too many before any is weighed
    {"star", 1000, 2000, nullptr},
    {"star", 8000, -1, "its open edges make too many corners to weigh"},
  };
  for (const Case &c : cases)
  {
    ObjectData level;
    Crowd(level, c.shape, c.n);
    level.RecalcNormals();
    ObjectData before(level);
    MessageCapture capture;
    CloseTopology(level);
    const std::string name = std::string(c.shape) + " " + std::to_string(c.n);
    if (c.facesAfter >= 0)
    {
      EXPECT_EQ(capture.Joined(), "") << name;
      EXPECT_EQ(level.NFaces(), c.facesAfter) << name;
      continue;
    }
    // nothing is added or rebuilt: the open edges' points are selected, as checkclosed
    // selects them
    ASSERT_EQ(capture.lines.size(), 1u) << name;
    EXPECT_EQ(capture.lines[0].kind, "error") << name;
    EXPECT_NE(capture.lines[0].text.find(std::string("closetopo: ") + c.why), std::string::npos)
      << name << ": " << capture.lines[0].text;
    CheckClosed(before);
    EXPECT_TRUE(LevelBytes::Of(level) == LevelBytes::Of(before)) << name;
  }
}

} // namespace
