#pragma once
// The command groups "StringsArrays" (indexing and slicing with "@", searches, character
// codes, number conversions, escapes, paths and sortBy) and "PreprocCmd" (the
// preprocessor run on texts that a control script supplies, and whole text files): the
// static arrays of their command records, in registration order.

#include "El/Evaluator/CommandRecords.hpp"

class GameState;

extern const BinaryOperatorRecord *const StringsArraysBinaryCommands;
extern const int StringsArraysBinaryCommandCount;
extern const UnaryFunctionRecord *const StringsArraysUnaryCommands;
extern const int StringsArraysUnaryCommandCount;

extern const BinaryOperatorRecord *const PreprocBinaryCommands;
extern const int PreprocBinaryCommandCount;
extern const UnaryFunctionRecord *const PreprocUnaryCommands;
extern const int PreprocUnaryCommandCount;
extern const NularOperatorRecord *const PreprocNularCommands;
extern const int PreprocNularCommandCount;

/// Registers the binary, then the unary records of "StringsArrays".
void RegisterStringsArrays(GameState &state);
/// Registers the binary, unary and nullary records of "PreprocCmd".
void RegisterPreprocCommands(GameState &state);
