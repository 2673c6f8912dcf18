#pragma once
// The command group "KvScripts::FBXplugin": a model exported to and imported from FBX
// files through the outside bridge library, bound the first time a command needs it. Its
// records are in FBXPluginRecords.cpp, its handlers in FBXPluginCommands.cpp.

#include "El/Evaluator/CommandRecords.hpp"

class GameState;

/// The binary records.
extern const CommandLibrary FBXPluginLibrary;

namespace FBXPluginHandlers
{
GameValue ExportFBX(GameState *state, const GameValue &model, const GameValue &args);
GameValue ImportFBX(GameState *state, const GameValue &model, const GameValue &args);
} // namespace FBXPluginHandlers
