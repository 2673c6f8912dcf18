// The hand-written sections of the command reference, each with the worked examples it
// shows: the language on one page at the front; numbers, nil, variables, errors,
// stopping, patterns, reading and writing files and the text model format at the end.
#include "CommandRefTexts.hpp"

namespace CommandRefTexts
{
namespace
{

// A backslash passes two readers: `\\\\data` in this source is `\\data` in the script, whose
// pattern matches one backslash. In the first example the match "house12" is read by `get 0`,
// which leaves the read position at the blank, so `roof` fails there and `_+roof` matches. The
// second can test three patterns in a row because exploreFor moves nothing. In the third `[^\n]*`
// keeps the match inside the first line, and getLine then gives the rest, ", 2". A result that
// starts with "error: " is an expected failure.
constexpr Worked PatternExamples[] = {
  // a word at the read position
  {"_s = openMemoryStream \"house12 roof\";\n"
   "_word = if (_s exploreFor \"[a-zA-Z]+[0-9]*\") then {_s get 0} else {\"\"};\n"
   "[_word, _s exploreFor \"roof\", _s exploreFor \"_+roof\"]",
   "[\"house12\",false,true]"},
  // a name with "_" and "." in it, matched literally
  {"_s = openMemoryStream \"rock_co.paa\";\n"
   "[_s exploreFor \"rock_co.paa\", _s exploreFor \"rock\\_co\\.paa\", _s exploreFor \"rock[_]co[.]paa\"]",
   "[false,true,true]"},
  // a texture name anywhere in a line
  {"_s = openMemoryStream (\"a.q3m: \\data\\rock_co.paa, 2\" + chr 10 + \"\\data\\rock_co.paa\");\n"
   "_found = _s exploreFor \"[^\\n]*\\\\data\\\\rock\\_co\\.paa\";\n"
   "[_found, _s get 0, getLine _s]",
   "[true,\"a.q3m: \\data\\rock_co.paa\",\", 2\"]"},
  // a pattern error quotes the pattern
  {"_p = \"(ERROR\";\n"
   "_s = openMemoryStream \"an ERROR line\";\n"
   "_s exploreFor (\"[^\\n]*\" + _p)",
   "error: Error in regular expression \"[^\\n]*(ERROR\": Mismatched () or []"},
};

// A raw literal, so backslashes reach the page as typed; a closing parenthesis directly followed
// by a double quote would end it early, here and in the other texts. `@CODE 2@` stands for item 2
// of PatternExamples, counted from 0, so the examples cannot be reordered alone. The `^` put in
// front explains the odd cases: `a|b` becomes `^a|b`, which ties down the first branch only, while
// `(a|b)` becomes `^(a|b)`. The testNumber pattern needs a digit at its end, so on "5." it backs
// off and matches just "5".
constexpr const char PatternText[] = R"(## Patterns

`exploreFor` tests a pattern at the read position of a stream without reading anything;
`get 0` then reads what matched and `ignore 0` drops it. `testNumber`, `testNumberInt`,
`testIdentifier`, `getLine` and `testXMLTag` test patterns of their own (the table at the
end). `skipUntil` looks for a literal text, not a pattern. The pattern language is small
and fixed; what it has:

| atom | matches |
|---|---|
| a character other than `^ $ . [ ( ) \| ? + * \ _` | itself; letters are compared with their case |
| `.` | any one character |
| `_` | one blank: tab, vertical tab, blank, bell (7), backspace (8), form feed or carriage return; not a line feed. So `rock_co.paa` does not match the text rock_co.paa |
| `\x` | the character x itself, whatever it is: `\_` an underscore, `\.` a dot, `\\` a backslash, `\(` a parenthesis. Outside a class a backslash only quotes: `\n` is the letter n and `\d` the letter d |
| `[...]` | one character of the class (below) |
| `[^...]` | one character that is not in the class (never the end of the input) |
| `^` | the read position (the command already puts one in front of the pattern) |
| `$` | the end of the input (of the whole stream, not of a line) |
| `(...)` | a group: for alternatives and repetition; what a group matched is not given to the script |

Classes: the characters listed are members, `_` and `.` among them (`[_]` is an underscore,
`[.]` a dot); `a-z` is a range by byte value (an end below the start is an error); a `]` or `-`
right after `[` or `[^`, and a `-` right before the closing `]`, is a member. Escapes in a class
(the letter in either case): `\n` line feed, `\r` carriage return, `\t` tab, `\f` form feed,
`\s` the line feed and the blanks of `_`, `\_` the blanks of `_`, `\c` the characters 1 to 30,
`\\` a backslash; a backslash before any other character is that character, and a backslash
right before the closing `]` is a backslash member.

Repetition, after an atom or a group: `*` none or more, `+` one or more, `?` none or one. The
longest repetition is tried first, then shorter ones until the rest matches. After a run of
literal characters the operator takes the last one only (`ab+` is a, then one or more b). There
is no counted repetition (`{3}` is the three characters), no `\d`, `\w` or `\s` outside classes
(write `[0-9]`, `[a-zA-Z0-9_]`, `[\s]`), no back references and no case-insensitive matching.

Anchoring: the pattern must match at the read position: `roof` does not match "house roof",
`[^\n]*roof` finds roof later in the line and `.*roof` anywhere in the rest of the input
(`tested`, and so `get 0`, then covers everything from the read position through roof). A
top-level `|` splits the pattern into alternatives of which only the first is anchored: the
others are looked for at every later position, and `get 0` still reads from the read position
as many characters as the match is long (`a|b` on "xb" is true and `get 0` gives "x"). Put
alternatives in a group, `(a|b)`, to anchor them all.

A pattern that does not compile is an error of the script, not a false result: the error
output shows "Error in regular expression", the pattern in quotes as the script built it (its
first 80 characters; a control character as `\x` and two hexadecimal digits, `\x0A` for a line
feed), a colon and the reason; the statement ends there, and so
does the script at its top level (`KvScript` exits with 70) or the block that tested the
pattern inside one ([What an error stops](#what-an-error-stops)); `try` does not take it. The
reasons, as printed: "Mismatched () or []" (a group or class not closed, `(a` or `[a`, a `)`
without its group, `a)`, more than 19 groups), "Illegal use of * or +" (a `*` or `+` after
something that can match nothing, `(a*)*`, and at the start of the pattern, `*a` and `+a`:
the command puts `^` in front of the pattern, and `^` matches nothing), "Illegal nesting" (two
operators in a row, `a**`, `a??`), "Illegal ?, +, or * usage" (an operator with nothing before
it inside a group or an alternative, `(*a)`, `a|*b`), "Illegal [] range" (`[b-a]`), "Illegal
backslashes" (a backslash at the end, `a\`). A `?` at the start applies to that `^`: `?a`
compiles, and matches as `a` does.

Limits: at most 19 groups; the compiled pattern takes at most 2048 bytes (about a byte for
each literal character or class member, three for each atom, operator and group; `[a-z]` takes
30); a test may nest its backtracking 2000 deep (alternatives tried, group boundaries and each
repetition of a group) and take 20,000,000 steps in all. A longer pattern, and a test beyond
either bound, is the error "Parse overload" (`Error in regular expression "...": Parse overload`, an
error of the script as above), instead of exhausting the stack or running for ever.

A word at the read position, and what an anchored pattern does not find (`_+roof` takes the
blank first):

@CODE 0@

A name with `_` and `.` in it matched literally, with the two characters quoted or in a class:

@CODE 1@

A texture name anywhere in a line: `[^\n]*` takes the rest of the line before the name, and
`\\` in a pattern is one backslash of the text:

@CODE 2@

A pattern built from a variable whose text holds an unclosed group: the report quotes what the
script built.

@CODE 3@

The patterns of the other commands:

| command | pattern |
|---|---|
| `testNumber` | `[-+]?[0-9]*[.]?[0-9]+([Ee][-+]?[0-9]+)?` |
| `testNumberInt` | `[-+]?[0-9]+` |
| `testIdentifier` | `[_a-zA-Z][_a-zA-Z0-9]*` |
| `getLine` | the line `[^\r\n]*`, then its end `[\r]*[\n]` |
| `testXMLTag` | `<`, blanks, the name as given (its pattern characters keep their meaning), attributes `name="value"`, then `/>` or `>` |
)";

// On three.txt the first three getLine calls give a line with eof still false; the fourth gives ""
// and sets eof, which ends the loop with three items. On empty.txt that happens at the first call,
// so the result is []. For missing.txt exitWith ends just the function, with false, and the outer
// array still gets its third item. `_line` is assigned before the loop because a local first made
// in the condition's block would be gone when the body wants it.
constexpr Worked ReadingExamples[] = {
  {"_readLines = {\n"
   "  _f = openFile [_this, 1];\n"
   "  if (isNil \"_f\") exitWith {openErrorIO << (\"Cannot open \" + _this + chr 10); false};\n"
   "  _lines = [];\n"
   "  _line = \"\";\n"
   "  while {_line = getLine _f; !(eof _f) || _line != \"\"} do {_lines set [count _lines, _line]};\n"
   "  _lines\n"
   "};\n"
   "[\"three.txt\" call _readLines, \"empty.txt\" call _readLines, \"missing.txt\" call _readLines]",
   "[[\"one\",\"two\",\"three\"],[],false]"},
};

// Why both halves of the loop's test are needed: for "a", line feed, "b" the second getLine gives
// "b" and runs into the end, so eof is true and only `_line != ""` keeps the line; an empty line
// in the middle is kept by `!(eof _f)` instead. With the plain `!eof _f` loop three.txt would give
// four items, the last one "". The bound 16,777,216 is 2 to the power 24, both the largest array
// and the end of the exact integers, so `count _lines` is still exact as an index at the limit.
constexpr const char ReadingText[] = R"(## Reading a file line by line

`getLine` gives the next line without its line end (CR LF or LF). `eof` turns true only when a
read has run into the end of the input: after the last line end one more `getLine` gives "" and
sets it. So `while {!eof _f} do {_l = getLine _f}` gives an extra "" for every file that ends
with a line end (and one for an empty file), and does nothing, silently, for a file that does not
open. This loop gives exactly the file's lines: a line is kept when `eof` is still false after
it, or when it is not empty (a last line without a line end); each line is appended in place
with `set` at index `count _lines` (`_lines = _lines + [_line]` would copy the whole array for
every line: 20,000 lines took seconds, 40,000 minutes; with `set` 100,000 lines take a fraction of
a second); the file is tested first (`openFile` gives nil for a file that does not open). For a
file "three.txt" holding one, two and three, each followed by a line end, an empty "empty.txt"
and no "missing.txt" (which writes "Cannot open missing.txt" on the error output):

@CODE 0@

`examples/read-lines.zqkvs` is the same loop as a script that takes the file's name; it also
prints the count of lines, with `(count _lines) inForm ".0"`, which writes every digit (`str`
would write a million lines as 1e+006; a count is exact up to 16,777,216: [Numbers](#numbers)).
An array holds at most 16,777,216 items, so the loop reads at most that many lines: on a longer
file the `set` of line 16,777,217 is refused with "Index out of range: an array holds at most
16777216 items", which ends the loop, and `KvScript` exits with 70.
)";

// The items of the outer array depend on their order: the first call writes out.txt and the third
// item reads it back. The expected text has a line feed after "two" as well, since every line is
// joined to its chr 10 before `<<`. The second call gets nil from openFile, because nothing
// creates the folder "missing", and exitWith gives false before any line is written. The message
// goes to the error output, so it does not show in the result.
constexpr Worked WritingExamples[] = {
  {"_writeLines = {\n"
   "  _f = openFile [_this select 0, 2];\n"
   "  if (isNil \"_f\") exitWith {openErrorIO << (\"Cannot write \" + (_this select 0) + chr 10); false};\n"
   "  {_f << (_x + chr 10)} forEach (_this select 1);\n"
   "  true\n"
   "};\n"
   "[[\"out.txt\", [\"one\", \"two\"]] call _writeLines, [\"missing\\out.txt\", [\"one\"]] call _writeLines,\n"
   " readTextFile \"out.txt\" == \"one\" + chr 10 + \"two\" + chr 10]",
   "[true,false,true]"},
};

// The modes used by the examples are 1 to read and 2 to write. Since a file is complete only when
// its stream is released, a script that reads back or reopens what it wrote in the same block has
// to let go of the stream first; other examples do that with `_f = nil`. The heading is also a
// link target: the section on config files points to #writing-a-file, so a new title needs that
// link changed with it.
constexpr const char WritingText[] = R"(## Writing a file

`openFile` with mode 2 creates the file (or empties it) for writing, and gives nil when it
cannot: a folder on the way that does not exist, a file that may not be written. That is not an
error of the script and nothing is said; `<<` on nil writes nothing, also without a word, and
`KvScript` exits with 0 as if all went well. So a script that writes tests the stream first, as
one that reads does. Each line here goes out in one `<<` (the text and its line end joined), so
that lines of processes sharing an output stay whole; the file is complete when the stream is
released, here when the block that holds it ends. With no folder "missing" (which writes
"Cannot write missing\out.txt" on the error output):

@CODE 0@
)";

// The third field makes this a batch, one run for each line, and the fourth is the error expected.
// `tries` counts the runs: in runs 1 and 2 `_saved` is true, so the statement `_saved;` gives true
// and the next one fails on 1 + "a"; in run 3 `_saved` is false, 1 + 0 works and the result is 3.
// A batch stopped by that true would give 1. The runner keeps the first error, so the batch counts
// as failed although its last run succeeded. Globals of a batch stay in the process, so no other
// batch example may use the name `tries`.
constexpr Worked ErrorExamples[] = {
  {"if (isNil \"tries\") then {tries = 0};\n"
   "tries = tries + 1;\n"
   "_saved = tries < 3;\n"
   "_saved;\n"
   "_x = 1 + (if (_saved) then {\"a\"} else {0});\n"
   "tries",
   "3", "a.q3m\nb.q3m\nc.q3m", "+ cannot take Number and String together"},
};

constexpr const char ErrorText[] = R"(## What an error stops

An error of a script (a command given an operand it does not take, a local variable that was
never assigned, a pattern that does not compile, a `throw` that no `try` takes) is reported on
the error output: the file and line, the statement with `|#|` at the place of the error, and the
error's text. What it stops depends on where it happens:

- At the top level of the script it ends the script: nothing after the failing statement runs.
  The run's result is that of the last statement that ran to the end, and `KvScript` exits with
  70 (in a batch the file counts as failed and the batch goes on with the next one).
  `echo "before"; _r = 1 + "a"; echo "after"; 5` prints "before" only.
- Inside a block (of `call`, `if`, `switch`, `while`, `for`, `forEach`, `count`, `try`, the model
  iterators such as `forEachFace`) it ends that block, the innermost one, and a loop with all its
  turns left. The block's value is that of its last statement that ran to the end (nil when none
  did); the statement that ran the block goes on, and so does the script. The run still counts
  as failed: `KvScript` exits with 70 at its end.

`try` takes only what `throw` throws: an error inside its block ends the block as any other,
and `catch` does not run.

In a batch a run that reported an error never stops the batch, whatever its result: a result
of true stops a batch only from a run without an error, so the true of a `save` or a
`loadQ3M` just before the failing statement does not end the batch. Here the first two runs
fail right after a statement that gave true, and the third run still comes:

@CODE 0@

A fault of writing (an unclosed `[`, `(` or `{`, a misspelled command, an operator missing) is
found only when the run reaches the statement: the statements before it have done their work,
and in a batch each run finds it again. The report gives the place where the fault was found; a
bracket, parenthesis, brace or string left open is found where its statement or the script ends,
and the report names the line and column where it was opened as well: `s.zqkvs:5:8: error: '{'
at line 3, column 17 is not closed: '}' expected`. Try a new script on one file before a batch.
)";

// The first example gives both a result and an error: the throw ends the `then` block, and the
// last statement still runs. In the second the missing step "rest of the then block" shows how far
// exitWith reaches; it needs a global `missing` that nobody assigns. In the third `_steps` is made
// outside the try, so what was added before the throw is still there afterwards. In the fourth the
// run for bad.q3m leaves before the `noted set` line; had breakOut ended only the `call`, the
// result would be ["bad","good"]. `noted` is a global because it must last from run to run.
constexpr Worked StopExamples[] = {
  {"_x = -1;\n"
   "if (!(_x > 0)) then {throw \"_x is not positive\"};\n"
   "\"went on\"",
   "\"went on\"", nullptr, "\"_x is not positive\" was thrown outside any try block"},
  {"_steps = [];\n"
   "call {\n"
   "  if (true) then {\n"
   "    if (isNil \"missing\") exitWith {_steps set [count _steps, \"exit\"]};\n"
   "    _steps set [count _steps, \"rest of the then block\"]\n"
   "  };\n"
   "  _steps set [count _steps, \"after the if\"]\n"
   "};\n"
   "_steps set [count _steps, \"after the call\"];\n"
   "_steps",
   "[\"exit\",\"after the if\",\"after the call\"]"},
  {"_x = -1;\n"
   "_steps = [];\n"
   "_status = try {\n"
   "  _steps set [count _steps, \"start\"];\n"
   "  call {\n"
   "    if (!(_x > 0)) then {throw \"_x is not positive\"};\n"
   "    _steps set [count _steps, \"rest of the call\"]\n"
   "  };\n"
   "  _steps set [count _steps, \"rest of the script\"];\n"
   "  0\n"
   "} catch {\n"
   "  _steps set [count _steps, \"stopped: \" + _exception];\n"
   "  3\n"
   "};\n"
   "[_status, _steps]",
   "[3,[\"start\",\"stopped: _x is not positive\"]]"},
  {"scopeName \"main\";\n"
   "if (isNil \"noted\") then {noted = []};\n"
   "_name = (splitPath this) select 2;\n"
   "call {\n"
   "  if (_name == \"bad\") then {breakOut \"main\"}\n"
   "};\n"
   "noted set [count noted, _name];\n"
   "noted",
   "[\"good\"]", "bad.q3m\ngood.q3m"},
};

// The difference to keep in mind when editing: exitWith works on the block it is written in,
// breakOut on the scope that is named. Put `breakOut "main"` in place of the exitWith of the
// second example, with the scope named at the top, and neither "after the if" nor "after the call"
// would be added. The try form depends on `_status` being the last statement, since the last value
// becomes the exit code: 3 from the catch block, 0 from the end of the try block.
constexpr const char StopText[] = R"(## Stopping a script

Neither a `throw` without a `try` nor `exitWith` ends the script from inside a block.

`throw` hands its value to the innermost `try` around it. With none it is an error of the
script, and an error inside a block ends that block only ([What an error
stops](#what-an-error-stops)): the code after the block goes on, and `KvScript` exits with 70 at
the end. So `if (!(_x > 0)) then {throw "..."}` ends the `then` block and nothing more:

@CODE 0@

`exitWith` ends the block it stands in. At the top level of the script that is the script
(`if (isNil "_f") exitWith {...}` there stops it); in a `then` block, a function run by `call` or
a loop body it is that block only (and the loop), and the code after it goes on:

@CODE 1@

Two forms end the script from any depth. The first runs the script's work in a `try` block and
throws where it must stop: every block between the `throw` and the `try` ends, the `catch` block
runs with the thrown value in `_exception`, and its value is the value of the `try`. A script
whose last statement is `_status` exits with that number: 3 here, 0 when all went well (here the
steps that ran are shown beside it):

@CODE 2@

The second names the script's own scope at its top, `scopeName "main"`, and leaves it from any
block inside with `breakOut "main"`: nothing more of the script runs, no error is reported and
the run's result is nil, so `KvScript` exits with 0 (the `try` form gives a status of its own).
In a batch the next item runs as usual. A batch of two models, whose first run stops before it
notes its model's name:

@CODE 3@
)";

// 16777216 + 1 lies halfway between two floats and rounds to the even one, 16777216, hence true;
// 16777215 is exact, hence false. Adding 3 gives 16777219, again halfway, and rounds to 16777220.
// Near 209,715,254 the floats stand 16 apart, and 13107203 * 16 = 209715248 is the nearest. In the
// second example 999999 still fits six digits while 1000000 takes the exponent form. In the third,
// 0.1 with ten decimals shows the float that was kept, 0.10000000149..., rounded to 0.1000000015.
constexpr Worked NumberExamples[] = {
  {"_n = 16777216;\n"
   "[_n + 1 == _n, _n - 1 == _n, 16777217 == 16777216, (_n + 3) inForm \".0\", 209715254 inForm \".0\"]",
   "[true,false,true,\"16777220\",\"209715248\"]"},
  {"[str 123456, str 999999, str 1000000, str 2689467, str 0.0001, str 0.00001, str 1.5]",
   "[\"123456\",\"999999\",\"1e+006\",\"2.68947e+006\",\"0.0001\",\"1e-005\",\"1.5\"]"},
  {"_n = 2689467;\n"
   "[(_n inForm \".0\") + \" lines\", 16777216 inForm \".0\", 16777217 inForm \".0\", 0.1 inForm \".10\"]",
   "[\"2689467 lines\",\"16777216\",\"16777216\",\"0.1000000015\"]"},
};

// The limits are powers of two: 2^24 = 16,777,216 ends the exact integers, and from 2^25 =
// 33,554,432 the step grows from 2 to 4. The exponent with three digits has to be written as it is
// here, because standard C printf writes at least two, and "1e+06" would not match what `str`
// gives. A count kept in two numbers stays exact: 20,000,001 is no float, being odd and above
// 2^24, but 20 millions and a rest of 1 both are. Other sections link here as #numbers.
constexpr const char NumberText[] = R"(## Numbers

A number (`SCALAR`) is a 32-bit floating-point number, IEEE single precision: 24 bits of
mantissa, about 7 significant decimal digits. Every integer from -16,777,216 to 16,777,216 is
exact, and sums, differences and products of such integers are exact as long as the result
stays in that range. Above it a number holds only every second integer (above 33,554,432 every
fourth, and so on): `_n = 16777216; _n = _n + 1` leaves 16777216, without a message, so a count
kept by adding 1 stops at 16,777,216. `fileSize` of a file larger than 16,777,216 bytes gives a
rounded size (209,715,254 bytes: 209715248), and a long sum drifts once its total passes the
exact range (a column of face counts summed over a million lines came out 0.42% low). Most
decimal fractions are not exact either: 0.1 is kept as 0.100000001490116... `==` compares the
kept values exactly.

@CODE 0@

`str`, and a result that `KvScript` prints, write a number as printf's "%g" does: 6 significant
digits, trailing zeros dropped, and the exponent form, with at least three exponent digits, from
1e+006 on and below 0.0001. So a count of a million prints as `1e+006` and one of 2,689,467 as
`2.68947e+006`: the number is exact, the text is not.

@CODE 1@

To print a count exactly, format it with `inForm` and a precision of 0: `_n inForm ".0"` writes
every digit of the number (`inForm` takes what follows the % of a printf conversion; `"10.3"`
is a width of 10 and 3 decimals). What cannot be kept exact is the number itself: an integer
above 16,777,216, a sum that passed it, a decimal fraction, a value with more than about 7
significant digits. `inForm` then writes, exactly, the float that was kept, not the value that
was meant (`16777217 inForm ".0"` gives "16777216", and 0.1 with 10 decimals "0.1000000015").
A script that must count further keeps the count in two numbers, say millions and the rest.

@CODE 2@
)";

// `eonl` is misspelled on purpose: as a global that nobody assigned it is nil, and so is the text
// joined to it, which gives the first two trues. The remaining three are nil through `str`,
// through `+` and through a file that does not open. In the second example `_r` was assigned, with
// nil, so `isNil "_r"` can test it and the `if` puts "no file" in its place; with `str _r` there
// instead, the whole of `_report` would be nil.
constexpr Worked NilExamples[] = {
  {"[isNil \"eonl\", isNil {\"a line\" + eonl}, isNil {str nil}, isNil {1 + nil}, isNil {openFile [\"missing.txt\", 1]}]",
   "[true,true,true,true,true]"},
  {"_r = openFile [\"missing.txt\", 1];\n"
   "_report = \"after: \" + (if (isNil \"_r\") then {\"no file\"} else {\"opened\"});\n"
   "_report",
   "\"after: no file\""},
};

// The quotes in `isNil "_r"` hand over the name and not the value. That is what lets it test a
// local that has none: writing `_r` itself would evaluate it and end in "Undefined variable",
// while an unassigned global just gives nil. A nil still has the type of the command that gave it,
// which is why `str nil` prints as `string` and `1 + nil` as `scalar`. A nil takes the fixed part
// of a line with it, so "after: " is lost along with the value.
constexpr const char NilText[] = R"(## Nil

nil is the value of nothing. These give nil, and none of them says a word:

- a global variable (a name without `_` in front) that was never assigned: a misspelled name is
  one. `openStandardIO << ("a line" + eonl)` (for `eoln`) writes nothing, and `KvScript` exits
  with 0;
- a command that fails and reports it by its value: `openFile` of a file that does not open,
  `getLine` of a nil stream, and the others whose entries say "nil";
- `str nil` (not the text "nil");
- any operator or command given a nil operand: `"text" + nil`, `1 + nil`, `nil select 0`.

`KvScript` prints a nil result as the name of its type in lower case: `string` for `str nil`,
`scalar` for `1 + nil`, `any` for a global that was never assigned.

So one nil removes a whole line: when `_r` is nil, `echo ("after: " + str _r)` prints nothing,
since `str _r` is nil and so is the text joined to it. A local variable (`_r`) that was never
assigned is not nil but the error "Undefined variable".

@CODE 0@

Test a value that can be nil before it goes into a line, with `isNil` and the name in quotes
(or a block, `isNil {...}`, for an expression), and put a text of its own in its place:

@CODE 1@
)";

