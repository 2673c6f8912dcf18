#pragma once
// The 13 core types: their records (in registration order) and type constants. A type
// constant holds only its record's address, so it is plain constant data that needs no
// code at start-up and can be used by any static initialiser.

#include "El/Evaluator/GameType.hpp"

class GameTypeType;

extern const GameTypeType GTypeScalar;
extern const GameTypeType GTypeBool;
extern const GameTypeType GTypeArray;
extern const GameTypeType GTypeString;
extern const GameTypeType GTypeNothing;
extern const GameTypeType GTypeAny;
extern const GameTypeType GTypeNamespace;
extern const GameTypeType GTypeIf;
extern const GameTypeType GTypeWhile;
extern const GameTypeType GTypeFor;
extern const GameTypeType GTypeSwitch;
extern const GameTypeType GTypeException;
extern const GameTypeType GTypeWith;

inline constinit const GameType GameScalar(&GTypeScalar);
inline constinit const GameType GameBool(&GTypeBool);
inline constinit const GameType GameArray(&GTypeArray);
inline constinit const GameType GameString(&GTypeString);
inline constinit const GameType GameNothing(&GTypeNothing);
inline constinit const GameType GameAny(&GTypeAny);
inline constinit const GameType GameNamespace(&GTypeNamespace);
inline constinit const GameType GameIf(&GTypeIf);
inline constinit const GameType GameWhile(&GTypeWhile);
inline constinit const GameType GameFor(&GTypeFor);
inline constinit const GameType GameSwitch(&GTypeSwitch);
inline constinit const GameType GameException(&GTypeException);
inline constinit const GameType GameWith(&GTypeWith);
/// Operands that hold script code: the same type as STRING.
inline constinit const GameType GameCode(&GTypeString);

/// Unions built at start-up: ARRAY|STRING, code|STRING (equal to STRING) and the helper
/// types IF|WHILE|FOR|SWITCH|EXCEPTION|WITH.
const GameType &GameArrayOrString();
const GameType &GameCodeOrString();
const GameType &GameHelperTypes();

/// The core type records in registration order.
constexpr int CoreTypeCount = 13;
extern const GameTypeType *const CoreTypes[CoreTypeCount];
