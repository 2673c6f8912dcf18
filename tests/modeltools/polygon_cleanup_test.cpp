// Double polygons kept by the textures of both sides, the shadow level and the split of
// planar components.
#include "modellib/FaceT.hpp"
#include "modellib/LevelBlock.hpp"
#include "modeltools/ShadowLod.hpp"
#include "modeltools/SplitPlanarComponents.hpp"
#include "modeltools/DoublePolygonTextures.hpp"
#include "modellib/tools/PolygonRegions.hpp"
#include "modelgeom/CrowdedLevels.hpp"
#include "modelgeom/GeomFixtures.hpp"
#include "common/LevelBytes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using namespace KorvaneLib;
using namespace GeomFixtures;

std::vector<int> FlaggedFaces(const Selection &sel)
{
  std::vector<int> r;
  for (int f = 0; f < sel.FaceFlagArray().Size(); ++f)
    if (sel.FaceFlag(f)) r.push_back(f);
  return r;
}

/// Appends the points and faces of the lists to the level.
void Build(ObjectData &level, const std::vector<Vector3P> &points, const std::vector<std::vector<int>> &faces)
{
  for (const Vector3P &p : points) AddPoints(level, {p});
  for (const std::vector<int> &f : faces)
  {
    int face = level.NewFace();
    level.Face(face).n = int(f.size());
    for (size_t k = 0; k < f.size(); ++k) level.Face(face).vs[k].point = f[k];
  }
}

int NamedSelectionCount(const ObjectData &level)
{
  int n = 0;
  for (int slot = 0; slot < MaxNamedSelections; ++slot) n += level.NamedSelectionName(slot) != nullptr;
  return n;
}

TEST(DoublePolygonTextures, PairsWhoseSidesBothHoldTheFragment)
{
  struct Case
  {
    const char *name;
    std::vector<const char *> textures; // one per face: the wall, its back, more backs
    std::vector<int> input;             // faces of the input selection
    const char *fragment;
    std::vector<int> found;
  };
  const Case cases[] = {
    {"both sides", {"x_breakwall_a.vta", "y_breakwall_b.vta"}, {0, 1}, "_breakwall_", {0, 1}},
    {"one side only", {"x_breakwall_a.vta", "y_plain.vta"}, {0, 1}, "_breakwall_", {}},
    {"neither", {"x_breakwall_a.vta", "y_breakwall_b.vta"}, {0, 1}, "y_plain", {}},
    {"case counts", {"x_breakwall_a.vta", "y_breakwall_b.vta"}, {0, 1}, "_BreakWall_", {}},
    {"empty fragment", {"a", ""}, {0, 1}, "", {0, 1}},
    {"the back not in the input", {"x_breakwall_a.vta", "y_breakwall_b.vta"}, {0}, "_breakwall_", {}},
    // three coinciding regions: the pairs (0, 1), (0, 2) and (1, 2), each face flagged once
    {"three sides", {"_w_", "_w_", "_w_"}, {0, 1, 2}, "_w_", {0, 1, 2}},
  };
  for (const Case &c : cases)
  {
    ObjectData level;
    AddPoints(level, {Vector3P(0, 0, 0), Vector3P(1, 0, 0), Vector3P(1, 1, 0), Vector3P(0, 1, 0)});
    for (size_t k = 0; k < c.textures.size(); ++k)
    {
      int f = k % 2 ? AddFace(level, {3, 2, 1, 0}) : AddFace(level, {0, 1, 2, 3});
      FaceT(level, f).SetTexture(c.textures[k]);
    }
    Selection sel(&level);
    for (int f : c.input) sel.SetFaceSelected(f);
    sel.SetPointWeightByte(0, 255);
    selectDoublePolyWithTexture(level, &sel, sel, c.fragment); // input and output the same
    EXPECT_EQ(FlaggedFaces(sel), c.found) << c.name;
    for (int f : FlaggedFaces(sel)) EXPECT_EQ(sel.FaceFlag(f), 1) << c.name;
    EXPECT_EQ(sel.NPoints(), 0) << c.name;
  }
}