// The first example needs a name the prelude does not assign; with `_flag` set there the error
// would not come. In the third the plain `call` turns `_x` into 2, and the private one sets an
// `_x` of its own to 3, so both items are 2. In the fourth `private "_seen"` puts the local in the
// top scope, without which the `[]` assigned in the `then` block would end with that block. The
// second run finds `_seen` with one item and adds another: runs 2, count 2.
constexpr Worked ScopeExamples[] = {
  {"_big = 3; _small = 2;\n"
   "if (_big > _small) then {_flag = 1};\n"
   "_flag",
   "error: Undefined variable _flag"},
  {"_big = 3; _small = 2;\n"
   "_flag = 0;\n"
   "if (_big > _small) then {_flag = 1};\n"
   "_flag",
   "1"},
  {"_x = 1;\n"
   "call {_x = 2};\n"
   "_y = _x;\n"
   "call {private \"_x\"; _x = 3};\n"
   "[_y, _x]",
   "[2,2]"},
  {"if (isNil \"runs\") then {runs = 0};\n"
   "runs = runs + 1;\n"
   "private \"_seen\";\n"
   "if (isNil \"_seen\") then {_seen = []};\n"
   "_seen set [count _seen, this];\n"
   "[runs, count _seen]",
   "[2,2]", "a.txt\nb.txt"},
};

