#include "El/Evaluator/CoreCommands.hpp"

// The core commands are not written yet: a GameState registers none.
const BinaryOperatorRecord *const CoreBinaryOperators = nullptr;
const int CoreBinaryOperatorCount = 0;
const UnaryFunctionRecord *const CoreUnaryFunctions = nullptr;
const int CoreUnaryFunctionCount = 0;
const NularOperatorRecord *const CoreNularOperators = nullptr;
const int CoreNularOperatorCount = 0;
