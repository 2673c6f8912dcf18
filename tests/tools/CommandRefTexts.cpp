#include "CommandRefTexts.hpp"

namespace CommandRefTexts
{
namespace
{

constexpr Note NoteTable[] = {
  {"IOStream exploreFor STRING",
   "The pattern syntax, what is anchored at the read position and the limits: [Patterns](#patterns)."},
  {"IOStream skipUntil STRING",
   "The text is looked for as it is written: `_`, `.` and the other pattern characters stand for "
   "themselves here. Patterns are those of `exploreFor` ([Patterns](#patterns))."},
  {"ARRAY + ARRAY",
   "The result is a new array: the elements of both operands are copied into it and neither operand "
   "changes. So `_a = _a + [x]` in a loop copies the whole array on every turn, and the time grows "
   "with the square of the count (a file of 20,000 lines read so took seconds, 40,000 lines minutes); "
   "append in place with `_a set [count _a, x]` ([Reading a file line by line](#reading-a-file-line-by-line))."},
  {"ARRAY set ARRAY",
   "`set` changes the array in place: every variable that holds the array sees the change. An index at "
   "or past the end grows the array to index + 1 elements (those in between are nil), so "
   "`_a set [count _a, x]` appends x in place. `resize` grows (with nil elements) or shortens an array in "
   "place too; `+`, `-` and `+ ARRAY` make new arrays."},
  {"eof IOStream",
   "`eof` turns true when a read has run into the end of the input, not when the last line has been "
   "read: after the last line end the next `getLine` gives \"\" and only then is `eof` true. A loop "
   "that gives exactly the file's lines: [Reading a file line by line](#reading-a-file-line-by-line)."},
  {"getLine IOStream",
   "At the end of the input it gives \"\" (and `eof` is true from then on); a last line without a "
   "line end is given whole. [Reading a file line by line](#reading-a-file-line-by-line)."},
  {"openFile ARRAY",
   "A file that cannot be opened (missing, in a folder that does not exist, not readable or not "
   "writable) gives nil, without a message: it is not an error of the script. Test the result before "
   "using it, for reading and for writing alike: `if (isNil \"_f\") exitWith {...}`. The stream "
   "commands take nil without a message too and give nil: `_f << \"text\"` writes nothing, `getLine _f` "
   "gives nil, and `KvScript` still exits with 0, so a script that does not test loses what it writes "
   "without a word."},
  {"try STRING",
   "`try` takes only what `throw` throws: an error of the script inside the block (a wrong operand, "
   "a pattern that does not compile) ends the block and `catch` does not run ([What an error "
   "stops](#what-an-error-stops))."},
  {"isNil STRING",
   "A local name (`_x`) must have been given a value before, nil included: `isNil` on a local name "
   "that was never assigned is the error \"Undefined variable\". A global name that was never assigned "
   "gives true."},
  {"eoln",
   "`eoln` is CR LF, carriage return and line feed, on every system, Linux included: text written with "
   "it has Windows line ends (a `grep 'x$'` or a CSV reader on Linux meets a carriage return before "
   "each line feed). For a plain line feed write `chr 10` instead: `_f << \"line\" << chr 10`. "
   "`getLine` reads lines ended either way."},
};

constexpr char PreludeText[] = R"(_q3m = newLODObject;
_object = getActiveObject _q3m;
{
  _object addPoint [(_x select 0) * 2 + (_x select 2), _x select 1, _x select 2]
} forEach [[0,0,0],[1,0,0],[1,1,0],[0,1,0],[0,0,1],[1,0,1],[1,1,1],[0,1,1],
  [0,0,2],[1,0,2],[1,1,2],[0,1,2],[0,0,3],[1,0,3],[1,1,3],[0,1,3]];
{
  _face = _object face (addFace _object);
  _face setVertices _x;
  _face setTexture "data\box_co.paa";
  _face setUVSet [0,0, 1,0, 1,1, 0,1]
} forEach [[0,3,2,1],[4,5,6,7],[0,1,5,4],[1,2,6,5],[2,3,7,6],[3,0,4,7],
  [8,11,10,9],[12,13,14,15],[8,9,13,12],[9,10,14,13],[10,11,15,14],[11,8,12,15]];
for "_i" from 1 to 11 do {_object addAnimFrame _i};
_object setProperty ["XStep", "0.52"];
_mesh = _object; _level = _object; _obj = _object; _reference = _object;
_face = _object face 0;
_sel = newSelection _object;
_sel selectFaces [0, 1, 2, 3, 4, 5];
selectPointsFromFaces _sel;
_object save (_sel as "Component01");
_selection = _sel;
_other = copyLODObject _q3m;
_f = openFile ["data.txt", 3];
_name = "house.q3m";
_index = 1; _x = 1; _y = 2; _z = 3; _a = 1; _value = 0.5;
_array = [1, 2, 3]; _vector = [1, 2, 3]; _points = [[1, 2, 3], [4, 5, 6]];
_matrix = mxScale 2; _stack = [];
)";

// An empty entry: the example in every entry that has it.
constexpr Correction CorrectionTable[] = {
  {"", "for \"_x\" from 1 to 10 do {debugLog _x;}", "for \"_x\" from 1 to 10 do {echo str _x;}"},
  {"", "for \"_x\" from 20 to 10 step -2 do {..code..}", "for \"_x\" from 20 to 10 step -2 do {echo str _x}"},
  {"", "for [{_x=1},{_x<=10},{_x=_x+1}] do {debugLog _x;}", "for [{_x=1},{_x<=10},{_x=_x+1}] do {echo str _x;}"},
  {"", "breakTo \"main\"",
   "scopeName \"main\"; for \"_i\" from 1 to 10 do {if (_i == 3) then {breakTo \"main\"}}"},
  {"", "breakOut \"main\"",
   "scopeName \"main\"; for \"_i\" from 1 to 10 do {if (_i == 3) then {breakOut \"main\"}}"},
  {"", "throw \"invalid argument\"", "try {throw \"invalid argument\"} catch {echo _exception}"},
  {"", "while \"_q3m DeleteLevel 0\" {};", "while {count _q3m > 1} do {_q3m deleteLevel 0};"},
  {"", "if (isNil(\"_pokus\")) then {_pokus=0;}", "if (isNil \"pokus\") then {pokus = 0}"},
  {"", "_function = \"a = a + 1\"; _compiled = compile _function; call _compiled;",
   "_function = \"a = 1; a + 1\"; _compiled = compile _function; call _compiled"},
  {"", "same kind as forEachPoint",
   "_mesh forEachFace [\"true\",\"echo str _x\"];nil"},
  {"", "_nwfc=face addFace _object;", "_nwfc = addFace _object;"},
  {"", "selectPointFromFaces _sel", "selectPointsFromFaces _sel"},
  {"", "openHybridStream [openFile [\"in.txt\", 1], openStandardIO]",
   "openHybridStream [openMemoryStream \"input text\", openStandardIO]"},
  {"LODObject exportZqTXT_SG STRING", "q3m exportZqTXT<SG> \"shape.txt\";", "_q3m exportZqTXT_SG \"shape.txt\";"},
  {"LODObject exportZqTXT_Normals STRING", "q3m exportZqTXT<SG> \"shape.txt\";",
   "_q3m exportZqTXT_Normals \"shape.txt\";"},
  {"LODObject exportZqTXT_Edges STRING", "q3m exportZqTXT<SG> \"shape.txt\";", "_q3m exportZqTXT_Edges \"shape.txt\";"},
  {"", "preprocCurLevel", "\"main.h\" preprocFile {str preprocCurLevel}"},
};

// The time-outs are in milliseconds.
constexpr CheckedAs CheckedTable[] = {
  {"openNetworkStream ARRAY", "openNetworkStream [\"127.0.0.1:8080\", 5000]",
   "openNetworkStream [\"127.0.0.1:8080\", 1]"},
  {"openNetworkServer ARRAY", "openNetworkServer [8080, 10000]", "openNetworkServer [8080, 1]"},
};

constexpr ScratchFile FileTable[] = {
  {"three.txt", "one\ntwo\nthree\n"},
  {"empty.txt", ""},
  {"data.txt", "<body>\nx = 12\nname 3.5\n"},
  {"notes.txt", "notes\n"},
  {"main.h", "#define SIZE 2\nSIZE * 3\n"},
  {"merged.qtx", "class InfTexMerge\n{\n  class Set1\n  {\n    w=512;\n    h=512;\n    file=\"atlas\\set1_co.vta\";\n"
                 "    class Items\n    {\n      class Box\n      {\n        name=\"data\\box_co.paa\";\n        x=0;\n"
                 "        y=0;\n        w=256;\n        h=256;\n        scale=0;\n        angle=0;\n      };\n    };\n  };\n};\n"},
};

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
};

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
output shows "Error in regular expression: " and the reason, the statement ends there, and so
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
either bound, is the error "Error in regular expression: Parse overload" (an error of the script
as above), instead of exhausting the stack or running for ever.