TEST(DoublePolygonTextures, WithoutInputTheCurrentSelectionIsSearched)
{
  ObjectData level;
  AddPoints(level, {Vector3P(0, 0, 0), Vector3P(1, 0, 0), Vector3P(1, 1, 0), Vector3P(0, 1, 0)});
  FaceT(level, AddFace(level, {0, 1, 2, 3})).SetTexture("_w_");
  FaceT(level, AddFace(level, {3, 2, 1, 0})).SetTexture("_w_");
  Selection out(&level);
  selectDoublePolyWithTexture(level, nullptr, out, "_w_");
  EXPECT_TRUE(FlaggedFaces(out).empty());
  SelectAll(level);
  selectDoublePolyWithTexture(level, nullptr, out, "_w_");
  EXPECT_EQ(FlaggedFaces(out), (std::vector<int>{0, 1}));
}

// The faces kept are those of the listed pairs (FindDoublePolygonPairs) whose sides' textures
// both hold the fragment, on levels crowded with copies, hinges and faces that repeat a
// point, with two textures among the faces.
TEST(DoublePolygonTextures, TheFacesOfTheListedPairsOnCrowdedLevels)
{
  CrowdedLevels::Generator random(22);
  int found = 0;
  for (int round = 0; round < 100; ++round)
  {
    ObjectData level;
    random.Make(level);
    for (const char *fragment : {"a.", ".paa", ""})
    {
      AutoArray<PolygonRegion> pairs;
      FindDoublePolygonPairs(level, level.GetSelection(), pairs);
      Selection expected(&level), out(&level);
      for (int k = 0; k + 1 < pairs.Size(); k += 2)
      {
        pairs[k].LoadMapping(level);
        pairs[k + 1].LoadMapping(level);
        if (!std::strstr(pairs[k].texture.Data(), fragment) || !std::strstr(pairs[k + 1].texture.Data(), fragment))
          continue;
        for (int f : pairs[k].faces) expected.SetFaceSelected(f);
        for (int f : pairs[k + 1].faces) expected.SetFaceSelected(f);
      }
      selectDoublePolyWithTexture(level, nullptr, out, fragment);
      EXPECT_EQ(FlaggedFaces(out), FlaggedFaces(expected)) << "round " << round << ", " << fragment;
      found += !FlaggedFaces(expected).empty();
    }
  }
  EXPECT_GT(found, 60);
}

TEST(OutlineEdges, AllowedOnOneFaceOrTwoThatFaceOppositeWays)
{
  struct Case
  {
    const char *name;
    std::vector<std::vector<int>> faces;
    bool allowed; // the edge 0-1
  };
  const Case cases[] = {
    {"no face", {{1, 2, 3}}, true},
    {"one face", {{0, 1, 2}}, true},
    {"back to back", {{0, 1, 2}, {2, 1, 0}}, true},
    {"folded", {{0, 1, 2}, {1, 0, 3}}, false},
    {"three faces", {{0, 1, 2}, {2, 1, 0}, {1, 0, 3}}, false},
    {"coplanar", {{0, 1, 2}, {1, 0, 4}}, false},
  };
  for (const Case &c : cases)
  {
    ObjectData level;
    Build(level, {Vector3P(0, 0, 0), Vector3P(1, 0, 0), Vector3P(0, 1, 0), Vector3P(0, 0, 1), Vector3P(0, -1, 0)},
          c.faces);
    EXPECT_EQ(OutlineEdgeAllowed(level, 0, 1), c.allowed) << c.name;
    EXPECT_EQ(OutlineEdgeAllowed(level, 1, 0), c.allowed) << c.name;
  }
}

