/*
 * Exercises one model level in memory through its UV sets, named properties, selections, animation
 * phases, masses and sharp edges. Each test builds its own levels, so no state passes between
 * tests, but the steps inside a test often depend on the ones before. Two rules recur: named
 * selections and properties keep their slot index when others are deleted, and tables that run
 * parallel to the points or faces follow the level's size. Copies must reproduce the slots while
 * owning their own selections, phases and UV sets.
 */
#include "modellib/ObjectData.hpp"
#include "tests/model/ModelFixtures.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>

namespace
{

using namespace KorvaneLib;
using namespace ModelFixtures;

TEST(ObjectData, NewLevelIsEmptyWithUVSetZeroActive)
{
  ObjectData level;
  EXPECT_EQ(level.NPoints() + level.NNormals() + level.NFaces(), 0);
  ASSERT_EQ(level.NUVSets(), 1);
  EXPECT_EQ(level.GetUVSetAt(0)->GetId(), 0);
  EXPECT_EQ(level.GetActiveUVSet(), level.GetUVSetAt(0));
  EXPECT_EQ(level.CurrentAnimation(), -1);
  EXPECT_FALSE(level.IsDirty());
  // ASSERT stops at the first used slot instead of reporting every one of a large table.
  for (int i = 0; i < MaxNamedSelections; ++i) ASSERT_EQ(level.GetNamedSelection(i), nullptr);
  for (int i = 0; i < MaxNamedProperties; ++i) ASSERT_EQ(level.GetNamedPropertyName(i), nullptr);
  // The indices just outside either end of the table must answer null, not read beyond it.
  EXPECT_EQ(level.NamedSelectionName(-1), nullptr);
  EXPECT_EQ(level.NamedSelectionName(MaxNamedSelections), nullptr);
}

// All steps run on one level in order, so each expected list includes the effects of the earlier
// steps.
TEST(ObjectData, UVSetOperations)
{
  // Each step: operation, id, expected result, then the ids of the list and the active id.
  struct Step
  {
    const char *op;
    int id;
    // No step uses -2 as an id, so it can stand for null. A negative id is otherwise possible: -5
    // is taken as given.
    int result; // AddUVSet: id of the new set or -2 for null; others: 1/0
    const char *ids;
    int active;
  };
  // Id -1 asks for the lowest free id from 0 up: with 0 and 2 taken it gives 1, then 3, and 3
  // again once that set is deleted. New sets go to the end of the list and do not become active.
  // Set 0 cannot be deleted, and deleting the active set makes set 0 active.
  const Step steps[] = {
    {"add", 2, 2, "0 2", 0},      {"add", -1, 1, "0 2 1", 0},   {"add", -1, 3, "0 2 1 3", 0},
    {"add", 2, -2, "0 2 1 3", 0}, {"delete", 0, 0, "0 2 1 3", 0}, {"activate", 9, 0, "0 2 1 3", 0},
    {"add", -5, -5, "0 2 1 3 -5", 0}, {"activate", 3, 1, "0 2 1 3 -5", 3}, {"delete", 3, 1, "0 2 1 -5", 0},
    {"delete", 3, 0, "0 2 1 -5", 0}, {"add", -1, 3, "0 2 1 -5 3", 0},
  };
  ObjectData level;
  for (const Step &s : steps)
  {
    std::string op = s.op;
    int result;
    if (op == "add")
    {
      ObjUVSet *set = level.AddUVSet(s.id);
      result = set ? set->GetId() : -2;
    }
    else if (op == "delete") result = level.DeleteUVSet(s.id);
    else result = level.SetActiveUVSet(s.id);
    std::string ids;
    // The ids are joined in list order, so a set in the wrong place fails as well as a missing
    // one.
    for (int i = 0; i < level.NUVSets(); ++i) ids += (i ? " " : "") + std::to_string(level.GetUVSetAt(i)->GetId());
    EXPECT_EQ(result, s.result) << op << " " << s.id;
    EXPECT_EQ(ids, s.ids) << op << " " << s.id;
    EXPECT_EQ(level.GetActiveUVSet()->GetId(), s.active) << op << " " << s.id;
  }
}

TEST(ObjectData, UVCoordinatesGrowWithTheLevel)
{
  ObjectData level;
  AddPoints(level, {{0, 0, 0}});
  AddFace(level, {0});
  AddFace(level, {0});
  ObjUVSet *set = level.GetUVSet(0);
  EXPECT_EQ(set->Get(3, 1).u, 0.0f); // never written: (0, 0)
  // Reading must not allocate: the table stays empty until the first write.
  EXPECT_EQ(set->Coords().Size(), 0);
  // The arguments are the vertex slot, then the face. Slot 2 of face 1 can be written although the
  // face was made with one corner, because every face has four slots.
  set->Set(2, 1, {0.25f, 0.5f});
  EXPECT_EQ(set->Coords().Size(), 8); // four pairs per face of the owner
  EXPECT_EQ(set->Get(2, 1).v, 0.5f);
  // places that no face has are neither read nor written
  set->Set(0, -1, {1, 1});
  // Face 2 is the first past the two faces, and in the next call vertex 4 is the first past the
  // four slots. In a flat table, vertex 4 of face 0 would land on the first pair of face 1, so the
  // vertex needs a check of its own.
  set->Set(0, 2, {1, 1});
  set->Set(4, 0, {1, 1});
  EXPECT_EQ(set->Coords().Size(), 8);
  EXPECT_EQ(set->Get(0, -1).u, 0.0f);
  EXPECT_EQ(set->Get(-1, 1).u, 0.0f);
}

TEST(ObjectData, NamedProperties)
{
  ObjectData level;
  EXPECT_TRUE(level.SetNamedProperty("LodNoShadow", "1"));
  EXPECT_TRUE(level.IsDirty());
  // Only the value is replaced: the slot keeps the spelling it was first given, and no second slot
  // is used.
  EXPECT_TRUE(level.SetNamedProperty("lodnoshadow", "0")); // same name, other case
  EXPECT_STREQ(level.GetNamedProperty("LODNOSHADOW"), "0");
  EXPECT_STREQ(level.GetNamedPropertyName(0), "LodNoShadow");
  EXPECT_EQ(level.GetNamedPropertyName(1), nullptr);
  // Counting starts at 1 because slot 0 is taken, so "p5" lands in slot 5, which the deletion
  // below relies on.
  for (int i = 1; i < MaxNamedProperties; ++i)
    ASSERT_TRUE(level.SetNamedProperty(("p" + std::to_string(i)).c_str(), "v"));
  EXPECT_FALSE(level.SetNamedProperty("one too many", "v"));
  EXPECT_EQ(level.GetNamedProperty("one too many"), nullptr);
  EXPECT_TRUE(level.SetNamedProperty("p5", "changed")); // a full table still takes known names
  EXPECT_TRUE(level.DeleteNamedProperty("P5"));
  EXPECT_FALSE(level.DeleteNamedProperty("P5"));
  // Deleting leaves a hole at slot 5; the later properties do not move down.
  EXPECT_EQ(level.GetNamedPropertyValue(5), nullptr);
  EXPECT_TRUE(level.SetNamedProperty("one too many", "v")); // takes the freed slot
  EXPECT_STREQ(level.GetNamedPropertyName(5), "one too many");
}

TEST(ObjectData, PropertyTextsAreCutToTheirFields)
{
  ObjectData level;
  std::string longName(100, 'n'), longValue(70, 'v');
  ASSERT_TRUE(level.SetNamedProperty(longName.c_str(), longValue.c_str()));
  const NamedProperty *record = level.GetNamedPropertyRecord(0);
  // Both texts are cut to 63 characters, which leaves one byte for the terminator.
  EXPECT_EQ(std::string(record->name), std::string(63, 'n'));
  EXPECT_EQ(std::string(record->value), std::string(63, 'v'));
  ASSERT_TRUE(level.SetNamedProperty("a", "b"));
  record = level.GetNamedPropertyRecord(1);
  // A string compare would stop at the first zero, so the rest of the field is checked byte by
  // byte.
  for (int i = 1; i < NamedPropertyFieldSize; ++i) ASSERT_EQ(record->name[i], 0) << i; // zero padded
}

// Tables parallel to the points must grow with them, or an index valid for the level would fall
// outside a phase, a selection or the masses.
TEST(ObjectData, ReservePointsGrowsEveryPerPointTable)
{
  ObjectData level;
  AddPoints(level, {{1, 2, 3}, {4, 5, 6}});
  AnimationPhase phase(&level);
  phase.SetTime(0.5f);
  phase.TakePositions(level);
  ASSERT_TRUE(level.AddAnimation(phase));
  level.SaveNamedSelection("named");
  level.GetNamedSelection(0)->SetPointWeightByte(1, 255);
  // The result is the index of the first new point, which equals the old count of 2.
  EXPECT_EQ(level.ReservePoints(3), 2);
  const AnimationPhase *kept = level.GetAnimation(0);
  ASSERT_EQ(kept->Size(), 5);
  EXPECT_EQ((*kept)[1].Z(), 6.0f);
  for (int i = 2; i < 5; ++i)
  {
    EXPECT_EQ((*kept)[i].X(), 0.0f);
    EXPECT_EQ((*kept)[i].Y(), 0.0f);
    EXPECT_EQ((*kept)[i].Z(), 0.0f);
    EXPECT_EQ(level.Point(i).x + level.Point(i).y + level.Point(i).z, 0.0f);
    EXPECT_EQ(level.Point(i).flags, 0);
  }
  for (Selection *s : {&level.GetSelection(), &level.GetHidden(), &level.GetLocked()})
    EXPECT_EQ(s->Weights().Size(), 5);
  EXPECT_EQ(level.Mass().Size(), 5);
  EXPECT_EQ(level.ReserveFaces(2), 0);
  EXPECT_EQ(level.GetSelection().FaceFlagArray().Size(), 2);
  // A reserved face has no corners until its count is set.
  EXPECT_EQ(level.Face(1).n, 0);
  // a named selection keeps what it holds: the new points and faces read as unselected,
  // and it is whole once used or saved
  const NamedSelection &named = *level.GetNamedSelection(0);
  // The stored arrays keep their old sizes, 2 and 0, so the accessors must answer for indices
  // beyond them; reading the arrays directly by a level index would go out of bounds.
  EXPECT_EQ(named.Weights().Size(), 2);
  EXPECT_EQ(named.FaceFlagArray().Size(), 0);
  EXPECT_EQ(named.PointWeight(4), 0);
  EXPECT_FALSE(named.FaceSelected(1));
  ASSERT_TRUE(level.UseNamedSelection("named"));
  EXPECT_EQ(level.GetSelection().Weights().Size(), 5);
  EXPECT_EQ(level.GetSelection().FaceFlagArray().Size(), 2);
  std::ostringstream saved;
  named.Save(saved);
  // Five point bytes come first, then two face bytes, and the full weight 255 of point 1 is saved
  // as 1. The explicit length 7 is needed because the text starts with a zero byte and would
  // otherwise be empty.
  EXPECT_EQ(saved.str(), std::string("\0\1\0\0\0\0\0", 7));
}

TEST(ObjectData, NewNormalPointsUp)
{
  ObjectData level;
  Vector3P &n = level.NewNormal();
  EXPECT_EQ(n.X(), 0.0f);
  EXPECT_EQ(n.Y(), 1.0f);
  EXPECT_EQ(n.Z(), 0.0f);
  // The index is 1 because NewNormal already took 0.
  EXPECT_EQ(level.AddNormal(Vector3P(1, 0, 0)), 1);
}

TEST(ObjectData, CopyKeepsSlotsAndOwnsItsOwnPhases)
{
  ObjectData src;
  AddPoints(src, {{1, 0, 0}, {2, 0, 0}});
  AddFace(src, {0, 1});
  src.Face(0).texture = "tex.paa";
  src.GetSelection().SetPointWeightByte(1, 200);
  Selection sel(&src);
  sel.SetPointWeightByte(0, 255);
  src.SaveNamedSelection("first", &sel);
  src.SaveNamedSelection("second", &sel);
  src.DeleteNamedSelection("first"); // slot 0 free, slot 1 used
  src.SetNamedProperty("a", "1");
  src.SetNamedProperty("b", "2");
  src.DeleteNamedProperty("a");
  AnimationPhase phase(&src);
  phase.TakePositions(src);
  src.AddAnimation(phase);
  src.UseAnimation(0);
  src.AddUVSet(7);
  src.SetActiveUVSet(7);
  src.GetUVSet(7)->Set(1, 0, {0.5f, 0.25f});

  ObjectData copy(src);
  // The free slot 0 stays free in the copy. Packing the slots would change the index of "second".
  EXPECT_EQ(copy.GetNamedSelection(0), nullptr);
  ASSERT_NE(copy.GetNamedSelection(1), nullptr);
  EXPECT_STREQ(copy.NamedSelectionName(1), "second");
  // Selections, phases and UV sets point back to their level, so each must name the copy;
  // otherwise it would follow the source's size and dangle once the source is gone.
  EXPECT_EQ(copy.GetNamedSelection(1)->GetOwner(), &copy);
  EXPECT_EQ(copy.GetNamedSelection(1)->PointWeight(0), 255);
  EXPECT_EQ(copy.GetSelection().GetOwner(), &copy);
  EXPECT_EQ(copy.GetSelection().PointWeight(1), 200);
  EXPECT_EQ(copy.GetNamedPropertyName(0), nullptr);
  EXPECT_STREQ(copy.GetNamedPropertyValue(1), "2");
  EXPECT_STREQ(copy.Face(0).texture, "tex.paa");
  EXPECT_EQ(copy.Face(0).texture.GetRef(), src.Face(0).texture.GetRef()); // shared interned text
  EXPECT_EQ(copy.CurrentAnimation(), 0);
  ASSERT_EQ(copy.NAnimations(), 1);
  EXPECT_NE(copy.GetAnimation(0), src.GetAnimation(0));
  EXPECT_EQ(copy.GetAnimation(0)->GetOwner(), &copy);
  (*copy.GetAnimation(0))[0] = Vector3P(9, 9, 9);
  // Writing to the copy's phase must leave the source's position at 1, which shows that the
  // positions are not shared.
  EXPECT_EQ((*src.GetAnimation(0))[0].X(), 1.0f);
  ASSERT_EQ(copy.NUVSets(), 2);
  // The active set must be the copy's own set 7, not a pointer carried over from the source.
  EXPECT_EQ(copy.GetActiveUVSet(), copy.GetUVSet(7));
  EXPECT_EQ(copy.GetUVSet(7)->Get(1, 0).u, 0.5f);
  EXPECT_EQ(copy.GetUVSet(7)->GetOwner(), &copy);

  // Assignment replaces the content and does not merge it. Both "old" entries sit in slot 0, which
  // is free in the source, so an assignment that only wrote the used slots would leave them in
  // place.
  ObjectData assigned;
  assigned.SaveNamedSelection("old");
  assigned.SetNamedProperty("old", "x");
  assigned = src;
  EXPECT_EQ(assigned.FindNamedSelection("old"), -1);
  EXPECT_EQ(assigned.GetNamedProperty("old"), nullptr);
  EXPECT_EQ(assigned.FindNamedSelection("second"), 1);
}

// Readers fill slots in order and may repeat a name: lookups give the first slot of a
// name, and new selections the first free slot, however the slots were freed.
TEST(ObjectData, NamedSelectionSlotsByNameAndFirstFree)
{
  ObjectData level;
  // The slots are filled out of order on purpose: slot 3 gets "twice" before slot 1 does, yet the
  // lookup must give 1, the lowest index and not the oldest entry.
  level.CreateNamedSelection(3, "twice");
  level.CreateNamedSelection(1, "twice");
  level.CreateNamedSelection(0, "once");
  EXPECT_EQ(level.FindNamedSelection("twice"), 1);
  EXPECT_EQ(level.FindNamedSelection("Twice"), -1); // with case
  EXPECT_EQ(level.FreeNamedSelectionSlot(), 2);
  EXPECT_TRUE(level.DeleteNamedSelection("twice"));
  // Only the first "twice" was deleted, so the lookup must now move on to the one in slot 3.
  EXPECT_EQ(level.FindNamedSelection("twice"), 3);
  EXPECT_EQ(level.FreeNamedSelectionSlot(), 1);
  EXPECT_TRUE(level.SaveNamedSelection("new"));
  EXPECT_EQ(level.FindNamedSelection("new"), 1);
  // False here means that no new slot was taken, not that saving failed. A full table also gives
  // false, so a caller must look the name up to tell the two apart.
  EXPECT_FALSE(level.SaveNamedSelection("twice")); // overwritten in its slot
  EXPECT_EQ(level.FindNamedSelection("twice"), 3);
  level.CreateNamedSelection(3, "renamed"); // the slot's old selection goes
  EXPECT_EQ(level.FindNamedSelection("twice"), -1);
  EXPECT_EQ(level.FindNamedSelection("renamed"), 3);
  EXPECT_TRUE(level.DeleteNamedSelection("once"));
  EXPECT_FALSE(level.DeleteNamedSelection("once"));
  EXPECT_EQ(level.FreeNamedSelectionSlot(), 0);
  level.CreateNamedSelection(MaxNamedSelections - 1, "");
  EXPECT_EQ(level.FindNamedSelection(nullptr), MaxNamedSelections - 1);

  ObjectData copy(level);
  EXPECT_EQ(copy.FindNamedSelection("renamed"), 3);
  // The copy must also know its free slots: 0 was freed before copying and is still the first.
  EXPECT_EQ(copy.FreeNamedSelectionSlot(), 0);
  level.ClearNamedSelectionsAndProperties();
  EXPECT_EQ(level.FindNamedSelection("renamed"), -1);
  EXPECT_EQ(level.FreeNamedSelectionSlot(), 0);
  // Starting from an empty table, name i goes to slot i, which the last lookup relies on.
  for (int i = 0; i < MaxNamedSelections; ++i) ASSERT_TRUE(level.SaveNamedSelection(std::to_string(i).c_str()));
  EXPECT_EQ(level.FreeNamedSelectionSlot(), -1);
  EXPECT_FALSE(level.SaveNamedSelection("one more"));
  EXPECT_EQ(level.FindNamedSelection("one more"), -1);
  EXPECT_EQ(level.FindNamedSelection("2047"), 2047);
}

TEST(ObjectData, InitContentKeepsOtherUVSets)
{
  ObjectData level;
  level.AddUVSet(4);
  level.SetActiveUVSet(4);
  AddPoints(level, {{1, 1, 1}});
  level.SetDirty();
  level.ClearNamedSelectionsAndProperties();
  level.InitContent();
  EXPECT_EQ(level.NPoints(), 0);
  EXPECT_FALSE(level.IsDirty());
  // Sets 0 and 4 both remain, but set 4 is no longer active.
  EXPECT_EQ(level.NUVSets(), 2);
  EXPECT_EQ(level.GetActiveUVSet(), level.GetUVSet(0));
  level.ClearUVSets();
  // Unlike DeleteUVSet, clearing removes set 0 too, so until the next InitContent the active set
  // is null and must not be used.
  EXPECT_EQ(level.GetActiveUVSet(), nullptr);
  level.InitContent(); // brings set 0 back
  EXPECT_EQ(level.GetActiveUVSet()->GetId(), 0);
}

TEST(ObjectData, MassCenter)
{
  struct Case
  {
    std::vector<float> masses;
    float x; // expected x of the centre of points at x = 0, 2, 4
  };
  // The centre is the mass-weighted mean: masses 1, 0, 1 give (0 + 4) / 2 = 2. The masses 1, -1, 0
  // would divide -2 by 0, so the result must be 0 instead. With the single mass 2, the points
  // without a mass add nothing.
  const Case cases[] = {
    {{}, 0}, {{1, 1, 1}, 2}, {{0, 0, 3}, 4}, {{1, 0, 1}, 2}, {{1, -1, 0}, 0}, // masses summing to 0: no centre
    {{2}, 0},                                                                    // shorter than the points
  };
  for (const Case &c : cases)
  {
    ObjectData level;
    AddPoints(level, {{0, 1, 0}, {2, 1, 0}, {4, 1, 0}});
    // Adding the points sized the masses to three, so this shortens the table for the cases with
    // fewer.
    level.Mass().Resize(int(c.masses.size()));
    for (size_t i = 0; i < c.masses.size(); ++i) level.Mass()[int(i)] = c.masses[i];
    Vector3P centre = level.GetMassCenter();
    EXPECT_FLOAT_EQ(centre.X(), c.x) << c.masses.size();
    // All points have y = 1, so masses that cancel would make this 0 / 0, which is not a number.
    EXPECT_TRUE(std::isfinite(centre.Y()));
  }
}

TEST(ObjectData, EnumSharpEdgesWalksTheList)
{
  ObjectData level;
  // Edges are kept with the lower point first and in sorted order: (3, 1) is seen as 1-3, after
  // 0-2 although it was added before it.
  level.AddSharpEdge(3, 1);
  level.AddSharpEdge(0, 2);
  // The position must start at 0 and be passed back unchanged between calls; it ends at the number
  // of edges walked.
  int pos = 0, a = 0, b = 0;
  std::string seen;
  while (level.EnumSharpEdges(pos, a, b)) seen += std::to_string(a) + "-" + std::to_string(b) + " ";
  EXPECT_EQ(seen, "0-2 1-3 ");
  EXPECT_EQ(pos, 2);
}

} // namespace
