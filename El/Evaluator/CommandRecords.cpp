/*
 * Turns the facts about script types and command overloads into records that registries can copy.
 * The record constructors keep the texts as bare pointers and wrap each handler, with its result
 * and operand types, in a new operator object held by a Ref, so copies of a record share one
 * object. The builder methods go through those constructors, adding the library's category and an
 * empty changed text, and return the record by value.
 */
#include "El/Evaluator/CommandRecords.hpp"

#include "support/base/AppFrame.hpp"

// Only the name is turned into an engine string, through the locked form of the interning call.
// The other texts stay the caller's pointers.
GameTypeType::GameTypeType(const char *name, CreateGameDataFunction createFunction, const char *typeName,
                           const char *readableName, const char *description, const char *category)
  : _name(RStringB::LockedFromText(name)), _createFunction(createFunction), _typeName(typeName), _readableName(readableName),
    _description(description), _category(category)
{
}

GameTypeType::~GameTypeType()
{
  // Pairs with LockedFromText in the constructor. The remaining texts are borrowed, so nothing
  // else is given back here.
  _name.LockedRelease();
}

// The lookup runs on every call and nothing is cached, so the result comes from the localisation
// functions current at that moment. _typeName must not be null; an empty one is returned as it is.
RString GameTypeType::GetDisplayName() const
{
  if (_typeName[0] == '@') return CurrentLocalizeStringFunctions->Localize(_typeName + 1);
  return _typeName;
}

// The texts fill CommandRecordTexts by position, and all six are plain char pointers, so a swapped
// pair would still compile. _lowerName stays empty here. The operator object takes the function
// before the result type, unlike this parameter list.
BinaryOperatorRecord::BinaryOperatorRecord(const GameType &retType, const char *name, int priority,
                                           BinaryFunction function, const GameType &leftType,
                                           const GameType &rightType, const char *leftArgName,
                                           const char *rightArgName, const char *description, const char *example,
                                           const char *exampleResult, const char *since, const char *changed,
                                           const char *category)
  : CommandRecordTexts{description, example, exampleResult, since, changed, category}, _name(name),
    _priority(priority), _operator(new BinaryOperator(function, retType, leftType, rightType)),
    _leftArgName(leftArgName), _rightArgName(rightArgName)
{
}

UnaryFunctionRecord::UnaryFunctionRecord(const GameType &retType, const char *name, UnaryFunction function,
                                         const GameType &argType, const char *argName, const char *description,
                                         const char *example, const char *exampleResult, const char *since,
                                         const char *changed, const char *category)
  : CommandRecordTexts{description, example, exampleResult, since, changed, category}, _name(name),
    _operator(new UnaryOperator(function, retType, argType)), _argName(argName)
{
}

// With no operands, the operator object holds just the function and the result type.
NularOperatorRecord::NularOperatorRecord(const GameType &retType, const char *name, NularFunction function,
                                         const char *description, const char *example, const char *exampleResult,
                                         const char *since, const char *changed, const char *category)
  : CommandRecordTexts{description, example, exampleResult, since, changed, category}, _name(name),
    _operator(new NularOperator(function, retType))
{
}

// An integer in third place selects this overload; a handler there selects the shorter one, which
// uses the builder's priority.
BinaryOperatorRecord CommandRecordBuilder::Binary(const GameType &ret, const char *name, int priority,
                                                  BinaryFunction function, const GameType &left,
                                                  const GameType &right, const char *leftName,
                                                  const char *rightName, const char *description,
                                                  const char *example, const char *exampleResult,
                                                  const char *since) const
{
  // The empty text stands in the position of the changed text. The builder has no parameter for
  // it, so a record that needs one is built with its constructor directly.
  return BinaryOperatorRecord(ret, name, priority, function, left, right, leftName, rightName, description, example,
                              exampleResult, since, "", _category);
}

BinaryOperatorRecord CommandRecordBuilder::Binary(const GameType &ret, const char *name, BinaryFunction function,
                                                  const GameType &left, const GameType &right,
                                                  const char *leftName, const char *rightName,
                                                  const char *description, const char *example,
                                                  const char *exampleResult, const char *since) const
{
  // Forwarding keeps the category and the empty changed text in one place. A builder made without
  // a priority passes 4 here.
  return Binary(ret, name, _priority, function, left, right, leftName, rightName, description, example,
                exampleResult, since);
}

// The parameter type UnaryFunction is what makes an UnpackedOperand given as the handler convert
// to its Unary form instead of its Binary one.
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
