// The core command library: every record of the three arrays in registration order,
// with its name, operand and result types, priority and documentation. Every core
// record belongs to the category "Default". The handlers are in CoreArithmetic.cpp,
// CoreControlFlow.cpp, CoreLoops.cpp, CoreArrays.cpp, CoreStrings.cpp,
// CoreExceptions.cpp and CoreInfo.cpp.

#include "El/Evaluator/CoreCommands.hpp"

#include "El/Evaluator/CoreHandlers.hpp"
#include "El/Evaluator/CoreTypes.hpp"
#include "El/Evaluator/EngineInit.hpp"

#include <iterator>

namespace
{
using namespace CoreHandlers;

// Binds script names to handler functions in three tables, for two operands, one operand and none,
// and exports each as a pointer with a count. Control statements are no special syntax here: a
// unary record such as if or for yields a helper type, and binary records such as then or do
// accept that type on their left, so a statement is a chain of ordinary operators. Priorities make
// the chain group correctly: else (5) joins its two blocks into an array before then (4) takes it,
// and ThenElse runs item 0 or item 1. The tables must be built before their records are read.
const char Category[] = "Default";
// Being constexpr, the builder exists before any start-up code runs, so the tables can call it
// whatever the order of initialisation; this needs Category to be a static array with constant
// contents. A binary row gives the result type before the name, and the priority before the
// handler and the left and right operand types. A higher priority binds tighter: 2 + 3 * 4 takes *
// (7) before + (6) and gives 14. Word operators at 4 bind looser than arithmetic, so _this select
// 0 + _this select 1 would add 0 and _this first; hence the parentheses in the sample of the
// binary call.
constexpr CommandRecordBuilder Records(Category);

// clang-format off
const BinaryOperatorRecord BinaryRecords[] ENGINE_INIT_COMMANDS = {
  Records.Binary(GameScalar, "^", 9, Power, GameScalar, GameScalar, "a", "b", "a raised to the power of b", "2 ^ 3",
                 "8"),
  Records.Binary(GameScalar, "*", 7, Multiply, GameScalar, GameScalar, "a", "b", "a multiplied by b", "3 * 4", "12"),
  Records.Binary(GameScalar, "/", 7, Divide, GameScalar, GameScalar, "a", "b", "a divided by b", "10 / 4", "2.5"),
  Records.Binary(GameScalar, "%", 7, Remainder, GameScalar, GameScalar, "a", "b",
                 "The remainder of a divided by b. Note that the remainder is calculated in the real domain.",
                 "4.5 % 3", "1.5"),
  Records.Binary(GameScalar, "mod", 7, Remainder, GameScalar, GameScalar, "a", "b",
                 "The remainder of a divided by b. Note that the remainer is calculated in the real domain.",
                 "3 mod 2", "1"),
  Records.Binary(GameScalar, "atan2", 7, Atan2, GameScalar, GameScalar, "x", "y",
                 "Returns the arctangens of x/y. The returned value is in degrees, in the range from -180 to +180, "
                 "using the signs of both parameters to determine the quadrant of the returned value.",
                 "5 atan2 3", "59.0362"),
  Records.Binary(GameScalar, "+", 6, Add, GameScalar, GameScalar, "a", "b", "a plus b", "1 + 2", "3"),
  Records.Binary(GameScalar, "-", 6, Subtract, GameScalar, GameScalar, "a", "b", "a minus b", "5 - 2", "3"),
  Records.Binary(GameBool, ">=", 3, GreaterOrEqual, GameScalar, GameScalar, "a", "b", "a greater than or equal to b",
                 "2 >= 2", "true"),
  Records.Binary(GameBool, "<=", 3, LessOrEqual, GameScalar, GameScalar, "a", "b", "a less than or equal to b",
                 "3 <= 2", "false"),
  Records.Binary(GameBool, ">", 3, Greater, GameScalar, GameScalar, "a", "b", "a greater than b", "3 > 2", "true"),
  Records.Binary(GameBool, "<", 3, Less, GameScalar, GameScalar, "a", "b", "a less than b", "3 < 2", "false"),
  Records.Binary(GameBool, "==", 3, Equal, GameScalar, GameScalar, "a", "b", "a equal to b", "1 == 1", "true"),
  Records.Binary(GameBool, "!=", 3, NotEqual, GameScalar, GameScalar, "a", "b", "a is not equal to b", "1 != 1",
                 "false"),
  Records.Binary(GameBool, "==", 3, StringEqual, GameString, GameString, "a", "b", "a equal to b (case insensitive)",
                 "\"abc\" == \"ABC\"", "true"),
  Records.Binary(GameBool, "!=", 3, StringNotEqual, GameString, GameString, "a", "b",
                 "a is not equal to b (case insensitive)", "\"abc\" != \"abd\"", "true"),
  Records.Binary(GameString, "+", 6, StringAdd, GameString, GameString, "stringA", "stringB",
                 "stringA and stringB joined", "\"ab\" + \"cd\"", "\"abcd\""),
  Records.Binary(GameArray, "+", 6, ArrayAdd, GameArray, GameArray, "arrayA", "arrayB",
                 "A new array with the elements of arrayA followed by those of arrayB.", "[0, 1] + [2]", "[0, 1, 2]"),
  Records.Binary(GameArray, "-", 6, ArraySubtract, GameArray, GameArray, "arrayA", "arrayB",
                 "All elements in arrayB are removed from arrayA.", "[0, 1, 2, 4, 0, 1, 2, 3, 4, 5] - [1, 2, 3]",
                 "[0, 4, 0, 4, 5]"),
  Records.Binary(GameBool, "&&", 2, And, GameBool, GameBool, "a", "b", "a and b", "true && false", "false"),
  Records.Binary(GameBool, "and", 2, And, GameBool, GameBool, "a", "b", "a and b", "true and false", "false"),
  Records.Binary(GameBool, "||", 1, Or, GameBool, GameBool, "a", "b", "a or b", "true || false", "true"),
  Records.Binary(GameBool, "or", 1, Or, GameBool, GameBool, "a", "b", "a or b", "true or false", "true"),
  Records.Binary(GameAny, "select", 4, Select, GameArray, GameScalar, "array", "index",
                 "Selects index element of the array. Index 0 denotes the first element, 1 the second, etc.",
                 "[1, 2, 3] select 1", "2"),
  Records.Binary(GameAny, "select", 4, Select, GameArray, GameBool, "array", "index",
                 "If the index is false, this selects the first element of the array. If it is true, it selects the "
                 "second one.", "[1, 2] select true", "2"),
  Records.Binary(GameNothing, "set", 4, Set, GameArray, GameArray, "array", "element",
                 "Format of element is [index, value].\r\nChanges an element of the given array. If the element does "
                 "not exist, index+1 is called to create it.", "_array set [0, \"x\"]", "", "1.75"),
  Records.Binary(GameNothing, "resize", 4, Resize, GameArray, GameScalar, "array", "count",
                 "Changes the array size. This command can be used to add elements to the array or to remove them.",
                 "_array resize 2", "", "1.75"),
  Records.Binary(GameScalar, "count", 4, CountIf, GameCode, GameArray, "condition", "array",
                 "Counts the elements in the array for which the given condition is true.\r\n\r\nIt is calculated as "
                 "follows:\r\n\r\n1) Set the count to 0.\r\n2) For each element in the array assign an element as _x "
                 "and evaluate the condition expression. If it's true, increase the count.",
                 "\"_x > 2\" count [0, 1, 1, 2, 3, 3]", "2"),
  Records.Binary(GameNothing, "forEach", 4, ForEach, GameCode, GameArray, "command", "array",
                 "Executes the given command for each element in array.\r\nIt's executed as follows:\r\n\r\nfor each "
                 "element of array an element is assigned as _x and the command is executed.",
                 "{_x = _x + 1} forEach [1, 2, 3]"),
  Records.Binary(GameBool, "in", 4, In, GameAny, GameArray, "x", "array",
                 "Checks whether x is equal to any element in the array.", "1 in [0, 1, 2]", "true"),
  Records.Binary(GameScalar, "find", 4, Find, GameArray, GameAny, "array", "x",
                 "Returns the position of the first array element that matches x, returns -1 if not found.",
                 "[0, 1, 2] find 1", "1", "2.92"),
  Records.Binary(GameAny, "then", 4, Then, GameIf, GameCode, "if", "codeToExecute",
                 "The code is executed when the if condition is met. If the code is executed, the last value "
                 "calculated in the code is returned. If the code is not executed, <t>nothing</t> is returned.",
                 "if (a>b) then {c=1}", "", "1.85"),
  Records.Binary(GameAny, "then", 4, ThenElse, GameIf, GameArray, "if", "else",
                 "The first or the second element of the array is executed depending on the result of the if "
                 "condition. The result of the executed expression is returned as the result.",
                 "if (a>b) then {c=1} else {c=2};if (a>b) then [{c=1},{c=2}]", "", "1.85"),
  Records.Binary(GameArray, "else", 5, Else, GameCode, GameCode, "ifCode", "elseCode",
                 "Executes ifCode when the if condition is met, elseCode otherwise.",
                 "if (a>b) then {c=1} else {c=2}", "", "1.85"),
  Records.Binary(GameNothing, "do", 4, WhileDo, GameWhile, GameCode, "while", "code",
                 "Repeats the code while the condition is true. Note: the maximum repeat count for the loop is 10000. "
                 "If the condition is still true after the loop was repeated 10000 times, the loop will be terminated "
                 "and an error message is shown.", "while \"a>b\" do {a=a+1}", "", "1.85"),
  Records.Binary(GameNothing, "do", 4, WithDo, GameWith, GameCode, "with", "code",
                 "Executes the code with the given namespace as the namespace of global variables.",
                 "with _namespace do {a = 1}", "", "5501"),
  Records.Binary(GameAny, "exitWith", 4, ExitWith, GameIf, GameCode, "if", "code",
                 "When the condition is met, the code is executed and the current block ends with its value.",
                 "if (_x > 5) exitWith {_x}", "", "2"),
  Records.Binary(GameAny, "call", 4, CallWith, GameAny, GameCode, "pars", "body",
                 "Executes the function body. Argument pars is passed as _this.",
                 "[1,2] call {(_this select 0)+(_this select 1)}", "3", "1.85"),
  Records.Binary(GameFor, "from", 4, ForFrom, GameFor, GameScalar, "for \"_var\"", "b",
                 "Sets the first value of the loop variable.", "for \"_x\" from 1 to 10 do {debugLog _x;}"),
  Records.Binary(GameFor, "to", 4, ForTo, GameFor, GameScalar, "for \"_var\" from a", "b",
                 "Sets the last value of the loop variable.", "for \"_x\" from 1 to 10 do {debugLog _x;}"),
  Records.Binary(GameFor, "step", 4, ForStep, GameFor, GameScalar, "for /.../", "step",
                 "Optionaly can set step. If you want to count down, step must be specified, and set negative. Default "
                 "value is 1.", "for \"_x\" from 20 to 10 step -2 do {..code..}"),
  Records.Binary(GameAny, "do", 4, ForDo, GameFor, GameCode, "forCommand", "code",
                 "Executes the code for every round of the for loop.", "for \"_x\" from 1 to 10 do {debugLog _x;}"),
  Records.Binary(GameNothing, ":", 4, CaseColon, GameSwitch, GameCode, "a", "b", "see switch"),
  Records.Binary(GameAny, "do", 4, SwitchDo, GameSwitch, GameCode, "switch", "block",
                 "Executes the switch block and then the code of the matching case or the default.",
                 "switch (_a) do { case 1: {block}; case 2 : {block}; default {block};}"),
  Records.Binary(GameAny, "catch", 4, Catch, GameException, GameCode, "try-Block", "code",
                 "Processes an exception thrown in the try block. The exception is in the variable _exception.",
                 "try {throw \"x\"} catch {_exception}", "\"x\""),
  Records.Binary(GameScalar, "min", 6, Min, GameScalar, GameScalar, "a", "b", "The smaller of a and b.", "3 min 2",
                 "2"),
  Records.Binary(GameScalar, "max", 6, Max, GameScalar, GameScalar, "a", "b", "The greater of a and b.", "3 max 2",
                 "3"),
  Records.Binary(GameNothing, "setVariable", 4, SetVariable, GameNamespace, GameArray, "namespace", "[name, value]",
                 "Sets a variable in the namespace.", "_namespace setVariable [\"a\", 1]", "", "5501"),
  Records.Binary(GameAny, "getVariable", 4, GetVariable, GameNamespace, GameString, "namespace", "name",
                 "Reads a variable from the namespace.", "_namespace getVariable \"a\"", "", "5501"),
};

// Unary rows carry no priority; only binary rows do. The results of if, while, with, for, switch
// and try are helper types that a binary row has to finish. Take switch (2) do {case 1: {a}; case
// 2: {b}; default {c}}: SwitchDo puts the switch value in a local variable of the block, case 1
// leaves its state at NoMatch, case 2 sets Matched, and the ":" row then keeps {b} and breaks off
// the block, after which SwitchDo runs {b}. The default row merely stores its block, which runs
// when no case matched, wherever it stands among the labels.
const UnaryFunctionRecord UnaryRecords[] ENGINE_INIT_COMMANDS = {
  Records.Unary(GameScalar, "sin", Sin, GameScalar, "x", "The sine of x, the argument is in degrees.", "sin 30", "0.5"),
  Records.Unary(GameScalar, "random", Random, GameScalar, "x", "The random real value from 0 to x. (0&lt;=random&lt;1)",
                "random 1"),
  Records.Unary(GameScalar, "cos", Cos, GameScalar, "x", "The cosine of x, the argument is in degrees.", "cos 60",
                "0.5"),
  Records.Unary(GameScalar, "tg", Tan, GameScalar, "x", "The tangens of x, the argument is in degrees.", "tg 45", "1"),
  Records.Unary(GameScalar, "tan", Tan, GameScalar, "x", "The tangens of x, the argument is in degrees.", "tan 45",
                "1"),
  Records.Unary(GameScalar, "asin", Asin, GameScalar, "x", "The arcsine of x, the result is in degrees.", "asin 0.5",
                "30"),
  Records.Unary(GameScalar, "acos", Acos, GameScalar, "x", "The arccosine of x, the result is in degrees.", "acos 0.5",
                "60"),
  Records.Unary(GameScalar, "atg", Atan, GameScalar, "x", "The arctangens of x, the result is in degrees.", "atg 1",
                "45"),
  Records.Unary(GameScalar, "atan", Atan, GameScalar, "x", "The arctangens of x, the result is in degrees.", "atan 1",
                "45"),
  Records.Unary(GameScalar, "deg", Deg, GameScalar, "x", "Converts x from radians to degrees.", "deg 1", "57.2958"),
  Records.Unary(GameScalar, "rad", Rad, GameScalar, "x", "Converts x from degrees to radians.", "rad 180", "3.14159"),
  Records.Unary(GameScalar, "log", Log10, GameScalar, "x", "The base-10 logarithm of x.", "log 10", "1"),
  Records.Unary(GameScalar, "ln", Ln, GameScalar, "x", "The natural logarithm of x.", "ln 10", "2.30259"),
  Records.Unary(GameScalar, "exp", Exp, GameScalar, "x",
                "Let x be a number, then exp (x) is equal to e to the power of x.",
                "exp 1", "2.71828"),
  Records.Unary(GameScalar, "sqrt", Sqrt, GameScalar, "x", "The square root of x.", "sqrt 9", "3"),
  Records.Unary(GameScalar, "abs", Abs, GameScalar, "x", "The absolute value of x.", "abs -3", "3"),
  Records.Unary(GameScalar, "floor", Floor, GameScalar, "x", "The floor value of x.", "floor 5.25", "5"),
  Records.Unary(GameScalar, "ceil", Ceil, GameScalar, "x", "The ceil value of x.", "ceil 5.25", "6"),
  Records.Unary(GameScalar, "round", Round, GameScalar, "x", "The round value of x.", "round -5.25", "-5"),
  Records.Unary(GameBool, "finite", Finite, GameScalar, "x",
                "True, if number is finite (not infinite and valid number)",
                "finite 10", "true"),
  Records.Unary(GameScalar, "+", Plus, GameScalar, "a", "unary plus: returns a", "+ 2", "2"),
  Records.Unary(GameArray, "+", Plus, GameArray, "a", "unary plus: returns a copy of the array", "+ [0, 1, 2]",
                "[0, 1, 2]"),
  Records.Unary(GameScalar, "-", Minus, GameScalar, "a", "unary minus: zero minus a", "- - 3", "3"),
  Records.Unary(GameBool, "!", Not, GameBool, "a", "not a", "!true", "false"),
  Records.Unary(GameBool, "not", Not, GameBool, "a", "not a", "not true", "false"),
  Records.Unary(GameScalar, "count", Count, GameArray, "array", "The number of elements in the array.",
                "count [0, 0, 1, 2]", "4"),
  Records.Unary(GameAny, "call", Call, GameCode, "code", "Executes the function body.", "call {\"x\" + \"y\"}",
                "\"xy\"",
                "1.85"),
  Records.Unary(GameNothing, "comment", Nothing, GameString, "comment",
                "This function does nothing. It's used to create comments.", "comment \"This is a comment.\"", "",
                "1.85"),
  Records.Unary(GameNothing, "private", Private, GameArrayOrString(), "variable",
                "Introduces one or more local variables in the innermost scope.", "private [\"_a\", \"_b\"]", "",
                "1.85"),
  Records.Unary(GameIf, "if", If, GameBool, "condition", "The first part of if ... then and if ... exitWith.",
                "if (a>b) then {c=1}", "", "1.85"),
  Records.Unary(GameWhile, "while", While, GameCode, "condition",
                "Repeats the code of the following do while the condition is true.", "while {a>b} do {a=a+1}", "",
                "1.85"),
  Records.Unary(GameWith, "with", With, GameNamespace, "namespace", "The first part of with ... do.",
                "with _namespace do {a = 1}", "", "5501"),
  Records.Unary(GameString, "typeName", TypeName, GameAny, "any",
                "Returns type-name of expression. Type is returned as string", "typeName \"hello\"", "", "2.00"),
  Records.Unary(GameBool, "assert", Identity, GameBool, "codition", "Tests a condition and reports a failed one.",
                "assert (_x > 0)", "", "2.00"),
  Records.Unary(GameNothing, "echo", Echo, GameString, "text", "Writes the text to the log.", "echo \"text\"", "",
                "2.00"),
  Records.Unary(GameString, "str", Str, GameAny, "any value", "Converts any variable to a string.", "str(2+3)", "",
                "2.00"),
  Records.Unary(GameBool, "isNil", IsNil, GameCodeOrString(), "variable",
                "Tests whether the variable is null. The function returns true if the variable is null and false if "
                "it's not.", "if (isNil(\"_pokus\")) then {_pokus=0;}", "", "2.00"),
  Records.Unary(GameArray, "supportInfo", SupportInfo, GameString, "mask",
                "Creates list of supported operators and type. Each field of array has format: \"x:name\" where x is "
                "'t' - type, 'n' - nullary operator, 'u' - unary operator, 'b' - binary operator. 'name' is "
                "operator's/type's name (in case operator, type of input operands is included). `mask` parameter can "
                "be empty string, or one of field. In this case, function returns empty array, if operator is not "
                "included in list. `mask` can contain wildcards, for example: *:name, t:*, t:name* or *:*.",
                "supportInfo \"b:select*\"", "[\"b:ARRAY select SCALAR\",\"b:ARRAY select BOOL\"]", "2.00"),
  Records.Unary(GameFor, "for", ForVar, GameString, "var", "Starts a for loop over a variable.",
                "for \"_x\" from 1 to 10 do {debugLog _x;}"),
  Records.Unary(GameFor, "for", ForArray, GameArray, "forspec", "creates cycle, using C like style. See example.",
                "for [{_x=1},{_x<=10},{_x=_x+1}] do {debugLog _x;}"),
  Records.Unary(GameSwitch, "switch", Switch, GameAny, "exp", "Starts a switch block over the value.",
                "switch (_a) do { case 1: {block}; case 2 : {block}; default {block};}"),
  Records.Unary(GameSwitch, "case", Case, GameAny, "b", "see switch"),
  Records.Unary(GameNothing, "default", Default, GameCode, "a", "see switch"),
  Records.Unary(GameNothing, "scopeName", ScopeName, GameString, "name",
                "defines name of current scope. Name is visible in debugger, and name is also used as reference in "
                "some commands. Scope name can be defined only once per scope.", "scopeName \"main\""),
  Records.Unary(GameNothing, "breakTo", BreakTo, GameString, "name",
                "Breaks block to scope named 'name'. Nil is returned.", "breakTo \"main\""),
  Records.Unary(GameNothing, "breakOut", BreakOut, GameString, "name",
                "Breaks block out scope named 'name'. Nil is returned.", "breakOut \"main\""),
  Records.Unary(GameException, "try", Try, GameCode, "code",
                "Defines try-catch structure. This is structured exception block. Any thrown exception in try block is "
                "caught in catch block. The structured exception block has following form<pre>\ntry //begin of "
                "try-catch block\n{ //block, that can throw exception\n}\ncatch\n{ //block, that process an exception. "
                "Exception is described in _exception variable\n};\n</pre>"),
  Records.Unary(GameNothing, "throw", Throw, GameAny, "expression",
                "Throws an exception. The exception is processed by first catch block. See <f>try</f>.",
                "throw \"invalid argument\""),
  Records.Unary(GameCode, "compile", Identity, GameString, "expression", "Compile expression.",
                "_function = \"a = a + 1\"; _compiled = compile _function; call _compiled;", "", "2.60"),
  Records.Unary(GameNothing, "waitUntil", Nothing, GameCode, "condition", "Does nothing in this program.",
                "waitUntil {true}", "", "2.60"),
  Records.Unary(GameScalar, "parseNumber", ParseNumber, GameString, "string", "Reads the number that the string holds.",
                "parseNumber \"0.125\"", "0.125", "2.92"),
  Records.Unary(GameString, "toUpper", ToUpper, GameString, "string", "Convert the string to upper case.",
                "toUpper \"Vexa\"", "\"VEXA\"", "5195"),
  Records.Unary(GameString, "toLower", ToLower, GameString, "string", "Convert the string to lower case.",
                "toLower \"Vexa\"", "\"vexa\"", "5195"),
  Records.Unary(GameArray, "toArray", ToArray, GameString, "string", "Convert the string to the array of characters.",
                "toArray \"Vexa\"", "[86, 101, 120, 97]", "5195"),
  Records.Unary(GameString, "toString", ToString, GameArray, "characters",
                "Convert the array of characters to the string.", "toString [86, 101, 120, 97]", "\"Vexa\"", "5195"),
  Records.Unary(GameNothing, "scriptName", Nothing, GameString, "name", "Names the script (for the debugger).",
                "scriptName \"main\"", "", "5501"),
};

// These rows name no operand type, and their handlers receive no operand, which is why
// disableSerialization has NothingNular while comment, a unary row, has Nothing. Constants are
// commands too: true && false calls two handlers from this table before And sees its operands. The
// result type of nil is GameAny, since nil may stand where a value of some other type is expected.
// No name here also occurs in the unary table, and new rows should keep it so: at the start of an
// operand such a name could be read either as a finished value or as a function still waiting for
// its argument.
const NularOperatorRecord NularRecords[] ENGINE_INIT_COMMANDS = {
  Records.Nular(GameAny, "nil", Nil, "Nil value. This value can be used to undefine an existing variable.",
                "variableToDestroy = nil"),
  Records.Nular(GameBool, "true", True, "Always true.", "true", "true"),
  Records.Nular(GameBool, "false", False, "Always false.", "false", "false"),
  Records.Nular(GameScalar, "pi", Pi, "pi (180 degrees converted to radians)", "pi", "3.1415"),
  Records.Nular(GameNothing, "disableSerialization", NothingNular,
                "Disable saving of script containing this command. After this, script can work with the data types "
                "which do not support serialization (UI types).", "disableSerialization", "", "5501"),
  Records.Nular(GameNothing, "halt", Halt, "Stops the program into a debugger.", "halt", "", "2.00"),
};
// clang-format on
} // namespace

