// The convex hull of components: the hull of every component, and the hull's cases (flat
// pieces, lines, copies, the thinning, flat quads, the check of one shell) held to what a
// hull owes its points (common/HullChecks.hpp).

#include "GeomFixtures.hpp"
#include "common/MessageCapture.hpp"
#include "modellib/LevelBlock.hpp"
#include "modellib/tools/GeometryHelpers.hpp"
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

TEST(Topology, HullOfACubesCornersWithAnInteriorPoint)
{
  ObjectData level;
  for (int k = 0; k < 8; ++k) AddPoints(level, {Vector3P(k & 1 ? 1.f : -1.f, k & 2 ? 1.f : -1.f, k & 4 ? 1.f : -1.f)});
  AddPoints(level, {Vector3P(0.2f, 0.1f, -0.3f)});
  SelectAll(level);
  {
    MessageCapture messages;
    ComponentConvexHull(level);
    EXPECT_TRUE(messages.lines.empty());
  }
  EXPECT_EQ(level.NPoints(), 8); // the interior point is gone
  ASSERT_EQ(level.NFaces(), 6);
  EXPECT_EQ(FaceCount(level, 4), 6);
  CheckClosed(level);
  EXPECT_TRUE(SelectedPoints(level).empty());
  // the hull's faces face inwards: every corner passes every face's plane
  CheckConvexComponents(level);
  EXPECT_TRUE(SelectedPoints(level).empty());
  EXPECT_EQ(CreateComponents(level, nullptr), 1);
}

// The whole level as text: points, then faces with their vertex order and selection.
std::string LevelText(const ObjectData &level)
{
  std::string s;
  for (int i = 0; i < level.NPoints(); ++i)
  {
    const Vector3P p = level.Point(i).Position();
    s += std::to_string(p.X()) + "," + std::to_string(p.Y()) + "," + std::to_string(p.Z()) + ";";
  }
  for (int f = 0; f < level.NFaces(); ++f)
  {
    s += "\n" + std::to_string(level.GetSelection().FaceSelected(f)) + ":";
    for (int k = 0; k < level.Face(f).n; ++k) s += " " + std::to_string(level.Face(f).vs[k].point);
  }
  return s;
}

TEST(Topology, EveryComponentBecomesItsHull)
{
  ObjectData level;
  Cube(level);
  Cube(level, Vector3P(5, 0, 0));
  level.Point(7).SetPosition(Vector3P(0.2f, 0.2f, 0.2f)); // a dent in the first cube
  AddFace(level, {0, 7, 1});                                // keeps the dent connected
  ComponentsConvexHull(level);
  EXPECT_EQ(level.NPoints(), 15); // the dent point lies inside the hull of the others
  CheckConvexComponents(level);
  EXPECT_TRUE(SelectedPoints(level).empty());
  EXPECT_GE(level.FindNamedSelection("Component02"), 0);
}

