// Planar regions, polygon triangulation, re-tesselation, double polygons, duplicate
// faces and texture-coordinate shifts.

#include "GeomFixtures.hpp"
#include "modellib/FaceT.hpp"
#include "modellib/tools/PolygonRegions.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace
{

using namespace GeomFixtures;

// A flat grid of w x h unit quads in the plane z = 0, wound so that their normals
// agree; point (i, j) has index j (w + 1) + i.
void Grid(ObjectData &level, int w, int h)
{
  for (int j = 0; j <= h; ++j)
    for (int i = 0; i <= w; ++i) AddPoints(level, {Vector3P(float(i), float(j), 0)});
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i)
    {
      int p = j * (w + 1) + i;
      AddFace(level, {p, p + 1, p + w + 2, p + w + 1});
    }
}

// The summed signed area of the faces (a triangle's normal sum is three times its
// doubled area vector).
float SignedArea(ObjectData &level)
{
  float sum = 0;
  for (int f = 0; f < level.NFaces(); ++f) sum += FaceT(level, f).NormalSum().Z() / 6;
  return sum;
}

TEST(Regions, IntPowByRepeatedSquaring)
{
  struct Case
  {
    float x;
    int n;
    float expected;
  };
  for (Case c : {Case{0.1f, 2, 0.1f * 0.1f}, Case{2, 10, 1024}, Case{2, -2, 0.25f}, Case{7, 0, 1}, Case{-3, 3, -27}})
    EXPECT_FLOAT_EQ(IntPow(c.x, c.n), c.expected) << c.x << "^" << c.n;
}

TEST(Regions, OutlineOfAGrid)
{
  ObjectData level;
  Grid(level, 3, 3);
  GroupedFaceAdjacency graph;
  BuildPlainFaceGraph(level, graph);
  int outline[RegionOutlineSize];
  Selection region(&level);
  AutoArray<int> faces;
  int n = FindPolygonRegion(level, 4, graph, outline, RegionDefaultFlags, &region, nullptr, &faces);
  EXPECT_EQ(std::vector<int>(outline, outline + n), (std::vector<int>{0, 1, 2, 3, 7, 11, 15, 14, 13, 12, 8, 4}));
  EXPECT_EQ(region.NFaces(), 9);
  // the faces in the order they joined: the seed, then its neighbours and theirs
  EXPECT_EQ(std::vector<int>(faces.begin(), faces.end()), (std::vector<int>{4, 1, 5, 7, 3, 2, 0, 8, 6}));

  std::sort(faces.begin(), faces.end());
  PolygonRegion kept;
  kept.Build(outline, n, faces, level);
  EXPECT_EQ(std::vector<int>(kept.points.begin(), kept.points.end()), (std::vector<int>{0, 3, 15, 12}));
  EXPECT_EQ(kept.faces.Size(), 9);
}

TEST(Regions, RegionsStopAtTextureFlagsAndBends)
{
  struct Case
  {
    const char *name;
    void (*change)(ObjectData &);
    int faces;
  };
  const Case cases[] = {
    {"alike", [](ObjectData &) {}, 2},
    {"other texture, other case", [](ObjectData &l) { FaceT(l, 1).SetTexture("A.PAA"); }, 2},
    {"other texture", [](ObjectData &l) { FaceT(l, 1).SetTexture("b.paa"); }, 1},
    {"other material", [](ObjectData &l) { FaceT(l, 1).SetMaterial("m.rvmat"); }, 1},
    {"other flags", [](ObjectData &l) { l.Face(1).flags = 8; }, 1},
    {"bent", [](ObjectData &l) { l.Point(2).z = 0.3f; l.Point(5).z = 0.3f; }, 1},
    {"mapping jumps", [](ObjectData &l) { l.GetActiveUVSet()->Set(0, 1, UVPair{0.5f, 0}); }, 1},
  };
  for (const Case &c : cases)
  {
    ObjectData level;
    Grid(level, 2, 1);
    for (int f = 0; f < 2; ++f) FaceT(level, f).SetTexture("a.paa");
    c.change(level);
    GroupedFaceAdjacency graph;
    BuildPlainFaceGraph(level, graph);
    int outline[RegionOutlineSize];
    Selection region(&level);
    FindPolygonRegion(level, 0, graph, outline, RegionDefaultFlags, &region, nullptr);
    EXPECT_EQ(region.NFaces(), c.faces) << c.name;
  }
}

