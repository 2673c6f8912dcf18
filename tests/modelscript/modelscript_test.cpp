// The model values' parts that a script's result line cannot show: holders freed once
// whatever order their values die in, level identity beyond addresses, the values the
// types' create functions make, error texts, the index conversion and the registration
// order. The commands themselves are tested by tests/scripts/libraries/lodobjects.zqkvs
// and the cases in tests/scripts/models.

#include "engine/EngineTestSupport.hpp"
#include "modellib/FaceT.hpp"
#include "modelscript/LODObjectLibrary.hpp"
#include "modelscript/ModelValues.hpp"
#include "modelscript/ScriptIndex.hpp"
#include "scripthost/LibraryRun.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{

using namespace KorvaneLib;

TEST(ModelHolders, FreedOnceWhateverOrderTheValuesDieIn)
{
  // Five values on one model; every order of releasing them must free the holder and
  // the shared selection exactly once (AddressSanitizer reports a second free, the leak
  // check a holder never freed). An ended token shows that the holder went.
  std::vector<int> order = {0, 1, 2, 3, 4};
  do
  {
    Ref<LevelToken> witness;
    {
      std::vector<GameValue> values;
      GdLODObject *model = new GdLODObject;
      values.push_back(GameValue(model));
      Ref<LODObjectRef> ref = model->GetObjectRef();
      ObjectData *level = ref->GetObject().Level(0);
      witness = ref->TokenOf(level);
      values.push_back(MakeGameValue<GdObjectData>(level, ref.GetRef()));
      values.push_back(MakeGameValue<GdFaceT>(level, ref.GetRef(), 0));
      GameValue selection = MakeGameValue<GdSelection>(level->GetSelection(), ref.GetRef());
      values.push_back(GameValue(selection.GetData()->Clone()));
      values.push_back(GameValue(model->Clone()));
      ref = nullptr;
      for (int i : order)
      {
        EXPECT_FALSE(witness->IsEnded());
        values[size_t(i)].Free();
        if (i == 3) selection.Free();
      }
    }
    EXPECT_TRUE(witness->IsEnded());
  } while (std::next_permutation(order.begin(), order.end()));
}

TEST(ModelHolders, AGoneLevelStaysGoneAtItsOldAddress)
{
  Ref<LODObjectRef> ref = new LODObjectRef;
  ObjectData *level = ref->GetObject().Level(0);
  GameValue before = MakeGameValue<GdObjectData>(level, ref.GetRef());
  GameValue face = MakeGameValue<GdFaceT>(level, ref.GetRef(), 0);
  GameValue selection = MakeGameValue<GdSelection>(level->GetSelection(), ref.GetRef());
  EXPECT_EQ(Text(before), "0/0/0");
  EXPECT_EQ(Text(face), ","); // the level has no face 0

  // The level is ended while its object is still in the model, as when a new level
  // takes the address of one that left: the old values never reach it again.
  ref->EndLevel(level);
  GameValue after = MakeGameValue<GdObjectData>(level, ref.GetRef());
  for (const GameValue *stale : {&before, &face, &selection})
  {
    EXPECT_EQ(Text(*stale), "<no level>");
  }
  EXPECT_EQ(static_cast<GdObjectData *>(before.GetData())->GetLevel(), nullptr);
  EXPECT_EQ(static_cast<GdSelection *>(selection.GetData())->GetSelection(), nullptr);
  EXPECT_EQ(static_cast<GdObjectData *>(after.GetData())->GetLevel(), level);
  EXPECT_FALSE(before.IsEqualTo(after));
  EXPECT_TRUE(before.IsEqualTo(GameValue(before.GetData()->Clone())));

  // A level that leaves without notice is found gone at the next look.
  GameValue second = MakeGameValue<GdObjectData>(ref->GetObject().Level(0), ref.GetRef());
  ref->GetObject().AddLevel(ObjectData(), 1);
  ref->GetObject().DeleteLevel(0);
  EXPECT_EQ(Text(second), "<no level>");
}

TEST(ModelValues, WhatTheCreateFunctionsMake)
{
  LibraryRun run;
  GameValue face = run.state.CreateGameValue(GameFaceT);
  GameValue selection = run.state.CreateGameValue(GameSelection);
  struct Case
  {
    const GameType *type;
    const char *text;
  } cases[] = {
    {&GameLODObject, "\"<unnamed>\" c:0 r:0 n:1"},
    {&GameObjectData, "0/0/0"},
    {&GameFaceT, "<no level>"},
    {&GameSelection, "<no level>"},
  };
  for (const Case &c : cases)
  {
    GameValue value = run.state.CreateGameValue(*c.type);
    EXPECT_EQ(Text(value), c.text);
    EXPECT_TRUE(value.GetType() == *c.type);
  }
  EXPECT_EQ(static_cast<GdFaceT *>(face.GetData())->GetLevel(), nullptr);
  EXPECT_FALSE(static_cast<GdFaceT *>(face.GetData())->HasFace());
  EXPECT_EQ(static_cast<GdSelection *>(selection.GetData())->GetSelection(), nullptr);
  // Identity: two faces of no level at index -1 are one face; selections of no holder
  // are one selection.
  EXPECT_TRUE(face.IsEqualTo(run.state.CreateGameValue(GameFaceT)));
  EXPECT_TRUE(selection.IsEqualTo(run.state.CreateGameValue(GameSelection)));
}