TEST(SplitPlanarComponents, RegionsBoundedByOppositeFacesOnly)
{
  struct Case
  {
    const char *name;
    std::vector<Vector3P> points;
    std::vector<std::vector<int>> faces;
    int points_after;
  };
  const Vector3P o(0, 0, 0), x(1, 0, 0), xy(1, 1, 0), y(0, 1, 0), z(0, 0, 1);
  const Case cases[] = {
    // both sides split apart: the first gets four new points, the second keeps its own
    {"double-sided quad", {o, x, xy, y}, {{0, 1, 2, 3}, {3, 2, 1, 0}}, 8},
    // one region of two triangles with open edges only: nothing is shared
    {"coplanar pair", {o, x, xy, y}, {{0, 1, 2}, {0, 2, 3}}, 4},
    // the edge 2-0 closes the first triangle's outline and is shared with a face that
    // does not face the other way: neither triangle splits off
    {"folded pair", {o, x, y, z}, {{0, 1, 2}, {0, 2, 3}}, 4},
  };
  for (const Case &c : cases)
  {
    ObjectData level;
    Build(level, c.points, c.faces);
    SelectAll(level);
    SplitPlanarComponents(level);
    EXPECT_EQ(level.NPoints(), c.points_after) << c.name;
  }
}

TEST(SplitPlanarComponents, LargeFlatPieceStaysAndSmallOneSplitsOff)
{
  // A flat grid larger than a region (its seeds far from the border are refused without
  // growing their regions), then a piece of two quads of its own in the same plane.
  constexpr int W = 56;
  std::vector<Vector3P> points;
  std::vector<std::vector<int>> faces;
  for (int j = 0; j <= W; ++j)
    for (int i = 0; i <= W; ++i) points.emplace_back(float(i), float(j), 0.f);
  for (int j = 0; j < W; ++j)
    for (int i = 0; i < W; ++i)
    {
      const int p = j * (W + 1) + i;
      faces.push_back({p, p + 1, p + W + 2, p + W + 1});
    }
  const int first = int(points.size());
  for (int j = 0; j <= 1; ++j)
    for (int i = 0; i <= 2; ++i) points.emplace_back(float(W + 2 + i), float(j), 0.f);
  faces.push_back({first, first + 1, first + 4, first + 3});
  faces.push_back({first + 1, first + 2, first + 5, first + 4});
  ObjectData level;
  Build(level, points, faces);
  SelectAll(level);
  SplitPlanarComponents(level);
  // no grid region split off (it would have copied points); the current selection is
  // the piece with its outline
  EXPECT_EQ(level.NPoints(), int(points.size()));
  EXPECT_EQ(FlaggedFaces(level.GetSelection()), (std::vector<int>{W * W, W * W + 1}));
  std::vector<int> selected;
  for (int p = 0; p < level.NPoints(); ++p)
    if (level.GetSelection().PointSelected(p)) selected.push_back(p);
  EXPECT_EQ(selected, (std::vector<int>{first, first + 1, first + 2, first + 3, first + 4, first + 5}));
}

TEST(SplitPlanarComponents, StripRefusedOnlyWhereItsOutlineReachesTheFoldedEdge)
{
  // First a flat 8 x 5 piece folded at its first edge onto a triangle (refused, each of
  // its seeds growing it whole), then a flat strip of quads whose left end folds onto a
  // triangle. The strip's outline walk starts at its point 0 and goes around it, the
  // folded edge last: a strip of 600 quads has its outline cut before that edge and
  // splits off; one of 150 does not.
  struct Case
  {
    int quads;
    bool split;
  };
  for (const Case c : {Case{150, false}, Case{600, true}})
  {
    std::vector<Vector3P> points;
    std::vector<std::vector<int>> faces;
    for (int j = 0; j <= 5; ++j)
      for (int i = 0; i <= 8; ++i) points.emplace_back(float(i), float(j), 10.f);
    for (int j = 0; j < 5; ++j)
      for (int i = 0; i < 8; ++i) faces.push_back({j * 9 + i, j * 9 + i + 1, j * 9 + i + 10, j * 9 + i + 9});
    points.emplace_back(0.5f, -1.f, 11.f);
    faces.push_back({1, 0, int(points.size()) - 1});
    const int L = c.quads, first = int(points.size());
    for (int j = 0; j <= 1; ++j)
      for (int i = 0; i <= L; ++i) points.emplace_back(float(i), float(j), 0.f);
    for (int i = 0; i < L; ++i) faces.push_back({first + i, first + i + 1, first + i + L + 2, first + i + L + 1});
    points.emplace_back(-1.f, 0.5f, 1.f);
    faces.push_back({first, first + L + 1, int(points.size()) - 1});
    ObjectData level;
    Build(level, points, faces);
    SelectAll(level);
    SplitPlanarComponents(level);
    // the strip's first quad has a copy of point first in its place once split off
    EXPECT_EQ(level.Face(41).vs[0].point != first, c.split) << L;
    EXPECT_EQ(level.NPoints() > int(points.size()), c.split) << L;
  }
}

