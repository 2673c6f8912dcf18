// Applying matrices: transforming points (into a new array, or in place) and combining
// each matrix of a hierarchy with its parent's.

#include "scripthost/matrix/GdMatrix.hpp"
#include "scripthost/matrix/MatrixLibrary.hpp"

#include "El/Evaluator/CoreTypes.hpp"
#include "El/Evaluator/EvalError.hpp"
#include "El/Evaluator/GameState.hpp"

namespace MatrixHandlers
{

namespace
{
/// 2^22: FastRoundToInt holds below it.
constexpr float FastRoundLimit = 4194304.0f;

/// One point: three elements with a number first (the others are read as numbers
/// whatever they are).
bool IsSinglePoint(const GameArrayType &array)
{
  return array.Size() == 3 && array[0].GetType() == GameScalar;
}

bool IsPointArray(const GameValue &value)
{
  return value.GetType() == GameArray && value.GetArray().Size() == 3;
}

Vector3P Transformed(const Matrix4P &m, const GameArrayType &point)
{
  return m.TransformPoint(Vector3P(point[0].GetScalar(), point[1].GetScalar(), point[2].GetScalar()));
}

GameValue PointValue(const Vector3P &v)
{
  GameArrayType point;
  for (int i = 0; i < 3; i++) point.Add(GameValue(v[i]));
  return GameValue(point);
}

void Store(GameArrayType &point, const Vector3P &v)
{
  for (int i = 0; i < 3; i++) point[i] = GameValue(v[i]);
}
} // namespace

GameValue Transform(GameState *, const GameValue &matrix, const GameValue &points)
{
  const GdMatrix *m = GetMatrix(matrix);
  if (!m) return GameValue();
  const GameArrayType &array = points.GetArray();
  if (IsSinglePoint(array)) return PointValue(Transformed(*m, array));
  GameArrayType result;
  for (int i = 0; i < array.Size(); i++)
    if (IsPointArray(array[i])) result.Add(PointValue(Transformed(*m, array[i].GetArray())));
  return GameValue(result);
}

GameValue TransformFast(GameState *state, const GameValue &matrix, const GameValue &points)
{
  const GdMatrix *m = GetMatrix(matrix);
  if (!m) return GameValue();
  GameData *data = points.GetData();
  if (data->IsReadOnly())
  {
    state->SetEvalError(EvalBadVar);
    return GameValue();
  }
  GameArrayType &array = data->GetArrayWritable();
  if (IsSinglePoint(array))
  {
    Store(array, Transformed(*m, array));
    return points;
  }
  for (int i = 0; i < array.Size(); i++)
  {
    GameData *point = array[i].GetData();
    if (!IsPointArray(array[i]) || point->IsReadOnly()) continue;
    GameArrayType &coordinates = point->GetArrayWritable();
    Store(coordinates, Transformed(*m, coordinates));
  }
  return points;
}

GameValue CalculateHierarchy(GameState *, const GameValue &parents, const GameValue &matrices)
{
  const GameArrayType &parentIndexes = parents.GetArray();
  const GameArrayType &inputs = matrices.GetArray();
  int n = inputs.Size();
  GameArrayType result;
  result.Realloc(n);
  for (int i = 0; i < n; i++)
  {
    int parent = -1;
    if (i < parentIndexes.Size() && parentIndexes[i].GetType() == GameScalar)
    {
      // Rounded halves to even; numbers too large for that (and NaN) name no element.
      float index = parentIndexes[i].GetScalar();
      if (index > -FastRoundLimit && index < FastRoundLimit) parent = FastRoundToInt(index);
    }
    GdMatrix *combined = new GdMatrix;
    result.Add(GameValue(combined));
    const GdMatrix *own = GetMatrix(inputs[i]);
    if (!own) continue; // stays unset
    // The parent as given in the input (not combined itself), and only when it is a
    // matrix; otherwise the element keeps its own matrix.
    const GdMatrix *parentMatrix = parent >= 0 && parent < n ? GetMatrix(inputs[parent]) : nullptr;
    if (parentMatrix) combined->SetMultiply(*own, *parentMatrix);
    else static_cast<Matrix4P &>(*combined) = *own;
  }
  return GameValue(result);
}

} // namespace MatrixHandlers
