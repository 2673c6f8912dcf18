#pragma once
// The command group "KvScriptLib::Selection": the type Selection and the group's binary
// and unary command records, in their registration order.
//
// A Selection value holds its own copy of a selection of one level; the commands change
// that copy, and only save writes it back into the level. Every command brings the copy
// to its level's point and face counts before it reads or writes it, and fails with
// FOREIGN "Level does not exist" once the level has gone.

#include "El/Evaluator/CommandRecords.hpp"

class GameState;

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
// Values, names and level selections (SelectionValues.cpp).
GameValue NewSelection(GameState *state, const GameValue &object);
GameValue Copy(GameState *state, const GameValue &selection);
GameValue As(GameState *state, const GameValue &selection, const GameValue &name);
GameValue NameOf(GameState *state, const GameValue &selection);
GameValue OwnerOf(GameState *state, const GameValue &selection);
GameValue Save(GameState *state, const GameValue &object, const GameValue &selection);
GameValue LoadSelection(GameState *state, const GameValue &object, const GameValue &name);
GameValue CheckSelectionName(GameState *state, const GameValue &object, const GameValue &name);
GameValue DeleteSelection(GameState *state, const GameValue &object, const GameValue &name);
GameValue GetSelections(GameState *state, const GameValue &object);

// Reading (SelectionReading.cpp).
GameValue IsFaceSelected(GameState *state, const GameValue &selection, const GameValue &index);
GameValue IsPointSelected(GameState *state, const GameValue &selection, const GameValue &index);
GameValue Weight(GameState *state, const GameValue &selection, const GameValue &index);
GameValue GetPointWeights(GameState *state, const GameValue &selection);
GameValue GetSelectedFaces(GameState *state, const GameValue &selection);
GameValue GetSelectedPoints(GameState *state, const GameValue &selection);
GameValue CountFaces(GameState *state, const GameValue &selection);
GameValue CountPoints(GameState *state, const GameValue &selection);
GameValue CenterOf(GameState *state, const GameValue &selection);

// Changing (SelectionEdits.cpp).
GameValue SelectFace(GameState *state, const GameValue &selection, const GameValue &index);
GameValue UnselectFace(GameState *state, const GameValue &selection, const GameValue &index);
GameValue SelectPoint(GameState *state, const GameValue &selection, const GameValue &index);
GameValue UnselectPoint(GameState *state, const GameValue &selection, const GameValue &index);
GameValue WeightPair(GameState *state, const GameValue &index, const GameValue &weight);
GameValue SelectAll(GameState *state, const GameValue &selection);
GameValue UnselectAll(GameState *state, const GameValue &selection);
GameValue SelectPointsFromFaces(GameState *state, const GameValue &selection);
GameValue SelectFacesFromPoints(GameState *state, const GameValue &selection);
GameValue SetPointsWeights(GameState *state, const GameValue &selection, const GameValue &weights);
GameValue SelectPoints(GameState *state, const GameValue &selection, const GameValue &indices);
GameValue SelectFaces(GameState *state, const GameValue &selection, const GameValue &indices);
GameValue Add(GameState *state, const GameValue &left, const GameValue &right);
GameValue Subtract(GameState *state, const GameValue &left, const GameValue &right);
GameValue Union(GameState *state, const GameValue &left, const GameValue &right);
GameValue Intersect(GameState *state, const GameValue &left, const GameValue &right);

// The owner level's geometry and proxies (SelectionGeometry.cpp).
GameValue DeleteSelected(GameState *state, const GameValue &selection);
GameValue MergePoints(GameState *state, const GameValue &selection, const GameValue &distance);
GameValue Transform(GameState *state, const GameValue &selection, const GameValue &matrix);
GameValue TransformFrame(GameState *state, const GameValue &selection, const GameValue &array);
GameValue GetProxyFace(GameState *state, const GameValue &selection);
GameValue GetProxyMatrix(GameState *state, const GameValue &face);
} // namespace SelectionHandlers