TEST(ShadowLod, OpenPointsMergedBetweenAlikeAndOppositeFaces)
{
  struct Case
  {
    const char *name;
    std::vector<Vector3P> points;
    std::vector<std::vector<int>> faces;
    bool split;
    int points_after;
  };
  const Vector3P o(0, 0, 0), x(1, 0, 0), xy(1, 1, 0), y(0, 1, 0), z(0, 0, 1), near(1.005f, 0, 0);
  const Case cases[] = {
    // coplanar faces: the first pass
    {"two triangles apart", {o, x, y, x, xy, y}, {{0, 1, 2}, {3, 4, 5}}, false, 4},
    {"within the distance", {o, x, y, near, xy, y}, {{0, 1, 2}, {3, 4, 5}}, false, 4},
    // back to back: the second pass
    {"back to back", {o, x, y, o, x, y}, {{0, 1, 2}, {5, 4, 3}}, false, 3},
    // faces of other normals keep their points
    {"folded", {o, x, y, o, x, z}, {{0, 1, 2}, {4, 3, 5}}, false, 6},
    // split back to back sides are merged again by the second pass
    {"double-sided quad split", {o, x, xy, y}, {{0, 1, 2, 3}, {3, 2, 1, 0}}, true, 4},
    {"no faces", {o, x}, {}, true, 2},
  };
  for (const Case &c : cases)
  {
    ObjectData level;
    Build(level, c.points, c.faces);
    ShadowLod(level, c.split);
    EXPECT_EQ(level.NPoints(), c.points_after) << c.name;
    EXPECT_EQ(level.NFaces(), int(c.faces.size())) << c.name;
    EXPECT_EQ(NamedSelectionCount(level), 0) << c.name;
  }
}

/// A gently wavy grid of w x h cells whose faces share no point (each has its own four
/// on the corners of its neighbours' own), every third followed by a sliver triangle
/// with two corners 4 mm apart, every seventh with a face turned the other way on
/// points of its own over it; with a weighted named selection, hidden, locked and
/// flagged points, masses, two UV sets; with a face of two points when line. Cells of
/// the given size.
void SeamsLevel(ObjectData &level, int w, int h, bool line, float size)
{
  auto height = [&](int i, int j) { return size * (0.3f * std::sin(i * 0.15f) + 0.3f * std::cos(j * 0.15f)); };
  ObjUVSet *second = level.AppendUVSet(1);
  auto quad = [&](int i, int j, bool back) {
    const int c[4][2] = {{i, j}, {i + 1, j}, {i + 1, j + 1}, {i, j + 1}};
    int first = level.NPoints();
    for (const auto &k : c) AddPoints(level, {Vector3P(size * k[0], height(k[0], k[1]), size * k[1])});
    int f = back ? AddFace(level, {first + 3, first + 2, first + 1, first}) : AddFace(level, {first, first + 1, first + 2, first + 3});
    for (int v = 0; v < 4; ++v)
    {
      level.GetActiveUVSet()->Set(v, f, UVPair(float(i + (v == 1 || v == 2)) / float(w), float(j + (v >= 2)) / float(h)));
      second->Set(v, f, UVPair(float(v), float(i * h + j)));
    }
    return first;
  };
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i)
    {
      const int first = quad(i, j, false);
      if ((j * w + i) % 3 == 2)
      {
        const int tip = AddPoints(level, {Vector3P(size * i + 0.004f, height(i, j), size * j)});
        AddFace(level, {first, tip, first + 3});
      }
      if ((j * w + i) % 7 == 3) quad(i, j, true);
    }
  ASSERT_TRUE(level.SaveNamedSelection("grid"));
  NamedSelection *grid = level.GetNamedSelectionByName("grid");
  level.Mass().ResizeToOwner();
  for (int p = 0; p < level.NPoints(); ++p)
  {
    grid->SetPointWeightByte(p, 1 + p * 37 % 255);
    if (p % 3 == 0) level.GetHidden().SetPointWeightByte(p, 255);
    if (p % 5 == 0) level.GetLocked().SetPointWeightByte(p, 255);
    if (p % 17 == 0) level.Point(p).flags = 0x100;
    level.Mass()[p] = float(1 + p % 5);
  }
  for (int f = 0; f < level.NFaces(); f += 4) grid->SetFaceSelected(f);
  level.RecalcNormals();
  if (line) AddFace(level, {0, 1});
}

