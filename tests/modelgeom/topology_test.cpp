// Topology tools: closedness and closing, components, convexity, sharp edges and
// smoothing groups (the hulls in hull_test.cpp).

#include "GeomFixtures.hpp"
#include "common/MessageCapture.hpp"
#include "modellib/FaceGraph.hpp"
#include "modellib/FaceT.hpp"
#include "modellib/LevelBlock.hpp"
#include "modellib/tools/GeometryHelpers.hpp"
#include "modellib/tools/PolygonRegions.hpp"
#include "modellib/tools/Topology.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <cmath>
#include <limits>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <utility>
#include <vector>
#include <numbers>

namespace
{

using namespace GeomFixtures;


TEST(Topology, ClosednessBeforeAndAfterClosing)
{
  struct Case
  {
    const char *name;
    void (*make)(ObjectData &);
    int openPoints;
  };
  const Case cases[] = {
    {"open quad", [](ObjectData &l) {
       AddPoints(l, {Vector3P(0, 0, 0), Vector3P(1, 0, 0), Vector3P(1, 1, 0), Vector3P(0, 1, 0)});
       AddFace(l, {0, 1, 2, 3});
     }, 4},
    {"tetrahedron", [](ObjectData &l) {
       AddPoints(l, {Vector3P(0, 0, 0), Vector3P(1, 0, 0), Vector3P(0, 1, 0), Vector3P(0, 0, 1)});
       for (auto f : {std::initializer_list<int>{0, 1, 2}, {0, 3, 1}, {1, 3, 2}, {2, 3, 0}}) AddFace(l, f);
     }, 0},
    {"cube", [](ObjectData &l) { Cube(l); }, 0},
    {"cube without a face", [](ObjectData &l) {
       Cube(l);
       l.DeleteFace(5);
     }, 4},
    {"two faces running an edge the same way", [](ObjectData &l) {
       AddPoints(l, {Vector3P(0, 0, 0), Vector3P(1, 0, 0), Vector3P(0, 1, 0), Vector3P(0, -1, 0)});
       AddFace(l, {0, 1, 2});
       AddFace(l, {0, 1, 3});
     }, 4},
  };
  for (const Case &c : cases)
  {
    ObjectData level;
    c.make(level);
    CheckClosed(level);
    EXPECT_EQ(int(SelectedPoints(level).size()), c.openPoints) << c.name;
  }
  // closing the open quad and the open cube
  for (int k : {0, 3})
  {
    ObjectData level;
    cases[k].make(level);
    int before = level.NFaces();
    CloseTopology(level);
    EXPECT_GT(level.NFaces(), before) << cases[k].name;
    EXPECT_GT(level.NNormals(), 0) << cases[k].name;
    CheckClosed(level);
    EXPECT_TRUE(SelectedPoints(level).empty()) << cases[k].name;
  }
  // the open quad's two closing triangles are coplanar and join into one quad
  ObjectData quad;
  cases[0].make(quad);
  CloseTopology(quad);
  EXPECT_EQ(quad.NFaces(), 2);
  EXPECT_EQ(FaceCount(quad, 4), 2);
}

TEST(Topology, ComponentsOfTwoCubesAndAPoint)
{
  ObjectData level;
  Cube(level);
  Cube(level, Vector3P(5, 0, 0));
  AddPoints(level, {Vector3P(10, 0, 0)});
  Selection old(&level);
  level.SaveNamedSelection("Component07", &old);
  level.SaveNamedSelection("cc_old", &old);
  level.SaveNamedSelection("comp", &old);
  level.GetSelection().SetPointWeightByte(3, 9);
  EXPECT_EQ(CreateComponents(level, nullptr), 3);
  EXPECT_EQ(level.GetSelection().PointWeight(3), 9); // the current selection is kept
  const NamedSelection *c1 = level.GetNamedSelectionByName("Component01");
  const NamedSelection *c3 = level.GetNamedSelectionByName("Component03");
  ASSERT_TRUE(c1 && level.GetNamedSelectionByName("Component02") && c3);
  EXPECT_EQ(c1->NPoints(), 8);
  EXPECT_EQ(c1->NFaces(), 6);
  EXPECT_EQ(c3->NPoints(), 1);
  EXPECT_TRUE(c3->PointSelected(16));
  EXPECT_EQ(level.FindNamedSelection("Component07"), -1);
  EXPECT_EQ(level.FindNamedSelection("cc_old"), -1);
  EXPECT_GE(level.FindNamedSelection("comp"), 0);

  // a filter takes its points and faces out of every component
  Selection filter(&level);
  for (int i = 8; i < 16; ++i) filter.SetPointWeightByte(i, 255);
  for (int f = 6; f < 12; ++f) filter.SetFaceSelected(f);
  EXPECT_EQ(CreateComponents(level, &filter), 2);
  RemoveComponents(level);
  EXPECT_EQ(level.FindNamedSelection("Component01"), -1);
}

TEST(Topology, ComponentsOfALargeStripUseNoDeepRecursion)
{
  ObjectData level;
  const int n = 200000;
  level.ReservePoints(n + 1);
  for (int i = 0; i <= n; ++i) level.Point(i).x = float(i);
  level.ReserveFaces(n);
  for (int f = 0; f < n; ++f)
  {
    level.Face(f).n = 3;
    level.Face(f).vs[0].point = f;
    level.Face(f).vs[1].point = f + 1;
    level.Face(f).vs[2].point = f;
  }
  EXPECT_EQ(CreateComponents(level, nullptr), 1);
}


TEST(Topology, NonConvexPointsAndConcaveEdges)
{
  ObjectData box;
  Cube(box);
  CheckConvexity(box);
  EXPECT_EQ(box.NSharpEdges(), 0);
  EXPECT_TRUE(SelectedPoints(box).empty());

  // the same box with its faces turned outwards: every edge is concave
  ObjectData outwards;
  Cube(outwards);
  for (int f = 0; f < 6; ++f) std::swap(outwards.Face(f).vs[1], outwards.Face(f).vs[3]);
  CheckConvexity(outwards);
  EXPECT_EQ(outwards.NSharpEdges(), 12);
  EXPECT_EQ(SelectedPoints(outwards).size(), 8u);

  // a repeated face is reported when nothing is concave
  ObjectData twice;
  Cube(twice);
  AddFace(twice, {0, 1, 3, 2});
  CheckConvexity(twice);
  EXPECT_EQ(SelectedPoints(twice), (std::vector<int>{0, 1, 2, 3}));

  ObjectData dented;
  Cube(dented);
  dented.Point(7).SetPosition(Vector3P(0.5f, 0.5f, 0.5f)); // corner pushed inwards
  CheckConvexComponents(dented);
  EXPECT_FALSE(SelectedPoints(dented).empty());
}

// The search over the tree of planes marks the points that a test of every plane marks,
// on the shapes whose bounds are hardest: half spheres closed by a fan at the pole (every
// normal direction at once), flat and raised fans around one centre point, and fields of
// boxes of many faces each; each at small and large scales, facing either way, with
// points moved by about the plane tolerance (some just pass, some just fail).
TEST(Topology, PlaneSearchMarksWhatEveryPlaneMarks)
{
  enum Shape { Hemisphere, Fan, Pieces };
  auto random = UnitRandom(31);
  auto quad = [](ObjectData &level, std::initializer_list<int> points, bool flip) {
    std::vector<int> v(points);
    if (flip) std::reverse(v.begin(), v.end());
    int face = level.NewFace();
    level.Face(face).n = int(v.size());
    for (size_t j = 0; j < v.size(); ++j) level.Face(face).vs[j].point = v[j];
  };
  int marked = 0, clean = 0, partly = 0;
  for (int round = 0; round < 36; ++round)
  {
    const Shape shape = Shape(round % 3);
    const bool flip = round / 3 % 2 == 1;
    const float scale = round / 6 % 3 == 0 ? 1.0f : round / 6 % 3 == 1 ? 40.0f : 3000.0f;
    const float moved = round / 18 == 0 ? 0.001f : 0.0f; // (then only the rounding of the points moves them)
    ObjectData level;
    if (shape == Hemisphere)
    {
      const int rings = 6 + round % 5, segments = 2 * rings;
      for (int k = 0; k < rings; ++k)
        for (int s = 0; s < segments; ++s)
        {
          const double lat = std::numbers::pi / 2 * k / rings, lon = 2 * std::numbers::pi * s / segments;
          AddPoints(level, {Vector3P(float(std::cos(lat) * std::cos(lon)), float(std::cos(lat) * std::sin(lon)),
                                     float(std::sin(lat))) * scale});
        }
      AddPoints(level, {Vector3P(0, 0, scale)});
      auto at = [&](int k, int s) { return k * segments + s % segments; };
      for (int k = 0; k < rings; ++k)
        for (int s = 0; s < segments; ++s)
          if (k + 1 < rings) quad(level, {at(k, s), at(k, s + 1), at(k + 1, s + 1), at(k + 1, s)}, flip);
          else quad(level, {at(k, s), at(k, s + 1), rings * segments}, flip);
    }
    else if (shape == Fan)
    {
      const int spokes = 70 + round % 40;
      AddPoints(level, {Vector3P(0, 0, round % 2 ? 0.2f * scale : 0)}); // raised: a cone
      for (int s = 0; s < spokes; ++s)
      {
        const double a = 2 * std::numbers::pi * s / spokes;
        AddPoints(level, {Vector3P(float(std::cos(a)), float(std::sin(a)), 0) * scale});
      }
      for (int s = 0; s < spokes; ++s) quad(level, {0, 1 + s, 1 + (s + 1) % spokes}, flip);
    }
    else
    {
      // boxes of 6 x g x g quads, their corners and edge points shared
      const int g = 4 + round % 3;
      for (int b = 0; b < 3; ++b)
      {
        const Vector3P corner(3.0f * scale * b, 0, 0);
        const int first = level.NPoints();
        for (int z = 0; z <= g; ++z)
          for (int y = 0; y <= g; ++y)
            for (int x = 0; x <= g; ++x)
              AddPoints(level, {corner + Vector3P(float(x), float(y), float(z)) * (scale * (1.0f + 0.1f * b) / g)});
        auto at = [&](int x, int y, int z) { return first + (z * (g + 1) + y) * (g + 1) + x; };
        for (int i = 0; i < g; ++i)
          for (int j = 0; j < g; ++j)
          {
            quad(level, {at(i, j, 0), at(i + 1, j, 0), at(i + 1, j + 1, 0), at(i, j + 1, 0)}, flip);
            quad(level, {at(i, j, g), at(i, j + 1, g), at(i + 1, j + 1, g), at(i + 1, j, g)}, flip);
            quad(level, {at(i, 0, j), at(i, 0, j + 1), at(i + 1, 0, j + 1), at(i + 1, 0, j)}, flip);
            quad(level, {at(i, g, j), at(i + 1, g, j), at(i + 1, g, j + 1), at(i, g, j + 1)}, flip);
            quad(level, {at(0, i, j), at(0, i + 1, j), at(0, i + 1, j + 1), at(0, i, j + 1)}, flip);
            quad(level, {at(g, i, j), at(g, i, j + 1), at(g, i + 1, j + 1), at(g, i + 1, j)}, flip);
          }
      }
      // (the inner points of the boxes belong to no face: each a component of its own)
    }
    for (int i = 0; i < level.NPoints(); i += 3)
    {
      const Vector3P p = level.Point(i).Position();
      level.Point(i).SetPosition(p + Vector3P(random(), random(), random()) * moved);
    }
    SelectAll(level);
    ObjectData plain(level);
    CheckConvexComponents(level);
    CheckConvexComponents(plain, {.planeSearch = false});
    EXPECT_EQ(SelectedPoints(level), SelectedPoints(plain)) << round;
    (SelectedPoints(plain).empty() ? clean : marked) += 1;

    // points of no face, all over the shape's box and a little off its surface, against
    // every face of the level
    const int np = level.NPoints();
    for (int i = 0; i < 300; ++i)
    {
      const Vector3P p = level.Point(int(std::fabs(random()) * float(np)) % np).Position();
      const float off = i % 2 ? 0.003f : 0.3f * scale;
      AddPoints(level, {p * (1 + 0.02f * random()) + Vector3P(random(), random(), random()) * off});
    }
    SelectAll(level);
    ObjectData cloud(level);
    SelectNonConvexPoints(level);
    SelectNonConvexPoints(cloud, {.planeSearch = false});
    EXPECT_EQ(SelectedPoints(level), SelectedPoints(cloud)) << round;
    partly += SelectedPoints(cloud).size() < size_t(level.NPoints());
  }
  EXPECT_GE(marked, 6);
  EXPECT_GE(clean, 6);
  EXPECT_GE(partly, 12);
}

TEST(Topology, AutoSharpOnACube)
{
  struct Case
  {
    float degrees;
    int sharp;
  };
  for (Case c : {Case{30, 12}, Case{100, 0}, Case{89, 12}})
  {
    ObjectData level;
    Cube(level);
    SelectAll(level);
    AutoSharp(level, c.degrees * 3.1415927f / 180);
    EXPECT_EQ(level.NSharpEdges(), c.sharp) << c.degrees;
  }
}

TEST(Topology, MakeSharpFromTheSelection)
{
  ObjectData level;
  Cube(level);
  for (int p : {0, 1, 3, 2}) level.GetSelection().SetPointWeightByte(p, 255);
  MakeSharp(level);
  EXPECT_EQ(level.NSharpEdges(), 4);
  EXPECT_GT(level.NNormals(), 8); // the face of the four points has normals of its own
}

TEST(Topology, SmoothingGroups)
{
  ObjectData sharp;
  Cube(sharp);
  SelectAll(sharp);
  AutoSharp(sharp, 30 * 3.1415927f / 180);
  AutoArray<int> masks;
  EXPECT_TRUE(SmoothGroups(sharp, masks));
  ASSERT_EQ(masks.Size(), 6);
  for (int m : masks) EXPECT_EQ(m & (m - 1), 0) << m; // one bit each
  for (int f = 0; f < 6; ++f)
    for (int g = f + 1; g < 6; ++g)
    {
      bool touch = false;
      for (int k = 0; k < 4; ++k)
        for (int l = 0; l < 4; ++l) touch |= sharp.Face(f).vs[k].point == sharp.Face(g).vs[l].point;
      if (touch)
      {
        EXPECT_NE(masks[f], masks[g]) << f << " " << g;
      }
    }

  ObjectData smooth;
  Cube(smooth);
  SmoothGroups(smooth, masks);
  for (int m : masks) EXPECT_EQ(m, 1);

  // the conversions back: groups that share no bit give sharp edges
  SharpEdgesFromSmoothGroups(smooth, masks.Data());
  EXPECT_EQ(smooth.NSharpEdges(), 0);
  int separate[6] = {1, 2, 2, 1, 4, 4}; // opposite faces share a bit
  SharpEdgesFromSmoothGroups(smooth, separate);
  EXPECT_EQ(smooth.NSharpEdges(), 12);
}

// The sharp edges of smoothing groups as the walk over the face graph finds them: every
// pair of neighbours i < j whose masks share no bit gives the first edge of i that j
// runs reversed.
std::vector<std::pair<int, int>> WalkedGroupEdges(ObjectData &level, const int *masks)
{
  FaceAdjacency graph;
  BuildFaceAdjacency(level, graph, NoSharpEdge, nullptr, nullptr);
  std::vector<std::pair<int, int>> edges;
  for (int i = 0; i < level.NFaces(); ++i)
    for (int e = graph.Begin(i); e < graph.End(i); ++e)
    {
      int j = graph.list[e], d, c;
      if (j > i && (masks[i] & masks[j]) == 0 && FaceT(level, i).FindReversedEdge(FaceT(level, j), d, c))
        edges.push_back({std::min(d, c), std::max(d, c)});
    }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  return edges;
}

// Random fans of faces over a few points: many faces on one edge, faces that share two
// edges (a face and its reverse), masks of few bits; and a level with a face that
// repeats a point, which takes the walk itself.
TEST(Topology, SharpEdgesOfSmoothGroupsAsTheGraphWalkFindsThem)
{
  uint32_t seed = 99;
  auto next = [&](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return int((seed >> 8) % n);
  };
  for (int round = 0; round < 300; ++round)
  {
    ObjectData level;
    level.ReservePoints(6);
    const int faces = 2 + next(40);
    std::vector<int> masks;
    for (int f = 0; f < faces; ++f)
    {
      int n = 3 + next(2), points[4];
      for (int k = 0; k < n; ++k)
      {
        bool repeat = true;
        while (repeat)
        {
          points[k] = next(6);
          repeat = false;
          for (int e = 0; e < k; ++e) repeat |= points[e] == points[k] && !(round % 50 == 0 && f == 0);
        }
      }
      int face = level.NewFace();
      level.Face(face).n = n;
      for (int k = 0; k < n; ++k) level.Face(face).vs[k].point = points[k];
      masks.push_back(next(5));
    }
    SharpEdgesFromSmoothGroups(level, masks.data());
    std::vector<std::pair<int, int>> got;
    for (const SharpEdge &e : level.SharpEdges()) got.push_back({e.first, e.second});
    ASSERT_EQ(got, WalkedGroupEdges(level, masks.data())) << round;
  }
}

TEST(Topology, SharpEdgesFromStoredNormals)
{
  ObjectData level;
  Cube(level);
  level.RecalcNormals();
  SharpEdgesFromNormals(level);
  EXPECT_EQ(level.NSharpEdges(), 0); // one normal per corner
  for (int f = 0; f < 6; ++f)
    for (int k = 0; k < 4; ++k) level.AddSharpEdge(level.Face(f).vs[k].point, level.Face(f).vs[(k + 1) % 4].point);
  level.RecalcNormals();
  level.ClearSharpEdges();
  SharpEdgesFromNormals(level);
  EXPECT_EQ(level.NSharpEdges(), 12);
}

} // namespace
