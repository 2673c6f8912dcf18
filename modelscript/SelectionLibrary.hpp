#pragma once
// The command group "KvScriptLib::Selection": the type Selection and the group's binary
// and unary command records, in their registration order.
//
// A Selection value holds its own copy of a selection of one level; the commands change
// that copy, and only save writes it back into the level. Every command brings the copy
// to its level's point and face counts before it reads or writes it, and fails with
// FOREIGN "Level does not exist" once the level has gone: the handlers receive the
// selection or level from the record's adapter (OnSelection, OnLevel of
// ModelOperands.hpp).

#include "El/Evaluator/CommandRecords.hpp"

class GameState;
namespace KorvaneLib
{
class ObjectData;
class Selection;
} // namespace KorvaneLib

/// The type Selection, then the binary and unary records.
extern const CommandLibrary SelectionLibrary;

/// The level selections that save and loadSelection reach by these names (with case).
constexpr const char CurrentSelectionName[] = "_current";
constexpr const char HiddenSelectionName[] = "_hidden";
constexpr const char LockedSelectionName[] = "_locked";

/// A weight byte as a number: w / 255 as a float.
inline float WeightNumber(int weight)
{
  return float(weight * 0.00392156862745098);
}

namespace SelectionHandlers
{
using KorvaneLib::ObjectData;
using KorvaneLib::Selection;

// Values, names and level selections (SelectionValues.cpp).
GameValue NewSelection(GameState *state, const GameValue &object, ObjectData &level);
GameValue Copy(GameState *state, const GameValue &selection, Selection &sel);
GameValue As(GameState *state, const GameValue &selection, Selection &sel, const GameValue &name);
GameValue NameOf(GameState *state, const GameValue &selection, Selection &sel);
GameValue OwnerOf(GameState *state, const GameValue &selection, Selection &sel);
GameValue Save(GameState *state, const GameValue &object, ObjectData &level, const GameValue &selection);
GameValue LoadSelection(GameState *state, const GameValue &object, ObjectData &level, const GameValue &name);
GameValue CheckSelectionName(GameState *state, const GameValue &object, ObjectData &level, const GameValue &name);
GameValue DeleteSelection(GameState *state, const GameValue &object, ObjectData &level, const GameValue &name);
GameValue GetSelections(GameState *state, const GameValue &object, ObjectData &level);

// Reading (SelectionReading.cpp).
GameValue IsFaceSelected(GameState *state, const GameValue &selection, Selection &sel, const GameValue &index);
GameValue IsPointSelected(GameState *state, const GameValue &selection, Selection &sel, const GameValue &index);
GameValue Weight(GameState *state, const GameValue &selection, Selection &sel, const GameValue &index);
GameValue GetPointWeights(GameState *state, const GameValue &selection, Selection &sel);
GameValue GetSelectedFaces(GameState *state, const GameValue &selection, Selection &sel);
GameValue GetSelectedPoints(GameState *state, const GameValue &selection, Selection &sel);
GameValue CountFaces(GameState *state, const GameValue &selection, Selection &sel);
GameValue CountPoints(GameState *state, const GameValue &selection, Selection &sel);
GameValue CenterOf(GameState *state, const GameValue &selection, Selection &sel);

// Changing (SelectionEdits.cpp).
GameValue SelectFace(GameState *state, const GameValue &selection, Selection &sel, const GameValue &index);
GameValue UnselectFace(GameState *state, const GameValue &selection, Selection &sel, const GameValue &index);
GameValue SelectPoint(GameState *state, const GameValue &selection, Selection &sel, const GameValue &index);
GameValue UnselectPoint(GameState *state, const GameValue &selection, Selection &sel, const GameValue &index);
GameValue WeightPair(GameState *state, const GameValue &index, const GameValue &weight);
GameValue SelectAll(GameState *state, const GameValue &selection, Selection &sel);
GameValue UnselectAll(GameState *state, const GameValue &selection, Selection &sel);
GameValue SelectPointsFromFaces(GameState *state, const GameValue &selection, Selection &sel);
GameValue SelectFacesFromPoints(GameState *state, const GameValue &selection, Selection &sel);
GameValue SetPointsWeights(GameState *state, const GameValue &selection, Selection &sel, const GameValue &weights);
GameValue SelectPoints(GameState *state, const GameValue &selection, Selection &sel, const GameValue &indices);
GameValue SelectFaces(GameState *state, const GameValue &selection, Selection &sel, const GameValue &indices);
GameValue Add(GameState *state, const GameValue &left, Selection &to, const GameValue &right, Selection &from);
GameValue Subtract(GameState *state, const GameValue &left, Selection &to, const GameValue &right, Selection &from);
GameValue Union(GameState *state, const GameValue &left, Selection &to, const GameValue &right, Selection &from);
GameValue Intersect(GameState *state, const GameValue &left, Selection &to, const GameValue &right, Selection &from);

// The owner level's geometry and proxies (SelectionGeometry.cpp).
GameValue DeleteSelected(GameState *state, const GameValue &selection, Selection &sel);
GameValue MergePoints(GameState *state, const GameValue &selection, Selection &sel, const GameValue &distance);
GameValue Transform(GameState *state, const GameValue &selection, Selection &sel, const GameValue &matrix);
GameValue TransformFrame(GameState *state, const GameValue &selection, Selection &sel, const GameValue &array);
GameValue GetProxyFace(GameState *state, const GameValue &selection, Selection &sel);
GameValue GetProxyMatrix(GameState *state, const GameValue &face, ObjectData &level);
} // namespace SelectionHandlers
