#pragma once
// The command group "dialogs": modal dialogs built from a description, the commands
// that work on the dialog whose event code runs, its timers, message boxes, the console
// and a pause. Its records are in DialogRecords.cpp, its handlers in DialogCommands.cpp.

#include "El/Evaluator/CommandRecords.hpp"

class GameState;

/// The binary, unary and nullary records.
extern const CommandLibrary DialogLibrary;

namespace DialogHandlers
{
// The current dialog's controls and lists.
GameValue EnableControl(GameState *state, const GameValue &id, const GameValue &enable);
GameValue VisibleControl(GameState *state, const GameValue &id, const GameValue &visible);
GameValue UpdateList(GameState *state, const GameValue &name, const GameValue &items);
GameValue UpdateMCList(GameState *state, const GameValue &name, const GameValue &arg);
GameValue GetControls(GameState *state, const GameValue &name);
GameValue SetFocus(GameState *state, const GameValue &id);
GameValue Update(GameState *state, const GameValue &name);
GameValue Sync(GameState *state, const GameValue &name);

// Dialogs, message boxes, the console and pauses.
GameValue DialogBox(GameState *state, const GameValue &desc);
GameValue MessageBox(GameState *state, const GameValue &arg);
GameValue Close(GameState *state, const GameValue &res);
GameValue ShowConsole(GameState *state, const GameValue &mode);
GameValue Delay(GameState *state, const GameValue &time);
GameValue WaitCursor(GameState *state);

// Timers of the current dialog.
GameValue SetTimer(GameState *state, const GameValue &arg);
GameValue UnsetTimer(GameState *state, const GameValue &name);

// Placement of the current dialog.
GameValue Move(GameState *state, const GameValue &arg);
GameValue Size(GameState *state, const GameValue &arg);
GameValue MapRect(GameState *state, const GameValue &arg);
GameValue GetDialogRect(GameState *state);
GameValue GetScreenRect(GameState *state);

// The running event procedures.
GameValue Yield(GameState *state);
GameValue StopEvent(GameState *state);
GameValue StopAllEvents(GameState *state);
GameValue UnlockParent(GameState *state);
} // namespace DialogHandlers