TEST(ModelValues, ANamedSelectionLosesItsNameWhenStored)
{
  Ref<LODObjectRef> ref = new LODObjectRef;
  ObjectData *level = ref->GetObject().Level(0);
  GdSelection *named = new GdSelection(level->GetSelection(), ref.GetRef());
  GameValue value(named);
  named->SetName("wheel");
  EXPECT_EQ(Text(value), "wheel");
  GameValue stored;
  stored.Duplicate(value);
  EXPECT_EQ(Text(stored), "");
  EXPECT_TRUE(stored.IsEqualTo(value));
}

TEST(ModelValues, TheFaceTextIsCutAt255Characters)
{
  Ref<LODObjectRef> ref = new LODObjectRef;
  ObjectData *level = ref->GetObject().Level(0);
  FaceT face;
  face.CreateNew(level);
  face.SetTexture(("data\\" + std::string(300, 't')).c_str());
  face.SetMaterial("m\\wall.rvmat");
  EXPECT_EQ(Text(MakeGameValue<GdFaceT>(level, ref.GetRef(), 0)), std::string(255, 't'));
  face.SetTexture("data\\wall.paa");
  EXPECT_EQ(Text(MakeGameValue<GdFaceT>(level, ref.GetRef(), 0)), "wall.paa,wall.rvmat");
  // A face index the level does not hold reads no names.
  EXPECT_EQ(Text(MakeGameValue<GdFaceT>(level, ref.GetRef(), 1)), ",");
}

TEST(ModelCommands, ForeignTexts)
{
  LocalizeTable table({{"STR_EVAL_FOREIGN", "%s"}});
  LibraryRun run;
  run.Run("_m = newLODObject; _m getResolution 1");
  EXPECT_EQ(run._errorText, "index is out of range");
  run.state.BeginContext(&run.space);
  ReportNoLevel(&run.state);
  EXPECT_STREQ(run.state.GetContext()->_errorText, "Level does not exist");
  run.state.EndContext();
}

TEST(ModelCommands, AShortMergeArrayMergesNothing)
{
  LibraryRun run;
  GameValue target = run.Run("_t = newLODObject; _t");
  GameValue source = run.Run("_s = newLODObject; _s setResolution 3; _s");
  run.state.BeginContext(&run.space);
  for (const GameValue &array :
       {MakeArray({source, GameValue(true), GameValue("x")}), MakeArray({GameValue(1.0f), GameValue(true),
                                                                     GameValue("x"), GameValue(false)})})
  {
    GameValue result = LODObjectHandlers::Merge(&run.state, target, array);
    EXPECT_EQ(result.GetData(), target.GetData());
  }
  EXPECT_EQ(run.state.GetLastError(), EvalType);
  run.state.EndContext();
  EXPECT_EQ(Text(target), "\"<unnamed>\" c:0 r:0 n:1");
}

TEST(ModelCommands, IndexConversion)
{
  struct Case
  {
    float in;
    int out;
  } cases[] = {
    {0.0f, 0},          {1.5f, 2},          {2.5f, 2},          {-0.4f, 0},         {-0.5f, 0},
    {-0.6f, -1},        {-1.0f, -1},        {31.49f, 31},       {5e6f, 5000000},    {4194304.5f, 4194304},
    {1e10f, INT_MAX},   {-1e10f, INT_MIN},  {NAN, -1},          {INFINITY, INT_MAX},
  };
  for (const Case &c : cases) EXPECT_EQ(ScriptIndex(c.in), c.out) << c.in;
  EXPECT_EQ(ScriptIndexBelow(2.5f, 3), 2);
  EXPECT_EQ(ScriptIndexBelow(2.5f, 2), -1);
}

TEST(ModelCommands, GroupsRegisterInTheirPlaces)
{
  LibraryRun run;
  const AutoArray<const GameTypeType *> &types = run.state.GetTypes();
  std::vector<std::string> names;
  for (int i = 0; i < types.Size(); ++i) names.push_back(types[i]->_name.Data());
  std::vector<std::string> expected = {"LODObject", "ObjectData", "FaceT", "Selection", "Matrix"};
  auto at = std::find(names.begin(), names.end(), "LODObject");
  ASSERT_NE(at, names.end());
  EXPECT_EQ(std::vector<std::string>(at, at + 5), expected);
  // The first records of these names fix their priorities.
  EXPECT_EQ(run.state.FindBinary(":=")._priority, 0);
  EXPECT_EQ(run.state.FindBinary("as")._priority, 5);
  EXPECT_EQ(run.state.FindBinary("loadq3m")._priority, 4);
  EXPECT_EQ(Text(run.Run("_a = newLODObject; _b = newLODObject; _c = _a := _b as \"x.q3m\"; nameOf _c")), "\"\"");
}

} // namespace
