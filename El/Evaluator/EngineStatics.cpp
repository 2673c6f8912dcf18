// The engine's static objects, in their start-up order (EngineInit.hpp): the order of
// the core types, the error-name table, the type unions and the shared empty arrays;
// the core type records; the shared nil; (the core command arrays, CoreRecords.cpp);
// the global namespace "default". They are destroyed in the reverse order. The
// program-wide GameState is made on first use.

#include "El/Evaluator/GameStateSave.hpp"
#include "El/Evaluator/CoreTypes.hpp"
#include "El/Evaluator/EngineInit.hpp"
#include "El/Evaluator/EvalError.hpp"
#include "El/Evaluator/GameDataHelpers.hpp"
#include "El/Evaluator/GameState.hpp"
#include "support/base/AppFrame.hpp"
#include "support/text/StringBank.hpp"

// Builds the engine's shared objects and gives the rest of the program access to them by address
// or through small accessor functions. This table holds only addresses, so it is constant data and
// can be read before the records it points to are constructed. Each record carries the create
// function for values of its type, while unions, empty arrays, nil and the global namespace are
// single file-local objects returned by reference. Those accessors construct nothing themselves,
// so a static initialiser may call one only after that object's priority group has run.
// GlobalGameState is the exception: its first call makes the state and joins it to the global
// namespace.
const GameTypeType *const CoreTypes[CoreTypeCount] = {
  &GTypeScalar, &GTypeBool,  &GTypeArray, &GTypeString, &GTypeNothing,   &GTypeAny,  &GTypeNamespace,
  &GTypeIf,     &GTypeWhile, &GTypeFor,   &GTypeSwitch, &GTypeException, &GTypeWith,
};

namespace
{

// --- types ---------------------------------------------------------------------------

// The core types take the first order numbers, in registration order, before any union.
struct CoreTypeOrder
{
  // Runs in the types group, before the records group, so GameTypeOrder may use the pointer it is
  // given but must not read the record behind it.
  CoreTypeOrder()
  {
    // The result is dropped because the call is made for the number it assigns: GTypeScalar takes
    // the first and GTypeWith the thirteenth.
    for (const GameTypeType *type : CoreTypes) GameTypeOrder(type);
  }
};
// Objects of equal priority in one source file are initialised in order of definition. This one
// must therefore stay above the unions, or they would be built before the core types have their
// numbers.
CoreTypeOrder TheCoreTypeOrder ENGINE_INIT_TYPES;

// Ties an error code to the name that completes its localisation key. EvalDivZero gives "DIV_ZERO"
// and so the key STR_EVAL_DIV_ZERO, so a name changed here needs the same change in the text
// tables. The space in "STACK OVERFLOW" is part of its key too.
struct EvalErrorName
{
  int code;
  RStringB name;
};

// In code order; the pair with the empty name ends the table.
EvalErrorName EvalErrorNames[] ENGINE_INIT_TYPES = {
  {EvalOK, "OK"},
  {EvalGen, "GEN"},
  {EvalExpo, "EXPO"},
  {EvalNum, "NUM"},
  {EvalVar, "VAR"},
  {EvalBadVar, "BAD_VAR"},
  {EvalDivZero, "DIV_ZERO"},
  {EvalTg90, "TG90"},
  {EvalOpenB, "OPENB"},
  {EvalCloseB, "CLOSEB"},
  {EvalOpenBrackets, "OPEN_BRACKETS"},
  {EvalCloseBrackets, "CLOSE_BRACKETS"},
  {EvalOpenBraces, "OPEN_BRACES"},
  {EvalCloseBraces, "CLOSE_BRACES"},
  {EvalEqu, "EQU"},
  {EvalSemicolon, "SEMICOLON"},
  {EvalQuote, "QUOTE"},
  {EvalSingleQuote, "SINGLE_QUOTE"},
  {EvalOper, "OPER"},
  {EvalLineLong, "LINE_LONG"},
  {EvalType, "TYPE"},
  {EvalNamespace, "NAMESPACE"},
  {EvalDim, "DIM"},
  {EvalUnexpectedCloseB, "UNEXPECTED_CLOSEB"},
  {EvalAssertationFailed, "ASSERTATION_FAILED"},
  {EvalHaltFunction, "HALT_FUNCTION"},
  {EvalForeign, "FOREIGN"},
  {EvalScopeNameDefinedTwice, "SCOPE_NAME_DEFINED_TWICE"},
  {EvalScopeNotFound, "SCOPE_NOT_FOUND"},
  {EvalInvalidTryBlock, "INVALID_TRY_BLOCK"},
  {EvalUnhandledException, "UNHANDLED_EXCEPTION"},
  {EvalStackOverflow, "STACK OVERFLOW"},
  {EvalHandled, "HANDLED"},
  {0, ""},
};

// The operands are constinit and ready before any dynamic initialiser, but the union itself is
// computed at run time and so needs a place in the types group.
GameType TheArrayOrString ENGINE_INIT_TYPES = GameArray | GameString;
GameType TheCodeOrString ENGINE_INIT_TYPES = GameCode | GameString;
GameType TheHelperTypes ENGINE_INIT_TYPES = GameIf | GameWhile | GameFor | GameSwitch | GameException | GameWith;

GameArrayType TheEmptyArray ENGINE_INIT_TYPES;
// A separate object from TheEmptyArray, so that a write through the non-const reference cannot
// show up in what GameEmptyArray returns.
GameArrayType TheEmptyArrayWritable ENGINE_INIT_TYPES;

// --- create functions of the core types ------------------------------------------------

template <class T>
GameData *CreateDefault(ParamArchive *)
{
  // The archive is ignored and the value starts in its default state. It is returned as a raw
  // pointer, so the caller has to take hold of it.
  return new T;
}

// Fills the create slot that the ANY record has like the others. Where Fail returns, the caller
// receives null. The shared nil has type ANY but is constructed directly, without coming through
// here.
GameData *CreateAny(ParamArchive *)
{
  Fail("Instance of any should never be created");
  return nullptr;
}

// A namespace is never made from its type: a loaded value names one that exists.
GameData *CreateNamespace(ParamArchive *ar)
{
  return CreateNamespaceFromArchive(ar);
}

} // namespace

