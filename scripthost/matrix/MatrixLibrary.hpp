#pragma once
// The command group "Matrix": the type "Matrix" and two static arrays of command
// records, in their registration order.

#include "El/Evaluator/CommandRecords.hpp"

class GameState;

extern const BinaryOperatorRecord *const MatrixBinaryCommands;
extern const int MatrixBinaryCommandCount;
extern const UnaryFunctionRecord *const MatrixUnaryCommands;
extern const int MatrixUnaryCommandCount;

/// Registers the type, then the binary and the unary records.
void RegisterMatrixLibrary(GameState &state);
