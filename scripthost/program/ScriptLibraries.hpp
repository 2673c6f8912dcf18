#pragma once
// The command libraries of KvScript, registered into its interpreter in a fixed order.

class GameState;

/// Adds the library types and command arrays, group by group; within a group the type
/// comes first, then the binary, unary and nullary arrays.
void RegisterScriptLibraries(GameState &state);
