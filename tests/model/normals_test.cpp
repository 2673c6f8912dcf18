// Normal rebuild and the face neighbour graph.

#include "ModelFixtures.hpp"
#include "common/LevelBytes.hpp"
#include "modellib/CEdges.hpp"
#include "modelgeom/CrowdedLevels.hpp"
#include "modellib/FaceGraph.hpp"
#include "modellib/FaceT.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using namespace ModelFixtures;

// The cube of the corners (+-1, +-1, +-1), corner k at x by bit 0, y by bit 1, z by bit
// 2; six quads, each edge run in opposite directions by its two faces.
void Cube(ObjectData &level)
{
  for (int k = 0; k < 8; ++k) AddPoints(level, {Vector3P(k & 1 ? 1.f : -1.f, k & 2 ? 1.f : -1.f, k & 4 ? 1.f : -1.f)});
  for (auto f : {std::initializer_list<int>{0, 1, 3, 2}, {0, 2, 6, 4}, {3, 1, 5, 7}, {7, 5, 4, 6}, {1, 0, 4, 5}, {2, 3, 7, 6}})
    AddFace(level, f);
}

void ExpectNear(const Vector3P &a, const Vector3P &b)
{
  EXPECT_NEAR(a.X(), b.X(), 1e-6f);
  EXPECT_NEAR(a.Y(), b.Y(), 1e-6f);
  EXPECT_NEAR(a.Z(), b.Z(), 1e-6f);
}

const Vector3P &VertexNormal(const ObjectData &level, int face, int vertex)
{
  return level.Normal(level.Face(face).vs[vertex].normal);
}

TEST(Normals, SmoothCubeHasOneNormalPerCorner)
{
  ObjectData level;
  Cube(level);
  level.RecalcNormals();
  ASSERT_EQ(level.NNormals(), 8);
  const float d = 1 / std::sqrt(3.0f);
  for (int f = 0; f < 6; ++f)
    for (int k = 0; k < 4; ++k)
    {
      Vector3P p = level.Point(level.Face(f).vs[k].point).Position();
      // The corner vectors of this winding point into the cube.
      ExpectNear(VertexNormal(level, f, k), Vector3P(-p.X() * d, -p.Y() * d, -p.Z() * d));
    }
}

TEST(Normals, SharpCubeHasTheFaceNormals)
{
  ObjectData level;
  Cube(level);
  for (int f = 0; f < 6; ++f)
    for (int k = 0; k < 4; ++k) level.AddSharpEdge(level.Face(f).vs[k].point, level.Face(f).vs[(k + 1) % 4].point);
  ASSERT_EQ(level.NSharpEdges(), 12);
  level.RecalcNormals();
  ASSERT_EQ(level.NNormals(), 24);
  for (int f = 0; f < 6; ++f)
    for (int k = 0; k < 4; ++k) ExpectNear(VertexNormal(level, f, k), FaceT(level, f).CalculateNormal());

  // A flat face gets one normal of its own whatever its edges.
  ObjectData flat;
  Cube(flat);
  flat.Face(0).flags = FaceKindFlat;
  flat.RecalcNormals();
  EXPECT_EQ(flat.NNormals(), 9);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(flat.Face(0).vs[k].normal, flat.Face(0).vs[0].normal);
}

TEST(Normals, WindingSharpnessFixedPointsAndCancelling)
{
  struct Case
  {
    const char *what;
    std::initializer_list<int> second; // the other triangle beside (0, 1, 2)
    bool sharp;
    int normals;
  };
  for (Case c : {Case{"opposite winding", {1, 0, 3}, false, 4}, Case{"same winding", {0, 1, 3}, false, 6},
                 Case{"sharp shared edge", {1, 0, 3}, true, 6}})
  {
    ObjectData level;
    AddPoints(level, {Vector3P(0, 0, 0), Vector3P(1, 0, 0), Vector3P(0, 1, 0), Vector3P(0, -1, 0.5f)});
    AddFace(level, {0, 1, 2});
    AddFace(level, c.second);
    if (c.sharp) level.AddSharpEdge(0, 1);
    level.RecalcNormals();
    EXPECT_EQ(level.NNormals(), c.normals) << c.what;
  }

  // A point with the fixed flag keeps its vector and one index in all its faces.
  ObjectData fixed;
  Cube(fixed);
  fixed.Point(0).flags = PointFlagFixedNormal;
  int kept = fixed.AddNormal(Vector3P(0.6f, 0.8f, 0));
  for (int f = 0; f < 6; ++f) fixed.Face(f).vs[0].normal = kept; // vertex 0 of faces 0, 1, 4 is point 0
  fixed.RecalcNormals();
  for (int f : {0, 1, 4}) ExpectNear(VertexNormal(fixed, f, FaceT(fixed, f).FindPoint(0)), Vector3P(0.6f, 0.8f, 0));
  EXPECT_EQ(fixed.Face(0).vs[0].normal, fixed.Face(1).vs[0].normal);

  // A triangle that lies on its reversed twin cancels the gathered normals: its
  // cancelling vertices move to one new normal.
  ObjectData twin;
  AddPoints(twin, {Vector3P(0, 0, 0), Vector3P(1, 0, 0), Vector3P(0, 1, 0), Vector3P(0, 1, 0)});
  AddFace(twin, {0, 1, 2});
  AddFace(twin, {1, 0, 3});
  twin.RecalcNormals();
  EXPECT_EQ(twin.NNormals(), 5);
  EXPECT_EQ(twin.Face(1).vs[0].normal, 4);
  EXPECT_EQ(twin.Face(1).vs[1].normal, 4);

  // Triangles with a repeated point get no normal.
  ObjectData degenerate;
  AddPoints(degenerate, {Vector3P(0, 0, 0), Vector3P(1, 0, 0)});
  AddFace(degenerate, {0, 1, 1});
  degenerate.RecalcNormals();
  EXPECT_EQ(degenerate.NNormals(), 0);
}

