// Handlers of the ObjectData group: counts, points, and the walks over points and faces.
#include "modelscript/ObjectDataLibrary.hpp"

#include "El/Evaluator/CoreTypes.hpp"
#include "El/Evaluator/GameState.hpp"
#include "modelscript/ModelOperands.hpp"
#include "modelscript/ScriptIndex.hpp"

using namespace KorvaneLib;

namespace ObjectDataHandlers
{
namespace
{
bool IsText(const GameValue &value)
{
  // A string, or an empty value read as an empty text.
  return (value.GetType() & GameString).IsDefined();
}

// forEachPoint and forEachFace: the condition and then, when it holds, the operation
// run for each index with _x set, in a variable space of their own under the caller's,
// where _this is the level value (read-only). The level is looked up before every step:
// a condition or operation may delete it.
GameValue Walk(GameState *state, const GameValue &object, ObjectData &start, const GameValue &array, bool faces)
{
  const GdObjectData &value = ObjectDataValue(object);
  const GameArrayType &items = array.GetArray();
  if (items.Size() < 2 || !IsText(items[0]) || !IsText(items[1]))
  {
    state->SetEvalError(EvalType);
    return GameValue(false);
  }
  GameValue condition = items[0];
  GameValue operation = items[1];
  bool back = items.Size() == 3 && items[2].GetData() && items[2].GetBool();
  int startCount = faces ? start.NFaces() : start.NPoints();

  GameVarSpace space(state->GetLocalVariables(), false);
  space.DeclareLocal("_x");
  space.DeclareLocal("_this");
  space.Set("_this", object, true);
  state->BeginContext(&space);
  GameDataNamespace *ns = state->GetCurrentNamespace();
  GameValue kept;
  bool gone = false;
  for (int step = 0;; ++step)
  {
    ObjectData *level = value.GetLevel();
    if (!level)
    {
      gone = true;
      break;
    }
    int i = back ? startCount - 1 - step : step;
    if (i < 0 || i >= (back ? startCount : faces ? level->NFaces() : level->NPoints())) break;
    space.Set("_x", GameValue(float(i)), false);
    GameValue holds = state->EvaluateCode(condition, nullptr, ns);
    if (holds.GetData() && holds.GetBool()) kept = state->EvaluateCode(operation, nullptr, ns);
    if (space._break)
    {
      state->EndContext();
      return kept;
    }
  }
  state->EndContext();
  if (gone)
  {
    ReportNoLevel(state);
    return GameValue(false);
  }
  return GameValue();
}
} // namespace

GameValue CountFaces(GameState *, const GameValue &, ObjectData &level)
{
  return GameValue(float(level.NFaces()));
}

GameValue CountPoints(GameState *, const GameValue &, ObjectData &level)
{
  return GameValue(float(level.NPoints()));
}

GameValue SetPoint(GameState *state, const GameValue &, ObjectData &level, const GameValue &array)
{
  const GameArrayType &items = array.GetArray();
  if (items.Size() != 2 || !IsNumber(items[0]) || items[1].GetType() != GameArray)
  {
    state->SetEvalError(EvalType);
    return GameValue(false);
  }
  Vector3P position;
  if (!ReadPoint(state, items[1].GetArray(), position)) return GameValue(false);
  int i = ScriptIndexBelow(items[0].GetScalar(), level.NPoints());
  if (i < 0) return GameValue(false);
  level.Point(i).SetPosition(position);
  return GameValue(true);
}

GameValue GetPoint(GameState *, const GameValue &, ObjectData &level, const GameValue &index)
{
  int i = ScriptIndexBelow(index.GetScalar(), level.NPoints());
  if (i < 0) return GameValue();
  return PointValue(level.Point(i).Position());
}

GameValue AddPoint(GameState *state, const GameValue &, ObjectData &level, const GameValue &vector)
{
  Vector3P position;
  if (!ReadPoint(state, vector.GetArray(), position)) return GameValue();
  int i = level.ReservePoints(1);
  level.Point(i).SetPosition(position);
  return GameValue(float(i));
}

GameValue ForEachPoint(GameState *state, const GameValue &object, ObjectData &level, const GameValue &array)
{
  return Walk(state, object, level, array, false);
}

GameValue ForEachFace(GameState *state, const GameValue &object, ObjectData &level, const GameValue &array)
{
  return Walk(state, object, level, array, true);
}

} // namespace ObjectDataHandlers