/// A half sphere of radius 1 in rings of quads, twice as many segments around as rings
/// up, closed by a fan of triangles at its pole and open at its rim.
void Hemisphere(ObjectData &level, int rings)
{
  const int segments = 2 * rings, first = level.NPoints();
  const float pi = std::acos(-1.f);
  for (int k = 0; k < rings; ++k)
    for (int s = 0; s < segments; ++s)
    {
      const float lat = 0.5f * pi * float(k) / float(rings), lon = 2 * pi * float(s) / float(segments);
      AddPoints(level, {Vector3P(std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat))});
    }
  const int pole = AddPoints(level, {Vector3P(0, 0, 1)});
  auto point = [&](int k, int s) { return first + k * segments + s % segments; };
  for (int k = 0; k < rings; ++k)
    for (int s = 0; s < segments; ++s)
      if (k + 1 < rings) AddFace(level, {point(k, s), point(k, s + 1), point(k + 1, s + 1), point(k + 1, s)});
      else AddFace(level, {point(k, s), point(k, s + 1), pole});
}

/// A flat disk of triangles around one centre point, in sectors of sector faces whose
/// rims have points of their own.
void Fan(ObjectData &level, int faces, int sector)
{
  const int centre = AddPoints(level, {Vector3P(0, 0, 0)});
  const float step = 2 * std::acos(-1.f) / float(faces);
  for (int first = 0; first < faces; first += sector)
  {
    const int last = std::min(faces, first + sector), rim = level.NPoints();
    for (int k = first; k <= last; ++k) AddPoints(level, {Vector3P(std::cos(k * step), std::sin(k * step), 0)});
    for (int k = 0; k < last - first; ++k) AddFace(level, {centre, rim + k + 1, rim + k});
  }
}

