#pragma once
// The command group "dialogs": modal dialogs built from a description, the commands
// that work on the dialog whose event code runs, its timers, message boxes, the console
// and a pause.

#include "El/Evaluator/CommandRecords.hpp"

class GameState;

extern const BinaryOperatorRecord *const DialogBinaryCommands;
extern const int DialogBinaryCommandCount;
extern const UnaryFunctionRecord *const DialogUnaryCommands;
extern const int DialogUnaryCommandCount;
extern const NularOperatorRecord *const DialogNularCommands;
extern const int DialogNularCommandCount;

/// Registers the binary, unary and nullary records.
void RegisterDialogLibrary(GameState &state);
