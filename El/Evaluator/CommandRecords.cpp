#include "El/Evaluator/CommandRecords.hpp"

#include "support/base/AppFrame.hpp"

namespace
{
// The registries' key: a second handle to the name, lower-cased (A-Z only) in a copy of
// its own when the name has capitals.
RString LowerName(const RString &name)
{
  RString lower(name);
  if (!lower.IsLowerCase()) lower.Lower();
  return lower;
}
} // namespace

GameTypeType::GameTypeType(const char *name, CreateGameDataFunction createFunction, const RString &typeName,
                           const RString &readableName, const RString &description, const RString &category)
  : _name(RStringB::LockedFromText(name)), _createFunction(createFunction), _typeName(typeName), _readableName(readableName),
    _description(description), _category(category)
{
}

GameTypeType::~GameTypeType()
{
  _name.LockedRelease();
}

RString GameTypeType::GetDisplayName() const
{
  if (_typeName[0] == '@') return CurrentLocalizeStringFunctions->Localize(_typeName.Data() + 1);
  return _typeName;
}

BinaryOperatorRecord::BinaryOperatorRecord(const GameType &retType, const RString &name, int priority,
                                           BinaryFunction function, const GameType &leftType,
                                           const GameType &rightType, const RString &leftArgName,
                                           const RString &rightArgName, const RString &description,
                                           const RString &example, const RString &exampleResult,
                                           const RString &since, const RString &changed, const RString &category)
  : _name(name), _lowerName(LowerName(name)), _priority(priority),
    _operator(new BinaryOperator(function, retType, leftType, rightType)), _leftArgName(leftArgName),
    _rightArgName(rightArgName), _description(description), _example(example), _exampleResult(exampleResult),
    _since(since), _changed(changed), _category(category)
{
}

UnaryFunctionRecord::UnaryFunctionRecord(const GameType &retType, const RString &name, UnaryFunction function,
                                         const GameType &argType, const RString &argName,
                                         const RString &description, const RString &example,
                                         const RString &exampleResult, const RString &since,
                                         const RString &changed, const RString &category)
  : _name(name), _lowerName(LowerName(name)), _operator(new UnaryOperator(function, retType, argType)),
    _argName(argName), _description(description), _example(example), _exampleResult(exampleResult),
    _since(since), _changed(changed), _category(category)
{
}

NularOperatorRecord::NularOperatorRecord(const GameType &retType, const RString &name, NularFunction function,
                                         const RString &description, const RString &example,
                                         const RString &exampleResult, const RString &since,
                                         const RString &changed, const RString &category)
  : _name(name), _lowerName(LowerName(name)), _operator(new NularOperator(function, retType)),
    _description(description), _example(example), _exampleResult(exampleResult), _since(since),
    _changed(changed), _category(category)
{
}

BinaryOperatorRecord CommandRecordBuilder::Binary(const GameType &ret, const char *name, int priority,
                                                  BinaryFunction function, const GameType &left,
                                                  const GameType &right, const char *leftName,
                                                  const char *rightName, const char *description,
                                                  const char *example, const char *exampleResult,
                                                  const char *since) const
{
  return BinaryOperatorRecord(ret, name, priority, function, left, right, leftName, rightName, description, example,
                              exampleResult, since, "", _category);
}

BinaryOperatorRecord CommandRecordBuilder::Binary(const GameType &ret, const char *name, BinaryFunction function,
                                                  const GameType &left, const GameType &right,
                                                  const char *leftName, const char *rightName,
                                                  const char *description, const char *example,
                                                  const char *exampleResult, const char *since) const
{
  return Binary(ret, name, _priority, function, left, right, leftName, rightName, description, example,
                exampleResult, since);
}

UnaryFunctionRecord CommandRecordBuilder::Unary(const GameType &ret, const char *name, UnaryFunction function,
                                                const GameType &arg, const char *argName,
                                                const char *description, const char *example,
                                                const char *exampleResult, const char *since) const
{
  return UnaryFunctionRecord(ret, name, function, arg, argName, description, example, exampleResult, since, "",
                             _category);
}

NularOperatorRecord CommandRecordBuilder::Nular(const GameType &ret, const char *name, NularFunction function,
                                                const char *description, const char *example,
                                                const char *exampleResult, const char *since) const
{
  return NularOperatorRecord(ret, name, function, description, example, exampleResult, since, "", _category);
}