TEST(Regions, LongRegionsAndOutlinesAreCut)
{
  ObjectData level;
  Grid(level, 1100, 1);
  GroupedFaceAdjacency graph;
  BuildPlainFaceGraph(level, graph);
  int outline[RegionOutlineSize];
  Selection region(&level);
  int n = FindPolygonRegion(level, 0, graph, outline, RegionDefaultFlags, &region, nullptr);
  EXPECT_EQ(region.NFaces(), RegionMaxFaces);
  EXPECT_EQ(n, RegionOutlineSize);
}

TEST(Regions, TriangulatingAConvexQuad)
{
  // A trapezoid given from its 45-degree corner: the first candidate ear (1, 2, 3) has
  // a smallest angle of 18.4 degrees and loses to the ear (2, 3, 0) with 26.6.
  ObjectData level;
  AddPoints(level, {Vector3P(0, 0, 0), Vector3P(3, 0, 0), Vector3P(2, 1, 0), Vector3P(0, 1, 0)});
  const int polygon[] = {1, 2, 3, 0};
  const float mapping[] = {1, 0, 1, 1, 0, 1, 0, 0}; // per polygon entry
  EXPECT_TRUE(TriangulatePolygon(level, polygon, 4, mapping, "t.paa", "m.rvmat"));
  ASSERT_EQ(level.NFaces(), 2);
  EXPECT_EQ(FacePoints(level, 0), (std::vector<int>{2, 3, 0}));
  EXPECT_EQ(FacePoints(level, 1), (std::vector<int>{1, 2, 0}));
  EXPECT_STREQ(level.Face(0).texture.Data(), "t.paa");
  EXPECT_STREQ(level.Face(1).material.Data(), "m.rvmat");
  EXPECT_FLOAT_EQ(level.GetActiveUVSet()->Get(1, 0).u, 0); // point 3's mapping
  EXPECT_FLOAT_EQ(level.GetActiveUVSet()->Get(1, 0).v, 1);
  EXPECT_EQ(SelectedFaces(level), (std::vector<int>{0, 1}));
}

TEST(Regions, TriangulationKeepsTheWindingAndCoversConcavePolygons)
{
  // an L of six corners, given both ways round
  const Vector3P corners[] = {Vector3P(0, 0, 0), Vector3P(2, 0, 0), Vector3P(2, 1, 0),
                              Vector3P(1, 1, 0), Vector3P(1, 2, 0), Vector3P(0, 2, 0)};
  for (bool reversed : {false, true})
  {
    ObjectData level;
    for (const Vector3P &c : corners) AddPoints(level, {c});
    int polygon[6];
    for (int i = 0; i < 6; ++i) polygon[i] = reversed ? 5 - i : i;
    TriangulatePolygon(level, polygon, 6, nullptr, nullptr, nullptr);
    ASSERT_EQ(level.NFaces(), 4);
    float area = SignedArea(level);
    EXPECT_FLOAT_EQ(std::fabs(area), 3) << reversed;
    for (int f = 0; f < 4; ++f)
      EXPECT_EQ(FaceT(level, f).NormalSum().Z() > 0, !reversed) << reversed << " face " << f;
  }
}

TEST(Regions, NearlyStraightPolygonStillGetsANormal)
{
  ObjectData level;
  AddPoints(level, {Vector3P(0, 0, 0), Vector3P(1, 0.01f, 0), Vector3P(2, 0, 0), Vector3P(1, -0.01f, 0)});
  const int polygon[] = {0, 1, 2, 3};
  TriangulatePolygon(level, polygon, 4, nullptr, nullptr, nullptr);
  EXPECT_EQ(level.NFaces(), 2);
  for (int f = 0; f < 2; ++f) EXPECT_LT(FaceT(level, f).NormalSum().Z(), 0);
}

TEST(Regions, PlanarGridSimplifiedToItsOutline)
{
  ObjectData level;
  Grid(level, 3, 3);
  SelectAll(level);
  RetesellatePolygons(level);
  EXPECT_EQ(level.NPoints(), 4);
  EXPECT_EQ(level.NFaces(), 2);
  EXPECT_FLOAT_EQ(SignedArea(level), 9); // the grid's area, its winding kept
  const NamedSelection *faces = level.GetNamedSelectionByName("temp_RetesellatePolygons_faces");
  const NamedSelection *points = level.GetNamedSelectionByName("temp_RetesellatePolygons_points");
  ASSERT_TRUE(faces && points);
  EXPECT_TRUE(faces->IsEmpty());
  EXPECT_TRUE(points->IsEmpty());
  EXPECT_TRUE(level.GetSelection().IsEmpty());
}