// A vertex whose point lies outside the level (the readers and setVertices refuse such
// faces; a level built in code may hold one): its face gets no normal, and nothing reads
// past the points (the sanitizer build would stop here), by every route of the rebuild.
TEST(Normals, AFaceWithAPointOutsideTheLevelGetsNoNormal)
{
  for (FaceGraphRoute route : {FaceGraphRoute::Grouped, FaceGraphRoute::Plain})
  {
    ObjectData level;
    Cube(level);
    level.Face(2).vs[1].point = level.NPoints(); // just past the points
    level.Face(5).vs[0].point = -1;
    level.Face(3).flags = FaceKindFlat;          // (a flat face's normal reads every corner)
    level.Face(3).vs[2].point = level.NPoints() + 1;
    level.RecalcNormals(route);
    // point 0 lies on faces 0, 1 and 4 only: its normal is the smooth cube's
    const float d = 1 / std::sqrt(3.0f);
    for (int f : {0, 1, 4})
    {
      const int k = FaceT(level, f).FindPoint(0);
      ASSERT_GE(k, 0);
      ASSERT_LT(level.Face(f).vs[k].normal, level.NNormals());
      ExpectNear(VertexNormal(level, f, k), Vector3P(d, d, d));
    }
  }
}

TEST(FaceGraph, NeighboursShareAnEdgeInOppositeDirections)
{
  ObjectData level;
  AddPoints(level, {Vector3P(0, 0, 0), Vector3P(1, 0, 0), Vector3P(0, 1, 0), Vector3P(0, -1, 0), Vector3P(1, 1, 0)});
  AddFace(level, {0, 1, 2}); // 0
  AddFace(level, {1, 0, 3}); // 1: beside 0
  AddFace(level, {0, 1, 4}); // 2: same direction as 0, beside 1
  CEdges sharp, graph;
  level.BuildSharpEdgeTable(sharp);
  level.BuildFaceGraph(graph, sharp);
  auto list = [&](int f) {
    std::vector<int> r;
    for (int k = 0; graph.GetEdge(f, k) >= 0; ++k) r.push_back(graph.GetEdge(f, k));
    return r;
  };
  EXPECT_EQ(list(0), (std::vector<int>{1}));
  EXPECT_EQ(list(1), (std::vector<int>{0, 2}));
  EXPECT_EQ(list(2), (std::vector<int>{1}));

  // A face the filter refuses is listed by no face but lists its own neighbours.
  level.Face(1).flags = FaceKindRadialNormals;
  level.BuildFaceGraph(graph, sharp, NormalGraphFilter);
  EXPECT_EQ(list(0), std::vector<int>{});
  EXPECT_EQ(list(1), (std::vector<int>{0, 2}));

  level.Face(1).flags = 0;
  level.AddSharpEdge(1, 0);
  level.BuildSharpEdgeTable(sharp);
  level.BuildFaceGraph(graph, sharp);
  EXPECT_EQ(list(1), std::vector<int>{});
}

