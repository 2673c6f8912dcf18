/*
 * Turns script operands into the level, selection, index or vector that a handler works on, and
 * sets the evaluator's error when it cannot. A handler asks here first and stops on null, -1 or
 * false, as the report has then been made. The pointers are borrowed from the model's holder and
 * must be asked for again once a command has removed levels.
 */
#include "modelscript/ModelOperands.hpp"

#include "El/Evaluator/CoreTypes.hpp"
#include "El/Evaluator/GameState.hpp"
#include "modelscript/ScriptIndex.hpp"

using namespace KorvaneLib;

ObjectData *LevelOf(GameState *state, const GameValue &value)
{
  ObjectData *level = ObjectDataValue(value).GetLevel();
  if (!level) ReportNoLevel(state);
  return level;
}

ObjectData *FaceLevelOf(GameState *state, const GameValue &value)
{
  const GdFaceT &face = FaceValue(value);
  ObjectData *level = face.GetLevel();
  // Tested before HasFace, which is false for a gone level too and would lead to the wrong report.
  if (!level)
  {
    ReportNoLevel(state);
    return nullptr;
  }
  if (!face.HasFace())
  {
    state->SetEvalError(EvalForeign, FaceIndexOutOfRangeError);
    return nullptr;
  }
  return level;
}

Selection *SelectionOf(GameState *state, const GameValue &value)
{
  Selection *selection = SelectionValue(value).GetSelection();
  if (!selection)
  {
    ReportNoLevel(state);
    return nullptr;
  }
  selection->Validate();
  return selection;
}

int IndexOperand(GameState *state, float number, int count, const char *error)
{
  // With a count of 6, 5 passes and 6 is refused; a count of 0 refuses every number.
  int i = ScriptIndexBelow(number, count);
  if (i < 0) state->SetEvalError(EvalForeign, error);
  return i;
}

bool IsPointArray(const GameValue &value)
{
  if (value.GetType() != GameArray) return false;
  const GameArrayType &items = value.GetArray();
  return items.Size() == 3 && IsNumber(items[0]) && IsNumber(items[1]) && IsNumber(items[2]);
}

Vector3P PointOf(const GameArrayType &items)
{
  return Vector3P(items[0].GetScalar(), items[1].GetScalar(), items[2].GetScalar());
}

bool ReadPoint(GameState *state, const GameArrayType &items, Vector3P &point)
{
  // Longer arrays pass and their further elements are ignored, unlike in IsPointArray, which wants
  // exactly three.
  if (items.Size() < 3)
  {
    state->SetEvalError(EvalType, RString::Format("[x, y, z] expected, not an array of %d element%s", items.Size(),
                                                  items.Size() == 1 ? "" : "s"));
    return false;
  }
  static const char *const axes[] = {"x", "y", "z"};
  for (int i = 0; i < 3; ++i)
    if (!IsNumber(items[i]))
    {
      RString found = items[i].IsNil() ? RString("nil") : state->GetTypeName(items[i].GetType());
      state->SetEvalError(EvalType,
                          RString::Format("coordinate %s: %s given where Number is expected", axes[i], found.Data()));
      return false;
    }
  point = PointOf(items);
  return true;
}

GameValue PointValue(const Vector3P &point)
{
  GameArrayType items;
  for (int i = 0; i < 3; ++i) items.Add(GameValue(point[i]));
  return GameValue(items);
}
