// Commands that build matrices: composition, translation, scale, rotation, the pivot
// forms, loading from the array form or from two vectors, the array form and the
// inverse. Each builds a new matrix.

#include "scripthost/matrix/GdMatrix.hpp"
#include "scripthost/matrix/MatrixLibrary.hpp"

#include "El/Evaluator/CoreTypes.hpp"
#include "El/Evaluator/EvalError.hpp"
#include "El/Evaluator/GameState.hpp"
#include "support/base/NumberText.hpp"

#include <cmath>

namespace MatrixHandlers
{

// --- Operand readers ---------------------------------------------------------------------

void ReportShortArray(GameState *state, int count, int needed)
{
  // 32 characters hold the longest case with room to spare: six for "Array[", eleven for the
  // lowest int, the closing bracket and the terminator.
  char found[32], expected[32];
  NumText::Format(found, sizeof(found), "Array[%d]", count);
  NumText::Format(expected, sizeof(expected), "Array[%d]", needed);
  state->SetEvalError(EvalType, found, expected);
}

// Elements past the third are ignored, and the types of the three that are read are not checked
// here. On failure the error is already reported and v is left as it was, so callers just return.
bool ReadVector3(GameState *state, const GameArrayType &array, Vector3P &v)
{
  if (array.Size() < 3)
  {
    ReportShortArray(state, array.Size(), 3);
    return false;
  }
  v = Vector3P(array[0].GetScalar(), array[1].GetScalar(), array[2].GetScalar());
  return true;
}

bool ReadRotation(GameState *state, const GameArrayType &array, Matrix4P &rotation)
{
  Vector3P axis;
  float degrees;
  // The two-item form is recognised by its types as well as its size, so [1,2] falls through to
  // the error at the end. The four-item form goes by size alone.
  if (array.Size() == 2 && array[0].GetType() == GameArray && array[1].GetType() == GameScalar)
  {
    if (!ReadVector3(state, array[0].GetArray(), axis)) return false;
    degrees = array[1].GetScalar();
  }
  else if (array.Size() == 4)
  {
    axis = Vector3P(array[0].GetScalar(), array[1].GetScalar(), array[2].GetScalar());
    degrees = array[3].GetScalar();
  }
  else
  {
    state->SetEvalError(EvalType, "Array", "[axis, angle] or [x, y, z, angle]");
    return false;
  }
  // Worked out in double and rounded to float once at the end: 90 degrees gives 1.5707964, half of
  // SinglePrecisionPi.
  float radians = float(double(degrees) * SinglePrecisionPi / 180.0);
  rotation.Orientation().SetRotationAxis(axis, radians);
  rotation.Position() = Vector3P(0, 0, 0);
  return true;
}

// --- Builders ------------------------------------------------------------------------------

namespace
{
Matrix4P Translation(const Vector3P &v)
{
  Matrix4P m;
  m.SetTranslation(v);
  return m;
}

Matrix4P Scale(const Vector3P &s)
{
  Matrix4P m;
  m.SetScale(s.X(), s.Y(), s.Z());
  return m;
}

/// X applied about the pivot: v becomes X(v + P) - P.
GameValue AboutPivot(const Vector3P &pivot, const Matrix4P &x)
{
  // SetMultiply applies its right operand first, so the shift by the pivot comes first, then x,
  // then the shift back. With pivot [1,2,3] and a scale of 2, the point [1,1,1] goes to [2,3,4],
  // then [4,6,8], then [3,4,5].
  Matrix4P inner, result;
  inner.SetMultiply(x, Translation(pivot));
  result.SetMultiply(Translation(-pivot), inner);
  return MakeMatrixValue(result);
}

// The four two-vector loaders differ only in the Matrix3P setter they pass. Each setter receives
// the vectors in the order the script gave them.
typedef void (Matrix3P::*FrameBuilder)(const Vector3P &, const Vector3P &);

/// An orientation from a pair of 3D vectors, position 0.
GameValue LoadFrame(GameState *state, const GameValue &vectors, FrameBuilder build)
{
  const GameArrayType &pair = vectors.GetArray();
  if (pair.Size() != 2)
  {
    state->SetEvalError(EvalForeign, "Excepted 2 parameters (vectors)");
    return GameValue();
  }
  // Both types are checked before either length, so [[1,2],5] is reported for the type of
  // parameter 2 and not for the length of parameter 1.
  for (int i = 0; i < 2; i++)
  {
    if (pair[i].GetType() != GameArray)
    {
      state->TypeError(GameArray, pair[i].GetType(), i == 0 ? "Parameter 1" : "Parameter 2");
      return GameValue();
    }
  }
  for (int i = 0; i < 2; i++)
  {
    if (pair[i].GetArray().Size() != 3)
    {
      state->SetEvalError(EvalForeign, i == 0 ? "Excepted 3-dim vector as parameter 1"
                                              : "Excepted 3-dim vector as parameter 2");
      return GameValue();
    }
  }
  Vector3P p, q;
  // The results can be ignored: ReadVector3 fails only below three elements, and both lengths are
  // known to be 3 here.
  ReadVector3(state, pair[0].GetArray(), p);
  ReadVector3(state, pair[1].GetArray(), q);
  Matrix4P m;
  (m.Orientation().*build)(p, q);
  m.Position() = Vector3P(0, 0, 0);
  return MakeMatrixValue(m);
}
} // namespace

// The operands swap places because SetMultiply applies its right one first and the script expects
// a to act first. For a move by [1,0,0] times a scale of 2, the origin goes to [1,0,0] and then to
// [2,0,0]. A nil operand gives an empty value without an error.
GameValue Multiply(GameState *, const GameValue &a, const GameValue &b)
{
  const GdMatrix *first = GetMatrix(a), *second = GetMatrix(b);
  if (!first || !second) return GameValue();
  Matrix4P m;
  m.SetMultiply(*second, *first);
  return MakeMatrixValue(m);
}

GameValue Move(GameState *state, const GameValue &vector)
{
  Vector3P v;
  if (!ReadVector3(state, vector.GetArray(), v)) return GameValue();
  return MakeMatrixValue(Translation(v));
}

// The exact opposite of Move: combining the two for the same vector gives the identity.
GameValue Pivot(GameState *state, const GameValue &pivot)
{
  Vector3P v;
  if (!ReadVector3(state, pivot.GetArray(), v)) return GameValue();
  return MakeMatrixValue(Translation(-v));
}

GameValue ScaleVector(GameState *state, const GameValue &vector)
{
  Vector3P s;
  if (!ReadVector3(state, vector.GetArray(), s)) return GameValue();
  return MakeMatrixValue(Scale(s));
}

GameValue ScaleUniform(GameState *, const GameValue &scale)
{
  float s = scale.GetScalar();
  return MakeMatrixValue(Scale(Vector3P(s, s, s)));
}

GameValue Rotate(GameState *state, const GameValue &rotation)
{
  Matrix4P m;
  if (!ReadRotation(state, rotation.GetArray(), m)) return GameValue();
  return MakeMatrixValue(m);
}

GameValue PivotScaleVector(GameState *state, const GameValue &pivot, const GameValue &vector)
{
  Vector3P p, s;
  // The second operand is not read when the first fails, so one bad call reports one error.
  if (!ReadVector3(state, pivot.GetArray(), p) || !ReadVector3(state, vector.GetArray(), s)) return GameValue();
  return AboutPivot(p, Scale(s));
}

GameValue PivotScaleUniform(GameState *state, const GameValue &pivot, const GameValue &factor)
{
  Vector3P p;
  if (!ReadVector3(state, pivot.GetArray(), p)) return GameValue();
  float s = factor.GetScalar();
  return AboutPivot(p, Scale(Vector3P(s, s, s)));
}

GameValue PivotRotate(GameState *state, const GameValue &pivot, const GameValue &rotation)
{
  Vector3P p;
  Matrix4P r;
  if (!ReadVector3(state, pivot.GetArray(), p) || !ReadRotation(state, rotation.GetArray(), r)) return GameValue();
  return AboutPivot(p, r);
}

GameValue Load(GameState *state, const GameValue &rows)
{
  // Made first: a failure returns what was filled so far, the rest left unset.
  GdMatrix *m = new GdMatrix;
  // From here on result holds the matrix and m is only a way to write into it, so each return
  // below must hand back result.
  GameValue result(m);
  const GameArrayType &array = rows.GetArray();
  if (array.Size() < 4)
  {
    ReportShortArray(state, array.Size(), 4);
    return result;
  }
  for (int j = 0; j < 4; j++)
  {
    if (array[j].GetType() != GameArray)
    {
      state->TypeError(GameArray, array[j].GetType());
      return result;
    }
    // A column is read whole before any of it is stored, so a failure never leaves one half
    // filled. If the third item is too short, the first two columns keep their values and the last
    // two stay NaN. Items past the fourth are ignored.
    Vector3P column;
    if (!ReadVector3(state, array[j].GetArray(), column)) return result;
    for (int i = 0; i < 3; i++) m->Set(i, j) = column[i];
  }
  return result;
}

GameValue LoadDirAside(GameState *state, const GameValue &vectors)
{
  return LoadFrame(state, vectors, &Matrix3P::SetDirectionAndAside);
}

GameValue LoadDirUp(GameState *state, const GameValue &vectors)
{
  return LoadFrame(state, vectors, &Matrix3P::SetDirectionAndUp);
}

GameValue LoadUpAside(GameState *state, const GameValue &vectors)
{
  return LoadFrame(state, vectors, &Matrix3P::SetUpAndAside);
}

GameValue LoadUpDir(GameState *state, const GameValue &vectors)
{
  return LoadFrame(state, vectors, &Matrix3P::SetUpAndDirection);
}

// Produces the layout Load accepts: four arrays of three numbers, one for each column j, with the
// position last.
GameValue Get(GameState *, const GameValue &matrix)
{
  const GdMatrix *m = GetMatrix(matrix);
  if (!m) return GameValue();
  GameArrayType columns;
  for (int j = 0; j < 4; j++)
  {
    GameArrayType column;
    for (int i = 0; i < 3; i++) column.Add(GameValue(m->Get(i, j)));
    columns.Add(GameValue(column));
  }
  return GameValue(columns);
}

// A transform has no inverse when its orientation is singular: its determinant (in
// double from the floats) is 0, or so small against the lengths of the orientation's
// rows (below 2^-24 of their product, the precision of a float) that no digit of a
// float inverse would be right. The elimination would otherwise skip the columns
// without a pivot and give a matrix that is no inverse.
static bool Invertible(const Matrix3P &o)
{
  // A product of two floats has at most 48 significant bits and is exact in a double, which leaves
  // less rounding in the differences below.
  double a[3][3];
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) a[i][j] = o.Get(i, j);
  double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
               a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
  // The product of the row lengths is the largest the determinant can be, so comparing with it
  // makes the test independent of scale. A uniform scale of 0.001 has a determinant of about 1e-9
  // but a bound of the same size, and passes. Rows [1,0,0], [1,1e-8,0] and [0,0,1] give 1e-8
  // against a bound of about 1, which is below 2^-24 (about 6e-8), and are refused.
  double bound = 1.0;
  for (int i = 0; i < 3; i++) bound *= std::sqrt(a[i][0] * a[i][0] + a[i][1] * a[i][1] + a[i][2] * a[i][2]);
  // The comparison has to be strict: a row of zeros makes both sides 0, and that matrix must be
  // refused.
  return std::fabs(det) > bound * 0x1p-24; // false for a NaN and for infinities
}

GameValue Inverse(GameState *state, const GameValue &matrix)
{
  const GdMatrix *m = GetMatrix(matrix);
  if (!m) return GameValue();
  // Testing the orientation alone is enough, since a position can be undone whatever its value. An
  // unset matrix ends here too, because its NaN determinant fails the comparison.
  if (!Invertible(m->Orientation()))
  {
    state->SetEvalError(EvalForeign, "mxInverse: the matrix is singular (its determinant is 0, or too small for a "
                                     "float inverse to be right), so it has no inverse");
    return GameValue();
  }
  Matrix4P inverse;
  inverse.SetInverseGeneral(*m);
  return MakeMatrixValue(inverse);
}

} // namespace MatrixHandlers
