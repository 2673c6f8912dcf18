// The matrix stack: any script array, its last element the top. The stack commands look
// only at the top one or two elements and hand out the very values stored there, which
// is safe because no command changes a matrix once it was handed out.

#include "scripthost/matrix/GdMatrix.hpp"
#include "scripthost/matrix/MatrixLibrary.hpp"

#include "El/Evaluator/CoreTypes.hpp"
#include "El/Evaluator/EvalError.hpp"
#include "El/Evaluator/GameState.hpp"
#include "support/math/FloatMath.hpp"

namespace MatrixHandlers
{

namespace
{
// A read-only stack is reported, and changed all the same.
void CheckWritable(GameState *state, const GameValue &stack)
{
  if (stack.GetData()->IsReadOnly()) state->SetEvalError(EvalForeign, "Readonly stack");
}
} // namespace

GameValue Push(GameState *state, const GameValue &stack, const GameValue &matrix)
{
  CheckWritable(state, stack);
  stack.GetData()->GetArrayWritable().Add(matrix);
  return stack;
}

GameValue Top(GameState *, const GameValue &stack)
{
  const GameArrayType &items = stack.GetArray();
  if (items.Size() > 0 && GetMatrix(items[items.Size() - 1])) return items[items.Size() - 1];
  Matrix4P identity;
  identity.SetScale(1, 1, 1);
  return MakeMatrixValue(identity);
}

GameValue Pop(GameState *state, const GameValue &stack)
{
  CheckWritable(state, stack);
  GameValue top = Top(state, stack);
  GameArrayType &items = stack.GetData()->GetArrayWritable();
  if (items.Size() > 0) items.Delete(items.Size() - 1);
  return top;
}

GameValue Interpolate(GameState *state, const GameValue &stack, const GameValue &factor)
{
  const GameArrayType &items = stack.GetArray();
  int n = items.Size();
  if (n < 2)
  {
    state->SetEvalError(EvalForeign, "stack is too small");
    return GameValue();
  }
  const GdMatrix *top = GetMatrix(items[n - 1]);
  const GdMatrix *second = GetMatrix(items[n - 2]);
  if (!top || !second)
  {
    state->TypeError(GameMatrix, (top ? items[n - 2] : items[n - 1]).GetType());
    return GameValue();
  }
  float f = FloatAbs(factor.GetScalar());
  Matrix4P result;
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 4; j++) result.Set(i, j) = top->Get(i, j) + f * (second->Get(i, j) - top->Get(i, j));
  if (factor.GetScalar() < 0)
  {
    Matrix3P &orientation = result.Orientation();
    for (int j = 2; j >= 0; j--) orientation.Column(j).Normalize();
  }
  return MakeMatrixValue(result);
}

} // namespace MatrixHandlers