// Names repeat in this table, so a name alone does not identify a record. The name do stands four
// times, told apart by the helper type on its left (while, with, for or switch), and select twice,
// by a number or a bool on its right. A lookup has to compare the name and both operand types, and
// a new row must not repeat a combination already present. Rows that share a name also share a
// priority, as + has 6 for numbers, strings and arrays; keep this, because an expression can then
// be grouped before the types of its operands are known.
const BinaryOperatorRecord *const CoreBinaryOperators = BinaryRecords;
// Taken from the array type at compile time, so adding or removing a row corrects the count by
// itself; the comma after the last row adds no element. This works only where the array itself is
// visible: std::size does not accept the exported pointer, so the count has to be published beside
// it. The cast turns the unsigned result of std::size into the int that the header declares, and
// the table is far too short for that to lose anything.
const int CoreBinaryOperatorCount = int(std::size(BinaryRecords));
// The names +, -, count and call stand in both this table and the binary one, so what separates
// the two meanings is whether a left operand is present: count [0, 0, 1, 2] is the unary row and
// gives 4, while "_x > 2" count [0, 1, 1, 2, 3, 3] is the binary row and gives 2. Within this
// table + and for each have two rows, told apart by operand type. The rows of private and isNil
// instead use a combined type, so one handler receives either kind of operand and has to tell them
// apart itself.
const UnaryFunctionRecord *const CoreUnaryFunctions = UnaryRecords;
// The table has no closing marker row, so this count is the only bound a loop has: valid indexes
// run from 0 to one less than the count. Keep the index order meaningful when inserting rows,
// since the tables are kept in registration order. The documented sample of supportInfo, for one,
// lists the scalar form of select before the bool form, just as the two rows stand in the binary
// table.
const int CoreUnaryFunctionCount = int(std::size(UnaryRecords));
// The arrays sit in an unnamed namespace, so these exported pointers are the way in for other
// source files. A const object at namespace scope has internal linkage by default; the extern
// declarations in CoreCommands.hpp are what make these names visible to the linker, so that
// include must stay even though nothing else here seems to use it. Both consts matter: the first
// keeps callers from altering a record, the second from pointing the name at another table.
const NularOperatorRecord *const CoreNularOperators = NularRecords;
// With the present rows this is 6, giving indexes 0 to 5. Pointers and counts are constants fixed
// before any start-up code runs, whereas the records are filled in during start-up, in the group
// that ENGINE_INIT_COMMANDS names. A non-null pointer and a positive count are therefore no sign
// that the table is ready: a loop run from an earlier initialiser would still go round six times,
// over records not yet built. Code that registers or searches the commands has to run after that
// group.
const int CoreNularOperatorCount = int(std::size(NularRecords));