// One rule explains both uses of `private`: it adds a local to the innermost scope if that scope
// has none of the name. In a called block there is none, so the caller's `_x` is shielded; at the
// top of a second batch run `_seen` is already there and keeps its value. An assignment looks
// outward through the enclosing scopes first and makes a new local when it finds none, so the
// place of the first assignment decides how long a variable lives. The primer links here as
// #where-variables-live.
constexpr const char ScopeText[] = R"(## Where variables live

A name that begins with `_` is a local variable, any other a global one. A global lives in the
global namespace, for the whole run of the program. A local lives in the scope where it is first
assigned: the top level of the script, or the block (`{...}` of `if`, `while`, `for`, `forEach`,
`call`, `try` and the others) that runs when it is assigned. It ends with that scope. An
assignment inside a block to a local that an enclosing scope has changes that one; an
assignment to a local that none has makes it in the block, and after the block it is gone:

@CODE 0@

(`KvScript` exits with 70.) A global name in its place would stay, which is why the same code
with `flag` works. To give a block's result to the code after it, assign the local before the
block:

@CODE 1@

A block sees the locals of the code that runs it, also through `call`, and changes them.
`private "_x"` (or `private ["_a", "_b"]`) makes the local in the innermost scope, with no
value, so that the block's `_x` is its own and the caller's stays as it was:

