#pragma once
// The core command library, which every GameState registers for itself: the core types
// and the records (names, types, priorities, documentation) of CoreRecords.cpp, built
// at start-up (group "commands" of EngineInit.hpp), and the handler functions by theme.

#include "El/Evaluator/GameState.hpp"

/// The core types, then the binary, unary and nullary records.
extern const CommandLibrary CoreLibrary;

namespace CoreHandlers
{

// Arithmetic, comparison, logic and math (CoreArithmetic.cpp).
GameValue Add(GameState *state, const GameValue &a, const GameValue &b);
GameValue Subtract(GameState *state, const GameValue &a, const GameValue &b);
GameValue Multiply(GameState *state, const GameValue &a, const GameValue &b);
GameValue Divide(GameState *state, const GameValue &a, const GameValue &b);
GameValue Remainder(GameState *state, const GameValue &a, const GameValue &b);
GameValue Power(GameState *state, const GameValue &a, const GameValue &b);
GameValue Atan2(GameState *state, const GameValue &a, const GameValue &b);
GameValue Min(GameState *state, const GameValue &a, const GameValue &b);
GameValue Max(GameState *state, const GameValue &a, const GameValue &b);
GameValue Equal(GameState *state, const GameValue &a, const GameValue &b);
GameValue NotEqual(GameState *state, const GameValue &a, const GameValue &b);
GameValue Less(GameState *state, const GameValue &a, const GameValue &b);
GameValue Greater(GameState *state, const GameValue &a, const GameValue &b);
GameValue LessOrEqual(GameState *state, const GameValue &a, const GameValue &b);
GameValue GreaterOrEqual(GameState *state, const GameValue &a, const GameValue &b);
GameValue And(GameState *state, const GameValue &a, const GameValue &b);
GameValue Or(GameState *state, const GameValue &a, const GameValue &b);

GameValue Sin(GameState *state, const GameValue &x);
GameValue Cos(GameState *state, const GameValue &x);
GameValue Tan(GameState *state, const GameValue &x);
GameValue Asin(GameState *state, const GameValue &x);
GameValue Acos(GameState *state, const GameValue &x);
GameValue Atan(GameState *state, const GameValue &x);
GameValue Deg(GameState *state, const GameValue &x);
GameValue Rad(GameState *state, const GameValue &x);
GameValue Log10(GameState *state, const GameValue &x);
GameValue Ln(GameState *state, const GameValue &x);
GameValue Exp(GameState *state, const GameValue &x);
GameValue Sqrt(GameState *state, const GameValue &x);
GameValue Abs(GameState *state, const GameValue &x);
GameValue Floor(GameState *state, const GameValue &x);
GameValue Ceil(GameState *state, const GameValue &x);
GameValue Round(GameState *state, const GameValue &x);
GameValue Finite(GameState *state, const GameValue &x);
GameValue Random(GameState *state, const GameValue &x);
GameValue Plus(GameState *state, const GameValue &x);
GameValue Minus(GameState *state, const GameValue &x);
GameValue Not(GameState *state, const GameValue &x);

GameValue True(GameState *state);
GameValue False(GameState *state);
GameValue Pi(GameState *state);

// Control flow (CoreControlFlow.cpp).
GameValue If(GameState *state, const GameValue &condition);
GameValue Then(GameState *state, const GameValue &ifValue, const GameValue &code);
GameValue ThenElse(GameState *state, const GameValue &ifValue, const GameValue &codes);
GameValue Else(GameState *state, const GameValue &ifCode, const GameValue &elseCode);
GameValue ExitWith(GameState *state, const GameValue &ifValue, const GameValue &code);
GameValue Switch(GameState *state, const GameValue &value);
GameValue SwitchDo(GameState *state, const GameValue &switchValue, const GameValue &block);
GameValue Case(GameState *state, const GameValue &value);
GameValue CaseColon(GameState *state, const GameValue &caseValue, const GameValue &code);
GameValue Default(GameState *state, const GameValue &code);
GameValue With(GameState *state, const GameValue &ns);
GameValue WithDo(GameState *state, const GameValue &with, const GameValue &code);
GameValue Call(GameState *state, const GameValue &code);
GameValue CallWith(GameState *state, const GameValue &pars, const GameValue &code);

// Loops (CoreLoops.cpp).
GameValue While(GameState *state, const GameValue &condition);
GameValue WhileDo(GameState *state, const GameValue &whileValue, const GameValue &code);
GameValue ForVar(GameState *state, const GameValue &name);
GameValue ForArray(GameState *state, const GameValue &codes);
GameValue ForFrom(GameState *state, const GameValue &forValue, const GameValue &number);
GameValue ForTo(GameState *state, const GameValue &forValue, const GameValue &number);
GameValue ForStep(GameState *state, const GameValue &forValue, const GameValue &number);
GameValue ForDo(GameState *state, const GameValue &forValue, const GameValue &code);
GameValue ForEach(GameState *state, const GameValue &code, const GameValue &array);
GameValue CountIf(GameState *state, const GameValue &condition, const GameValue &array);

// Arrays (CoreArrays.cpp).
/// An index or count operand: rounded to the nearest whole number, halves to the even
/// neighbour, exactly. False (out of range) for a NaN or a magnitude past
/// EvalLimits::MaxArrayItems (16777216).
bool ArrayIndex(float value, int &index);
/// Whether an array of count items may be made: past EvalLimits::MaxArrayItems the
/// error that "set" gives for an index past it is set (DIV_ZERO with the limit named)
/// and the result is false. Every command that makes an array asks it.
bool ArrayFits(GameState *state, int64_t count);
/// True when pair holds exactly 2 items, the first of type first; else DIM (items
/// held, 2) or a type error.
bool CheckPair(GameState *state, const GameArrayType &pair, const GameType &first);
GameValue Select(GameState *state, const GameValue &array, const GameValue &index);
GameValue Set(GameState *state, const GameValue &array, const GameValue &element);
GameValue Resize(GameState *state, const GameValue &array, const GameValue &count);
GameValue Count(GameState *state, const GameValue &array);
GameValue In(GameState *state, const GameValue &value, const GameValue &array);
GameValue Find(GameState *state, const GameValue &array, const GameValue &value);
GameValue ArrayAdd(GameState *state, const GameValue &a, const GameValue &b);
GameValue ArraySubtract(GameState *state, const GameValue &a, const GameValue &b);
/// "-" as a walk over the right operand for every left item: the route that
/// ArraySubtract's tables stand in for, which the tests compare them with.
GameValue ArraySubtractPlain(GameState *state, const GameValue &a, const GameValue &b);

// Texts (CoreStrings.cpp).
GameValue StringEqual(GameState *state, const GameValue &a, const GameValue &b);
GameValue StringNotEqual(GameState *state, const GameValue &a, const GameValue &b);
GameValue StringAdd(GameState *state, const GameValue &a, const GameValue &b);
GameValue ToUpper(GameState *state, const GameValue &text);
GameValue ToLower(GameState *state, const GameValue &text);
GameValue ToArray(GameState *state, const GameValue &text);
GameValue ToString(GameState *state, const GameValue &array);
GameValue ParseNumber(GameState *state, const GameValue &text);
GameValue Str(GameState *state, const GameValue &value);

// Exceptions, scopes and variables (CoreExceptions.cpp).
GameValue Try(GameState *state, const GameValue &code);
GameValue Catch(GameState *state, const GameValue &tryValue, const GameValue &code);
GameValue Throw(GameState *state, const GameValue &value);
GameValue ScopeName(GameState *state, const GameValue &name);
GameValue BreakTo(GameState *state, const GameValue &name);
GameValue BreakOut(GameState *state, const GameValue &name);
GameValue Private(GameState *state, const GameValue &names);
GameValue SetVariable(GameState *state, const GameValue &ns, const GameValue &pair);
GameValue GetVariable(GameState *state, const GameValue &ns, const GameValue &name);
GameValue IsNil(GameState *state, const GameValue &code);
GameValue Nil(GameState *state);
GameValue Halt(GameState *state);

// Types, information and diagnostics (CoreInfo.cpp).
GameValue TypeName(GameState *state, const GameValue &value);
GameValue SupportInfo(GameState *state, const GameValue &mask);
GameValue Echo(GameState *state, const GameValue &text);
/// assert and compile: the operand itself.
GameValue Identity(GameState *state, const GameValue &value);
/// comment, waitUntil, scriptName and disableSerialization: nothing.
GameValue Nothing(GameState *state, const GameValue &x);
GameValue NothingNular(GameState *state);

/// Declares name in this very space (not in a parent) and sets it.
void SetOwnVariable(GameVarSpace &space, const ScriptName &name, const GameValue &value, bool readOnly);
/// Runs code as a block: a local space of its own (parent: the current one, no
/// serialisation) under a context of its own. The value of its last statement.
GameValue RunBlock(GameState *state, const GameValue &code);
/// True when array holds exactly count items, all of them code; else DIM (items held,
/// count) or a type error for the first item that is no code.
bool CheckCodeItems(GameState *state, const GameValue &array, int count);
/// RunBlock with one variable set in the block's own space before the code runs.
GameValue RunBlockWith(GameState *state, const GameValue &code, const ScriptName &name, const GameValue &value,
                       bool readOnly);


} // namespace CoreHandlers
