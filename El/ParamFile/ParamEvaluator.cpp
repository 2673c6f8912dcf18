#include "El/ParamFile/ParamEvaluator.hpp"

#include "support/EarlyInit.hpp"

namespace
{
constinit NeverDestroyed<EvaluatorFunctions> TheDefaultEvaluatorFunctions;
} // namespace

constinit EvaluatorFunctions *CurrentEvaluatorFunctions = &TheDefaultEvaluatorFunctions.value;

Evaluator *EvaluatorFunctions::CreateEvaluator(void *, void *, bool)
{
  return new Evaluator;
}
