// The ObjectData and Selection commands where a script's result line cannot show
// enough: the FOREIGN texts, the model each failing command leaves behind, and the
// animation phases that transformFrame moves. The commands' results are tested by
// tests/scripts/libraries/objectdata.zqkvs and selection.zqkvs.

#include "engine/EngineTestSupport.hpp"
#include "modellib/ObjectData.hpp"
#include "modelscript/FailureCases.hpp"
#include "modelscript/ModelValues.hpp"
#include "scripthost/LibraryRun.hpp"

#include <gtest/gtest.h>

namespace
{

using namespace KorvaneLib;

// Four points on the x axis, one quad over them, the sharp edge 0-1 and a selection of
// point 1.
const char Fixture[] = "_o = getActiveObject newLODObject; {_o addPoint [_x,0,0]} forEach [0,1,2,3]; "
                     "_f = _o face (addFace _o); _f setVertices [0,1,2,3]; _o sharpEdges [0,1]; "
                     "_s = newSelection _o; _s selectPoint 1; _m = newLODObject; _l = addLevel _m; "
                     "_l addPoint [0,0,0]; _t = newSelection _l; _v = []";

TEST(LevelCommands, FailuresReportAndLeaveTheModelAsItWas)
{
  const FailureCase cases[] = {
    {"_o setPoint [1,[1,2]]", EvalType, "", "_o getPoint 1", "[1,0,0]"},
    {"_o addPoint [1,2]", EvalType, "", "_o", "4/1/0"},
    // every element is checked before the face changes
    {"_f setVertices [0,1,99]", EvalDim, "", "getVertices _f", "[0,1,2,3]"},
    {"_f setVertices [0,1,2,-1]", EvalDim, "", "getVertices _f", "[0,1,2,3]"},
    {"_f setFaceFlags [[0],1]", EvalType, "", "_o getFaceFlagsStr 0", "\"00000000\""},
    {"_o setPointFlags [4,0,1]", EvalForeign, "Index out of range", "_o getPointFlagsStr 3", "\"00000000\""},
    {"_o getPointFlags [-1,0]", EvalForeign, "Index out of range", "_o", "4/1/0"},
    {"_o getFaceFlagsStr 1", EvalForeign, "Index out of range", "_o", "4/1/0"},
    {"_o sharpEdges [1,2,2,7]", EvalForeign, "Index out of range", "[_o testSharpEdges [1,2], _o testSharpEdges [0,1]]",
     "[-1,1]"},
    {"_o smoothEdges [0,1,-1,0]", EvalForeign, "Index out of range", "_o testSharpEdges [0,1]", "1"},
    {"_o testSharpEdges [0,4]", EvalForeign, "Index out of range", "_o testSharpEdges [0,1]", "1"},
    {"_o mergeObject [_o, 1]", EvalType, "", "_o", "4/1/0"},
    {"_o selectionToProxy [\"nosuch\",\"x\",[0,0,0]]", EvalForeign, "Selection was not found",
     "[_o, getSelections _o]", "[4/1/0,[]]"},
    {"_o save _s", EvalForeign, "Unnamed selection cannot be saved", "getSelections _o", "[]"},
    {"_s selectFace 1", EvalForeign, "Index out of range", "getSelectedFaces _s", "[]"},
    {"_s unselectPoint 4", EvalForeign, "Index out of range", "getSelectedPoints _s", "[1]"},
    {"_s selectPoint [1]", EvalType, "", "getPointWeights _s", "[0,1,0,0]"},
    {"_s isFaceSelected 1", EvalForeign, "Face index out of range", "_s isFaceSelected 0", "false"},
    {"_s isPointSelected 4", EvalForeign, "Point index out of range", "_s isPointSelected 1", "true"},
    {"_s weight -1", EvalForeign, "Point index out of range", "_s weight 1", "1"},
    {"_s transformFrame [0, mxMove [1,0,0]]", EvalForeign, "Index out of range", "_o getPoint 1", "[1,0,0]"},
    {"_s transformFrame [mxMove [1,0,0], 0]", EvalType, "", "_o getPoint 1", "[1,0,0]"},
    // a face whose level no longer holds its index
    {"deleteSelected (selectAll newSelection _o); getVertices _f", EvalForeign, "Face index out of range", "_o",
     "0/0/0"},
    // values of a level that has left its model
    {"_m deleteLevel 1; countPoints _t", EvalForeign, "Level does not exist", "count _m", "1"},
    {"_m deleteLevel 1; _l2 = ownerOf _t", EvalForeign, "Level does not exist", "isNil \"_l2\"", "true"},
    {"_l forEachPoint [\"true\", \"_v = _v + [_x]; _m deleteLevel 1\"]", EvalForeign, "Level does not exist", "_v",
     "[0]"},
  };
  RunFailureCases(Fixture, cases);
}

TEST(LevelCommands, TransformFrameMovesOnePhaseByWeight)
{
  LibraryRun run;
  run.Run("_o = getActiveObject newLODObject; _o addPoint [1,0,0]; _o addPoint [1,0,0]; _o");
  GameValue level = run.Run("_o");
  ObjectData *data = static_cast<GdObjectData *>(level.GetData())->GetLevel();
  for (float time : {0.0f, 1.0f})
  {
    AnimationPhase phase(data);
    phase.SetTime(time);
    phase.TakePositions(*data);
    ASSERT_TRUE(data->AddAnimation(phase));
  }
  run.Run("_s = newSelection _o; _s selectPoint (1 weight 0.5); _s transformFrame [1, mxMove [2,0,0]]");
  ASSERT_EQ(run._error, EvalOK) << run._errorText;
  // 1 + (3 - 1) x 128/255, each step a float
  float moved = 1.0f + 2.0f * float(128 * 0.00392156862745098);
  EXPECT_EQ((*data->GetAnimation(1))[1].X(), moved);
  EXPECT_EQ((*data->GetAnimation(1))[0].X(), 1.0f);
  EXPECT_EQ((*data->GetAnimation(0))[1].X(), 1.0f);
  EXPECT_EQ(data->Point(1).x, 1.0f);
}

TEST(LevelCommands, TheFirstRecordsFixThePriorities)
{
  LibraryRun run;
  struct Case
  {
    const char *name;
    int priority;
  } cases[] = {{"weight", 4}, {"transform", 4}, {"as", 5}, {":=", 0}, {"+=", 9}, {"&=", 9}, {"mergeobject", 4}};
  for (const Case &c : cases) EXPECT_EQ(run.state.FindBinary(c.name)._priority, c.priority) << c.name;
  // weight at 4, below the arithmetic: 1 + 2 weight 3 is [3,3]
  EXPECT_EQ(Text(run.Run("1 + 2 weight 3")), "[3,3]");
}

} // namespace
