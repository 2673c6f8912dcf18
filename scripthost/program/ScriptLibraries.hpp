#pragma once
// The command libraries of KvScript, registered into its interpreter in a fixed order.

#include "El/Evaluator/CommandRecords.hpp"

#include <span>

class GameState;

/// The libraries in registration order: "KvScriptLib::LODObjects",
/// "KvScriptLib::ObjectData", "KvScriptLib::Selection", "Matrix", "StringsArrays",
/// "dialogs", "KvScript:IOStream", "KvScripts::ImportZqTXT", "KvScripts::ImportZqFXT",
/// "SourceSafe", "KvScripts::ObjToolJoinProxy", "KvScripts::ImportZQAnim", "PreprocCmd",
/// "KvScripts::FBXplugin".
extern const std::span<const CommandLibrary *const> ScriptLibraries;

/// Adds the libraries one after the other (GameState::RegisterLibrary): within a library
/// its types come first, then the binary, unary and nullary records.
void RegisterScriptLibraries(GameState &state);