TEST(Regions, SimplifyWithEveryNamedSlotTaken)
{
  ObjectData level;
  Grid(level, 2, 2);
  Selection none(&level);
  for (int s = 0; s < MaxNamedSelections; ++s) level.SaveNamedSelection(("n" + std::to_string(s)).c_str(), &none);
  SelectAll(level);
  RetesellatePolygons(level);
  EXPECT_EQ(level.NPoints(), 4);
  EXPECT_EQ(level.NFaces(), 2);
  EXPECT_EQ(level.FindNamedSelection("temp_RetesellatePolygons_faces"), -1);
}

TEST(Regions, SimplifyKeepsSingleTrianglesAndSharedStraightPoints)
{
  ObjectData triangle;
  AddPoints(triangle, {Vector3P(0, 0, 0), Vector3P(1, 0, 0), Vector3P(0, 1, 0), Vector3P(7, 7, 7)});
  AddFace(triangle, {0, 1, 2});
  SelectAll(triangle);
  RetesellatePolygons(triangle);
  EXPECT_EQ(triangle.NFaces(), 1);
  EXPECT_EQ(FacePoints(triangle, 0), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(triangle.NPoints(), 3); // the loose point goes too

  // two quads side by side, only the first selected: point 1 lies straight on the
  // selected outline but the other quad uses it, so it stays
  ObjectData shared;
  Grid(shared, 2, 1);
  shared.GetSelection().SetFaceSelected(0);
  shared.GetSelection().SelectPointsFromFaces();
  RetesellatePolygons(shared);
  EXPECT_EQ(shared.NPoints(), 6);
  EXPECT_EQ(shared.NFaces(), 2);
}

TEST(Regions, DoublePolygonsAndDuplicateFaces)
{
  ObjectData level;
  AddPoints(level, {Vector3P(0, 0, 0), Vector3P(1, 0, 0), Vector3P(1, 1, 0), Vector3P(0, 1, 0), Vector3P(5, 5, 0)});
  AddFace(level, {0, 1, 2, 3});
  AddFace(level, {3, 2, 1, 0}); // the back side
  AddFace(level, {0, 1, 4});
  SelectAll(level);
  SelectDoublePolygons(level, level.GetSelection(), nullptr);
  EXPECT_EQ(SelectedFaces(level), (std::vector<int>{0, 1}));

  SelectDuplicateFaces(level, nullptr);
  EXPECT_EQ(SelectedPoints(level), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_TRUE(SelectedFaces(level).empty());

  // only the later of two faces is reported: its points, not the other face's extra one
  ObjectData twice;
  AddPoints(twice, {Vector3P(0, 0, 0), Vector3P(1, 0, 0), Vector3P(0, 1, 0), Vector3P(0, 0, 1)});
  AddFace(twice, {0, 1, 2});
  AddFace(twice, {0, 1, 3});
  AddFace(twice, {2, 0, 1});
  Selection sel(&twice);
  sel.SelectAll();
  SelectDuplicateFaces(twice, &sel);
  EXPECT_EQ(sel.NPoints(), 3);
  EXPECT_FALSE(sel.PointSelected(3));
}

// A region that passes a point twice may pair with a later region of more distinct
// points, never the other way; regions without points pair with each other.
TEST(Regions, DoublePairsOfRepeatedOutlinePoints)
{
  AutoArray<PolygonRegion> regions;
  for (std::vector<int> points : std::vector<std::vector<int>>{{1, 1, 2}, {1, 2, 3}, {2, 1, 1}, {3, 2, 1}, {}, {}, {4, 4}})
  {
    PolygonRegion &r = regions.Append();
    for (int p : points) r.points.Add(p);
  }
  const std::vector<std::pair<int, int>> expected{{0, 1}, {0, 2}, {0, 3}, {1, 3}, {2, 3}, {4, 5}};
  EXPECT_EQ(DoubleRegionPairs(regions), expected);
  EXPECT_EQ(DoubleRegionPairs(regions, {.pointSets = false}), expected);
}

// The pairs found through the regions' sets of points are those of the test of every
// pair (DoubleRegionOptions): on fans (every face on one centre point, some doubled, some with a repeated
// vertex), grids with doubled faces, and random small levels with coincident points and
// repeated vertices, with all faces or some of them selected.
TEST(Regions, DoublePairsAreThoseOfThePlainSearch)
{
  std::mt19937 random(7);
  auto pick = [&](int n) { return int(random() % unsigned(n)); };
  auto fan = [&](ObjectData &level, int n) {
    AddPoints(level, {Vector3P(0, 0, 0)});
    for (int k = 0; k < n; ++k)
    {
      const float angle = 6.2831853f * float(k) / float(n);
      AddPoints(level, {Vector3P(10 * std::cos(angle), 10 * std::sin(angle), k % 2 ? 1.f : 0.f)});
    }
    for (int k = 0; k < n; ++k)
    {
      const int a = 1 + k, b = 1 + (k + 1) % n;
      AddFace(level, {0, b, a});
      if (k % 3 == 0) AddFace(level, {0, a, b});
      if (k % 7 == 0) AddFace(level, {a, 0, b});
      if (k % 5 == 0) AddFace(level, {0, b, b});
    }
  };
  auto doubledGrid = [&](ObjectData &level, int w) {
    Grid(level, w, w);
    for (int f = 0, n = level.NFaces(); f < n; ++f)
    {
      const std::vector<int> p = FacePoints(level, f);
      AddFace(level, {p[3], p[2], p[1], p[0]});
      if (pick(3) == 0) FaceT(level, f).SetTexture("a.paa");
      if (pick(3) == 0) FaceT(level, level.NFaces() - 1).SetTexture("a.paa");
    }
  };
  auto scattered = [&](ObjectData &level, int n) {
    const int places = 2 + pick(5), points = places + pick(4);
    for (int k = 0; k < points; ++k)
    {
      const int at = k < places ? k : pick(places); // the points past the places lie on others
      AddPoints(level, {Vector3P(float(at % 3), float(at / 3), float(at % 2))});
    }
    for (int f = 0; f < n; ++f)
    {
      int face = pick(2) ? AddFace(level, {pick(points), pick(points), pick(points)})
                         : AddFace(level, {pick(points), pick(points), pick(points), pick(points)});
      if (pick(4) == 0) FaceT(level, face).SetTexture("a.paa");
    }
  };
  size_t found = 0;
  for (int round = 0; round < 120; ++round)
  {
    ObjectData level;
    if (round % 3 == 0)
      fan(level, 3 + round);
    else if (round % 3 == 1)
      doubledGrid(level, 1 + round % 5);
    else
      scattered(level, 1 + pick(12));
    Selection input(&level);
    for (int f = 0; f < level.NFaces(); ++f) input.SetFaceSelected(f, round % 2 == 0 || pick(2) == 0);
    AutoArray<PolygonRegion> regions;
    DoublePolygonRegions(level, input, regions);
    const std::vector<std::pair<int, int>> pairs = DoubleRegionPairs(regions);
    EXPECT_EQ(pairs, DoubleRegionPairs(regions, {.pointSets = false})) << "round " << round;
    found += pairs.size();
    // the faces of the pairs' regions are selected, whether every region keeps its faces,
    // none does (each in a pair grown again from its seed) or the first ones do
    std::vector<uint8_t> expected(size_t(level.NFaces()), 0);
    for (auto [a, b] : pairs)
      for (int r : {a, b})
        for (int f : regions[r].faces) expected[size_t(f)] = 1;
    for (int64_t kept : {INT64_MAX, int64_t(0), int64_t(2), int64_t(-1)})
    {
      Selection out(&level);
      SelectDoublePolygons(level, out, &input, FaceGraphRoute::Grouped, kept);
      std::vector<uint8_t> selected(size_t(level.NFaces()), 0);
      for (int f = 0; f < level.NFaces(); ++f) selected[size_t(f)] = out.FaceSelected(f);
      EXPECT_EQ(selected, expected) << "round " << round << ", faces kept " << kept;
    }
  }
  EXPECT_GT(found, 100u);
}

// Quads folded over one edge (q, a, q, x), each with a point of its own: each region grows
// over RegionMaxFaces of them, far more than the regions keep together. Their outlines
// keep no point, so every face is in a pair; the regions in pairs are grown again and
// select what they select when every region keeps its faces.
TEST(Regions, DoublePolygonsOfFoldedQuadsGrowRegionsAgain)
{
  ObjectData level;
  const int n = 1500;
  AddPoints(level, {Vector3P(0, 0, 0), Vector3P(1, 0, 0)});
  for (int k = 0; k < n; ++k)
  {
    AddPoints(level, {Vector3P(0.5f, std::cos(float(k)), std::sin(float(k)))});
    AddFace(level, {0, 2 + k, 0, 1});
  }
  SelectAll(level);
  AutoArray<PolygonRegion> regions;
  DoublePolygonRegions(level, level.GetSelection(), regions);
  int64_t faces = 0;
  for (const PolygonRegion &r : regions) faces += r.faces.Size();
  EXPECT_GT(faces, DoubleRegionFacesKept * n * 10);
  Selection kept(&level), lean(&level);
  SelectDoublePolygons(level, kept, nullptr, FaceGraphRoute::Grouped, INT64_MAX);
  SelectDoublePolygons(level, lean, nullptr);
  for (int f = 0; f < n; ++f)
  {
    EXPECT_TRUE(kept.FaceSelected(f)) << f;
    EXPECT_TRUE(lean.FaceSelected(f)) << f;
  }
}

TEST(Regions, TextureCoordinatesIntoTheUnitSquare)
{
  struct Case
  {
    float umin;
    float shifted;
  };
  for (Case c : {Case{1, 0}, Case{0.999f, 0.999f}, Case{-0.5f, 0.5f}, Case{3.25f, 0.25f}})
  {
    ObjectData level;
    AddPoints(level, {Vector3P(0, 0, 0), Vector3P(1, 0, 0), Vector3P(0, 1, 0)});
    AddFace(level, {0, 1, 2});
    SetUVs(level, 0, {{c.umin, 0.5f}, {c.umin + 1, 0.5f}, {c.umin, 0.75f}});
    SelectAll(level);
    ShiftUVInto01(level);
    EXPECT_FLOAT_EQ(level.GetActiveUVSet()->Get(0, 0).u, c.shifted) << c.umin;
    EXPECT_FLOAT_EQ(level.GetActiveUVSet()->Get(0, 0).v, 0.5f) << c.umin;
  }
}

TEST(Regions, MappingContinuedAcrossARegion)
{
  struct Case
  {
    const char *name;
    float offset; // the second quad's coordinates, off by this in u
    float u;      // its u at the shared edge afterwards
  };
  for (Case c : {Case{"whole units", 3, 1}, Case{"a fraction", 0.5f, 1.5f}})
  {
    ObjectData level;
    Grid(level, 2, 1);
    SetUVs(level, 0, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    SetUVs(level, 1, {{1 + c.offset, 0}, {2 + c.offset, 0}, {2 + c.offset, 1}, {1 + c.offset, 1}});
    SelectAll(level);
    ShiftUVFromPolygons(level);
    EXPECT_FLOAT_EQ(level.GetActiveUVSet()->Get(0, 0).u, 0) << c.name; // the seed stays
    EXPECT_FLOAT_EQ(level.GetActiveUVSet()->Get(0, 1).u, c.u) << c.name;
  }
}

} // namespace

namespace
{

using namespace GeomFixtures;

// A million faces in one region: the growth keeps its queue and visited bits on the
// heap, whatever the size of the model.
TEST(Regions, AMillionFacesInOneMappingRegion)
{
  ObjectData level;
  const int w = 1000;
  level.ReservePoints((w + 1) * (w + 1));
  for (int j = 0; j <= w; ++j)
    for (int i = 0; i <= w; ++i) level.Point(j * (w + 1) + i).SetPosition(Vector3P(float(i), float(j), 0));
  level.ReserveFaces(w * w);
  ObjUVSet *uv = level.GetActiveUVSet();
  for (int j = 0; j < w; ++j)
    for (int i = 0; i < w; ++i)
    {
      int f = j * w + i, p = j * (w + 1) + i;
      ObjFace &face = level.Face(f);
      face.n = 4;
      const int corners[4] = {p, p + 1, p + w + 2, p + w + 1};
      for (int k = 0; k < 4; ++k)
      {
        face.vs[k].point = corners[k];
        // every face mapped on its own unit square: whole units apart from its neighbours
        uv->Set(k, f, UVPair{float(k == 1 || k == 2), float(k >= 2)});
      }
    }
  SelectAll(level);
  ShiftUVFromPolygons(level);
  EXPECT_FLOAT_EQ(uv->Get(0, w * w - 1).u, float(w - 1));
  EXPECT_FLOAT_EQ(uv->Get(0, w * w - 1).v, float(w - 1));
}

} // namespace
