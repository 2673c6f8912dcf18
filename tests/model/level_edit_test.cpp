/*
 * Checks the edits that add, remove or renumber points and faces of a level, and that what is
 * indexed by them follows: masses, animation phases, sharp edges, UV sets and the current, hidden,
 * locked and named selections. Many tests start from the level of BuildFan, whose masses, phases
 * and UVs hold the original index, so a value found after an edit tells which point or face it
 * came from. The one-pass, moving and listed variants run beside their plain counterparts on
 * levels prepared alike, and the results are compared. The rest covers the sharp edge list, named
 * selection slots, flood selection over linked points and who owns a selection.
 */
#include "modellib/CEdges.hpp"
#include "modellib/ObjectData.hpp"
#include "modellib/PointFaces.hpp"
#include "tests/common/MessageCapture.hpp"
#include "tests/common/ModelDump.hpp"
#include "tests/model/ModelFixtures.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

using namespace KorvaneLib;
using namespace ModelFixtures;

// Lists the edges in stored order, each followed by a space. Expected strings therefore end in a
// space, and they check the sorting of the list along with its content.
std::string Edges(const ObjectData &level)
{
  std::string s;
  for (const SharpEdge &e : level.SharpEdges()) s += std::to_string(e.first) + "-" + std::to_string(e.second) + " ";
  return s;
}

// Five points in a row; faces (0 1 2) (1 2 3) (2 3 4) (0 1 3 4) (4 3 0); point 2 is
// shared by the first three. Each point has mass i and phase position x = 10 i; the face
// UVs hold u = the face index.
void BuildFan(ObjectData &level)
{
  AddPoints(level, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}});
  AddFace(level, {0, 1, 2});
  AddFace(level, {1, 2, 3});
  AddFace(level, {2, 3, 4});
  AddFace(level, {0, 1, 3, 4});
  AddFace(level, {4, 3, 0});
  for (int f = 0; f < level.NFaces(); ++f) level.GetUVSet(0)->Set(0, f, {float(f), 0});
  // The mass list has to be brought to the number of points before it is written by index; the
  // same goes for the phase below.
  level.Mass().ResizeToOwner();
  for (int i = 0; i < 5; ++i) level.Mass()[i] = float(i);
  AnimationPhase phase(&level);
  phase.ResizeToOwner();
  // Phase positions are ten times the point positions, so a test can tell whether a value came
  // from a phase or from the points: 30 is point 3 in the phase, 3 is point 3 itself.
  for (int i = 0; i < 5; ++i) phase[i] = Vector3P(10.0f * i, 0, 0);
  level.AddAnimation(phase);
  level.AddSharpEdge(1, 2);
  level.AddSharpEdge(3, 4);
  // Added last but stored first: the list is kept sorted and reads 0-4, 1-2, 3-4.
  level.AddSharpEdge(0, 4);
}

std::vector<float> Masses(const ObjectData &level)
{
  return std::vector<float>(level.Mass().Values().begin(), level.Mass().Values().end());
}

