#pragma once
// The command group "KvScripts::ImportZqTXT": text models read into and written from a
// LODObject, and the program's last import error. Its records are in
// ImportZqTXTRecords.cpp, its handlers in ImportZqTXTCommands.cpp.

#include "El/Evaluator/CommandRecords.hpp"

class GameState;

/// The binary and nullary records.
extern const CommandLibrary ImportZqTXTLibrary;

namespace ImportZqTXTHandlers
{
GameValue ImportZqTXT(GameState *state, const GameValue &model, const GameValue &file);
GameValue ExportSG(GameState *state, const GameValue &model, const GameValue &file);
GameValue ExportNormals(GameState *state, const GameValue &model, const GameValue &file);
GameValue ExportEdges(GameState *state, const GameValue &model, const GameValue &file);
GameValue GetLastZqTXTImportError(GameState *state);
} // namespace ImportZqTXTHandlers
