// Smoothing groups (SmoothGroups): the growth around the points that the last faces to
// join brought in, with its runs of faces that share a sharp edge, over copies of a face
// taken together and over each face alone, against the sweeps of every face that the
// steps of the groups describe. On small random levels (faces of a few points, repeated
// points, copies, sharp edges and every kind of normal), on levels that crowd one edge:
// copies of a triangle run both ways, a hinge of triangles, quads folded over one edge
// (q, a, q, x), each without sharp edges, with one and with every edge sharp, and on
// crowds of triangles and quads over six points with some of their edges sharp.

#include "GeomFixtures.hpp"
#include "modellib/tools/Topology.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace
{

using namespace GeomFixtures;

std::vector<int> Masks(const ObjectData &start, const SmoothGroupOptions &options)
{
  ObjectData level(start);
  AutoArray<int> masks;
  EXPECT_TRUE(SmoothGroups(level, masks, options));
  return std::vector<int>(masks.begin(), masks.end());
}

// The masks of the growth, with runs at crowded points and at every point, are those of
// the sweeps; returns how many groups the sweeps made (bits given).
int ExpectGrowthAsSweeps(const ObjectData &level, const std::string &name)
{
  SmoothGroupOptions sweep, runsEverywhere, alone;
  sweep.sweep = true;
  runsEverywhere.runsAbove = 0;
  alone.copiesTogether = false;
  const std::vector<int> swept = Masks(level, sweep);
  EXPECT_EQ(Masks(level, {}), swept) << name;
  EXPECT_EQ(Masks(level, runsEverywhere), swept) << name << ", every point's faces in runs";
  EXPECT_EQ(Masks(level, alone), swept) << name << ", each face alone";
  int bits = 0;
  for (int m : swept) bits += std::popcount(uint32_t(m));
  return bits;
}

// Every edge of every face sharp, or only the edge a -> b.
void SharpenEdges(ObjectData &level, int a = -1, int b = -1)
{
  for (int f = 0; f < level.NFaces(); ++f)
  {
    const ObjFace &face = level.Face(f);
    for (int k = 0; k < face.n; ++k)
    {
      const int p = face.vs[k].point, q = face.vs[(k + 1) % face.n].point;
      if (p != q && (a < 0 || (std::min(p, q) == std::min(a, b) && std::max(p, q) == std::max(a, b))))
        level.AddSharpEdge(p, q);
    }
  }
}

// n faces on the edge of points 0 and 1, every second turned over: copies of one
// triangle, a hinge of triangles whose third points lie on a circle around the edge, or
// quads (0, 1, 0, x) folded over it.
void OnOneEdge(ObjectData &level, const std::string &shape, int n)
{
  AddPoints(level, {Vector3P(0, 0, 0), Vector3P(1, 0, 0)});
  const double step = 2 * std::acos(-1.0) / n;
  for (int k = 0; k < (shape == "copies" ? 1 : n); ++k)
    AddPoints(level, {Vector3P(0.5f, float(std::cos(k * step)), float(std::sin(k * step)))});
  for (int k = 0; k < n; ++k)
  {
    const int x = shape == "copies" ? 2 : 2 + k;
    if (shape == "quads") AddFace(level, {0, 1, 0, x});
    else if (k % 2) AddFace(level, {1, 0, x});
    else AddFace(level, {0, 1, x});
  }
}

TEST(SmoothGroups, GrowthGivesTheSweepsMasksOnFacesCrowdingOneEdge)
{
  for (const char *shape : {"copies", "hinge", "quads"})
    for (const char *sharp : {"none", "the edge", "every edge"})
    {
      ObjectData level;
      OnOneEdge(level, shape, 300);
      if (std::string(sharp) == "the edge") SharpenEdges(level, 0, 1);
      else if (std::string(sharp) == "every edge") SharpenEdges(level);
      ExpectGrowthAsSweeps(level, std::string(shape) + ", sharp: " + sharp);
    }
}

// A small level of a few points on a coarse grid (so that faces are flat, bent, folded
// or without area): triangles and quads, some with a repeated point, some copies of an
// earlier face from another vertex or turned over, some sharp edges, faces of every kind
// of normal and points whose normal is fixed.
void RandomLevel(ObjectData &level, std::mt19937 &random)
{
  const int points = 4 + int(random() % 7), faces = 2 + int(random() % 30);
  const int first = level.ReservePoints(points);
  auto coordinate = [&] { return float(int(random() % 3)) - 1; };
  for (int i = 0; i < points; ++i)
  {
    level.Point(first + i).SetPosition(Vector3P(coordinate(), coordinate(), coordinate()));
    if (random() % 10 == 0) level.Point(first + i).flags |= PointFlagFixedNormal;
  }
  static const FaceFlags kinds[] = {0, 0, 0, 0, FaceKindFlat, FaceKindReversed, FaceKindMidpointNormals,
                                    FaceKindRadialNormals};
  for (int f = 0; f < faces; ++f)
  {
    std::vector<int> face;
    if (f > 0 && random() % 3 == 0)
    {
      const ObjFace &earlier = level.Face(int(random() % unsigned(f)));
      for (int k = 0; k < earlier.n; ++k) face.push_back(earlier.vs[k].point);
      std::rotate(face.begin(), face.begin() + random() % face.size(), face.end());
    }
    else
    {
      face.resize(3 + random() % 2);
      for (int &p : face) p = int(random() % unsigned(points));
    }
    if (random() % 3 == 0) std::reverse(face.begin(), face.end());
    const int g = face.size() == 3 ? AddFace(level, {face[0], face[1], face[2]})
                                   : AddFace(level, {face[0], face[1], face[2], face[3]});
    level.Face(g).flags = kinds[random() % 8];
    for (size_t k = 0; k < face.size(); ++k)
      if (random() % 4 == 0 && face[k] != face[(k + 1) % face.size()])
        level.AddSharpEdge(face[k], face[(k + 1) % face.size()]);
  }
}

TEST(SmoothGroups, GrowthGivesTheSweepsMasksOnRandomSmallLevels)
{
  std::mt19937 random(4110);
  int groups = 0, faces = 0;
  for (int round = 0; round < 400; ++round)
  {
    ObjectData level;
    RandomLevel(level, random);
    groups += ExpectGrowthAsSweeps(level, "round " + std::to_string(round));
    faces += level.NFaces();
  }
  // the levels make groups of one face and of many, faces in more than one
  EXPECT_GT(groups, faces / 2);
}

// n faces over six points (triangles, and quads where quads), drawn at random, each run
// either way round, some with a repeated point; the edges of the point pairs sharp whose
// bit is set in sharpPairs (bit i * 6 + j for points i < j).
void Crowd(ObjectData &level, std::mt19937 &random, int n, bool quads, uint64_t sharpPairs)
{
  AddPoints(level, {Vector3P(0, 0, 0), Vector3P(1, 0, 0), Vector3P(0, 1, 0), Vector3P(0, 0, 1), Vector3P(1, 1, 0.3f),
                    Vector3P(0.4f, 1, 1)});
  for (int f = 0; f < n; ++f)
  {
    std::vector<int> face(quads && random() % 2 ? 4 : 3);
    for (int &p : face) p = int(random() % 6);
    if (random() % 8 != 0) // (else a point may repeat)
      for (size_t k = 1; k < face.size(); ++k)
        while (std::find(face.begin(), face.begin() + long(k), face[k]) != face.begin() + long(k))
          face[k] = int(random() % 6);
    if (face.size() == 3) AddFace(level, {face[0], face[1], face[2]});
    else AddFace(level, {face[0], face[1], face[2], face[3]});
  }
  for (int i = 0; i < 6; ++i)
    for (int j = i + 1; j < 6; ++j)
      if (sharpPairs >> (i * 6 + j) & 1) level.AddSharpEdge(i, j);
}

// Four of the fifteen pairs sharp (the crowd that once took the faces of all its groups
// together), none, one, and random choices; crowds of 150 faces, whose groups take every
// bit, against the sweeps, and of 600 against the growth over each face alone.
TEST(SmoothGroups, CopiesTakenTogetherGiveTheSweepsMasksOnCrowds)
{
  std::mt19937 random(1027);
  const uint64_t four = uint64_t(1) << 1 | uint64_t(1) << 8 | uint64_t(1) << 17 | uint64_t(1) << 29;
  std::vector<uint64_t> choices{four, 0, uint64_t(1) << 1};
  for (int k = 0; k < 2; ++k) choices.push_back(random() & random());
  int manyBits = 0;
  for (const uint64_t pairs : choices)
    for (const bool quads : {false, true})
    {
      const std::string name = "sharp pairs " + std::to_string(pairs) + (quads ? ", quads" : "");
      ObjectData small;
      Crowd(small, random, 150, quads, pairs);
      const int bits = ExpectGrowthAsSweeps(small, name);
      manyBits += bits > 2 * small.NFaces();
      ObjectData large;
      Crowd(large, random, 600, quads, pairs);
      SmoothGroupOptions alone;
      alone.copiesTogether = false;
      EXPECT_EQ(Masks(large, {}), Masks(large, alone)) << name << ", 600 faces";
    }
  // faces in many groups, as on the crowd that once took the square of its faces
  EXPECT_GT(manyBits, 2);
}

} // namespace
