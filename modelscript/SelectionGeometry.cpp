// Handlers of the Selection group that work on the owner level's geometry through a
// selection: deleting, welding and moving the selected points, and the proxy face and
// matrix of a proxy selection.
#include "modelscript/SelectionLibrary.hpp"

#include "El/Evaluator/CoreTypes.hpp"
#include "El/Evaluator/GameState.hpp"
#include "modellib/tools/Proxies.hpp"
#include "modellib/tools/weld/Welding.hpp"
#include "modelscript/ModelOperands.hpp"
#include "modelscript/ScriptIndex.hpp"
#include "scripthost/matrix/GdMatrix.hpp"

using namespace KorvaneLib;

namespace SelectionHandlers
{
namespace
{
/// Moves a position towards its transformed place by the weight: c + (t - c) x w/255,
/// every step in floats.
Vector3P Blend(const Matrix4P &matrix, const Vector3P &position, int weight)
{
  Vector3P target = matrix.TransformPoint(position);
  float f = WeightNumber(weight);
  Vector3P moved;
  for (int c = 0; c < 3; ++c)
  {
    float difference = target[c] - position[c];
    float step = difference * f;
    moved[c] = position[c] + step;
  }
  return moved;
}
} // namespace

GameValue DeleteSelected(GameState *, const GameValue &selection, Selection &sel)
{
  sel.GetOwner()->DeleteSelected(&sel);
  return selection;
}

GameValue MergePoints(GameState *, const GameValue &selection, Selection &sel, const GameValue &distance)
{
  KorvaneLib::MergePoints(*sel.GetOwner(), true, &sel, distance.GetScalar());
  return selection;
}

GameValue Transform(GameState *, const GameValue &selection, Selection &sel, const GameValue &matrix)
{
  const Matrix4P &m = *GetMatrix(matrix);
  ObjectData &level = *sel.GetOwner();
  for (int i = 0; i < level.NPoints(); ++i)
    if (int weight = sel.PointWeight(i))
    {
      ObjPoint &point = level.Point(i);
      point.SetPosition(Blend(m, point.Position(), weight));
    }
  return selection;
}

GameValue TransformFrame(GameState *state, const GameValue &selection, Selection &sel, const GameValue &array)
{
  // A copy: the array may be a variable's, which nothing here should hold on to.
  GameArrayType items = array.GetArray();
  if (items.Size() < 2 || !IsNumber(items[0]) || items[1].GetType() != GameMatrix)
  {
    state->SetEvalError(EvalType);
    return selection;
  }
  ObjectData &level = *sel.GetOwner();
  int frame = IndexOperand(state, items[0].GetScalar(), level.NAnimations());
  if (frame < 0) return selection;
  const Matrix4P &m = *GetMatrix(items[1]);
  AnimationPhase &phase = *level.GetAnimation(frame);
  for (int i = 0; i < level.NPoints() && i < phase.Size(); ++i)
    if (int weight = sel.PointWeight(i)) phase[i] = Blend(m, phase[i], weight);
  return selection;
}

// The face of the named selection that the value's name gives, or of the value's own
// selection when it has no name: the lowest flagged face.
GameValue GetProxyFace(GameState *, const GameValue &selection, Selection &sel)
{
  const GdSelection &value = SelectionValue(selection);
  ObjectData *level = sel.GetOwner();
  int face = value.GetName().IsEmpty() ? FirstSelectedFace(*level, &sel) : FindProxyFace(*level, value.GetName());
  if (face < 0) return GameValue();
  return MakeGameValue<GdFaceT>(level, value.GetHolder(), face);
}

GameValue GetProxyMatrix(GameState *, const GameValue &face, ObjectData &level)
{
  return MakeMatrixValue(GetProxyTransform(FaceT(&level, FaceValue(face).GetIndex())));
}

} // namespace SelectionHandlers
