#pragma once
// The command group "Matrix": the type "Matrix" and the group's records
// (MatrixRecords.cpp), and the handlers by theme with the operand readers they share.
// Every handler reports through GameState::SetEvalError and returns a neutral value.

#include "El/Evaluator/CommandRecords.hpp"
#include "support/math/Math3D.hpp"

class GameState;

/// The type, then the binary and the unary records.
extern const CommandLibrary MatrixLibrary;

namespace MatrixHandlers
{
/// The single-precision value of pi, widened: degrees and radians convert through it.
constexpr double SinglePrecisionPi = 3.1415927410125732;

// Operand readers: false after a report when the operand does not fit.

/// The first three elements as numbers; TYPE when there are fewer.
bool ReadVector3(GameState *state, const GameArrayType &array, Vector3P &v);
/// [[ax, ay, az], angle] or [ax, ay, az, angle] (degrees) as a rotation about the axis
/// through the origin; TYPE for anything else.
bool ReadRotation(GameState *state, const GameArrayType &array, Matrix4P &rotation);
/// Reports TYPE for an array of count elements where one of at least needed was due.
void ReportShortArray(GameState *state, int count, int needed);

// Stack (MatrixStack.cpp)
GameValue Push(GameState *state, const GameValue &stack, const GameValue &matrix);
GameValue Top(GameState *state, const GameValue &stack);
GameValue Pop(GameState *state, const GameValue &stack);
GameValue Interpolate(GameState *state, const GameValue &stack, const GameValue &factor);

// Builders (MatrixBuilders.cpp)
GameValue Multiply(GameState *state, const GameValue &a, const GameValue &b);
GameValue Move(GameState *state, const GameValue &vector);
GameValue Pivot(GameState *state, const GameValue &pivot);
GameValue ScaleVector(GameState *state, const GameValue &vector);
GameValue ScaleUniform(GameState *state, const GameValue &scale);
GameValue Rotate(GameState *state, const GameValue &rotation);
GameValue PivotScaleVector(GameState *state, const GameValue &pivot, const GameValue &vector);
GameValue PivotScaleUniform(GameState *state, const GameValue &pivot, const GameValue &factor);
GameValue PivotRotate(GameState *state, const GameValue &pivot, const GameValue &rotation);
GameValue Load(GameState *state, const GameValue &rows);
GameValue LoadDirAside(GameState *state, const GameValue &vectors);
GameValue LoadDirUp(GameState *state, const GameValue &vectors);
GameValue LoadUpAside(GameState *state, const GameValue &vectors);
GameValue LoadUpDir(GameState *state, const GameValue &vectors);
GameValue Get(GameState *state, const GameValue &matrix);
GameValue Inverse(GameState *state, const GameValue &matrix);

// Points and hierarchies (MatrixPoints.cpp)
GameValue Transform(GameState *state, const GameValue &matrix, const GameValue &points);
GameValue TransformFast(GameState *state, const GameValue &matrix, const GameValue &points);
GameValue CalculateHierarchy(GameState *state, const GameValue &parents, const GameValue &matrices);

// Vectors (MatrixVectors.cpp)
GameValue VectorAdd(GameState *state, const GameValue &v1, const GameValue &v2);
GameValue VectorSubtract(GameState *state, const GameValue &v1, const GameValue &v2);
GameValue VectorTimesScalar(GameState *state, const GameValue &v, const GameValue &val);
GameValue ScalarTimesVector(GameState *state, const GameValue &val, const GameValue &v);
GameValue CrossProduct(GameState *state, const GameValue &v1, const GameValue &v2);
GameValue DotProduct(GameState *state, const GameValue &v1, const GameValue &v2);
GameValue Angle(GameState *state, const GameValue &v1, const GameValue &v2);
GameValue CosAngle(GameState *state, const GameValue &v1, const GameValue &v2);
GameValue DistanceFrom(GameState *state, const GameValue &v1, const GameValue &v2);
GameValue VectorSize(GameState *state, const GameValue &v);

// Determinant and linear solve (MatrixDeterminant.cpp)
GameValue Determinant(GameState *state, const GameValue &matrix);
GameValue SolveEquation(GameState *state, const GameValue &matrix, const GameValue &rightSide);
} // namespace MatrixHandlers