// Searches from the top, so the first pair with the code wins. The loop ends on the name rather
// than on the code, so the 0 in the last pair is never compared. An unknown code gives a non-null
// text, which lets callers build a key from the result without a null check.
const char *GetEvalErrorName(int code)
{
  for (const EvalErrorName *pair = EvalErrorNames; !pair->name.IsEmpty(); pair++)
  {
    if (pair->code == code) return pair->name;
  }
  return "";
}

const GameType &GameArrayOrString()
{
  return TheArrayOrString;
}

const GameType &GameCodeOrString()
{
  return TheCodeOrString;
}

const GameType &GameHelperTypes()
{
  return TheHelperTypes;
}

const GameArrayType &GameEmptyArray()
{
  return TheEmptyArray;
}

GameArrayType &GameEmptyArrayWritable()
{
  return TheEmptyArrayWritable;
}

// --- records ---------------------------------------------------------------------------

const GameTypeType GTypeScalar ENGINE_INIT_RECORDS{
  "SCALAR", CreateDefault<GameDataScalar>, "@STR_EVAL_TYPESCALAR", "Number", "A real number.", "Default"};
// The third argument is "@" followed by a localisation key; the English table lists the same key,
// without the "@", as "Boolean".
const GameTypeType GTypeBool ENGINE_INIT_RECORDS{"BOOL",
                                                 CreateDefault<GameDataBool>,
                                                 "@STR_EVAL_TYPEBOOL",
                                                 "Boolean",
                                                 "Boolean (<f>true</f> or <f>false</f>).",
                                                 "Default"};
const GameTypeType GTypeArray ENGINE_INIT_RECORDS{"ARRAY",
                                                  CreateDefault<GameDataArray>,
                                                  "@STR_EVAL_TYPEARRAY",
                                                  "Array",
                                                  "An array of items, each may be of any type.",
                                                  "Default"};
// GameCode holds the address of this record as well, so operands that carry script code have no
// record of their own.
const GameTypeType GTypeString ENGINE_INIT_RECORDS{
  "STRING", CreateDefault<GameDataString>, "@STR_EVAL_TYPESTRING", "String", "An ASCII string.", "Default"};
