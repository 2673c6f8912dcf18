// The records of the command group "Matrix", in registration order. Every binary
// command has priority 4; "*" keeps the priority of the first record of that name (the
// core's), so the matrix and vector overloads bind as tightly as a product of numbers.

#include "scripthost/matrix/MatrixLibrary.hpp"

#include "El/Evaluator/CoreTypes.hpp"
#include "scripthost/matrix/GdMatrix.hpp"

namespace
{
using namespace MatrixHandlers;

// A named array at namespace scope lives as long as the program, so nothing built from it can
// outlast the text.
const char Category[] = "Matrix";
// Each record gives the result type, the name, the handler, the operand types, the operand names
// and the help text, in some cases with an example and its result. A name may repeat with other
// operand types, as "*" does for matrix by matrix, array by number and number by array. The types
// must follow the handler's parameter order, because handlers such as PivotScaleVector call
// GetArray on their operands without checking them. In the mxCalculateHierarchy example the first
// matrix has no parent and stays a move, while the second becomes the move followed by the scale,
// with position [2,0,0].
constexpr CommandRecordBuilder Records(Category);

// clang-format off
const BinaryOperatorRecord BinaryRecords[] = {
  Records.Binary(GameMatrix, "*", Multiply, GameMatrix, GameMatrix, "a", "b",
                 "Combines two transforms: the result applies a first, then b.",
                 "(mxMove [1,0,0]) * (mxScale 2)", "[2.0,0.0,0.0][0.0,2.0,0.0][0.0,0.0,2.0][2.0,0.0,0.0]"),
  Records.Binary(GameArray, "mxPush", Push, GameArray, GameMatrix, "a", "b",
                 "Pushes the matrix b on the matrix stack a (an array) and returns the stack.",
                 "_stack mxPush (mxScale 2)"),
  Records.Binary(GameMatrix, "mxPivotScale", PivotScaleVector, GameArray, GameArray, "pivot", "vector",
                 "Scale by the vector [x,y,z] about a pivot: a point v becomes scale(v + pivot) - pivot.",
                 "[1,2,3] mxPivotScale [2,2,2]"),
  Records.Binary(GameMatrix, "mxPivotScale", PivotScaleUniform, GameArray, GameScalar, "pivot", "factor",
                 "Uniform scale about a pivot: a point v becomes factor * (v + pivot) - pivot.",
                 "[1,2,3] mxPivotScale 2"),
  Records.Binary(GameMatrix, "mxPivotRotate", PivotRotate, GameArray, GameArray, "pivot", "array",
                 "Rotation about a pivot; the rotation is [[x,y,z],angle] or [x,y,z,angle], the angle in degrees.",
                 "[1,2,3] mxPivotRotate [0,0,1,90]"),
  Records.Binary(GameMatrix, "mxInterpolate", Interpolate, GameArray, GameScalar, "stack", "factor",
                 "Interpolates between the top of the stack (factor 0) and the matrix below it (factor 1). A negative "
                 "factor works as its absolute value and normalises the orientation of the result.",
                 "[mxScale 1, mxScale 3] mxInterpolate 0.5", "[2.0,0.0,0.0][0.0,2.0,0.0][0.0,0.0,2.0][0.0,0.0,0.0]"),
  Records.Binary(GameArray, "mxCalculateHierarchy", CalculateHierarchy, GameArray, GameArray, "parents", "matrices",
                 "Combines each matrix with the matrix of its parent (an index into matrices, -1 for none): the "
                 "parent's transform applies first. Returns a new array of matrices.",
                 "[-1,0] mxCalculateHierarchy [mxMove [1,0,0], mxScale 2]"),
  Records.Binary(GameArray, "transform", Transform, GameMatrix, GameArray, "matrix", "vec/arr",
                 "Transforms one point [x,y,z] or an array of points; returns the new point or a new array of points.",
                 "(mxMove [1,2,3]) transform [1,1,1]", "[2,3,4]"),
  Records.Binary(GameArray, "transformFast", TransformFast, GameMatrix, GameArray, "matrix", "vec/arr",
                 "Transforms one point [x,y,z] or an array of points in place and returns the array.",
                 "(mxMove [1,2,3]) transformFast _points"),
  Records.Binary(GameArray, "++", VectorAdd, GameArray, GameArray, "v1", "v2", "Sum of two vectors.",
                 "[1,2,3] ++ [1,1,1]", "[2,3,4]"),
  Records.Binary(GameArray, "--", VectorSubtract, GameArray, GameArray, "v1", "v2", "Difference of two vectors.",
                 "[1,2,3] -- [1,1,1]", "[0,1,2]"),
  Records.Binary(GameArray, "*", VectorTimesScalar, GameArray, GameScalar, "v", "val", "Vector multiplied by a number.",
                 "[1,2,3] * 2", "[2,4,6]"),
  Records.Binary(GameArray, "*", ScalarTimesVector, GameScalar, GameArray, "val", "v", "Vector multiplied by a number.",
                 "2 * [1,2,3]", "[2,4,6]"),
  Records.Binary(GameArray, "**", CrossProduct, GameArray, GameArray, "v1", "v2", "Cross product of two vectors.",
                 "[1,0,0] ** [0,1,0]", "[0,0,1]"),
  Records.Binary(GameScalar, ".", DotProduct, GameArray, GameArray, "v1", "v2", "Dot product of two vectors.",
                 "[1,2,3] . [4,5,6]", "32"),
  Records.Binary(GameScalar, "angle", Angle, GameArray, GameArray, "v1", "v2",
                 "Angle between two vectors in degrees.", "[1,0,0] angle [0,1,0]", "90"),
  Records.Binary(GameScalar, "cosAngle", CosAngle, GameArray, GameArray, "v1", "v2",
                 "Cosine of the angle between two vectors.", "[1,0,0] cosAngle [1,1,0]", "0.707107"),
  Records.Binary(GameScalar, "distanceFrom", DistanceFrom, GameArray, GameArray, "v1", "v2",
                 "Distance between two points.", "[0,0] distanceFrom [3,4]", "5"),
  Records.Binary(GameArray, "solveEquation", SolveEquation, GameArray, GameArray, "matrix", "right_side",
                 "Solves the linear system matrix * x = right_side and returns x: Cramer's rule up to 12 rows, "
                 "Gaussian elimination above (up to 256). The matrix must be square, numbers only (an error "
                 "otherwise); items of right_side past the rows are ignored. A system without a single solution (its "
                 "determinant 0) gives an empty array", "[[2,0],[0,4]] solveEquation [2,8]", "[1,2]"),
};

// mxMove and mxUnpivot share the handler Move, so a change to it affects both. mxScale appears
// twice, and the operand type tells the vector form from the number form. Matrix results are
// written as GdMatrix::GetText prints them, column by column with the position last; the -0.0 in
// the mxInverse example is a negative zero, which still compares equal to 0. The help for
// determinant and solveEquation spells out the limits 12 and 256, while the handlers test
// MaxExpansionSize and MaxDeterminantSize, so a change to either constant must be carried into
// these texts by hand.
const UnaryFunctionRecord UnaryRecords[] = {
  Records.Unary(GameMatrix, "mxMove", Move, GameArray, "vector", "Translation by the vector [x,y,z].",
                "mxMove [1,2,3]", "[1.0,0.0,0.0][0.0,1.0,0.0][0.0,0.0,1.0][1.0,2.0,3.0]"),
  Records.Unary(GameMatrix, "mxPivot", Pivot, GameArray, "pivot",
                "Translation by the negated vector: moves the pivot [x,y,z] to the origin.",
                "mxPivot [1,2,3]", "[1.0,0.0,0.0][0.0,1.0,0.0][0.0,0.0,1.0][-1.0,-2.0,-3.0]"),
  Records.Unary(GameMatrix, "mxUnpivot", Move, GameArray, "vector",
                "Translation by the vector [x,y,z]: moves the origin back to the pivot.",
                "mxUnpivot [1,2,3]", "[1.0,0.0,0.0][0.0,1.0,0.0][0.0,0.0,1.0][1.0,2.0,3.0]"),
  Records.Unary(GameMatrix, "mxScale", ScaleVector, GameArray, "vector", "Scale by the factors [x,y,z].",
                "mxScale [1,2,3]", "[1.0,0.0,0.0][0.0,2.0,0.0][0.0,0.0,3.0][0.0,0.0,0.0]"),
  Records.Unary(GameMatrix, "mxScale", ScaleUniform, GameScalar, "scale", "Uniform scale.",
                "mxScale 2", "[2.0,0.0,0.0][0.0,2.0,0.0][0.0,0.0,2.0][0.0,0.0,0.0]"),
  Records.Unary(GameMatrix, "mxLoad", Load, GameArray, "matrix",
                "Matrix from its array form [aside, up, direction, position], each an array [x,y,z].",
                "mxLoad [[1,0,0],[0,1,0],[0,0,1],[5,6,7]]", "[1.0,0.0,0.0][0.0,1.0,0.0][0.0,0.0,1.0][5.0,6.0,7.0]"),
  Records.Unary(GameMatrix, "mxLoadDirAside", LoadDirAside, GameArray, "[dir,aside]",
                "Orientation from a direction and an aside vector; position 0.", "mxLoadDirAside [[0,0,1],[1,0,0]]"),
  Records.Unary(GameMatrix, "mxLoadDirUp", LoadDirUp, GameArray, "[dir,up]",
                "Orientation from a direction and an up vector; position 0.", "mxLoadDirUp [[0,0,1],[0,1,0]]"),
  Records.Unary(GameMatrix, "mxLoadUpAside", LoadUpAside, GameArray, "[up,aside]",
                "Orientation from an up and an aside vector; position 0.", "mxLoadUpAside [[0,1,0],[1,0,0]]"),
  Records.Unary(GameMatrix, "mxLoadUpDir", LoadUpDir, GameArray, "[up,dir]",
                "Orientation from an up vector and a direction; position 0.", "mxLoadUpDir [[0,1,0],[0,0,1]]"),
  Records.Unary(GameArray, "mxGet", Get, GameMatrix, "matrix",
                "The array form of a matrix: [aside, up, direction, position], each an array [x,y,z].",
                "mxGet (mxMove [1,2,3])", "[[1,0,0],[0,1,0],[0,0,1],[1,2,3]]"),
  Records.Unary(GameMatrix, "mxRotate", Rotate, GameArray, "array",
                "Rotation about an axis through the origin: [[x,y,z],angle] or [x,y,z,angle], the angle in degrees.",
                "mxRotate [0,0,1,90]"),
  Records.Unary(GameMatrix, "mxTop", Top, GameArray, "stack",
                "The matrix on the top of the stack; the identity when the top is not a matrix."),
  Records.Unary(GameMatrix, "mxPop", Pop, GameArray, "stack",
                "Removes the top of the stack and returns it when it is a matrix, else the identity."),
  Records.Unary(GameMatrix, "mxInverse", Inverse, GameMatrix, "mx",
                "The inverse transform. A matrix that flattens space (its determinant 0, or so near 0 that a float "
                "inverse has no right digit) has none: an error.",
                "mxInverse (mxScale 2)", "[0.5,0.0,0.0][0.0,0.5,0.0][0.0,0.0,0.5][-0.0,-0.0,-0.0]"),
  Records.Unary(GameScalar, "vectorSize", VectorSize, GameArray, "vector", "Length of a vector.",
                "vectorSize [3,4]", "5"),
  Records.Unary(GameScalar, "determinant", Determinant, GameArray, "matrix",
                "Determinant of a square matrix of numbers given as an array of rows (at most 256): each row an "
                "array of as many numbers as there are rows, anything else an error. Cofactor expansion up to 12 "
                "rows, Gaussian elimination with partial pivoting above (some n^3/3 steps); both agree "
                "within rounding. The empty matrix gives 0.", "determinant [[1,2],[3,4]]", "-2"),
};
// clang-format on

const GameTypeType *const Types[] = {&GTypeMatrix};
} // namespace

// The tables above are local to this source, so this object is the one way to reach them; a new
// command needs its handler declared in MatrixLibrary.hpp and a record in the table for its
// operand count. The extern declaration in that header also gives this const object external
// linkage, which it would otherwise lack. With constinit, an initialiser that needs code at run
// time fails to compile, so the library is complete before any dynamic initialisation starts.
// Types holds just the address of GTypeMatrix, so it does not depend on when that object is
// constructed.
constinit const CommandLibrary MatrixLibrary{
  .name = "Matrix", .records = Records, .types = Types, .binary = BinaryRecords, .unary = UnaryRecords};
