// "determinant" and "solveEquation": square matrices given as arrays of rows, read into
// a work matrix of floats, with the determinant of Determinant.hpp computed in extended
// precision.

#include "scripthost/matrix/Determinant.hpp"
#include "scripthost/matrix/ExtendedPrecision.hpp"
#include "scripthost/matrix/MatrixLibrary.hpp"

#include "El/Evaluator/EvalError.hpp"
#include "El/Evaluator/GameState.hpp"

namespace MatrixHandlers
{

namespace
{
// Row r is element r read as an array (any other value is a row of zeros); column c is
// its element c read as a number; columns a row lacks are 0, those past n - 1 ignored.
void ReadWorkMatrix(const GameArrayType &rows, int n, AutoArray<float> &m)
{
  m.Resize(n * n);
  for (int r = 0; r < n; r++)
  {
    const GameArrayType &row = rows[r].GetArray();
    for (int c = 0; c < n; c++) m[r * n + c] = c < row.Size() ? row[c].GetScalar() : 0.0f;
  }
}
} // namespace

GameValue Determinant(GameState *state, const GameValue &matrix)
{
  const GameArrayType &rows = matrix.GetArray();
  int n = rows.Size();
  if (n > MaxDeterminantSize)
  {
    state->SetEvalError(EvalDim, n, MaxDeterminantSize);
    return GameValue();
  }
  AutoArray<float> m;
  ReadWorkMatrix(rows, n, m);
  double d;
  {
    ExtendedPrecisionScope extended;
    d = ComputeDeterminant(n, m.Data());
  }
  return GameValue(float(d));
}

GameValue SolveEquation(GameState *state, const GameValue &matrix, const GameValue &rightSide)
{
  const GameArrayType &rows = matrix.GetArray();
  const GameArrayType &right = rightSide.GetArray();
  int n = rows.Size();
  if (n > MaxDeterminantSize || right.Size() < n)
  {
    if (n > MaxDeterminantSize) state->SetEvalError(EvalDim, n, MaxDeterminantSize);
    else state->SetEvalError(EvalDim, right.Size(), n);
    return GameValue();
  }
  AutoArray<float> m, spare;
  ReadWorkMatrix(rows, n, m);
  spare.Resize(n);
  GameArrayType result;
  {
    // Cramer's rule: x[g] is the determinant with column g replaced by the right side,
    // divided by the determinant; a singular system has no solution.
    ExtendedPrecisionScope extended;
    double d = ComputeDeterminant(n, m.Data());
    if (d != 0) // a NaN is not 0
    {
      result.Realloc(n);
      for (int g = 0; g < n; g++)
      {
        for (int r = 0; r < n; r++)
        {
          spare[r] = m[r * n + g];
          m[r * n + g] = right[r].GetScalar();
        }
        double dg = ComputeDeterminant(n, m.Data());
        result.Add(GameValue(float((long double)dg / d)));
        for (int r = 0; r < n; r++) m[r * n + g] = spare[r];
      }
    }
  }
  return GameValue(result);
}

} // namespace MatrixHandlers
