#pragma once
// The command group "KvScripts::ImportZQAnim": a skeleton animation read into a level
// as bone markers and one animation phase per pose. Its records are in
// ImportZQAnimRecords.cpp, its handler in ImportZQAnimCommands.cpp.

#include "El/Evaluator/CommandRecords.hpp"

class GameState;
namespace KorvaneLib
{
class ObjectData;
} // namespace KorvaneLib

/// The binary record.
extern const CommandLibrary ImportZQAnimLibrary;

namespace ImportZQAnimHandlers
{
using KorvaneLib::ObjectData;

GameValue ImportZQAnim(GameState *state, const GameValue &object, ObjectData &level, const GameValue &args);
} // namespace ImportZQAnimHandlers
