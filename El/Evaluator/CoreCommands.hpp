#pragma once
// The core command library: three static arrays of records, built at start-up (group
// "commands" of EngineInit.hpp) in their registration order.

#include "El/Evaluator/CommandRecords.hpp"

extern const BinaryOperatorRecord *const CoreBinaryOperators;
extern const int CoreBinaryOperatorCount;
extern const UnaryFunctionRecord *const CoreUnaryFunctions;
extern const int CoreUnaryFunctionCount;
extern const NularOperatorRecord *const CoreNularOperators;
extern const int CoreNularOperatorCount;