const GameTypeType GTypeNothing ENGINE_INIT_RECORDS{"NOTHING",         CreateDefault<GameDataNothing>,
                                                    "@STR_EVAL_TYPENOTHING", "Nothing",
                                                    "Nothing - no value.", "Default"};
const GameTypeType GTypeAny ENGINE_INIT_RECORDS{
  "ANY", CreateAny, "@STR_EVAL_TYPEANY", "Any", "Anyhing - any value.", "Default"};
const GameTypeType GTypeNamespace ENGINE_INIT_RECORDS{"NAMESPACE",
                                                      CreateNamespace,
                                                      "@STR_EVAL_TYPENAMESPACE",
                                                      "Namespace",
                                                      "Namespace - set of variables.",
                                                      "Default"};
// From here on the third argument is a plain word without "@", and the English table has no
// type-name entries for these helper types.
const GameTypeType GTypeIf ENGINE_INIT_RECORDS{"IF",
                                               CreateDefault<GameDataIf>,
                                               "if",
                                               "If Type",
                                               "A helper type used in <f>if</f>..<f>then</f> constructs.",
                                               "Default"};
const GameTypeType GTypeWhile ENGINE_INIT_RECORDS{"WHILE",
                                                  CreateDefault<GameDataWhile>,
                                                  "while",
                                                  "While Type",
                                                  "A helper type used in <f>while</f>..<f>do</f> constructs.",
                                                  "Default"};
// One class serves both forms of the loop described in the text. The description is marked-up
// text, so angle brackets meant literally are written as entities.
const GameTypeType GTypeFor ENGINE_INIT_RECORDS{
  "FOR",
  CreateDefault<GameDataForClass>,
  "for",
  "for type",
  "This type handles for cycles. Usage of this type: for \"_var\" from :expr: to :expr: [step &lt;expr&gt;] do "
  "{..code..};Second usage: for [\":initPhase:\",\":condition:\",\":updatePhase:\"] do {...code...};",
  "Default"};
const GameTypeType GTypeSwitch ENGINE_INIT_RECORDS{"SWITCH",
                                                   CreateDefault<GameDataSwitch>,
                                                   "switch",
                                                   "Switch Type",
                                                   "A helper type used in <f>switch</f> constructs.",
                                                   "Default"};
const GameTypeType GTypeException ENGINE_INIT_RECORDS{"EXCEPTION",
                                                      CreateDefault<GameDataException>,
                                                      "exception",
                                                      "Exception Type",
                                                      "A helper type used in <f>try</f>-<f>catch</f> constructs.",
                                                      "Default"};
const GameTypeType GTypeWith ENGINE_INIT_RECORDS{"WITH",
                                                 CreateDefault<GameDataWith>,
                                                 "with",
                                                 "With Type",
                                                 "A helper type used in <f>with</f>..<f>do</f> constructs.",
                                                 "Default"};

// --- nil, state ------------------------------------------------------------------------

namespace
{
// Its type ANY refers to GTypeAny, so it is built after the records group, and before the command
// arrays.
GameValue TheNil ENGINE_INIT_NIL{new GameDataNil(GameAny)};
// Its owner, the program-wide GameState, is made when first asked for and takes it then.
GameDataNamespace TheGlobalNamespace ENGINE_INIT_STATE{nullptr, RString("default"), true};
} // namespace

const GameValue &GameNilValue()
{
  return TheNil;
}

// The initialiser of the local static runs once, even when several threads make the first call.
// Nothing it runs, including the GameState constructor and AddNamespace, may call this function
// again, since re-entering the initialisation is undefined.
GameState &GlobalGameState()
{
  // Most runs never need it: made on first use (registering the core library is the
  // larger part of a short run's start), and never destroyed, so that it serves static
  // objects to the end.
  static GameState &state = []() -> GameState & {
    static NeverDestroyed<GameState> made;
    // Done before the reference is handed out, so no caller sees the state without its "default"
    // namespace. The first call must come after the state group has constructed that namespace.
    made.value.AddNamespace(&TheGlobalNamespace);
    return made.value;
  }();
  return state;
}

// Does not cause the GameState to be made: until the first call of GlobalGameState, the namespace
// returned still has the null owner it was constructed with.
GameDataNamespace &GlobalNamespace()
{
  return TheGlobalNamespace;
}