@CODE 2@

A batch run, `KvScript -f script files...` (and `-l`, `-p`), loads the script once and runs it
once per file or line, in one interpreter. A run starts with what the run before it left: its
global variables, and the locals it assigned at the top level of the script, are still there.
`private` at the top does not clear them: it leaves a local that the scope already has as it
is. A script that must start each run afresh assigns its variables at the top (`_seen = []`)
instead of testing whether they are there; one that collects over the whole batch keeps its
totals so, on purpose. Under `-f` the item, `this`, is the file's full path; here each run adds
it to `_seen`, which the second run still has:

@CODE 3@
)";

// `_kept` takes the same list before and after the round trip, so the two halves compare item by
// item: animations 11 and 0, UV sets [0,1] and [0], face flags 10 and 0, point flags 5 and 0. UV
// set 0 is made active again before the export because the active one is written. "two" goes from
// faces [0,1] to [0,1,2,3,4,5]: its two faces touch points 0 to 7, which hold the whole first box.
// The second example builds each export command as text, with doubled quotes around the file name,
// so that one loop covers the three forms.
constexpr Worked TextModelExamples[] = {
  {"_object setActiveUVSet 1;\n"
   "_object setActiveUVSet 0;\n"
   "(_object face 1) setFaceFlags [[20,23],10];\n"
   "_object setPointFlags [2, [0,3], 5];\n"
   "_hidden = newSelection _object; _hidden selectFaces [7]; _object save (_hidden as \"_hidden\");\n"
   "_locked = newSelection _object; _locked selectFaces [8]; _object save (_locked as \"_locked\");\n"
   "_two = newSelection _object; _two selectFaces [0, 1]; selectPointsFromFaces _two; _object save (_two as \"two\");\n"
   "(_object face 6) setMaterial \"data\\box.kgmat\";\n"
   "_kept = {[countPoints _this, countFaces _this, getVertices (_this face 6), getTexture (_this face 6),\n"
   "  getMaterial (_this face 6), getUVSet (_this face 6), getSelectedPoints (_this loadSelection \"two\"),\n"
   "  countAnimations _this, properties _this, getUVSetList _this, (_this face 1) getFaceFlags [20,23],\n"
   "  _this getPointFlags [2, [0,3]], countFaces (_this loadSelection \"_hidden\"),\n"
   "  countFaces (_this loadSelection \"_locked\"), getSelectedFaces (_this loadSelection \"two\")]};\n"
   "_before = _object call _kept;\n"
   "_q3m exportZqTXT_Edges \"shape.txt\";\n"
   "_back = newLODObject;\n"
   "_back importZqTXT \"shape.txt\";\n"
   "[_before, (getActiveObject _back) call _kept]",
   "[[16,12,[8,11,10,9],\"data\\box_co.paa\",\"data\\box.kgmat\",[0,0,1,0,1,1,0,1],[0,1,2,3,4,5,6,7],11,"
   "[\"XStep\",\"0.52\"],[0,1],10,5,1,1,[0,1]],"
   "[16,12,[8,11,10,9],\"data\\box_co.paa\",\"data\\box.kgmat\",[0,0,1,0,1,1,0,1],[0,1,2,3,4,5,6,7],0,"
   "[],[0],0,0,0,0,[0,1,2,3,4,5]]]"},
  {"_object sharpEdges [0,4, 8,9];\n"
   "_back = [];\n"
   "{\n"
   "  _q3m call compile (\"_this \" + _x + \" \"\"shape.txt\"\"\");\n"
   "  _model = newLODObject;\n"
   "  _model importZqTXT \"shape.txt\";\n"
   "  _level = getActiveObject _model;\n"
   "  _back set [count _back, [_level testSharpEdges [0,4], _level testSharpEdges [8,9]]]\n"
   "} forEach [\"exportZqTXT_SG\", \"exportZqTXT_Normals\", \"exportZqTXT_Edges\"];\n"
   "_back",
   "[[-1,1],[-1,-1],[1,1]]"},
  {"_model = newLODObject;\n"
   "_level = getActiveObject _model;\n"
   "{_level addPoint _x} forEach [[0,0,0],[1,0,0],[1,1,0],[0,1,0],[2,0,0],[2,1,0]];\n"
   "{\n"
   "  _face = _level face (addFace _level);\n"
   "  _face setVertices (_x select 0);\n"
   "  _face setTexture (_x select 1)\n"
   "} forEach [[[0,1,2],\"a\"],[[0,2,3],\"b\"],[[1,4,5],\"a\"],[[1,5,2],\"c\"]];\n"
   "_back = [];\n"
   "{\n"
   "  _model call compile (\"_this \" + _x + \" \"\"order.txt\"\"\");\n"
   "  _read = newLODObject;\n"
   "  _read importZqTXT \"order.txt\";\n"
   "  _l = getActiveObject _read;\n"
   "  _faces = [];\n"
   "  for \"_i\" from 0 to (countFaces _l) - 1 do {\n"
   "    _faces set [count _faces, [getTexture (_l face _i), getVertices (_l face _i)]]\n"
   "  };\n"
   "  _back set [count _back, _faces]\n"
   "} forEach [\"exportZqTXT_SG\", \"exportZqTXT_Normals\", \"exportZqTXT_Edges\"];\n"
   "_back",
   "[[[\"a\",[0,1,2]],[\"a\",[1,4,5]],[\"b\",[0,2,3]],[\"c\",[1,5,2]]],"
   "[[\"a\",[0,1,2]],[\"a\",[1,4,5]],[\"b\",[0,2,3]],[\"c\",[1,5,2]]],"
   "[[\"a\",[0,1,2]],[\"a\",[1,4,5]],[\"b\",[0,2,3]],[\"c\",[1,5,2]]]]"},
  {"_house = newLODObject;\n"
   "_level = getActiveObject _house;\n"
   "{_level addPoint _x} forEach [[0,0,0],[1,0,0],[1,1,0],[0,1,0],[0,0,1],[1,0,1]];\n"
   "{\n"
   "  _face = _level face (addFace _level);\n"
   "  _face setVertices (_x select 0);\n"
   "  _face setTexture (_x select 1)\n"
   "} forEach [[[0,1,2],\"data\\wall_co.paa\"],[[0,2,3],\"data\\metal_co.paa\"],\n"
   "  [[0,1,5],\"data\\wall_nohq.paa\"],[[0,5,4],\"data\\metal_co.paa\"]];\n"
   "_level createProxy [\"data\\lamp.q3m\", [0.5,0.5,2]];\n"
   "_textures = {\n"
   "  _t = [];\n"
   "  for \"_i\" from 0 to (countFaces _this) - 1 do {_t set [count _t, getTexture (_this face _i)]};\n"
   "  _t\n"
   "};\n"
   "_before = _level call _textures;\n"
   "_house exportZqTXT_Edges \"house.txt\";\n"
   "_read = newLODObject;\n"
   "_read importZqTXT \"house.txt\";\n"
   "[_before, (getActiveObject _read) call _textures]",
   "[[\"data\\wall_co.paa\",\"data\\metal_co.paa\",\"data\\wall_nohq.paa\",\"data\\metal_co.paa\",\"\"],"
   "[\"\",\"data\\wall_nohq.paa\",\"data\\metal_co.paa\",\"data\\metal_co.paa\",\"data\\wall_co.paa\"]]"},
  {"_order = {\n"
   "  _model = newLODObject;\n"
   "  _level = getActiveObject _model;\n"
   "  {_level addPoint _x} forEach [[0,0,0],[1,0,0],[1,1,0]];\n"
   "  {_face = _level face (addFace _level); _face setVertices [0,1,2]; _face setTexture _x} forEach _this;\n"
   "  _model exportZqTXT_Edges \"mixed.txt\";\n"
   "  _read = newLODObject;\n"
   "  _read importZqTXT \"mixed.txt\";\n"
   "  _l = getActiveObject _read;\n"
   "  _t = [];\n"
   "  for \"_i\" from 0 to (countFaces _l) - 1 do {_t set [count _t, getTexture (_l face _i)]};\n"
   "  _t\n"
   "};\n"
   "[[\"z_hq.paa\", \"a_co.paa\", \"m\"] call _order, [\"m\", \"a_co.paa\", \"z_hq.paa\"] call _order,\n"
   " [\"b_co.paa\", \"a_co.paa\", \"c_co.paa\"] call _order, [\"c_co.paa\", \"b_co.paa\", \"a_co.paa\"] call _order]",
   "[[\"m\",\"z_hq.paa\",\"a_co.paa\"],[\"z_hq.paa\",\"a_co.paa\",\"m\"],"
   "[\"a_co.paa\",\"b_co.paa\",\"c_co.paa\"],[\"a_co.paa\",\"b_co.paa\",\"c_co.paa\"]]"},
};

