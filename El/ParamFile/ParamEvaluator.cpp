/*
 * Supplies the evaluation in force until another factory is set: a constant-initialized object,
 * usable even from static constructors, that makes plain Evaluator objects.
 */
#include "El/ParamFile/ParamEvaluator.hpp"

#include "El/QStream/SerializeBinStream.hpp"
#include "support/base/EarlyInit.hpp"

namespace
{
constinit NeverDestroyed<EvaluatorFunctions> TheDefaultEvaluatorFunctions;
} // namespace

constinit EvaluatorFunctions *CurrentEvaluatorFunctions = &TheDefaultEvaluatorFunctions.value;

Evaluator *EvaluatorFunctions::CreateEvaluator(void *, void *, bool)
{
  return new Evaluator;
}

void Evaluator::WriteBinaryValue(SerializeBinStream &f, int32_t value)
{
  f.Transfer(value);
}

void Evaluator::WriteBinaryZero(SerializeBinStream &f)
{
  // A virtual call, so an override of WriteBinaryValue also changes how the zero is written.
  WriteBinaryValue(f, 0);
}
