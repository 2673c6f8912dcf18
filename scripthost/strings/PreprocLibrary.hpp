#pragma once
// The command group "PreprocCmd": the preprocessor run on texts that a control script
// supplies, and whole text files. Its records are in PreprocRecords.cpp, its handlers in
// PreprocCommands.cpp.

#include "El/Evaluator/CommandRecords.hpp"

class GameState;

/// The binary, unary and nullary records.
extern const CommandLibrary PreprocLibrary;

namespace PreprocHandlers
{
GameValue PreprocFile(GameState *state, const GameValue &name, const GameValue &code);
GameValue ReadTextFile(GameState *state, const GameValue &name);
GameValue PreprocError(GameState *state);
GameValue PreprocCurLevel(GameState *state);
} // namespace PreprocHandlers
