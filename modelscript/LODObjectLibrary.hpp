/*
 * Declares the table that makes the LODObject commands known to the host, and the handlers its
 * records point at. A handler takes the evaluator state first, then its operands in source order,
 * and returns the command's value. The records fix the operand types, so overload choice has
 * settled them before a handler runs, and a handler's signature must keep the operand count of its
 * record.
 */
#pragma once
// The command group "KvScriptLib::LODObjects": the type LODObject and its binary, unary
// and nullary command records, in their registration order.

#include "El/Evaluator/CommandRecords.hpp"

class GameState;

/// The type LODObject, then the binary, unary and nullary records.
extern const CommandLibrary LODObjectLibrary;

namespace LODObjectHandlers
{
GameValue LoadQ3M(GameState *state, const GameValue &model, const GameValue &file);
GameValue SetActive(GameState *state, const GameValue &model, const GameValue &index);
GameValue SetActiveSpecial(GameState *state, const GameValue &model, const GameValue &resolution);
GameValue SetResolution(GameState *state, const GameValue &model, const GameValue &resolution);
GameValue GetObject(GameState *state, const GameValue &model, const GameValue &index);
GameValue DeleteLevel(GameState *state, const GameValue &model, const GameValue &index);
GameValue FindLevel(GameState *state, const GameValue &model, const GameValue &resolution);
GameValue GetResolution(GameState *state, const GameValue &model, const GameValue &index);
GameValue FindLevelSpecial(GameState *state, const GameValue &model, const GameValue &resolution);
// The left operand is the destination and the right one the source: in "_copy:=_q3m" it is _copy
// that takes the new content.
GameValue Assign(GameState *state, const GameValue &left, const GameValue &right);
GameValue As(GameState *state, const GameValue &model, const GameValue &file);
GameValue Merge(GameState *state, const GameValue &model, const GameValue &array);
GameValue MergeTextures(GameState *state, const GameValue &model, const GameValue &file);
GameValue MergeMaterialsByTextures(GameState *state, const GameValue &model, const GameValue &array);

// Bound twice in the unary records, as "copyLODObject" and as "+", so a change here alters both
// commands.
GameValue CopyLODObject(GameState *state, const GameValue &model);
GameValue ActiveLevel(GameState *state, const GameValue &model);
GameValue ActiveResolution(GameState *state, const GameValue &model);
// The one unary handler whose operand is not a model: its record types it as a String holding
// code.
GameValue OnProgressEvent(GameState *state, const GameValue &code);
GameValue GetObjects(GameState *state, const GameValue &model);
GameValue GetResolutions(GameState *state, const GameValue &model);
GameValue GetActiveObject(GameState *state, const GameValue &model);
GameValue AddLevel(GameState *state, const GameValue &model);
GameValue Count(GameState *state, const GameValue &model);
GameValue Save(GameState *state, const GameValue &model);
GameValue NameOf(GameState *state, const GameValue &model);

GameValue NewLODObject(GameState *state);
} // namespace LODObjectHandlers