// A level of eight pieces whose points interleave (each cube's points spread over the
// point list) and that carries every table a deletion renumbers: a named selection of
// its own, hidden and locked points, masses, an animation phase, sharp edges, two UV
// sets; some cubes dented, one face of no vertex (a face of every component).
ObjectData PiecesWithTables()
{
  ObjectData level;
  for (int k = 0; k < 8; ++k)
  {
    const int first = Cube(level, Vector3P(4.0f * k, float(k % 3), 0));
    if (k % 2 == 0) level.Point(first + 7).SetPosition(Vector3P(4.0f * k + 0.2f, k % 3 + 0.2f, 0.2f));
  }
  const int np = level.NPoints();
  std::vector<int> map(static_cast<size_t>(np));
  for (int i = 0; i < np; ++i) map[size_t(i)] = (i % 8) * (np / 8) + i / 8; // cube k's corner c lands at c * 8 + k
  level.PermutePoints(map.data(), np);
  level.NewFace(); // n = 0
  level.GetHidden().Validate();
  level.GetLocked().Validate();
  Selection own(&level);
  own.Validate();
  for (int i = 0; i < np; ++i)
  {
    if (i % 3 == 0) own.Weights()[i] = uint8_t(40 + i);
    if (i % 5 == 0) level.GetHidden().Weights()[i] = 255;
    if (i % 7 == 0) level.GetLocked().Weights()[i] = 255;
  }
  for (int f = 0; f < level.NFaces(); f += 4) own.FaceFlagArray()[f] = 1;
  level.SaveNamedSelection("own", &own);
  level.Mass().ResizeToOwner();
  AnimationPhase phase(&level);
  phase.ResizeToOwner();
  for (int i = 0; i < np; ++i)
  {
    level.Mass()[i] = 1.0f + float(i);
    phase[i] = level.Point(i).Position() * 2.0f;
  }
  phase.SetTime(0.5f);
  level.AddAnimation(phase);
  for (int f = 0; f < level.NFaces(); f += 3)
    if (level.Face(f).n >= 2) level.AddSharpEdge(level.Face(f).vs[0].point, level.Face(f).vs[1].point);
  for (int id : {0, 1})
  {
    ObjUVSet *set = level.GetUVSet(id) ? level.GetUVSet(id) : level.AddUVSet(id);
    for (int f = 0; f < level.NFaces(); ++f)
      for (int j = 0; j < level.Face(f).n; ++j) set->Set(j, f, UVPair{0.25f * float(j + id), 0.125f * float(f % 8)});
  }
  return level;
}

std::string BlockBytes(ObjectData &level)
{
  std::ostringstream out(std::ios::binary);
  SaveLevelBlock(level, out, LevelBlockWriteMass);
  return out.str();
}

// Each component's hull, made as the tool did with a named selection per component
// (each loaded in turn, its faces deleted, its hull built), leaves the same bytes as
// ComponentsConvexHull, which deletes every component's faces first and the points the
// hulls leave out last.
TEST(Topology, ComponentHullsLeaveWhatHullsOfTheirNamedSelectionsLeave)
{
  ObjectData fast = PiecesWithTables(), reference = PiecesWithTables();
  ComponentsConvexHull(fast);
  CreateComponents(reference, nullptr);
  char name[32];
  for (int n = 1;; ++n)
  {
    std::snprintf(name, sizeof name, "Component%02d", n);
    if (!reference.UseNamedSelection(name)) break;
    reference.DeleteSelectedFaces();
    ComponentConvexHull(reference);
  }
  CreateComponents(reference, nullptr);
  reference.ClearSelection();
  EXPECT_GE(reference.FindNamedSelection("Component08"), 0);
  EXPECT_LT(reference.NPoints(), 64); // the dents went
  EXPECT_EQ(BlockBytes(fast), BlockBytes(reference));
  EXPECT_EQ(LevelText(fast), LevelText(reference));
}

TEST(Topology, HullsOfLinesAndFlatSets)
{
  ObjectData line;
  AddPoints(line, {Vector3P(0, 0, 0), Vector3P(1, 0, 0), Vector3P(2, 0, 0), Vector3P(1.5f, 0.0004f, 0)});
  SelectAll(line);
  ComponentConvexHull(line);
  EXPECT_EQ(line.NPoints(), 2); // within the tolerance of a line: its ends, no face
  EXPECT_EQ(line.NFaces(), 0);
  EXPECT_EQ(line.Point(1).Position().X(), 2);

  // Points in one plane: their outline, fanned on both sides (a 16-gon and a point
  // inside: 16 corners, 14 triangles a side, joined into quads where flat).
  ObjectData flat;
  for (int i = 0; i < 16; ++i)
    AddPoints(flat, {Vector3P(std::cos(float(i) * 0.3927f) * 5, std::sin(float(i) * 0.3927f) * 5, 0)});
  AddPoints(flat, {Vector3P(0.3f, 0.7f, 0)});
  SelectAll(flat);
  ComponentConvexHull(flat);
  EXPECT_EQ(flat.NPoints(), 16);
  EXPECT_EQ(FaceCount(flat, 4) * 2 + FaceCount(flat, 3), 28);
}

} // namespace