TEST(FaceGraph, TheCentreOfAFanFindsTheNeighboursItsRimFinds)
{
  // A closed fan of 12 triangles around point 0, a quad on its rim, and a triangle that
  // shares only the centre. Each face's neighbours are listed in the order of its edges,
  // then of the faces, whichever end of an edge has the fewer faces.
  ObjectData level;
  AddPoints(level, {Vector3P(0, 0, 1)});
  for (int k = 0; k < 12; ++k)
    AddPoints(level, {Vector3P(std::cos(k * 0.5236f), std::sin(k * 0.5236f), 0)});
  AddPoints(level, {Vector3P(2, 0, 0), Vector3P(2, 1, 0), Vector3P(0, 0, 3), Vector3P(0, 1, 3)});
  for (int k = 0; k < 12; ++k) AddFace(level, {0, 1 + k, 1 + (k + 1) % 12});
  AddFace(level, {2, 1, 13, 14}); // beside fan face 0 (edge 1-2)
  AddFace(level, {0, 15, 16});    // the centre only
  CEdges sharp;
  level.BuildSharpEdgeTable(sharp);
  FaceAdjacency graph;
  BuildFaceAdjacency(level, graph, SharpEdgeInTable, &sharp, nullptr);
  auto list = [&](int f) {
    std::vector<int> r;
    for (int e = graph.Begin(f); e < graph.End(f); ++e) r.push_back(graph.list[e]);
    return r;
  };
  EXPECT_EQ(list(0), (std::vector<int>{11, 12, 1}));
  EXPECT_EQ(list(5), (std::vector<int>{4, 6}));
  EXPECT_EQ(list(11), (std::vector<int>{10, 0}));
  EXPECT_EQ(list(12), (std::vector<int>{0}));
  EXPECT_EQ(list(13), std::vector<int>{});
}

// The graph lists what the walk around the points alone lists, in the same order (and
// so does the grouped graph, written out), on
// random small levels where many faces share an edge or a point (more than the walk
// takes, so that crowded edges go through the table, and fewer): few points, faces of 0
// to 6 corners (the four slots used), repeated points, points outside the level, sharp
// edges and faces that the filter refuses.
TEST(FaceGraph, EdgeTableListsWhatTheWalkAroundThePointsLists)
{
  uint32_t seed = 12345;
  auto next = [&seed](int range) {
    seed = seed * 1664525u + 1013904223u;
    return int((seed >> 8) % uint32_t(range));
  };
  const FaceFlags kinds[] = {0, FaceKindMidpointNormals, FaceKindRadialNormals, FaceKindFlat, FaceKindReversed};
  auto lists = [](const FaceAdjacency &graph) {
    std::vector<std::vector<int>> r;
    for (int f = 0; f + 1 < graph.start.Size(); ++f)
      r.emplace_back(graph.list.begin() + graph.Begin(f), graph.list.begin() + graph.End(f));
    return r;
  };
  for (int round = 0; round < 400; ++round)
  {
    ObjectData level;
    const int np = 2 + next(8);
    for (int p = 0; p < np; ++p) AddPoints(level, {Vector3P(float(p), float(p * p % 5), 0)});
    const int nf = next(160);
    // One edge that many faces run, in either direction, and the rest at random.
    const int a = next(np), b = next(np);
    for (int f = 0; f < nf; ++f)
    {
      ObjFace &face = level.Face(level.NewFace());
      face.n = next(4) == 0 ? next(7) : 3 + next(2);
      for (int k = 0; k < MaxFaceVertices; ++k)
      {
        int roll = next(20);
        face.vs[k].point = roll == 0 ? -1 - next(3) : roll == 1 ? np + next(3) : next(np);
      }
      if (next(2))
      {
        int at = next(3);
        face.vs[at].point = next(2) ? a : b;
        face.vs[at + 1].point = face.vs[at].point == a ? b : a;
      }
      face.flags = kinds[next(5)];
    }
    for (int e = next(4); e > 0; --e) level.AddSharpEdge(next(np), next(np));
    CEdges sharp;
    level.BuildSharpEdgeTable(sharp);
    for (FaceFilter filter : {FaceFilter(nullptr), FaceFilter(NormalGraphFilter)})
    {
      FaceAdjacency fast, plain, written;
      BuildFaceAdjacency(level, fast, SharpEdgeInTable, &sharp, filter);
      BuildFaceAdjacencyPlain(level, plain, SharpEdgeInTable, &sharp, filter);
      ASSERT_EQ(fast.start.Size(), nf + 1);
      ASSERT_EQ(lists(fast), lists(plain)) << "round " << round << (filter ? " filtered" : "");
      GroupedFaceAdjacency grouped;
      BuildGroupedFaceAdjacency(level, grouped, SharpEdgeInTable, &sharp, filter);
      ExpandGroups(grouped, written);
      ASSERT_EQ(lists(written), lists(plain)) << "round " << round << (filter ? " filtered" : "") << ", grouped";
    }
  }
}