/// Pieces of random kinds, sizes, places and turns: flat plates of quads or triangles
/// (some double-sided, on the same points or on their own, some folded), boxes, and
/// clusters of triangles over a few lattice points (coincident points, faces with a
/// point twice, edges of three faces: only with clusters, as such a piece often makes a
/// region without an outline, which ends the split); a piece may reuse points of the one
/// before, except with flat, where every piece lies in one plane and faces one way. size scales the
/// plates.
void RandomPieces(ObjectData &level, std::mt19937 &random, int pieces, int size, bool flat, bool clusters = true)
{
  auto below = [&](int n) { return int(random() % unsigned(n)); };
  for (int piece = 0; piece < pieces; ++piece)
  {
    const Vector3P at(float(below(40)), flat ? 0.f : float(below(40)), float(below(40)));
    // one of a few turns: axes along the level's, or a quarter turn, or a slant
    const int turn = flat ? 2 : below(4);
    auto place = [&](float x, float y, float z) {
      const Vector3P local = turn == 0 ? Vector3P(x, z, y) : turn == 1 ? Vector3P(y, x, z)
                           : turn == 2 ? Vector3P(x, y, z) : Vector3P(x + 0.3f * y, y, z + 0.5f * x);
      return at + local;
    };
    const int kind = flat ? below(2) : below(clusters ? 5 : 4);
    if (kind <= 1)
    {
      // a plate of w x h cells, its points shared or not, split into triangles or not
      const int w = 1 + below(size), h = 1 + below(size), first = level.NPoints();
      const bool triangles = kind == 1, fold = !flat && below(4) == 0, back = !flat && below(4) == 0;
      for (int j = 0; j <= h; ++j)
        for (int i = 0; i <= w; ++i)
          AddPoints(level, {place(float(i), fold && i > w / 2 ? float(i - w / 2) * 0.5f : 0.f, float(j))});
      auto p = [&](int i, int j) { return first + j * (w + 1) + i; };
      for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
        {
          if (triangles)
          {
            AddFace(level, {p(i, j), p(i + 1, j), p(i + 1, j + 1)});
            AddFace(level, {p(i, j), p(i + 1, j + 1), p(i, j + 1)});
          }
          else AddFace(level, {p(i, j), p(i + 1, j), p(i + 1, j + 1), p(i, j + 1)});
          if (back) AddFace(level, {p(i, j + 1), p(i + 1, j + 1), p(i + 1, j), p(i, j)});
        }
    }
    else if (kind == 2) Cube(level, at);
    else
    {
      // triangles over a few lattice points, some of them at the same place
      const int first = level.NPoints(), count = 4 + below(5);
      for (int k = 0; k < count; ++k) AddPoints(level, {place(float(below(3)), float(below(2)), float(below(3)))});
      for (int k = 0, n = 2 + below(8); k < n; ++k)
      {
        const int a = first + below(count), b = first + below(count), c = first + below(count);
        if (below(6) == 0) AddFace(level, {a, b, a, c});
        else AddFace(level, {a, b, c});
      }
    }
    // glue: a triangle between the last points of this piece and the one before
    if (!flat && piece > 0 && below(3) == 0 && level.NPoints() >= 3)
      AddFace(level, {level.NPoints() - 1, level.NPoints() - 2, below(level.NPoints() - 2)});
  }
}

/// The routes of the split, from the level's current selection: the same level (the
/// pruned route with its bounds kept through detaches and set aside after each, the face
/// graph's crowded edges held as groups or written out).
void ExpectRoutesAgree(const ObjectData &level, const std::string &name)
{
  // (where the graph has no groups, both forms are one)
  const FaceGraphRoute lists = CrowdedLevels::Generator::Grouped(level) ? FaceGraphRoute::Plain : FaceGraphRoute::Grouped;
  ObjectData plain(level), pruned(level), setAside(level), listed(level);
  SplitPlanarComponents(plain, {.pruning = false, .graph = lists});
  SplitPlanarComponents(pruned, {.pruning = true});
  SplitPlanarComponents(setAside, {.pruning = true, .keptBounds = false});
  if (lists == FaceGraphRoute::Plain) SplitPlanarComponents(listed, {.pruning = true, .graph = lists});
  const std::string a = LevelBytes::Of(plain), b = LevelBytes::Of(pruned), c = LevelBytes::Of(setAside),
                    d = lists == FaceGraphRoute::Plain ? LevelBytes::Of(listed) : b;
  EXPECT_FALSE(a.empty()) << name;
  EXPECT_TRUE(a == b) << name << ": the routes differ from " << LevelBytes::FirstDifference(a, b);
  EXPECT_TRUE(a == c) << name << ": bounds set aside, from " << LevelBytes::FirstDifference(a, c);
  EXPECT_TRUE(a == d) << name << ": the graph written out, from " << LevelBytes::FirstDifference(a, d);
}

/// A level made by build, with everything selected, for both routes.
struct GeneratedLevel
{
  const char *name;
  void (*build)(ObjectData &level);
};

void ExpectRoutesAgree(std::initializer_list<GeneratedLevel> levels)
{
  for (const GeneratedLevel &c : levels)
  {
    ObjectData level;
    c.build(level);
    SelectAll(level);
    ExpectRoutesAgree(level, c.name);
  }
}