constexpr Worked TextModelUnitExamples[] = {
  {"_m = newLODObject;\n"
   "(getActiveObject _m) addPoint [1,2,3];\n"
   "_m setResolution 1e13;\n"
   "_m exportZqTXT_Edges \"point.txt\";\n"
   "_t = readTextFile \"point.txt\";\n"
   "_write = {\n"
   "  _f = openFile [\"hand.txt\", 2];\n"
   "  _f << (\":header version 1.0 sharp edges\" + chr 10 + _this + chr 10 + \":end\" + chr 10);\n"
   "  _f = nil\n"
   "};\n"
   "\":lod \"\"Geometry\"\" :object :points 1000.0 2000.0 3000.0\" call _write;\n"
   "_a = newLODObject;\n"
   "_read = _a importZqTXT \"hand.txt\";\n"
   "(\":lod Geometry\" + chr 10 + \":object :points 1000.0 2000.0 3000.0\") call _write;\n"
   "_b = newLODObject;\n"
   "_refused = _b importZqTXT \"hand.txt\";\n"
   "[_t find \"1000.0 3000.0 2000.0\" > 0, _t find \":lod 1e+013\" > 0, _read, getResolutions _a,\n"
   " (getActiveObject _a) getPoint 0, _refused, getLastZqTXTImportError]",
   "[true,true,true,[1e+013],[1,3,2],false,\"Excepting float number or integer number or string with name of "
   "special LOD at line 2 character 14: Geometry stands without double quotes, and a level's name is written in "
   "them (:lod \"Geometry\")\"]"},
};