TEST(LevelEdit, DeletingASharedPointRemovesItsFacesAndRenumbers)
{
  ObjectData level;
  BuildFan(level);
  level.GetHidden().SetPointWeightByte(3, 255);
  level.GetHidden().SetFaceSelected(3);
  level.SaveNamedSelection("all", nullptr);
  level.GetLocked().SelectAll();
  level.DeletePoint(2);
  ASSERT_EQ(level.NFaces(), 2);
  // The quad (0 1 3 4) loses no vertex; its indices above 2 drop by one. The edges 3-4 and 0-4
  // become 2-3 and 0-3 in the same way.
  EXPECT_EQ(FacePoints(level, 0), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(FacePoints(level, 1), (std::vector<int>{3, 2, 0}));
  EXPECT_EQ(Edges(level), "0-3 2-3 "); // 1-2 touched the point
  EXPECT_EQ(Masses(level), (std::vector<float>{0, 1, 3, 4}));
  EXPECT_EQ((*level.GetAnimation(0))[2].X(), 30.0f);
  EXPECT_EQ(level.GetAnimation(0)->Size(), 4);
  // The weight set on point 3 and the flag set on face 3 move with them, to point 2 and face 0.
  EXPECT_EQ(Weights(level.GetHidden()), (std::vector<int>{0, 0, 255, 0}));
  EXPECT_EQ(Flags(level.GetHidden()), (std::vector<int>{1, 0}));
  EXPECT_EQ(level.GetNamedSelection(0)->Weights().Size(), 4);
  EXPECT_EQ(Flags(level.GetLocked()), (std::vector<int>{1, 1}));
  EXPECT_EQ(level.GetUVSet(0)->Get(0, 1).u, 4.0f); // face 4 is now face 1
  // Coordinates are held in four slots for each face, triangles included, so two faces make 8.
  EXPECT_EQ(level.GetUVSet(0)->Coords().Size(), 8);
}

TEST(LevelEdit, DeletionsOutsideTheArraysReportAndChangeNothing)
{
  // 5 is the first index past the end, as the fan has five points and five faces; one list of
  // indices therefore serves both kinds of deletion.
  for (int index : {-1, 5, 1000})
    for (bool point : {true, false})
    {
      ObjectData level;
      BuildFan(level);
      // The capture starts after the fan is built, so the one line expected below can come from
      // the deletion alone.
      MessageCapture capture;
      if (point) level.DeletePoint(index);
      else level.DeleteFace(index);
      ASSERT_EQ(capture.lines.size(), 1u) << index;
      EXPECT_EQ(capture.lines[0].kind, "failure");
      EXPECT_EQ(capture.lines[0].text, std::string(ArraySourceName) + "(844) : Array index out of range");
      EXPECT_EQ(level.NPoints(), 5);
      EXPECT_EQ(level.NFaces(), 5);
      EXPECT_EQ(FacePoints(level, 4), (std::vector<int>{4, 3, 0}));
      EXPECT_EQ(Edges(level), "0-4 1-2 3-4 ");
      EXPECT_EQ(level.Mass().Size(), 5);
      EXPECT_EQ(level.GetUVSet(0)->Get(0, 4).u, 4.0f);
    }
}

// Everything DeletePoint changes, as one text.
std::string State(const ObjectData &level)
{
  std::string s = "edges " + Edges(level) + "\nfaces";
  for (int f = 0; f < level.NFaces(); ++f)
  {
    for (int p : FacePoints(level, f)) s += " " + std::to_string(p);
    s += " uv " + std::to_string(level.GetUVSet(0)->Get(0, f).u) + ",";
  }
  s += "\nuv count " + std::to_string(level.GetUVSet(0)->Coords().Size()) + "\npoints";
  for (int i = 0; i < level.NPoints(); ++i) s += " " + std::to_string(level.Point(i).x);
  s += "\nmasses";
  for (float m : Masses(level)) s += " " + std::to_string(m);
  for (int k = 0; k < level.NAnimations(); ++k)
  {
    s += "\nphase";
    for (const Vector3P &v : level.GetAnimation(k)->Values()) s += " " + std::to_string(v.X());
  }
  // Writes the point weights, a slash and then the face flags, so that a weight cannot be taken
  // for a flag when two texts are compared.
  auto selection = [&](const char *name, const Selection &sel) {
    s += std::string("\n") + name;
    for (int w : Weights(sel)) s += " " + std::to_string(w);
    s += " /";
    for (int f : Flags(sel)) s += " " + std::to_string(f);
  };
  selection("current", level.GetSelection());
  selection("hidden", level.GetHidden());
  selection("locked", level.GetLocked());
  // Slot 0 must hold a named selection by now; ExpectOnePassMatchesEach saves "some" there before
  // it calls this.
  selection("named", *level.GetNamedSelection(0));
  return s + "\ndirty " + std::to_string(level.IsDirty());
}

// Builds two fans, prepares both alike, runs the one-pass deletion of the list on one and
// the single deletion of each entry, from the highest down, on the other: the same state
// and the same messages.
template <class Prepare, class OnePass, class Single>
void ExpectOnePassMatchesEach(const std::vector<int> &list, const std::string &name, Prepare prepare,
                              OnePass onePass, Single single)
{
  ObjectData one, each;
  for (ObjectData *level : {&one, &each})
  {
    // prepare runs after the fan is complete, so it can damage or shorten what BuildFan filled in.
    BuildFan(*level);
    prepare(*level);
    level->GetHidden().SetPointWeightByte(3, 255);
    level->GetHidden().SetFaceSelected(3);
    level->GetSelection().SetPointWeightByte(4, 9);
    level->GetSelection().SetFaceSelected(1);
    level->SaveNamedSelection("some", &level->GetHidden());
    level->GetLocked().SelectAll();
    // Reset last, because the preparation changes the level too; the flag in the compared text
    // then tells what the deletion itself did, also for an empty list.
    level->SetDirty(false);
  }
  MessageCapture oneCapture;
  onePass(one, list);
  // The first run's messages are copied out before the second capture begins, since both captures
  // live until the function ends.
  std::vector<std::string> oneLines;
  for (const auto &line : oneCapture.lines) oneLines.push_back(line.text);
  MessageCapture eachCapture;
  std::vector<int> order(list);
  // From the highest down, a deletion does not move the entries still to come: for {0, 4}, point 4
  // goes first and 0 keeps its number. With {2, 2} the second deletion takes the former point 3,
  // which has moved down to 2.
  std::sort(order.rbegin(), order.rend());
  for (int a : order) single(each, a);
  std::vector<std::string> eachLines;
  for (const auto &line : eachCapture.lines) eachLines.push_back(line.text);
  EXPECT_EQ(State(one), State(each)) << name;
  EXPECT_EQ(oneLines, eachLines) << name;
}

TEST(LevelEdit, DeletingPointsInOnePassMatchesDeletingEachFromTheHighest)
{
  const std::vector<std::vector<int>> lists = {
    {}, {2}, {0, 4}, {4, 0}, {1, 3}, {0, 1, 2, 3, 4}, {3},
    {2, 2}, {1, 7}, {-1, 3}, // not each point once: DeletePoint on each in turn
  };
  for (bool shortMass : {false, true})
    for (const std::vector<int> &list : lists)
      ExpectOnePassMatchesEach(
        list, ::testing::PrintToString(list) + (shortMass ? " short mass" : ""),
        [&](ObjectData &level) {
          // Two masses for five points: points 2 to 4 have none, and both ways of deleting must
          // treat the short list alike.
          if (shortMass) level.Mass().Resize(2);
        },
        [](ObjectData &level, const std::vector<int> &points) { level.DeletePoints(points); },
        [](ObjectData &level, int a) { level.DeletePoint(a); });
}

TEST(LevelEdit, DeletingFacesInOnePassMatchesDeletingEachFromTheHighest)
{
  const std::vector<std::vector<int>> lists = {
    {}, {4}, {0}, {0, 3}, {3, 0}, {1, 2, 4}, {0, 1, 2, 3, 4},
    {2, 2}, {1, 5}, {-1, 3}, // not each face once: DeleteFace on each in turn
  };
  for (const std::vector<int> &list : lists)
    ExpectOnePassMatchesEach(
      list, ::testing::PrintToString(list), [](ObjectData &) {},
      [](ObjectData &level, const std::vector<int> &faces) { level.DeleteFaces(faces); },
      [](ObjectData &level, int f) { level.DeleteFace(f); });
}

TEST(LevelEdit, DeleteSelectedKeepsTheOrderOfTheRest)
{
  ObjectData level;
  BuildFan(level);
  level.GetLocked().SetPointWeightByte(4, 255);
  Selection &sel = level.GetSelection();
  sel.SetPointWeightByte(1, 255); // used by faces 0, 1 and the quad 3
  EXPECT_TRUE(level.DeleteSelected());
  EXPECT_EQ(level.NPoints(), 4);
  // Faces 0, 1 and 3 use point 1 and go with it, though none of them was selected. Faces 2 and 4
  // stay in that order, with their indices above 1 lowered by one.
  ASSERT_EQ(level.NFaces(), 2);
  EXPECT_EQ(FacePoints(level, 0), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(FacePoints(level, 1), (std::vector<int>{3, 2, 0}));
  EXPECT_EQ(level.GetUVSet(0)->Get(0, 0).u, 2.0f);
  EXPECT_EQ(Masses(level), (std::vector<float>{0, 2, 3, 4}));
  EXPECT_EQ((*level.GetAnimation(0))[1].X(), 20.0f);
  // Edge 1-2 is lost with its point; 3-4 and 0-4 are renumbered to 2-3 and 0-3 and sorted again.
  EXPECT_EQ(Edges(level), "0-3 2-3 ");
  EXPECT_EQ(Weights(level.GetLocked()), (std::vector<int>{0, 0, 0, 255}));
  EXPECT_TRUE(level.GetSelection().IsEmpty());
  EXPECT_TRUE(level.IsDirty());

  // faces only: the points stay
  Selection faces(&level);
  faces.SelectAll();
  // Takes face 0 out of the full selection, which leaves face 1 to be deleted. All points are
  // still selected here, but DeleteSelectedFaces must not act on them.
  faces.FaceFlagArray()[0] = 0;
  EXPECT_TRUE(level.DeleteSelectedFaces(&faces));
  EXPECT_EQ(level.NPoints(), 4);
  EXPECT_EQ(level.NFaces(), 1);
  EXPECT_EQ(FacePoints(level, 0), (std::vector<int>{1, 2, 3}));
}

TEST(LevelEdit, DeleteSelectedRenumbersANamedSelectionItUses)
{
  ObjectData level;
  BuildFan(level);
  Selection s(&level);
  s.SetPointWeightByte(0, 255);
  // A partial weight counts as selected for the deletion: point 4 goes with 128 just as point 0
  // does with 255, which leaves three points.
  s.SetPointWeightByte(4, 128);
  level.SaveNamedSelection("gone", &s);
  level.SaveNamedSelection("other", &s);
  level.GetSelection().SetPointWeightByte(3, 77);
  // The selection that names the points belongs to the level and is itself shortened by the
  // deletion, so the result must not depend on reading it after it has changed.
  level.DeleteSelected(level.GetNamedSelectionByName("gone"));
  EXPECT_EQ(level.NPoints(), 3);
  // Face 1, (1 2 3), is the only one without point 0 or 4; with point 0 gone it becomes (0 1 2).
  EXPECT_EQ(FacePoints(level, 0), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(level.GetNamedSelectionByName("gone")->Weights().Size(), 3);
  EXPECT_EQ(Weights(level.GetSelection()), (std::vector<int>{0, 0, 77})); // renumbered, not cleared
}

TEST(LevelEdit, NamedSelectionSlots)
{
  ObjectData level;
  level.ReservePoints(1);
  EXPECT_TRUE(level.SaveNamedSelection("a"));
  level.GetSelection().SetPointWeightByte(0, 255);
  EXPECT_FALSE(level.SaveNamedSelection("a")); // replaced
  EXPECT_EQ(level.GetNamedSelectionByName("a")->PointWeight(0), 255);
  EXPECT_EQ(level.FindNamedSelection("A"), -1); // names keep their case
  // "a" holds slot 0, so the name made from i lands in slot i and the last one fills the table.
  // That is why deleting "7" below frees slot 7.
  for (int i = 1; i < MaxNamedSelections; ++i) ASSERT_TRUE(level.SaveNamedSelection(std::to_string(i).c_str()));
  // False has two meanings: on line of the second "a" a selection was replaced, here nothing was
  // saved. The search that follows tells them apart.
  EXPECT_FALSE(level.SaveNamedSelection("full"));
  EXPECT_EQ(level.FindNamedSelection("full"), -1);
  level.ClearSelection();
  EXPECT_TRUE(level.UseNamedSelection("a"));
  EXPECT_EQ(level.GetSelection().PointWeight(0), 255);
  EXPECT_FALSE(level.UseNamedSelection("none"));
  EXPECT_TRUE(level.DeleteNamedSelection("7"));
  EXPECT_FALSE(level.DeleteNamedSelection("7"));
  EXPECT_TRUE(level.SaveNamedSelection("full")); // the freed slot
  EXPECT_EQ(level.FindNamedSelection("full"), 7);

  Selection half(&level);
  half.SetPointWeightByte(0, 100);
  // Mode 2 subtracts the weights, 255 - 100 = 155; mode 1 adds them, 155 + 100 = 255; mode 0
  // replaces the selection, giving 100.
  level.UseSelection(2, half);
  EXPECT_EQ(level.GetSelection().PointWeight(0), 155);
  level.UseSelection(1, half);
  EXPECT_EQ(level.GetSelection().PointWeight(0), 255);
  level.UseSelection(0, half);
  EXPECT_EQ(level.GetSelection().PointWeight(0), 100);
}

TEST(LevelEdit, MergeRenamesNumberedSelections)
{
  struct Case
  {
    const char *incoming;
    const char *held; // a selection this level holds already (non-empty), or null
    const char *result;
  };
  // A whole number after the last dot is written with at least three characters, the sign
  // included: 1 becomes 001 and -1 becomes -01, while 1234 stays. If that name is held already,
  // the next number is taken, box.002 after box.001. Names without such a number, or with one too
  // large, stay as they are.
  const Case cases[] = {
    {"box.1", nullptr, "box.001"}, {"box.1", "box.001", "box.002"}, {"part.1a", nullptr, "part.1a"},
    {"a.b.12", nullptr, "a.b.012"}, {"box.1234", nullptr, "box.1234"}, {"box.", nullptr, "box."},
    {"box.-1", nullptr, "box.-01"}, {"box. 7", nullptr, "box.007"}, {"box.99999999999", nullptr, "box.99999999999"},
    {"nodot", "nodot", "nodot"},
  };
  for (const Case &c : cases)
  {
    ObjectData level, other;
    level.ReservePoints(1);
    other.ReservePoints(1);
    AddFace(other, {0});
    if (c.held)
    {
      level.GetSelection().SetPointWeightByte(0, 255);
      level.SaveNamedSelection(c.held);
    }
    Selection s(&other);
    s.SetPointWeightByte(0, 200);
    other.SaveNamedSelection(c.incoming, &s);
    EXPECT_TRUE(level.Merge(other));
    int slot = level.FindNamedSelection(c.result);
    ASSERT_GE(slot, 0) << c.incoming;
    const NamedSelection *merged = level.GetNamedSelection(slot);
    EXPECT_EQ(merged->PointWeight(1), 200) << c.incoming; // the new point
    // 255 is expected only where the result has the very name held before, as with "nodot": the
    // two selections are then joined. For box.002 the held box.001 stays separate, so the old
    // point has weight 0.
    EXPECT_EQ(merged->PointWeight(0), c.held && std::string(c.held) == c.result ? 255 : 0) << c.incoming;
  }
}

TEST(LevelEdit, MergeAppendsEverything)
{
  ObjectData level, other;
  BuildFan(level);
  // Gives the receiving level one normal, so that the appended normals are shifted: index 1 in the
  // other level's face must become 2.
  level.NewNormal();
  BuildFan(other);
  other.AddNormal(Vector3P(1, 0, 0));
  other.AddNormal(Vector3P(0, 0, 1));
  other.Face(1).vs[0].normal = 1;
  other.AddUVSet(3)->Set(2, 1, {0.5f, 0.5f});
  other.SetNamedProperty("class", "house");
  level.UseAnimation(0);
  EXPECT_TRUE(level.Merge(other, "merged"));
  EXPECT_EQ(level.NPoints(), 10);
  EXPECT_EQ(level.NFaces(), 10);
  EXPECT_EQ(level.NNormals(), 3);
  EXPECT_EQ(FacePoints(level, 6), (std::vector<int>{6, 7, 8}));
  EXPECT_EQ(level.Face(6).vs[0].normal, 2);
  EXPECT_EQ(level.GetUVSet(0)->Get(0, 6).u, 1.0f);
  ASSERT_NE(level.GetUVSet(3), nullptr);
  // Set 3 exists in the other level alone. The merge has to make it here and put the value of the
  // other's face 1 at face 5 + 1 = 6.
  EXPECT_EQ(level.GetUVSet(3)->Get(2, 6).u, 0.5f);
  EXPECT_EQ(Masses(level)[9], 4.0f);
  EXPECT_EQ((*level.GetAnimation(0))[9].X(), 4.0f); // the other's points, not its phases
  EXPECT_EQ(Edges(level), "0-4 1-2 3-4 5-9 6-7 8-9 "); // appended with +5
  EXPECT_STREQ(level.GetNamedProperty("class"), "house");
  const NamedSelection *merged = level.GetNamedSelectionByName("merged");
  ASSERT_NE(merged, nullptr);
  // The name given to Merge selects exactly what was added, points 5 to 9 and faces 5 to 9.
  EXPECT_EQ(merged->NPoints(), 5);
  EXPECT_EQ(merged->PointWeight(5), 255);
  EXPECT_EQ(merged->NFaces(), 5);
  EXPECT_TRUE(merged->FaceSelected(9));
  EXPECT_EQ(level.GetSelection().NPoints(), 5);
  EXPECT_TRUE(level.IsDirty());

  ObjectData self;
  BuildFan(self);
  // The source grows while it is being read here, so the merge has to work with the counts from
  // before it started. The last face (4 3 0) comes out as (9 8 5).
  EXPECT_TRUE(self.Merge(self)); // a level merged into itself doubles
  EXPECT_EQ(self.NPoints(), 10);
  EXPECT_EQ(FacePoints(self, 9), (std::vector<int>{9, 8, 5}));
}

// A fan as a merge or a move takes it: named selections (numbered, empty), a property,
// coordinates in the slot of a triangle's unused fourth vertex, with a second UV set
// when asked.
void BuildIncoming(ObjectData &level, bool secondSet)
{
  BuildFan(level);
  level.AddNormal(Vector3P(1, 0, 0));
  level.GetUVSet(0)->Set(3, 0, {9, 9});
  level.GetSelection().SetPointWeightByte(1, 200);
  level.GetSelection().SetFaceSelected(0);
  level.SaveNamedSelection("part.2");
  // Clearing between the two saves is what makes "empty" hold nothing, while "part.2" keeps point
  // 1 and face 0.
  level.ClearSelection();
  level.SaveNamedSelection("empty");
  level.SetNamedProperty("class", "house");
  if (secondSet) level.AddUVSet(4)->Set(1, 2, {0.5f, 0.5f});
}

// The level with its raw UV arrays and dirty flag.
std::string Raw(const ObjectData &level)
{
  std::string s = ModelDump::Level(level) + "dirty " + std::to_string(level.IsDirty());
  // The arrays are written out whole, so the pair in a triangle's unused fourth slot is compared
  // as well.
  for (int u = 0; u < level.NUVSets(); ++u)
  {
    s += "\nuv";
    for (const UVPair &p : level.GetUVSetAt(u)->Coords()) s += " " + ModelDump::Num(p.u) + "," + ModelDump::Num(p.v);
  }
  return s;
}

// A merge of a level that is dropped afterwards takes its tables when it can (one UV
// set, into an empty level) and leaves what the copying merge leaves.
TEST(LevelEdit, MergeOfALevelDroppedAfterwardsGivesWhatTheCopyingMergeGives)
{
  for (bool secondSet : {false, true})
  {
    ObjectData copied, taken, source, dropped;
    BuildIncoming(source, secondSet);
    BuildIncoming(dropped, secondSet);
    EXPECT_TRUE(copied.Merge(source, "merged"));
    EXPECT_TRUE(taken.Merge(std::move(dropped), "merged"));
    EXPECT_EQ(Raw(taken), Raw(copied)) << secondSet;
    EXPECT_EQ(dropped.NPoints(), secondSet ? 5 : 0); // with two sets it was copied
    // A second merge into the level, no longer empty, copies.
    ObjectData again;
    BuildIncoming(again, secondSet);
    // The level now holds the selections of the first merge, so this round also puts the renaming
    // of numbered names through both ways of merging.
    EXPECT_TRUE(copied.Merge(source));
    EXPECT_TRUE(taken.Merge(std::move(again)));
    EXPECT_EQ(Raw(taken), Raw(copied)) << secondSet;
  }
}

TEST(LevelEdit, MoveFromGivesWhatCopyFromGives)
{
  for (bool secondSet : {false, true})
  {
    ObjectData copied, moved, source, dropped;
    BuildIncoming(source, secondSet);
    BuildIncoming(dropped, secondSet);
    // Both levels hold a property beforehand, so copying and moving must also agree on what
    // happens to existing content.
    copied.SetNamedProperty("kept", "yes");
    moved.SetNamedProperty("kept", "yes");
    copied.CopyFrom(source);
    moved.MoveFrom(dropped);
    EXPECT_EQ(Raw(moved), Raw(copied)) << secondSet;
    // The source is left an empty level.
    ObjectData empty;
    // The comparison with a new level includes the UV sets and the dirty flag, not just the number
    // of points.
    EXPECT_EQ(Raw(dropped), Raw(empty));
  }
}

TEST(LevelEdit, DetachSelectedFaces)
{
  ObjectData level;
  BuildFan(level);
  level.SaveNamedSelection("named");
  level.GetNamedSelectionByName("named")->SetPointWeightByte(2, 99);
  level.GetSelection().SetFaceSelected(0);
  // Only selected points are copied. Point 1 is not selected, so face 0 goes on sharing it with
  // faces 1 and 3 after the detaching.
  level.GetSelection().SetPointWeightByte(2, 255);
  level.GetSelection().SetPointWeightByte(0, 255);
  EXPECT_TRUE(level.DetachSelectedFaces());
  ASSERT_EQ(level.NPoints(), 7);
  // point 2 is met first (in face 1) and gets copy 5, point 0 (in face 3) copy 6
  EXPECT_EQ(FacePoints(level, 0), (std::vector<int>{6, 1, 5}));
  EXPECT_EQ(FacePoints(level, 1), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(level.Point(5).x, 2.0f);
  // The selection moves from the shared point to its copy, whereas the named selection's weight
  // and the phase position are carried to the copy as values.
  EXPECT_EQ(level.GetSelection().PointWeight(2), 0);
  EXPECT_EQ(level.GetSelection().PointWeight(5), 255);
  EXPECT_EQ(level.GetNamedSelectionByName("named")->PointWeight(5), 99);
  EXPECT_EQ((*level.GetAnimation(0))[5].X(), 20.0f);
  EXPECT_FALSE(level.DetachSelectedFaces()); // nothing shared any more

  ObjectData alone;
  AddPoints(alone, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  AddFace(alone, {0, 1, 2});
  // With all faces selected there is no other face to be separated from, so no point is copied.
  alone.GetSelection().SelectAll();
  EXPECT_FALSE(alone.DetachSelectedFaces());
  EXPECT_EQ(alone.NPoints(), 3);
}

// DetachFaces, told the selected faces, the selected points (repeated, in any order)
// and the faces of each point, gives what DetachSelectedFaces gives, and keeps the
// faces of each point up to date.
TEST(LevelEdit, DetachFacesMatchesDetachSelectedFaces)
{
  struct Case
  {
    std::vector<int> faces, points;
  };
  const Case cases[] = {
    {{0}, {2, 0}},          // copies numbered by first use: 2 (face 1) before 0 (face 3)
    {{0, 3}, {4, 1, 0, 1}}, // 1 is met in face 1, 4 in face 2, 0 in face 4
    {{1, 2}, {3, 2, 4}},
    {{0, 1, 2, 3, 4}, {0, 1, 2}}, // nothing unselected: no change
  };
  for (const Case &c : cases)
  {
    ObjectData whole, listed;
    for (ObjectData *level : {&whole, &listed})
    {
      BuildFan(*level);
      level->SaveNamedSelection("named");
      level->GetNamedSelectionByName("named")->SetPointWeightByte(c.points[0], 77);
      for (int f : c.faces) level->GetSelection().SetFaceSelected(f);
      for (int p : c.points) level->GetSelection().SetPointWeightByte(p, 255);
    }
    PointFaces facesOfPoint;
    // Built before the detaching, because DetachFaces reads this index and then has to update it
    // for the copied points.
    facesOfPoint.Build(listed);
    const bool changed = whole.DetachSelectedFaces();
    EXPECT_EQ(listed.DetachFaces(c.faces.data(), int(c.faces.size()), c.points.data(), int(c.points.size()),
                                 facesOfPoint),
              changed);
    // The one case that selects all five faces has nothing to detach from and must return false.
    EXPECT_EQ(changed, c.faces.size() < 5);
    // Stops the test on a difference, as the loops below index both levels by the counts of one.
    ASSERT_EQ(listed.NPoints(), whole.NPoints());
    for (int f = 0; f < whole.NFaces(); ++f) EXPECT_EQ(FacePoints(listed, f), FacePoints(whole, f)) << f;
    // the index kept up to date holds what one built afresh holds
    PointFaces afresh;
    afresh.Build(listed);
    ASSERT_EQ(facesOfPoint.NPoints(), afresh.NPoints());
    for (int p = 0; p < afresh.NPoints(); ++p)
      EXPECT_TRUE(std::ranges::equal(facesOfPoint.Of(p), afresh.Of(p))) << p;
    for (int p = 0; p < whole.NPoints(); ++p)
    {
      EXPECT_EQ(listed.Point(p).x, whole.Point(p).x) << p;
      EXPECT_EQ(listed.GetSelection().PointWeight(p), whole.GetSelection().PointWeight(p)) << p;
      EXPECT_EQ(listed.GetNamedSelectionByName("named")->PointWeight(p),
                whole.GetNamedSelectionByName("named")->PointWeight(p))
        << p;
      EXPECT_EQ((*listed.GetAnimation(0))[p].X(), (*whole.GetAnimation(0))[p].X()) << p;
    }
  }
}

// The index over a test of face numbers, and over the normals: each face once per item,
// in face order, a repeated vertex counting once.
TEST(LevelEdit, FacesOfEachPointForSomeFacesAndOfEachNormal)
{
  ObjectData level;
  AddPoints(level, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
  AddFace(level, {0, 1, 2});
  AddFace(level, {2, 1, 3});
  // Uses point 0 twice, yet the list of point 0 must name face 2 once: {0, 2}.
  AddFace(level, {0, 0, 3});
  while (level.NNormals() < 3) level.NewNormal();
  const int normals[3][3] = {{0, 0, 1}, {1, 2, 1}, {2, 2, 2}};
  for (int f = 0; f < 3; ++f)
    for (int k = 0; k < 3; ++k) level.Face(f).vs[k].normal = normals[f][k];
  auto lists = [](const PointFaces &index) {
    std::vector<std::vector<int>> r;
    for (int x = 0; x < index.NPoints(); ++x) r.emplace_back(index.Of(x).begin(), index.Of(x).end());
    return r;
  };
  PointFaces index;
  // Leaving out face 1 empties nothing here but shortens the lists: point 1 keeps face 0 alone,
  // and point 3 keeps face 2.
  index.BuildWhere(level, [](int f) { return f != 1; });
  EXPECT_EQ(lists(index), (std::vector<std::vector<int>>{{0, 2}, {0}, {0}, {2}}));
  // The last argument picks which index of a vertex the faces are grouped by; NPoints() of the
  // result then counts normals. Building again on the same object replaces the earlier lists.
  index.BuildWhere(level, [](int) { return true; }, &FaceVertex::normal);
  EXPECT_EQ(lists(index), (std::vector<std::vector<int>>{{0}, {0, 1}, {1, 2}}));
}

TEST(LevelEdit, SharpEdgeList)
{
  ObjectData level;
  // An edge is stored with its lower point first, so adding 2, 5 afterwards finds it present and
  // adds nothing. Finding and removing accept either order as well.
  level.AddSharpEdge(5, 2);
  EXPECT_EQ(Edges(level), "2-5 ");
  level.AddSharpEdge(2, 5);
  EXPECT_EQ(Edges(level), "2-5 ");
  EXPECT_EQ(level.FindSharpEdge(5, 2), 0);
  level.AddSharpEdge(1, 9);
  level.AddSharpEdge(2, 3);
  level.AddSharpEdge(7, 0);
  EXPECT_EQ(Edges(level), "0-7 1-9 2-3 2-5 ");
  EXPECT_EQ(level.FindSharpEdge(3, 2), 2);
  // Points 3 and 5 both occur in the list, but not together in one edge.
  EXPECT_EQ(level.FindSharpEdge(3, 5), -1);
  level.RemoveSharpEdge(9, 1);
  level.RemoveSharpEdge(9, 1);
  EXPECT_EQ(Edges(level), "0-7 2-3 2-5 ");
  // a list filled out of order, with duplicates, as a file may hold it
  level.SharpEdges().Add({4, 6});
  level.SharpEdges().Add({0, 7});
  level.SharpEdges().Add({2, 3});
  // Adding straight to the list skips the ordering and the check for duplicates, so it now ends in
  // 4-6 0-7 2-3. Sorting restores the order and drops the two repeats.
  level.SortSharpEdges();
  EXPECT_EQ(Edges(level), "0-7 2-3 2-5 4-6 ");
  level.DeleteSharpEdgeAt(0);
  level.ClearSharpEdges();
  EXPECT_EQ(level.NSharpEdges(), 0);
}

TEST(LevelEdit, PermutePoints)
{
  ObjectData level;
  BuildFan(level);
  level.GetSelection().SetPointWeightByte(0, 255);
  // This reversal is its own inverse, so the checks below hold whichever way the map is read, old
  // to new or new to old.
  const int map[] = {4, 3, 2, 1, 0};
  level.PermutePoints(map, 5);
  EXPECT_EQ(level.Point(0).x, 4.0f);
  EXPECT_EQ(FacePoints(level, 0), (std::vector<int>{4, 3, 2}));
  EXPECT_EQ(Edges(level), "0-1 0-4 2-3 ");
  EXPECT_EQ(level.GetSelection().PointWeight(4), 255);
  EXPECT_EQ(Masses(level)[0], 4.0f);
  EXPECT_EQ((*level.GetAnimation(0))[0].X(), 40.0f);

  MessageCapture capture;
  // Not a permutation: 0 appears twice and 4 is missing. The second call has a good map but the
  // wrong length. Each must report once and leave the points alone.
  const int bad[] = {0, 0, 1, 2, 3};
  level.PermutePoints(bad, 5);
  level.PermutePoints(map, 4);
  EXPECT_EQ(capture.lines.size(), 2u);
  EXPECT_EQ(level.Point(0).x, 4.0f);
}

TEST(LevelEdit, PointsFollowFaces)
{
  ObjectData level;
  level.ReservePoints(5);
  AddFace(level, {0, 1, 2});
  AddFace(level, {2, 3});
  Selection &sel = level.GetSelection();
  sel.Weights()[3] = 200;
  sel.Weights()[4] = 50; // used by no face: keeps its weight
  sel.SetFaceSelected(0);
  level.SyncPointsToFaces();
  // Point 2 is shared with the unselected face 1 but follows the selected face 0; point 3 belongs
  // to face 1 alone and drops from 200 to 0.
  EXPECT_EQ(Weights(sel), (std::vector<int>{255, 255, 255, 0, 50}));
  // The smallest weight above 0 is enough: face 1 is selected when each of its points has some
  // weight, and face 0 is lost below once point 0 has none.
  sel.Weights()[3] = 1;
  level.SelectFacesFromPoints();
  EXPECT_EQ(Flags(sel), (std::vector<int>{1, 1}));
  sel.Weights()[0] = 0;
  level.SelectFacesFromPoints();
  EXPECT_EQ(Flags(sel), (std::vector<int>{0, 1}));
}

TEST(LevelEdit, FloodSelectWalksALongStripOnTheHeap)
{
  // a strip of 200,000 points linked one way only, point i to i + 1, plus a second part
  const int n = 200000;
  // The walk follows a chain of about 100,000 points, a depth at which one nested call for each
  // point could exhaust the call stack.
  ObjectData level;
  level.ReservePoints(n + 3);
  CEdges table(n + 3);
  for (int i = 0; i + 1 < n; ++i) table.SetEdge(i + 1, i); // i is a neighbour of i + 1
  table.SetEdge(n, n + 1);
  std::vector<uint8_t> visited(n + 3, 0);
  visited[n / 2] = 1; // already visited: the walk does not pass it
  level.FloodSelectPoints(visited.data(), table, n - 1, true);
  EXPECT_EQ(level.GetSelection().PointWeight(n - 1), 255); // reached back from its neighbour
  EXPECT_EQ(level.GetSelection().PointWeight(n / 2 + 1), 255);
  EXPECT_EQ(level.GetSelection().PointWeight(n / 2), 0);
  EXPECT_EQ(level.GetSelection().PointWeight(0), 0);
  // The points n / 2 + 1 to n - 1 are reached: 100,001 to 199,999, which makes 99,999.
  EXPECT_EQ(level.GetSelection().NPoints(), n - 1 - n / 2);
  level.FloodSelectPoints(visited.data(), table, 0, true);
  // Each link was entered from the higher point only, yet the walk from 0 climbs to n / 2 - 1, so
  // a link works from both ends. With these 100,000 points, all of the strip but the middle one is
  // selected.
  EXPECT_EQ(level.GetSelection().NPoints(), n - 1);
  EXPECT_EQ(visited[n], 0);
  level.FloodSelectPoints(visited.data(), table, n + 2, true); // no neighbours
  EXPECT_EQ(visited[n + 2], 0);
  level.GetSelection().SelectAll();
  std::vector<uint8_t> again(n + 3, 0);
  // False takes points out of the selection: n and n + 1 are linked and both go, leaving n + 1 of
  // the n + 3 points.
  level.FloodSelectPoints(again.data(), table, n + 1, false);
  EXPECT_EQ(level.GetSelection().PointWeight(n), 0);
  EXPECT_EQ(level.GetSelection().PointWeight(n + 1), 0);
  EXPECT_EQ(level.GetSelection().NPoints(), n + 1);
}

TEST(LevelEdit, FloodFillsCountComponents)
{
  // 3000 pairs of linked points and 5 points alone: one flood per component
  const int pairs = 3000, single = 5;
  ObjectData level;
  level.ReservePoints(2 * pairs + single);
  CEdges table(level.NPoints());
  for (int i = 0; i < pairs; ++i) table.SetEdge(2 * i + 1, 2 * i);
  std::vector<uint8_t> visited(level.NPoints(), 0);
  int components = 0;
  for (int p = 0; p < level.NPoints(); ++p)
  {
    if (visited[p]) continue;
    // Without this mark the start would be reached back from its partner and selected too, and the
    // count below would be twice the number of pairs.
    visited[p] = 1;
    level.FloodSelectPoints(visited.data(), table, p, true);
    ++components;
  }
  EXPECT_EQ(components, pairs + single);
  // each start point was marked before its flood: only its partner is reached and selected
  EXPECT_EQ(level.GetSelection().NPoints(), pairs);
  EXPECT_TRUE(level.GetSelection().PointSelected(1));
  EXPECT_FALSE(level.GetSelection().PointSelected(0));
}

} // namespace

namespace
{

TEST(LevelEdit, SelectionsTakenFromAnotherLevelBelongToThisOne)
{
  ObjectData level;
  level.ReservePoints(2);
  {
    ObjectData other;
    other.ReservePoints(2);
    Selection foreign(&other);
    foreign.SelectAll();
    // The weights are taken from the foreign selection but not its owner, which is destroyed at
    // the closing brace.
    level.UseSelection(0, foreign);
    level.SaveNamedSelection("kept", &foreign);
  } // the other level is gone
  EXPECT_EQ(level.GetSelection().GetOwner(), &level);
  EXPECT_EQ(level.GetNamedSelectionByName("kept")->GetOwner(), &level);
  // Adding a point resizes the level's selections, which relies on the owner they refer to. Had
  // they kept the other level, this would use an object that no longer exists; here the new third
  // point gets weight 0.
  level.ReservePoints(1);
  EXPECT_EQ(Weights(level.GetSelection()), (std::vector<int>{255, 255, 0}));
}

} // namespace
