#pragma once
// The command group "KvScripts::ImportZqFXT": proxy placement lists read into a model.
// Its records are in ImportZqFXTRecords.cpp, its handler in ImportZqFXTCommands.cpp.

#include "El/Evaluator/CommandRecords.hpp"

class GameState;

/// The binary record.
extern const CommandLibrary ImportZqFXTLibrary;

namespace ImportZqFXTHandlers
{
GameValue ImportZqFXT(GameState *state, const GameValue &model, const GameValue &file);
} // namespace ImportZqFXTHandlers