// Writing maps (x, y, z) to (1000x, 1000z, 1000y), and reading undoes it with the same swap. A
// point meant as 1, 2, 3 metres but written `1.0 2.0 3.0` therefore comes in as [0.001, 0.003,
// 0.002]; the right line is `1000.0 3000.0 2000.0`. The `.0` is needed: `1000 3000 2000` would end
// the list of points at its first number. On the line with the level the quotes decide between a
// number and a name, so `:lod "Geometry"` and `:lod 1e+013` give the same level.
constexpr const char TextModelUnitText[] = R"(## How a text model file writes points and levels

A ZqTXT file gives a point in thousandths of the model's unit, in the order x, z, y: the point
[1,2,3] of a script is written `1000.0 3000.0 2000.0`, and a line `1000.0 2000.0 3000.0` written
by hand comes in as [1,3,2]. So a model written by hand in metres and in the order x, y, z comes
in a thousand times too small and with y and z swapped: multiply by 1000 and swap the second and
third numbers. A coordinate is written with a decimal point (or an exponent): an integer ends the
list of points, and the import fails there with "Excepting section".

A level is written as its resolution, a number, special levels too (`:lod 1e+013` for the geometry
level, `:lod 10002.0` for shadow volume 2). The import reads a number, or the name of a special
level ([Special level resolutions](#special-level-resolutions)) in double quotes: `:lod "Geometry"`.
A name without its quotes is refused with an error at its line that names it and says where the
quotes go; `getLastZqTXTImportError` gives the text:

@CODE 0@
)";

// Each of the 32 groups is one bit of the mask, so the last is 2^31 = 2147483648 and -1 stands for
// 4294967295. The order of the house example: the proxy's empty name is short and goes first by
// whole names, then "hq.paa" comes before "co.paa" by the reversed endings, then metal before wall
// by the alphabet. The last example runs in a circle, z before a by ending, a before m and m
// before z by whole name, so its two results differ with the order written. `\_` in the names
// keeps the page's markup from taking the underscore.
constexpr const char TextModelText[] = R"(## What a text model file keeps

The ZqTXT text format (`exportZqTXT_SG`, `exportZqTXT_Normals` and `exportZqTXT_Edges` write it,
`importZqTXT` reads it) holds less than a model. Exported and imported back, a model keeps its
levels with their resolutions, the points of each level, its faces with their vertices, texture,
material and the active UV set, though not in their order (they come back sorted by texture
name, below), and the points of its named selections. It loses:

- the properties (`setProperty`);
- the animation phases;
- every UV set but the one active when it is written, which comes back as the UV set 0;
- the face flags and the point flags;
- the hidden and the locked selections (`_hidden`, `_locked`);
- the faces of named selections: a selection comes back with its points, and with every face
  whose points it all holds (a selection of two faces of a box comes back with all six);
- sharp edges, in the SG and Normals forms: they come back only as far as smoothing groups or
  normals show them, and an edge that is sharp on its own may come back smooth (below, the SG
  form loses the edge 0-4 and keeps 8-9, the Normals form loses both). The Edges form keeps
  them. The SG form has 32 groups: a face's mask ("sg") is written as an unsigned 32-bit
  number (0 to 4294967295, the 32nd group 2147483648), and read so (a negative number stands
  for the same 32 bits, -1 for all of them). Where more than 32 faces need groups of their own
  (a fan of 33 faces round one point, every spoke sharp), the faces past the 31st share the last
  group and the sharp edges among them come back smooth. The Normals form loses a sharp edge
  where its two faces' normals at its points differ by less than about 5.7 degrees.

The model of the prelude, with a second UV set, flags, hidden and locked faces, a named selection
"two" of two faces and a material added, before and after a round trip through the Edges form:

@CODE 0@

Two sharp edges (0-4 and 8-9) through each form: -1 is smooth, 1 sharp.

@CODE 1@

The faces come back sorted by texture name, in every form, not in the order they were written:
the faces of one texture together, in their order among themselves, and the textures in this
order, without case: where either name has fewer than 7 characters (a proxy's face has the
empty name), by the whole names; else first by the last six characters of the names, in
reverse order (a name ending in "hq.paa" before one ending in "co.paa"), and among names that
end alike by the whole names. So names of one ending, as the usual "..._co.paa", come back in
alphabetical order. Named selections follow their faces; a script that remembers faces by their
numbers finds other faces under them after a round trip. Four faces textured a, b, a and c
through each form, each face as its texture and vertices:

@CODE 2@

A house of wall, metal and proxy faces (and one texture of another ending) comes back proxy,
the other ending, metal, wall:

@CODE 3@

Where names of fewer than 7 characters and longer ones of different endings are mixed, this
order is not one order: "z\_hq.paa" goes before "a\_co.paa" by the endings, "a\_co.paa" before "m"
and "m" before "z\_hq.paa" by the whole names. The faces then come back in an order that depends
on the order they were written in. Names of one ending, or all of 7 characters or more, always
come back in one order:

@CODE 4@
)";