TEST(SplitPlanarComponents, PrunedRouteLeavesWhatThePlainRouteLeaves)
{
  ExpectRoutesAgree({
    {"half sphere", [](ObjectData &level) { Hemisphere(level, 12); }},
    {"fan", [](ObjectData &level) { Fan(level, 300, 100); }},
    {"seams", [](ObjectData &level) { SeamsLevel(level, 8, 6, false, 1); }},
    {"half sphere beside a double-sided plate",
     [](ObjectData &level) {
       Hemisphere(level, 6);
       std::mt19937 random(7);
       RandomPieces(level, random, 1, 6, false);
     }},
  });
  // random pieces, everything selected or some faces left out
  for (unsigned seed = 1; seed <= 150; ++seed)
  {
    std::mt19937 random(seed);
    ObjectData level;
    RandomPieces(level, random, 1 + int(random() % 8), 6, seed % 5 == 0);
    SelectAll(level);
    if (seed % 3 == 0)
      for (int f = 0; f < level.NFaces(); f += 3) level.GetSelection().SetFaceSelected(f, 0);
    ExpectRoutesAgree(level, "random pieces " + std::to_string(seed));
  }
}

// Levels crowded with copies, hinges and faces that repeat a point, whose face graphs
// have groups.
TEST(SplitPlanarComponents, RoutesAgreeOnCrowdedLevels)
{
  CrowdedLevels::Generator random(21);
  int detached = 0;
  for (int round = 0; round < 100; ++round)
  {
    ObjectData level;
    random.Make(level, 160, round % 2 == 0);
    ExpectRoutesAgree(level, "crowded level " + std::to_string(round));
    ObjectData split(level);
    SplitPlanarComponents(split);
    detached += split.NPoints() > level.NPoints();
  }
  EXPECT_GT(detached, 20);
}

