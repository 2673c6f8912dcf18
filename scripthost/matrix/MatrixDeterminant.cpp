// "determinant" and "solveEquation": square matrices of numbers given as arrays of rows
// (anything else is refused), read into a work matrix of floats, with the determinant
// and the solution of Determinant.hpp computed in extended precision: by cofactors and
// Cramer's rule up to MaxExpansionSize rows, by elimination above.

#include "scripthost/matrix/Determinant.hpp"
#include "scripthost/matrix/ExtendedPrecision.hpp"
#include "scripthost/matrix/MatrixLibrary.hpp"

#include "El/Evaluator/CoreTypes.hpp"
#include "El/Evaluator/EvalError.hpp"
#include "El/Evaluator/GameState.hpp"

namespace MatrixHandlers
{

namespace
{
// What a value that is not a number is, for the messages: its type, or that it is empty.
RString Described(GameState *state, const GameValue &value)
{
  if (!value.GetData()) return RString("nothing");
  if (value.IsNil()) return RString("an empty ", state->GetTypeName(value.GetType()));
  return state->GetTypeName(value.GetType());
}

// The work matrix of a square matrix of numbers: every row an array of exactly n
// numbers. Anything else is refused with what was found where: a row that is not an
// array or has another length (DIM), an element that is not a number (TYPE).
bool ReadWorkMatrix(GameState *state, const char *command, const GameArrayType &rows, int n, AutoArray<float> &m)
{
  m.Resize(n * n);
  for (int r = 0; r < n; r++)
  {
    if (rows[r].GetType() != GameArray)
    {
      state->SetEvalError(EvalDim, RString::Format("%s: row %d is %s, not an array of %d numbers: the matrix must be "
                                                   "square",
                                                   command, r, Described(state, rows[r]).Data(), n));
      return false;
    }
    const GameArrayType &row = rows[r].GetArray();
    if (row.Size() != n)
    {
      state->SetEvalError(EvalDim, RString::Format("%s: row %d has %d items where %d are expected: the matrix must be "
                                                   "square, as many numbers in each row as it has rows",
                                                   command, r, row.Size(), n));
      return false;
    }
    for (int c = 0; c < n; c++)
    {
      if (row[c].GetType() != GameScalar || row[c].IsNil())
      {
        state->SetEvalError(EvalType, RString::Format("%s: item %d of row %d is %s, not a number", command, c, r,
                                                      Described(state, row[c]).Data()));
        return false;
      }
      m[r * n + c] = row[c].GetScalar();
    }
  }
  return true;
}

// The determinant in extended precision: by cofactors for the small matrices, by
// elimination above (Determinant.hpp).
double WorkDeterminant(int n, const float *m)
{
  return n <= MaxExpansionSize ? ComputeDeterminant(n, m) : EliminationDeterminant(n, m);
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
  if (!ReadWorkMatrix(state, "determinant", rows, n, m)) return GameValue();
  double d;
  {
    ExtendedPrecisionScope extended;
    d = WorkDeterminant(n, m.Data());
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
  AutoArray<float> m, b, spare;
  if (!ReadWorkMatrix(state, "solveEquation", rows, n, m)) return GameValue();
  b.Resize(n);
  for (int r = 0; r < n; r++)
  {
    if (right[r].GetType() != GameScalar || right[r].IsNil())
    {
      state->SetEvalError(EvalType, RString::Format("solveEquation: item %d of the right side is %s, not a number", r,
                                                    Described(state, right[r]).Data()));
      return GameValue();
    }
    b[r] = right[r].GetScalar();
  }
  spare.Resize(n);
  GameArrayType result;
  {
    ExtendedPrecisionScope extended;
    if (n > MaxExpansionSize)
    {
      // Elimination and back substitution; a singular system has no solution.
      AutoArray<double> x;
      x.Resize(n);
      if (EliminationSolve(n, m.Data(), b.Data(), x.Data()))
      {
        result.Realloc(n);
        for (int g = 0; g < n; g++) result.Add(GameValue(float(x[g])));
      }
      return GameValue(result);
    }
    // Cramer's rule: x[g] is the determinant with column g replaced by the right side,
    // divided by the determinant; a singular system has no solution.
    double d = ComputeDeterminant(n, m.Data());
    if (d != 0) // a NaN is not 0
    {
      result.Realloc(n);
      for (int g = 0; g < n; g++)
      {
        for (int r = 0; r < n; r++)
        {
          spare[r] = m[r * n + g];
          m[r * n + g] = b[r];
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