// The private list comes first because the prelude has `_f`, `_name` and `_value` too, and without
// it the function would change those. The reader is released by `_f = nil` before the same file is
// opened for writing. eatWS skips the indentation, so the pattern `file=` is tested at the first
// word of the line, and `_line @ [0, _line find _name]` then copies the four blanks back in front.
// "big" is one letter shorter than "set1", hence the difference of -1. The name becomes part of a
// pattern, where `_` and `.` have meanings of their own.
constexpr Worked ConfigExamples[] = {
  {"_setValue = {\n"
   "  private [\"_file\", \"_name\", \"_value\", \"_f\", \"_lines\", \"_line\", \"_changed\"];\n"
   "  _file = _this select 0; _name = _this select 1; _value = _this select 2;\n"
   "  _f = openFile [_file, 1];\n"
   "  if (isNil \"_f\") exitWith {-1};\n"
   "  _lines = [];\n"
   "  _line = \"\";\n"
   "  while {_line = getLine _f; !(eof _f) || _line != \"\"} do {_lines set [count _lines, _line]};\n"
   "  _f = nil;\n"
   "  _changed = 0;\n"
   "  for \"_i\" from 0 to (count _lines) - 1 do {\n"
   "    _line = _lines select _i;\n"
   "    _s = openMemoryStream _line;\n"
   "    eatWS _s;\n"
   "    if (_s exploreFor (_name + \"=\")) then {\n"
   "      _lines set [_i, (_line @ [0, _line find _name]) + _name + \"=\" + _value + \";\"];\n"
   "      _changed = _changed + 1\n"
   "    }\n"
   "  };\n"
   "  _f = openFile [_file, 2];\n"
   "  if (isNil \"_f\") exitWith {-1};\n"
   "  {_f << (_x + chr 10)} forEach _lines;\n"
   "  _changed\n"
   "};\n"
   "_before = readTextFile \"merged.qtx\";\n"
   "_n = [\"merged.qtx\", \"file\", \"\"\"atlas\\big_co.vta\"\"\"] call _setValue;\n"
   "_after = readTextFile \"merged.qtx\";\n"
   "[_n, _after find \"    file=\"\"atlas\\big_co.vta\"\";\" > 0, count _after - count _before,\n"
   " [\"missing.cfg\", \"file\", \"1\"] call _setValue]",
   "[1,true,-1,-1]"},
};