A word at the read position, and what an anchored pattern does not find (`_+roof` takes the
blank first):

@CODE 0@

A name with `_` and `.` in it matched literally, with the two characters quoted or in a class:

@CODE 1@

A texture name anywhere in a line: `[^\n]*` takes the rest of the line before the name, and
`\\` in a pattern is one backslash of the text:

@CODE 2@

The patterns of the other commands:

| command | pattern |
|---|---|
| `testNumber` | `[-+]?[0-9]*[.]?[0-9]+([Ee][-+]?[0-9]+)?` |
| `testNumberInt` | `[-+]?[0-9]+` |
| `testIdentifier` | `[_a-zA-Z][_a-zA-Z0-9]*` |
| `getLine` | the line `[^\r\n]*`, then its end `[\r]*[\n]` |
| `testXMLTag` | `<`, blanks, the name as given (its pattern characters keep their meaning), attributes `name="value"`, then `/>` or `>` |
)";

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

`examples/read-lines.zqkvs` is the same loop as a script that takes the file's name.
)";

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
)";

constexpr Section SectionTable[] = {
  {ErrorText, {}},
  {PatternText, PatternExamples},
  {ReadingText, ReadingExamples},
  {WritingText, WritingExamples},
};

} // namespace

const char *const Prelude = PreludeText;
const std::span<const Note> Notes = NoteTable;
const std::span<const Correction> Corrections = CorrectionTable;
const std::span<const CheckedAs> CheckedForms = CheckedTable;
const std::span<const ScratchFile> ScratchFiles = FileTable;
const std::span<const Section> Sections = SectionTable;

} // namespace CommandRefTexts
