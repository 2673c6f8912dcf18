#pragma once
// What the ObjectData and Selection commands share: reaching the level, face or
// selection behind an operand (with the failure report when it has gone), the shapes
// of their array operands, and the texts of their reports.

#include "El/Evaluator/CommandRecords.hpp"
#include "El/Evaluator/CoreTypes.hpp"
#include "El/Evaluator/GameValue.hpp"
#include "modellib/ObjectData.hpp"
#include "modelscript/ModelValues.hpp"

class GameState;

/// FOREIGN texts of indices outside their range.
constexpr const char IndexOutOfRangeError[] = "Index out of range";
constexpr const char FaceIndexOutOfRangeError[] = "Face index out of range";
constexpr const char PointIndexOutOfRangeError[] = "Point index out of range";

/// The value behind an operand whose type the overload choice has made ObjectData,
/// FaceT or Selection.
inline GdObjectData &ObjectDataValue(const GameValue &value)
{
  return *static_cast<GdObjectData *>(value.GetData());
}
inline GdFaceT &FaceValue(const GameValue &value)
{
  return *static_cast<GdFaceT *>(value.GetData());
}
inline GdSelection &SelectionValue(const GameValue &value)
{
  return *static_cast<GdSelection *>(value.GetData());
}

/// The level of an ObjectData operand; null, with FOREIGN "Level does not exist"
/// reported, once it has gone.
KorvaneLib::ObjectData *LevelOf(GameState *state, const GameValue &value);
/// The level of a FaceT operand when it still holds the face; null after FOREIGN
/// "Level does not exist" or "Face index out of range".
KorvaneLib::ObjectData *FaceLevelOf(GameState *state, const GameValue &value);
/// The selection of a Selection operand, validated against its level's counts; null,
/// with FOREIGN "Level does not exist" reported, when it has no level.
KorvaneLib::Selection *SelectionOf(GameState *state, const GameValue &value);

/// Record adapters (UnpackedOperand, CommandRecords.hpp) for handlers on the level of an
/// ObjectData operand, the level of a FaceT operand (a face it still holds) and the
/// selection of a Selection operand: the handler receives the operand and its level or
/// selection; when there is none the command reports as LevelOf, FaceLevelOf and
/// SelectionOf do and gives Failure's result (nil unless named).
template <auto Handler, class Failure = GivesNil>
constexpr UnpackedOperand<LevelOf, Handler, Failure> OnLevel{};
template <auto Handler, class Failure = GivesNil>
constexpr UnpackedOperand<FaceLevelOf, Handler, Failure> OnFaceLevel{};
template <auto Handler, class Failure = GivesNil>
constexpr UnpackedOperand<SelectionOf, Handler, Failure> OnSelection{};
/// The same for both operands of a binary command, the left one first.
template <auto Handler, class Failure = GivesNil>
constexpr UnpackedOperands<LevelOf, LevelOf, Handler, Failure> OnLevels{};
template <auto Handler, class Failure = GivesNil>
constexpr UnpackedOperands<SelectionOf, SelectionOf, Handler, Failure> OnSelections{};

/// The rounded number when it lies in 0..count-1; else -1, with FOREIGN and the text
/// reported.
int IndexOperand(GameState *state, float number, int count, const char *error = IndexOutOfRangeError);

inline bool IsNumber(const GameValue &value)
{
  return value.GetType() == GameScalar;
}
/// An array of exactly three numbers.
bool IsPointArray(const GameValue &value);
/// [x, y, z] from the number readings of the first three elements.
Vector3P PointOf(const GameArrayType &items);
/// [x, y, z] from the first three elements when the array holds at least three and they
/// are numbers; else false, with TYPE and a text that says which ("[x, y, z] expected,
/// not an array of 2 elements", "coordinate z: String given where Number is expected"). The running
/// command's name goes in front of the text (GameState::SetEvalErrorArgs).
bool ReadPoint(GameState *state, const GameArrayType &items, Vector3P &point);
/// A new array [x, y, z].
GameValue PointValue(const Vector3P &point);