// The changed line is put together from the old indentation, the name, the value and `;`, so
// whatever else stood on it is not kept, and text values need their own quotes in the argument.
// Every line is written back with a single line feed, also where the file had CR LF. A change of
// `w` in merged.qtx would touch two lines, the 512 of Set1 and the 256 of Box, and return 2. The
// links to the sections on reading and writing files follow their headings.
constexpr const char ConfigText[] = R"(## Changing a config file

Config files (classes in braces, `name=value;` lines, arrays `names[]={...};`: the texture-merge
definitions ".qtx", the parameter files ".cfg") are read by the commands that work with them,
each for its own work (`mergeTextures`, `mergeMaterialsByTextures`, `instParamFile`,
`breakableHouse`, `instPartParamFile`, `unbreakableHouse`). No command of `KvScript` gives a
script the classes and values of a config file, and none writes one. A script changes a value
line by line: it reads the lines ([Reading a file line by line](#reading-a-file-line-by-line)),
replaces the line that sets the value and writes every line back ([Writing a file](#writing-a-file)).
Here every line `file=...;` of `merged.qtx` (the file listed under [How the examples are
run](#how-the-examples-are-run)) gets a new value, its indentation kept; the result is the count
of lines changed, or -1 for a file that does not open. A name that stands in several classes
(`w=` and `h=` here) is changed in all of them: to change one class only, count the braces on the
way and change the line inside the class named.

@CODE 0@
)";

// The first example shows priority (`*` before `+`, so 7), division that keeps its fraction (3.5),
// and that code in braces is a text, which is why typeName gives STRING. In the second, 3 arrives
// in the block as `_this` and comes back as 6. In the third the plain `call` changes the outer
// `_x` to 2, while the `local` one counts from 5 to 6 and ends with its block; without `local` the
// result would be [2,6].
constexpr Worked PrimerExamples[] = {
  {"[1 + 2 * 3, 7 / 2, \"ab\" + \"cd\", [1, 2] + [3], count \"text\", typeName {1 + 1}, 2 > 1]",
   "[7,3.5,\"abcd\",[1,2,3],4,\"STRING\",true]"},
  {"_twice = {_this * 2};\n[3 call _twice, if (count [1, 2] > 1) then {\"many\"} else {\"one\"}]", "[6,\"many\"]"},
  {"_x = 1;\ncall {_x = 2};\n_after = _x;\ncall {local _x = 5; _x = _x + 1};\n[_after, _x]", "[2,2]"},
};

// Short statements here lean on the longer sections, and the links use their headings, so a
// renamed heading must be changed here as well. The advice to end a batch script with `false` has
// a practical reason: the value of the last statement is the run's result, so a script that ends
// in a `save` giving true would stop after the first file. The `local` keyword gets a subheading
// of its own because it is not a command and so has no entry to look up. In `"say ""hi"""` the
// doubled quotes give the text say "hi".
constexpr const char PrimerText[] = R"(## The language on one page

A script is a list of statements separated by `;`. Each statement is an expression; the value of
the last one is the script's result, which `KvScript` prints and turns into its exit code.

Values: numbers (`SCALAR`, 32-bit floats: [Numbers](#numbers)), texts in double quotes (a quote
inside is written twice, `"say ""hi"""`), `true` and `false`, arrays in brackets (`[1, "a",
[2]]`, counted from 0), nil ([Nil](#nil)), and the values of the libraries: models (`LODObject`),
levels (`ObjectData`), faces, selections, streams, matrices. Code in braces, `{...}`, is a text
that `call`, `if`, the loops and the model iterators run. A command is written between its two
operands (`_a select 0`), before its one operand (`count _a`) or alone (`pi`); what binds first is
the command's priority, which each entry gives.

@CODE 0@

Blocks: `_this` is what the block was given (`3 call _twice`, the item of `forEach`); the value of
its last statement is the block's value. `if (...) then {...} else {...}`, `while {...} do {...}`,
`for "_i" from 1 to 10 do {...}` and `{...} forEach [...]` run blocks.

@CODE 1@

Scopes: a name that begins with `_` is a local variable, any other a global one, which lives for
the whole run and, in a batch, from one file to the next. A block sees and changes the locals of the
code that runs it; a local first assigned inside a block is gone after it ([Where variables
live](#where-variables-live)). `local` and `private` make a block's own local:

### `local`

A keyword before an assignment, not a command: `local _x = value` makes `_x` a local of the
innermost block, with that value, even when an enclosing block has an `_x` of its own, which
keeps its value. It takes only names that begin with `_`; `private "_x"` does the same without a
value.

@CODE 2@

Errors: a command given an operand it does not take, a local that was never assigned, a pattern
that does not compile, a `throw` that no `try` takes: each is reported with the file and line and
ends the innermost block, or the script at its top level; `KvScript` exits with 70 ([What an error
stops](#what-an-error-stops)). Commands that fail in the ordinary way (a file that does not
open) give nil or false instead, without a word: test what they give.

Stopping: `exitWith` ends the block it stands in, which is the script only at its top level;
`scopeName "main"` at the top and `breakOut "main"` anywhere end the script, and so does a `throw`
inside a `try` around the whole script ([Stopping a script](#stopping-a-script)). In a batch a
run whose result is true stops the batch (unless the run reported an error), so a batch script
ends with `false`. `halt` stops nothing.
)";

// Kept apart from the other sections so that it can be placed ahead of the command entries. A row
// ties a text to the examples its `@CODE n@` marks count from.
constexpr Section FrontSectionTable[] = {
  {PrimerText, PrimerExamples},
};

// The example tables have one element type, so a text paired with the wrong table would still
// compile; the marks would then show other code. Each mark needs an item at its index, as
// TextModelText does with marks 0 to 4 and five examples. The batch examples of the scope, error
// and stopping sections share the process's globals and therefore use different names (`runs`,
// `tries`, `noted`); a new one needs another name, or it starts with values left by an earlier
// section.
constexpr Section SectionTable[] = {
  {NumberText, NumberExamples},
  {NilText, NilExamples},
  {ScopeText, ScopeExamples},
  {ErrorText, ErrorExamples},
  {StopText, StopExamples},
  {PatternText, PatternExamples},
  {ReadingText, ReadingExamples},
  {WritingText, WritingExamples},
  {TextModelUnitText, TextModelUnitExamples},
  {TextModelText, TextModelExamples},
  {ConfigText, ConfigExamples},
};

} // namespace

// The tables above are private to this source, so a section is reached from outside through one of
// these two spans.
const std::span<const Section> FrontSections = FrontSectionTable;
// Keeps the order of the rows; a text without a row in a table does not reach the page.
const std::span<const Section> Sections = SectionTable;

} // namespace CommandRefTexts