TEST(SplitPlanarComponents, PrunedRouteLeavesWhatThePlainRouteLeavesOnMediumLevels)
{
  // levels where regions reach their limit of faces and the rules that pass over seeds
  // serve most of them
  ExpectRoutesAgree({
    {"half sphere", [](ObjectData &level) { Hemisphere(level, 32); }},
    {"fan", [](ObjectData &level) { Fan(level, 3000, 1000); }},
    {"seams", [](ObjectData &level) { SeamsLevel(level, 30, 24, false, 1); }},
    {"random pieces",
     [](ObjectData &level) {
       std::mt19937 random(11);
       RandomPieces(level, random, 50, 14, false, false);
     }},
    // the strip's first region is detached: its outline walk starts at the top row's
    // first point and is cut at the end of the bottom row, before the refused edge where
    // the region ends
    {"a strip longer than a region beside random pieces in its plane",
     [](ObjectData &level) {
       constexpr int L = 1100;
       for (int j = 1; j >= 0; --j)
         for (int i = 0; i <= L; ++i) AddPoints(level, {Vector3P(float(i), 0, float(j) - 5)});
       for (int i = 0; i < L; ++i) AddFace(level, {L + 1 + i, L + 2 + i, i + 1, i});
       std::mt19937 random(12);
       RandomPieces(level, random, 12, 10, true);
     }},
    // strips that detach regions beside closed boxes (whose seeds keep their bounds) and
    // random pieces, some sharing the strips' points: detaches that change no edge the
    // boxes' rules read and detaches that do
    {"gently sloping strips between closed boxes and random pieces",
     [](ObjectData &level) {
       std::mt19937 random(13);
       for (int strip = 0; strip < 2; ++strip)
       {
         Cube(level, Vector3P(float(strip) * 3, 30, 0));
         constexpr int L = 1200;
         const double turn = 2 * std::acos(-1.0) / 240;
         const int first = level.NPoints();
         for (int j = 1; j >= 0; --j)
           for (int i = 0; i <= L; ++i)
             AddPoints(level, {Vector3P(float(i), float(0.04 / turn * (1 - std::cos(turn * i))), float(j) + 3 * strip)});
         for (int i = 0; i < L; ++i) AddFace(level, {first + L + 1 + i, first + L + 2 + i, first + i + 1, first + i});
         RandomPieces(level, random, 6, 8, false, false);
       }
     }},
    // a strip on gently rolling ground (its normals within the tolerance of each other,
    // not all alike) that detaches regions again and again, and after it a closed box
    // whose faces stay bounded: the bounds are taken again after the strip's detaches
    {"a gently sloping strip of several regions before a closed box",
     [](ObjectData &level) {
       constexpr int L = 2600;
       const double turn = 2 * std::acos(-1.0) / 240;
       for (int j = 1; j >= 0; --j)
         for (int i = 0; i <= L; ++i)
           AddPoints(level, {Vector3P(float(i), float(0.04 / turn * (1 - std::cos(turn * i))), float(j) - 5)});
       for (int i = 0; i < L; ++i) AddFace(level, {L + 1 + i, L + 2 + i, i + 1, i});
       const int box = level.NPoints();
       for (int c = 0; c < 8; ++c) AddPoints(level, {Vector3P(float(c & 1), float(c >> 2 & 1) + 20, float(c >> 1 & 1))});
       static const int sides[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
       for (const auto &side : sides) AddFace(level, {box + side[0], box + side[1], box + side[2], box + side[3]});
     }},
    // flat ground of more than a region whose edge a hinge of coplanar triangles crowds
    // (each on its own point, either way, all facing up): the face graph has groups where
    // the seeds' pieces, distances and depths are taken
    {"flat ground with a hinge of coplanar triangles on one edge",
     [](ObjectData &level) {
       constexpr int W = 40, H = 30;
       for (int j = 0; j <= H; ++j)
         for (int i = 0; i <= W; ++i) AddPoints(level, {Vector3P(float(i), 0, float(j))});
       for (int j = 0; j < H; ++j)
         for (int i = 0; i < W; ++i)
           AddFace(level, {j * (W + 1) + i, (j + 1) * (W + 1) + i, (j + 1) * (W + 1) + i + 1, j * (W + 1) + i + 1});
       const int a = 15 * (W + 1) + 20, b = a + 1;
       for (int k = 0; k < 60; ++k)
       {
         const float side = k % 2 ? 1.f : -1.f;
         const int c = AddPoints(level, {Vector3P(20.5f + 0.01f * float(k), 0, 15 + side * (0.2f + 0.01f * float(k)))});
         if (k % 2) AddFace(level, {b, a, c});
         else AddFace(level, {a, b, c});
       }
     }},
  });
}

TEST(ShadowLod, GroupMergesLeaveWhatMergesOfTheWholeLevelLeave)
{
  struct Case
  {
    const char *name;
    int w, h;
    bool line, split;
    float size;
  };
  const Case cases[] = {
    {"seams", 24, 20, false, false, 1},
    {"seams, planar pieces split first", 12, 10, false, true, 1},
    // the faces are never settled: every merge is one of the whole level
    {"a face of two points", 12, 10, true, false, 1},
    // the level's extent cuts the merge distance
    {"a level smaller than the merge distance", 12, 10, false, false, 0.0001f},
  };
  for (const Case &c : cases)
  {
    ObjectData eachGroup, byGroup;
    SeamsLevel(eachGroup, c.w, c.h, c.line, c.size);
    SeamsLevel(byGroup, c.w, c.h, c.line, c.size);
    const int faces = byGroup.NFaces(), points = byGroup.NPoints();
    ShadowLod(eachGroup, c.split, {.groupMerges = false, .weld = {.revisit = false}});
    ShadowLod(byGroup, c.split, {});
    EXPECT_LT(byGroup.NFaces(), faces) << c.name; // slivers collapsed
    EXPECT_LT(byGroup.NPoints(), points) << c.name;
    const std::string a = LevelBytes::Of(byGroup), b = LevelBytes::Of(eachGroup);
    EXPECT_FALSE(a.empty()) << c.name;
    EXPECT_TRUE(a == b) << c.name << ": they differ from " << LevelBytes::FirstDifference(a, b);
  }
}

TEST(ShadowLod, EveryEdgeSharpAndTheOpenPointsSelected)
{
  ObjectData level;
  AddPoints(level, {Vector3P(0, 0, 0), Vector3P(1, 0, 0), Vector3P(0, 1, 0), Vector3P(5, 5, 5)});
  AddFace(level, {0, 1, 2});
  ShadowLod(level, false);
  EXPECT_EQ(level.NSharpEdges(), 3);
  EXPECT_EQ(SelectedPoints(level), (std::vector<int>{0, 1, 2}));
}

} // namespace