// Copies of one triangle in both directions: every copy lies across each edge of every
// copy of the other direction, and of no copy of its own.
TEST(FaceGraph, CopiesOfOneTriangleInBothDirections)
{
  ObjectData level;
  AddPoints(level, {Vector3P(0, 0, 0), Vector3P(1, 0, 0), Vector3P(0, 1, 0)});
  for (int k = 0; k < 6; ++k) k % 2 ? AddFace(level, {0, 2, 1}) : AddFace(level, {0, 1, 2});
  CEdges sharp;
  level.BuildSharpEdgeTable(sharp);
  FaceAdjacency graph;
  BuildFaceAdjacency(level, graph, SharpEdgeInTable, &sharp, nullptr);
  for (int f = 0; f < 6; ++f)
  {
    std::vector<int> r(graph.list.begin() + graph.Begin(f), graph.list.begin() + graph.End(f));
    EXPECT_EQ(r, f % 2 ? (std::vector<int>{0, 2, 4}) : (std::vector<int>{1, 3, 5})) << f;
  }
  // The grouped graph writes out to the same lists; with the edges crowded (more than a
  // few dozen faces at both ends), each face names one group per edge instead.
  GroupedFaceAdjacency grouped;
  BuildGroupedFaceAdjacency(level, grouped, SharpEdgeInTable, &sharp, nullptr);
  FaceAdjacency written;
  ExpandGroups(grouped, written);
  auto entries = [](const AutoArray<int> &a) { return std::vector<int>(a.begin(), a.end()); };
  EXPECT_EQ(entries(written.start), entries(graph.start));
  EXPECT_EQ(entries(written.list), entries(graph.list));
  for (int k = 6; k < 60; ++k) k % 2 ? AddFace(level, {0, 2, 1}) : AddFace(level, {0, 1, 2});
  BuildFaceAdjacency(level, graph, SharpEdgeInTable, &sharp, nullptr);
  BuildGroupedFaceAdjacency(level, grouped, SharpEdgeInTable, &sharp, nullptr);
  EXPECT_EQ(graph.list.Size(), 60 * 30);
  EXPECT_EQ(grouped.items.Size(), 60 * 3);
  EXPECT_EQ(grouped.NGroups(), 6);
  ExpandGroups(grouped, written);
  EXPECT_EQ(entries(written.start), entries(graph.start));
  EXPECT_EQ(entries(written.list), entries(graph.list));
}

// The rebuild over the grouped graph gives the level, byte for byte, that the lists
// written out give, on random small levels crowded on a few points (so that edges have
// groups: CrowdedLevels.hpp, copies run both ways, hinges, faces (q, a, q, x)), with
// every face kind, counts outside 3 and 4, normal indices left from before, and
// fixed-normal and angle-weighted points.
TEST(Normals, GroupedGraphGivesWhatTheListsGive)
{
  CrowdedLevels::Generator random(2024);
  const FaceFlags kinds[] = {0, 0, 0, FaceKindMidpointNormals, FaceKindRadialNormals, FaceKindFlat, FaceKindReversed};
  int grouped = 0;
  for (int round = 0; round < 200; ++round)
  {
    ObjectData read;
    random.Make(read);
    for (int f = 0; f < read.NFaces(); ++f)
    {
      ObjFace &face = read.Face(f);
      if (random.Next(12) == 0) face.n = random.Next(7);
      face.flags = kinds[random.Next(7)];
      for (int k = 0; k < MaxFaceVertices; ++k) face.vs[k].normal = random.Next(3) - 1;
    }
    for (int p = 0; p < read.NPoints(); ++p)
    {
      const int roll = random.Next(8);
      read.Point(p).flags = roll == 0 ? PointFlagFixedNormal : roll == 1 ? PointFlagAngleWeightedNormal : 0;
    }
    read.AddNormal(Vector3P(0.6f, 0.8f, 0));
    read.AddNormal(Vector3P(0, 0, 1));
    grouped += CrowdedLevels::Generator::Grouped(read);
    std::string bytes[2];
    for (const FaceGraphRoute route : {FaceGraphRoute::Grouped, FaceGraphRoute::Plain})
    {
      ObjectData level(read);
      level.RecalcNormals(route);
      bytes[int(route)] = LevelBytes::Of(level);
    }
    ASSERT_FALSE(bytes[1].empty()) << "round " << round;
    EXPECT_TRUE(bytes[0] == bytes[1]) << "round " << round << ", from " << LevelBytes::FirstDifference(bytes[1], bytes[0]);
  }
  EXPECT_GT(grouped, 100);
}

} // namespace
