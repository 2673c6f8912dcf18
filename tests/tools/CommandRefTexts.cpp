/*
 * Supplies the hand-written part of a command reference as constant data: notes, corrections,
 * worked script examples, Markdown sections, task lists, limits and routine descriptions. A
 * section pairs one Markdown text with an array of examples, and a marker such as `@CODE 2@` in
 * the text stands for the example at that index, so the two are edited together. Many examples
 * build on the variables of one shared prelude and on a set of small scratch files. The tables sit
 * in an unnamed namespace, each defined before the table that points into it, and leave the file
 * only through the pointer and the spans at its end. Limit values come from the included headers,
 * while the same numbers inside prose are typed by hand.
 */
#include "CommandRefTexts.hpp"

#include "El/Evaluator/EvalLimits.hpp"
#include "El/ParamFile/ConfigLexer.hpp"
#include "El/ParamFile/ParamArray.hpp"
#include "modellib/ModelLimits.hpp"
#include "modeltools/ModelToolsLimits.hpp"
#include "scripthost/matrix/Determinant.hpp"
#include "scripthost/streams/StreamLimits.hpp"
#include "support/base/RString.hpp"
#include "support/preproc/Preproc.hpp"

namespace CommandRefTexts
{
namespace
{

// The key is a command's signature with its operand types, and it need not be unique: `LODObject
// importZqTXT STRING` has two notes. A note with only two fields has no example; the others add a
// script and the result it gives, written as the script prints it. For `setResolution`, levels 1,
// 1.01 and 1.0201 become 1.01, 1.0201 and 5 once level 0 is set to 5, so the active number goes
// from 0 to 2 and the name "first" moves last. Numbers typed into the prose, such as 16,777,216,
// do not follow the limit constants and need changing by hand.
constexpr Note NoteTable[] = {
  {"LODObject importZqTXT STRING",
   "A model written to the text format and read back keeps its levels, points, faces (sorted by texture name), "
   "textures, materials, "
   "the active UV set and the points of named selections; it loses properties, animation phases, the other UV "
   "sets, face and point flags, hidden and locked selections and the faces of named selections, and in the "
   "SG and Normals forms sharp edges that they cannot show: [What a text model file keeps](#what-a-text-model-file-keeps)."},
  {"LODObject exportZqTXT_SG STRING",
   "Not all of a model is written, and sharp edges come back only as far as smoothing groups show them: "
   "[What a text model file keeps](#what-a-text-model-file-keeps)."},
  {"LODObject exportZqTXT_Normals STRING",
   "Not all of a model is written, and sharp edges come back only as far as the normals show them: "
   "[What a text model file keeps](#what-a-text-model-file-keeps)."},
  {"LODObject exportZqTXT_Edges STRING",
   "Not all of a model is written; sharp edges are kept: [What a text model file keeps](#what-a-text-model-file-keeps)."},
  {"SCALAR",
   "A number is a 32-bit float: integers are exact up to 16,777,216 and no further, and `str` writes 6 "
   "significant digits ([Numbers](#numbers))."},
  {"ARRAY",
   "An array holds at most 16,777,216 items, as far as a number counts exactly: an index or count past "
   "that (of `select`, `set` or `resize`) is refused with the error \"Index out of range: an array holds at "
   "most 16777216 items\" ([Numbers](#numbers), [Limits](#limits))."},
  {"str ANY",
   "A number is written with 6 significant digits, in the exponent form from 1e+006 on (`str 1000000` is "
   "\"1e+006\"); `inForm` writes every digit ([Numbers](#numbers)). `str nil` is nil, not a text ([Nil](#nil))."},
  {"private ARRAY,STRING",
   "Where a local lives, what `private` changes and what a batch run keeps: [Where variables live](#where-variables-live)."},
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
   "using it, for reading and for writing alike: `if (isNil \"_f\") exitWith {...}` at the top level of the "
   "script, where `exitWith` ends the script ([Stopping a script](#stopping-a-script)). Only a folder named as "
   "the file to write (modes 2 to 4) is reported: \"openFile: cannot write \"out\": it is a folder\". The stream "
   "commands take nil without a message too and give nil: `_f << \"text\"` writes nothing, `getLine _f` "
   "gives nil, and `KvScript` still exits with 0, so a script that does not test loses what it writes "
   "without a word."},
  {"assert BOOL",
   "To stop the whole script when a condition fails, from inside any block, run the script's work in "
   "`try {...} catch {...}` and `throw` where it must stop, or name the script's scope with `scopeName \"main\"` "
   "and leave it with `breakOut \"main\"` ([Stopping a script](#stopping-a-script)). A `throw` that no `try` "
   "takes is an error that ends only the innermost block, and `exitWith` ends only the block it stands in: "
   "after either the script goes on."},
  {"IF exitWith STRING",
   "It ends the block it stands in, not the script: at the top level of the script that is the script; in a "
   "`then` block, a function or a loop body only that block (and the loop), and the code after it goes on "
   "([Stopping a script](#stopping-a-script))."},
  {"throw ANY",
   "Without a `try` around it, `throw` is an error of the script that ends only the innermost block: the "
   "script goes on after it and `KvScript` exits with 70 ([Stopping a script](#stopping-a-script))."},
  {"onProgressEvent STRING",
   "In `KvScript` it does nothing: the code is never run (no command reports progress through it), and the "
   "result is nil, a STRING nil."},
  {"try STRING",
   "`try` takes only what `throw` throws: an error of the script inside the block (a wrong operand, "
   "a pattern that does not compile) ends the block and `catch` does not run ([What an error "
   "stops](#what-an-error-stops))."},
  {"isNil STRING",
   "A local name (`_x`) must have been given a value before, nil included: `isNil` on a local name "
   "that was never assigned is the error \"Undefined variable\". A global name that was never assigned "
   "gives true."},
  {"ARRAY @ ARRAY",
   "A range that starts at the length or past it gives nil, not an empty array: `_t @ [count _t]` is nil "
   "(and so is anything joined to it), while a range that starts inside and ends past the end is cut at the end. "
   "`STRING @ ARRAY` does the same and gives a nil text; a number past the end gives nil here (`ARRAY @ SCALAR`) "
   "but \"\" for a text (`\"abc\" @ 5`). Test `count` first, or the value with `isNil`.",
   "_t = [1, 2];\n[isNil {_t @ [count _t]}, _t @ [1, 5], isNil {\"abc\" @ [3]}, \"abc\" @ 5, \"abc\" @ [1]]",
   "[true,[2],true,\"\",\"bc\"]"},
  {"STRING @ ARRAY",
   "A range that starts at the length or past it gives nil, not \"\" (`\"abc\" @ [3]`), while `\"abc\" @ 5` gives \"\": "
   "see `ARRAY @ ARRAY`."},
  {"LODObject as STRING",
   "A relative name is taken from the folder of the model's own file (the one `loadQ3M` read), not from the "
   "current folder, which every other command that writes a file (`exportZqTXT_Edges`, `openFile`, `copyFileTo`) "
   "takes; only a model without a file name (`newLODObject`, `copyLODObject`) takes it from the current folder. "
   "So after `_m loadQ3M \"models\\x.q3m\"`, `_m as \"collision\\x.q3m\"` is models\\collision\\x.q3m, and `save` "
   "gives false when that folder is not there. For a name in the current folder give it whole: "
   "`_m as (GetCD + \"\\collision\\x.q3m\")`. A \"/\" separates folders as \"\\\" does.",
   "createFolder \"models\";\nsave (_q3m as \"models\\house.q3m\");\n_m = newLODObject;\n_m loadQ3M \"models\\house.q3m\";\n"
   "_here = GetCD;\n[nameOf (_m as \"collision\\house.q3m\") == _here + \"\\models\\collision\\house.q3m\",\n"
   " save (_m as \"collision\\house.q3m\"),\n nameOf (_m as (_here + \"\\collision.q3m\")) == _here + \"\\collision.q3m\",\n"
   " nameOf (_m as \"lod/house.q3m\") == _here + \"\\models\\lod\\house.q3m\"]",
   "[true,false,true,true]"},
  {"save LODObject",
   "A model file keeps texture and material names as they are written, but reading one (`loadQ3M`) gives them "
   "in lower case: a name with capitals comes back in small letters. The text format keeps their case both ways.",
   "_m = newLODObject; _l = getActiveObject _m;\n{_l addPoint _x} forEach [[0,0,0],[1,0,0],[1,1,0]];\n"
   "_g = _l face (addFace _l); _g setVertices [0,1,2]; _g setTexture \"Data\\Box_CO.paa\";\n"
   "save (_m as \"case.q3m\");\n_m exportZqTXT_Edges \"case.txt\";\n"
   "_b = newLODObject; _b loadQ3M \"case.q3m\";\n_c = newLODObject; _c importZqTXT \"case.txt\";\n"
   "[getTexture _g, getTexture ((getActiveObject _b) face 0), getTexture ((getActiveObject _c) face 0)]",
   "[\"Data\\Box_CO.paa\",\"data\\box_co.paa\",\"Data\\Box_CO.paa\"]"},
  {"LODObject setResolution SCALAR",
   "A model keeps its levels sorted by resolution: the level moves to its sorted place and stays active, so its "
   "number, and those of the levels it passes, change (`setActive`, `getObject`, `activeLevel`, `getObjects`). "
   "Find a level again by its resolution (`findLevel`) after changing one.",
   "_m = newLODObject;\n(getActiveObject _m) setProperty [\"name\", \"first\"];\n_m setResolution 1;\n"
   "(addLevel _m) setProperty [\"name\", \"second\"];\n(addLevel _m) setProperty [\"name\", \"third\"];\n"
   "_m setActive 0;\n_m setResolution 5;\n_names = [];\n"
   "{_names set [count _names, _x getProperty \"name\"]} forEach (getObjects _m);\n"
   "[getResolutions _m, activeLevel _m, _names]",
   "[[1.01,1.0201,5],2,[\"second\",\"third\",\"first\"]]"},
  {"LODObject importZqTXT STRING",
   "Levels: a level of the file replaces the model's level of that resolution only when the model had it before "
   "the import, each such level once; so two sections of one resolution in the file give two levels, in the "
   "file's order. After a successful import the model's empty level of resolution 0 (a new model's) is deleted, "
   "unless the file wrote it: an empty level 0 of the file is kept. Here a file whose two levels were given the "
   "same resolution, and a file whose level 0 is empty:",
   "_m = newLODObject; _l = getActiveObject _m;\n{_l addPoint _x} forEach [[0,0,0],[1,0,0],[1,1,0]];\n"
   "_g = _l face (addFace _l); _g setVertices [0,1,2];\n_m setResolution 1;\n(addLevel _m) addPoint [5,5,5];\n"
   "_m exportZqTXT_Edges \"two.txt\";\n_t = readTextFile \"two.txt\";\n_i = _t find \":lod 1.01\";\n"
   "_f = openFile [\"same.txt\", 2]; _f << ((_t @ [0, _i]) + \":lod 1.0\" + (_t @ [_i + 9])); _f = nil;\n"
   "_a = newLODObject; _a importZqTXT \"same.txt\";\n"
   "_e = newLODObject; (addLevel _e) addPoint [1,1,1]; _e setResolution 2;\n_e exportZqTXT_Edges \"zero.txt\";\n"
   "_b = newLODObject; _b importZqTXT \"zero.txt\";\n"
   "[getResolutions _a, count _a, getResolutions _b, countPoints ((getObjects _b) select 0)]",
   "[[1,1],2,[0,2],0]"},
  {"STRING preprocFile STRING",
   "The control code gets every `#include` name as the `#include` writes it, not joined to the folder of the file "
   "that includes it; so the example works for files of the current folder only. For files of another folder the "
   "code puts the folder in front of every name, the first included:",
   "createFolder \"inc\";\n_f = openFile [\"inc\\top.h\", 2]; _f << (\"#include \"\"part.h\"\"\" + chr 10 + \"top\" + chr 10); _f = nil;\n"
   "_f = openFile [\"inc\\part.h\", 2]; _f << (\"part\" + chr 10); _f = nil;\n_names = [];\n"
   "_plain = \"inc\\top.h\" preprocFile {_names set [count _names, _this]; readTextFile _this};\n"
   "_error = preprocError;\n"
   "_text = \"top.h\" preprocFile {readTextFile (\"inc\\\" + _this)};\n"
   "[isNil \"_plain\", _names, _error select 3, _text == \"part\" + chr 10 + chr 10 + \"top\" + chr 10]",
   "[true,[\"inc\\top.h\",\"part.h\"],\"Unable to read specified file\",true]"},
  {"halt", "A script goes on after it, with false as its value.", "[halt, \"went on\"]", "[false,\"went on\"]"},
  {"cleanDoublePoly ObjectData",
   "A double polygon is a pair of planar regions (faces in one plane that join over the face graph, alike in "
   "texture, material and flags) with the same outline points: the two sides of a wall modelled back to back, or "
   "a face and its copy, turned over or not. `cleanDoublePoly` deletes both regions of every pair among the faces "
   "of the current selection: a box whose six faces were doubled loses all twelve. To keep one side, select the "
   "pairs with `selectDoublePoly`, unselect the faces to keep and delete the rest with `deleteSelected`; here the "
   "outer faces, textured \"out\", stay:",
   "_make = {\n  _m = newLODObject; _l = getActiveObject _m;\n"
   "  {_l addPoint _x} forEach [[0,0,0],[1,0,0],[1,1,0],[0,1,0],[0,0,1],[1,0,1],[1,1,1],[0,1,1]];\n"
   "  {\n    _g = _l face (addFace _l); _g setVertices _x; _g setTexture \"out\";\n"
   "    _g = _l face (addFace _l); _g setVertices [_x select 3, _x select 2, _x select 1, _x select 0]; _g setTexture \"in\"\n"
   "  } forEach [[0,3,2,1],[4,5,6,7],[0,1,5,4],[1,2,6,5],[2,3,7,6],[3,0,4,7]];\n  _l\n};\n"
   "_l = call _make;\n_all = newSelection _l; selectAll _all; _l save (_all as \"_current\");\n"
   "cleanDoublePoly _l;\n_cleaned = countFaces _l;\n"
   "_l = call _make;\n_s = newSelection _l; selectAll _s; selectDoublePoly _s;\n_double = countFaces _s;\n"
   "for \"_i\" from 0 to (countFaces _l) - 1 do {if (getTexture (_l face _i) == \"out\") then {_s unselectFace _i}};\n"
   "deleteSelected _s;\n[_cleaned, _double, countFaces _l, getTexture (_l face 0)]",
   "[0,12,6,\"out\"]"},
  {"selectDoublePoly Selection",
   "What a double polygon is, and how to keep one side of each: `cleanDoublePoly`."},
  {"ObjectData callRuntime STRING",
   "The routines, each with what it does and leaves: [The routines of callRuntime](#the-routines-of-callruntime). "
   "`createcompo` leaves the proxies' triangles out of the components, `compoconvexhull` does not: it hulls a "
   "proxy's triangle as a component of two faces and leaves the proxy's selection empty (`proxylist` still names "
   "it, `getProxies` of the new component finds nothing). Here the two boxes of the prelude and a proxy:",
   "_object createProxy [\"data\\lamp.q3m\", [0.5,0.5,5]];\n_faces = {\n  _l = _this; _c = [];\n"
   "  {_c set [count _c, [_x, countFaces (_l loadSelection _x)]]} forEach (getSelections _l);\n  [countFaces _l, _c]\n};\n"
   "_a = getActiveObject (copyLODObject _q3m);\n_a callRuntime \"createcompo\";\n"
   "_b = getActiveObject (copyLODObject _q3m);\n_b callRuntime \"compoconvexhull\";\n"
   "[_a call _faces, _b call _faces]",
   "[[13,[[\"Component01\",6],[\"proxy:\\data\\lamp.001\",1],[\"Component02\",6]]],"
   "[14,[[\"Component01\",6],[\"proxy:\\data\\lamp.001\",0],[\"Component02\",6],[\"Component03\",2]]]]"},
  {"eoln",
   "`eoln` is CR LF, carriage return and line feed, on every system, Linux included: text written with "
   "it has Windows line ends (a `grep 'x$'` or a CSV reader on Linux meets a carriage return before "
   "each line feed). For a plain line feed write `chr 10` instead: `_f << \"line\" << chr 10`. "
   "`getLine` reads lines ended either way."},
};

// Builds two separate sheared boxes: x becomes 2x + z, so [1,1,1] is stored as [3,1,1]. Points 0
// to 7 and faces 0 to 5 are the first box, points 8 to 15 and faces 6 to 11 the second. Expected
// results elsewhere count on this: 16 points, 12 faces, 11 animation frames, and 13 faces once a
// proxy is added. The short names at the end give one-line examples operands to work on. A raw
// literal keeps the single backslash of `data\box_co.paa`, and it ends at the first closing
// parenthesis followed by a double quote.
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
  {"", "if (isNil(\"_pokus\")) then {_pokus=0;}", "if (isNil \"pokus\") then {pokus = 0}"},
  {"", "_function = \"a = a + 1\"; _compiled = compile _function; call _compiled;",
   "_function = \"a = 1; a + 1\"; _compiled = compile _function; call _compiled"},
  {"", "same kind as forEachPoint",
   "_mesh forEachFace [\"true\",\"echo str _x\"];nil"},
  {"", "_nwfc=face addFace _object;", "_nwfc = addFace _object;"},
  {"", "selectPointFromFaces _sel", "selectPointsFromFaces _sel"},
  {"", "openHybridStream [openFile [\"in.txt\", 1], openStandardIO]",
   "openHybridStream [openMemoryStream \"input text\", openStandardIO]"},
};

// The time-outs are in milliseconds.
constexpr CheckedAs CheckedTable[] = {
  {"openNetworkStream ARRAY", "openNetworkStream [\"127.0.0.1:8080\", 5000]",
   "openNetworkStream [\"127.0.0.1:8080\", 1]"},
  {"openNetworkServer ARRAY", "openNetworkServer [8080, 10000]", "openNetworkServer [8080, 1]"},
};

// File names with their whole content. The prelude opens "data.txt", and the line-reading example
// needs "three.txt" with a line end after its last line and "empty.txt" with nothing in it.
// "missing.txt" has to stay out of the table, because several examples expect `openFile` to give
// nil for it; the same holds for a folder named "missing". In "merged.qtx" the item's name is the
// texture the prelude puts on its faces, placed at 0,0 with 256 by 256 of a 512 by 512 sheet.
constexpr ScratchFile FileTable[] = {
  {"three.txt", "one\ntwo\nthree\n"},
  {"empty.txt", ""},
  {"data.txt", "<body>\nx = 12\nname 3.5\n"},
  {"notes.txt", "notes\n"},
  {"main.h", "#define SIZE 2\nSIZE * 3\n"},
  {"house.cfg", "class XRefInstancies\n{\n  names[]={};\n};\n"},
  {"merged.qtx", "class InfTexMerge\n{\n  class Set1\n  {\n    w=512;\n    h=512;\n    file=\"atlas\\set1_co.vta\";\n"
                 "    class Items\n    {\n      class Box\n      {\n        name=\"data\\box_co.paa\";\n        x=0;\n"
                 "        y=0;\n        w=256;\n        h=256;\n        scale=0;\n        angle=0;\n      };\n    };\n  };\n};\n"},
};

// The order is the numbering used by the markers of `PatternText`. Backslashes pass through two
// levels: four in the C++ source are two in the script, and those are one literal backslash for
// the pattern. In the first example the read position stands on the blank once "house12" is read,
// so `roof` fails there and `_+roof` succeeds. In the third, `[^\n]*` first takes the whole line
// and gives characters back until the texture name fits, which leaves ", 2" for `getLine`. An
// expected text that begins with "error: " stands for a script that fails.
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

// The rule on top-level alternatives follows from the `^` put in front of the pattern: `a|b`
// becomes `^a|b`, and only the first branch is anchored. On "xb" the second branch matches one
// character at the second place, and `get 0` then reads one character from the read position,
// which is "x". The figures for groups, program size, depth and steps are typed here, while the
// limits table takes them from `StreamLimits`, so a changed constant needs this text changed too.
// The `\|` in the first table is Markdown's escape for a bar inside a cell.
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

// `_line` is assigned before the loop because a local first made inside the condition's block
// would be gone when the body runs. For "three.txt" the read of "three" leaves `eof` false; the
// fourth read gives "" with `eof` true, and the loop ends with three items. A last line without a
// line end is kept because it is not empty, although `eof` is already true. An empty file gives ""
// and `eof` at the first read, hence []. For the absent file `exitWith` leaves the function with
// false, and the message goes to the error output, not into the result.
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

// The files named before the marker have to agree with the scratch files, and the quoted message
// with the one the example writes. The loop described here also lives in
// `examples/read-lines.zqkvs`, so a change to one belongs in the other. The line limit follows
// from appending at index `count _lines`: with 16,777,216 items stored, the highest index in use
// is 16,777,215, and the next `set` asks for index 16,777,216, which is refused.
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

// The order of the three elements matters: the first call writes "out.txt" and the last element
// reads it back. It finds the complete text because `_f` is a local of the function's block, so
// the stream is released when the call returns. The second call names a folder that does not
// exist; `openFile` gives nil, and `exitWith` makes false the function's value. Without the
// `isNil` test that call would write nothing and still give true. Each line is joined with `chr
// 10`, not `eoln`, so the comparison holds no carriage return.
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

// The single marker stands for the only example, and the message quoted just before it is what
// that example writes for its second call, with one backslash since the literal is raw. The silent
// failure described here comes from two rules together: `openFile` reports a failure only by its
// value, and `<<` with a nil stream gives nil without an error. Neither one counts as a failed
// run, so the exit code stays 0 unless the script tests the stream itself.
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

// The one section without a marker, and so the one paired with an empty example list. Other texts
// reach it through the anchor `#what-an-error-stops`, which Markdown derives from the heading, and
// the batch task names the heading itself; a new heading means changing all of those. In the echo
// example the second statement fails at the top level, so neither `echo "after"` nor the final 5
// runs. The same failure inside a `call` would end only that block, and "after" would be printed.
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

// The third field lists the items of a batch run, one per line, and the fourth is the text of an
// error that is reported although the run still gives a result; `nullptr` fills the third field
// where only the fourth is needed. In the first example the throw ends the `then` block alone, so
// the result "went on" and the error both appear. The last example runs twice: "bad" leaves
// through `breakOut` before it is noted, then "good" adds itself to the global `noted`, which
// gives ["good"].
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

// The markers follow the order of the argument: an uncaught throw, `exitWith`, `try` with a
// status, and `breakOut`. An example put in between shifts the numbers of those behind it. The two
// ways of stopping differ for a calling program: a status from `catch` can become the exit code,
// while `breakOut` leaves a nil result and exit code 0, which looks like success. The `try` form
// answers to `throw` only; an undefined variable inside the block ends its own block without
// reaching `catch`.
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

// 16777216 is 2 to the 24th, where neighbouring floats begin to lie 2 apart. Adding 1 therefore
// rounds back to the same value, while adding 3 gives 16777219, halfway between two floats, and
// rounds to 16777220. Near 209715254 the step is 16, and the nearest multiple is 209715248. The
// second example sets `str` on both sides of its switch to the exponent form: 999999 keeps its
// digits and 1000000 does not. In the third, the literal 16777217 is already rounded before
// `inForm` sees it.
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

// Two separate losses are kept apart here: a value that the float cannot hold, and an exact value
// that `str` shortens to 6 digits. 2689467 suffers only the second, so `inForm ".0"` brings all
// its digits back; 16777217 suffers the first, and no format can restore it. The exponent has at
// least three digits, where a C library's own `%g` may write two, as in 1e+06, so an expected
// result copied from a plain printf need not match. Other texts link to this section through
// `#numbers`.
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

// `eonl` is a deliberate misspelling and has to stay a name that nothing assigns; corrected to
// `eoln`, the first two elements would turn false. Expressions go to `isNil` as a block, a
// variable as its name in quotes. In the second example `_r` has been assigned, with nil as its
// value, so `isNil "_r"` may test it; a local that was never assigned would be an error there. The
// replacement text is chosen before the joining, since "after: " joined to nil would make the
// whole text nil.
constexpr Worked NilExamples[] = {
  {"[isNil \"eonl\", isNil {\"a line\" + eonl}, isNil {str nil}, isNil {1 + nil}, isNil {openFile [\"missing.txt\", 1]}]",
   "[true,true,true,true,true]"},
  {"_r = openFile [\"missing.txt\", 1];\n"
   "_report = \"after: \" + (if (isNil \"_r\") then {\"no file\"} else {\"opened\"});\n"
   "_report",
   "\"after: no file\""},
};

// The propagation rule explains the lost lines: `str _r` is nil when `_r` is, joining nil to a
// text gives nil, and writing nil writes nothing, with no error on the way and exit code 0. The
// contrast at the end matters for choosing a test: a misspelled global gives nil silently, while a
// local that was never assigned stops its block with "Undefined variable" and leads to exit code
// 70. A failed `openFile` assigned to `_r` belongs to the first kind, because the variable did
// receive a value.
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

// The first example has to fail, so `_flag` must not exist before it; were the prelude ever to set
// that name where it runs first, the expected error would vanish. In the third, the plain `call`
// changes the outer `_x` to 2, and the one with `private` sets its own to 3, so both results are
// 2. The last runs once for "a.txt" and once for "b.txt". There `private` stands before `isNil
// "_seen"` because that test is an error for a local never made, and the expected value is that of
// the second run.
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

// The batch rules at the end follow from top-level locals living as long as the interpreter does,
// not as long as one run. After the first item `runs` is 1 and `_seen` has one element; the second
// run finds both, and `private` does not reset a local its scope already holds, which gives [2,2].
// The example returns a count instead of the items, whose full paths would depend on the folder it
// runs in. `this`, the batch item, is a different name from `_this`, the value handed to a block.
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

// In the first example the same fifteen values are taken before and after the round trip. Faces 0
// and 1 of selection "two" use points 0 to 7, which are all points of the first box, so the import
// finds faces 0 to 5 wholly inside it and returns six. Face 6 keeps its number because the faces
// share one texture and the sort leaves them in order. Switching to UV set 1 and back to 0 makes a
// second set exist, which shows its loss. The example on sharp edges holds one pair per export
// form: SG, Normals, Edges.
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

// The comparison rule can be followed on the house example: the empty proxy name comes first by
// whole-name order, "wall_nohq.paa" next since "hq.paa" goes ahead of "co.paa", then the two
// "metal_co.paa" and last "wall_co.paa". The mixed case is a cycle, "z_hq.paa" before "a_co.paa"
// before "m" before "z_hq.paa". Its two expected orders therefore rest on the sorting method as
// well as on the rule, and another method could change them, while the two lists of equal endings
// would have to stay the same.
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
  them.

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

// The fields are a command's signature, a piece of its description and the wording to put in its
// place, so the middle field has to match the description character for character. The
// replacements fit into the sentence around them: two begin in lower case because they continue
// one, and the one for `setResolution` begins with a blank. What scripts were told to look up as
// constants is given as a plain number, for instance 1e13 for the geometry level. `halt` also has
// a note, which shows the false it returns.
constexpr DescriptionFix FixTable[] = {
  {"LODObject setActiveSpecial SCALAR", "one of constants declared in LODObject.inc",
   "the resolution of a special level ([Special level resolutions](#special-level-resolutions): 1e13 the geometry)"},
  {"LODObject setResolution SCALAR", "You can use special constants declared in LODObject.inc",
   " A special level is given by its resolution ([Special level resolutions](#special-level-resolutions): 1e13 the "
   "geometry)"},
  {"LODObject findLevelSpecial SCALAR", "use LOD_ constants to specify special level",
   "give the special level by its resolution ([Special level resolutions](#special-level-resolutions): 1e13 the "
   "geometry)"},
  {"halt", "Stops the program into a debugger.",
   "Kept for old scripts: it does nothing and gives false. It neither stops the program nor starts a debugger."},
};

// Entries are signatures in the form the notes use, operand types included, so `save LODObject`
// takes its operand on the right and `LODObject as STRING` stands between two. The order follows
// the work on a model: make or load it, save it, name it, then copy, merge and exchange it. `save`
// and `as` belong together, as in `save (_m as "case.q3m")`, where `as` gives the model its file
// name first.
constexpr const char *ModelTask[] = {
  "newLODObject", "LODObject loadQ3M STRING", "save LODObject", "LODObject as STRING", "nameOf LODObject",
  "copyLODObject LODObject", "LODObject merge ARRAY", "LODObject mergeTextures STRING",
  "LODObject mergeMaterialsByTextures ARRAY", "LODObject exportFBX ARRAY", "LODObject importFBX ARRAY"};
// An entry that starts with `#` is the title of a section, not a command. The one here belongs to
// the special level resolutions, which are generated from the model library's names and not
// written in this file, and it follows the two commands that take such a resolution. The list goes
// from the outside in: levels of a model, then points and faces of a level, then selections.
// `newSelection` comes ahead of the commands that fill, save and load one.
constexpr const char *LevelTask[] = {
  "count LODObject", "getObjects LODObject", "getResolutions LODObject", "getActiveObject LODObject",
  "addLevel LODObject", "LODObject deleteLevel SCALAR", "LODObject setActive SCALAR",
  "LODObject setActiveSpecial SCALAR", "LODObject setResolution SCALAR", "LODObject findLevel SCALAR",
  "LODObject findLevelSpecial SCALAR", "#Special level resolutions", "ObjectData addPoint ARRAY",
  "addFace ObjectData", "ObjectData face SCALAR", "FaceT setVertices ARRAY", "FaceT setTexture STRING",
  "ObjectData forEachFace ARRAY", "newSelection ObjectData", "Selection selectFaces ARRAY",
  "selectPointsFromFaces Selection", "ObjectData save Selection", "Selection as STRING",
  "ObjectData loadSelection STRING", "getSelections ObjectData", "deleteSelected Selection"};
// `callRuntime` and the section on its routines stand here and in the hull list as well, so a
// command may belong to more than one task. Here they serve routines such as `repairfaces`,
// `optimize` and `closetopo`. `selectDoublePoly` follows `cleanDoublePoly` because the two are
// alternatives: the second deletes both sides of every pair, while the first only selects the
// pairs, which leaves a script free to keep one side.
constexpr const char *RepairTask[] = {
  "Selection mergePoints SCALAR", "cleanDoublePoly ObjectData", "selectDoublePoly Selection",
  "Selection selectDoublePolyWithTexture STRING", "simplifyPoly ObjectData", "UVInto01 ObjectData",
  "UVFromPoly ObjectData", "ObjectData callRuntime STRING", "#The routines of callRuntime",
  "ObjectData sharpEdges ARRAY", "ObjectData shadowLod BOOL"};
// Components and hulls have no commands of their own; they are reached by routine names given to
// `callRuntime`, so that command and the section on the routines open the list. Proxies stand
// beside them because the routines treat them differently: `createcompo` leaves a proxy's triangle
// out of the components, while `compoconvexhull` turns it into a component of two faces and
// empties the proxy's selection.
constexpr const char *HullTask[] = {
  "ObjectData callRuntime STRING", "#The routines of callRuntime", "ObjectData createProxy ARRAY",
  "ObjectData selectionToProxy ARRAY", "getProxies Selection", "ObjectData createProxyGroups ARRAY",
  "ObjectData createProxiesFromGroups ARRAY", "ObjectData centerProxies ARRAY"};
// The importer comes first and the three exporters after it, since one importer reads what each of
// them writes. The section title has to be spelled like the heading of `TextModelText`, without
// the `##`. It stands ahead of the other formats because its list of losses concerns the ZqTXT
// round trip alone, not ZqFXT, ZQANM or RTM.
constexpr const char *TextTask[] = {
  "LODObject importZqTXT STRING", "LODObject exportZqTXT_SG STRING", "LODObject exportZqTXT_Normals STRING",
  "LODObject exportZqTXT_Edges STRING", "getLastZqTXTImportError", "#What a text model file keeps",
  "LODObject importZqFXT STRING", "ObjectData ImportZQAnim ARRAY", "ObjectData exportRTM STRING",
  "ObjectData importRTM STRING"};
// Two section titles stand among the commands, and each repeats a heading of this file word for
// word: one of `ReadingText`, one of `WritingText`. They come after the stream commands those
// sections combine, `openFile`, `getLine`, `eof` and `<<`. `eoln` is listed with the streams
// because its CR LF ends up in written files, where `chr 10` gives a plain line feed.
constexpr const char *FileTask[] = {
  "openFile ARRAY", "getLine IOStream", "eof IOStream", "IOStream << STRING", "readTextFile STRING",
  "#Reading a file line by line", "#Writing a file", "openStandardIO", "openErrorIO", "eoln",
  "STRING copyFileTo STRING", "STRING renameFileTo STRING", "deleteFile STRING", "createFolder STRING",
  "splitPath STRING", "GetCD", "SetCD STRING", "shellCmd STRING", "STRING preprocFile STRING"};
// The order matches a typical use: `exploreFor` tests at the read position without reading, and
// `get 0` then takes what matched or `ignore 0` drops it. `skipUntil` stands in the same list
// although it looks for literal text, in which `_` and `.` mean themselves. The last three entries
// work on texts and arrays already read, with no stream involved.
constexpr const char *PatternTask[] = {
  "#Patterns", "IOStream exploreFor STRING", "IOStream get SCALAR", "IOStream ignore SCALAR",
  "IOStream skipUntil STRING", "testNumber IOStream", "testIdentifier IOStream", "STRING find STRING",
  "ARRAY @ ARRAY", "STRING @ ARRAY"};
// Three sections come ahead of the commands, because what a batch keeps and what an error stops
// are rules of the interpreter, not of one command. `local` has neither an operand type nor a `#`:
// it is a keyword, and its text is the `local` heading inside `PrimerText`. `inForm` closes the
// list since totals gathered over a batch may pass 999,999, where `str` changes to the exponent
// form.
constexpr const char *BatchTask[] = {
  "#Where variables live", "#What an error stops", "#Stopping a script", "local", "private ARRAY,STRING",
  "isNil STRING", "IF exitWith STRING", "scopeName STRING", "breakOut STRING", "try STRING", "throw ANY",
  "SCALAR inForm STRING"};
// No script command reads installer data, so the list holds nothing but the title of the limits
// section, where the limits of config files stand. It is still an array of one element, because a
// task refers to its entries through an array, like the tasks above it.
constexpr const char *InstallerTask[] = {"#Limits"};

// A title, an introduction and the list of entries. The third field refers to one of the arrays
// above without copying it, so those arrays have to be defined first, and an entry added to one of
// them shows up here without another change. Links inside the introductions are relative:
// `../README.md` and `building-and-testing.md` are right only for a page in a folder directly
// below the README and beside the other documents. The order of the rows puts work on models
// before files, patterns and batches.
constexpr Task TaskTable[] = {
  {"Models", "Load, save, name, copy and merge whole models (files of several levels).", ModelTask},
  {"Levels and selections",
   "Choose a level by number or resolution, change its resolution, and work on its points, faces and selections.",
   LevelTask},
  {"Welding and repairs",
   "Weld points, remove double polygons, re-tesselate, repair faces and mapping, mark sharp edges.", RepairTask},
  {"Hulls and components",
   "Split a level into components, replace each by its convex hull, check convexity; proxies.", HullTask},
  {"Text formats", "The ZqTXT text model format, the ZqFXT proxy lists, ZQANM and RTM animations.", TextTask},
  {"Files and streams", "Read and write files and the console, copy and rename files, run programs.", FileTask},
  {"Patterns", "Test and read text at a stream's read position; search and cut texts.", PatternTask},
  {"Batches",
   "A script run over many files (`KvScript -f`, `-l`, `-p`): what a run keeps of the one before, what an error "
   "ends, how to stop, and counts printed exactly. The switches, exit codes and closing lines are in the "
   "README's [Batches](../README.md#batches).",
   BatchTask},
  {"Installer data",
   "No command of `KvScript` reads the installer's data: its string tables, data volumes and CRCs are read by "
   "the tool `setuptool` ([Building and testing](building-and-testing.md#installer-data)), and the installer's "
   "exit codes are in the README's [The installer](../README.md#the-installer). The config files' limits are in "
   "the table of limits.",
   InstallerTask},
};

// A row names what is limited, its value and what happens past it. Values are taken from the
// code's constants, so a changed limit changes the table, but the third field is typed and its
// 16777216 does not follow. `RegExpGroups` is lowered by one because it counts one more than the
// groups a pattern may have, the 19 of `PatternText`. The number for points and faces is a
// literal: the model sets no such limit, and the bound is the float a script counts with. The
// results differ widely, from an item silently not stored to the program ending.
constexpr Limit LimitTableRows[] = {
  {"items of an array (`set`, `resize`, `select`)", EvalLimits::MaxArrayItems,
   "the error \"Index out of range: an array holds at most 16777216 items\"; the array is unchanged"},
  {"characters of a text", RStringMaxLength, "the program ends with \"Text too long\" (exit code 70)"},
  {"characters of a script once preprocessed, and of a text run as code (`call`, `compile`, `-c`)",
   EvalLimits::MaxCodeLength,
   "the load fails with preprocess error 14; a text run as code is the error LINE\\_LONG before any of it runs"},
  {"characters of a name (variable or command)", EvalLimits::MaxNameLength, "the rest of the name is ignored"},
  {"blocks inside each other (`call`, `if`, the loops, the model iterators)", EvalLimits::MaxContextDepth,
   "the error \"Blocks run inside each other too deep: a recursion that does not end?\""},
  {"arrays inside each other that printing, copying and `in` follow", EvalLimits::MaxArrayNesting,
   "deeper items print as \"...\", are not copied and count as contained"},
  {"characters of a line that `getLine` reads", StreamLimits::MaxLineLength,
   "an error of the script; nothing of the line is read"},
  {"width and precision of an `inForm` format", StreamLimits::InFormMaxField, "an invalid format"},
  {"groups of a pattern ([Patterns](#patterns))", StreamLimits::RegExpGroups - 1, "\"Mismatched () or []\""},
  {"bytes of a compiled pattern", StreamLimits::RegExpProgramSize, "\"Parse overload\""},
  {"backtracking depth of a pattern test", StreamLimits::RegExpMaxMatchDepth, "\"Parse overload\""},
  {"steps of one pattern test", StreamLimits::RegExpMaxSteps, "\"Parse overload\""},
  {"files included inside each other (`#include`)", PreprocIncludeLimit, "the preprocessing fails"},
  {"conditional blocks and macro calls inside each other", PreprocMaxNesting, "the preprocessing fails"},
  {"bytes one file may expand to", PreprocMaxOutput, "the preprocessing fails (error 14)"},
  {"macro expansions of one file", PreprocMaxExpansions, "the preprocessing fails"},
  {"tokens one file may read", PreprocMaxTokens, "the preprocessing fails"},
  {"argument lists searched for names in one file", PreprocMaxLookups, "the preprocessing fails"},
  {"bytes one file and its includes may read, a file counted each time it is included", PreprocMaxInput,
   "the preprocessing fails (error 18)"},
  {"files one file may include, a file counted each time it is included", PreprocMaxIncludes,
   "the preprocessing fails (error 19)"},
  {"levels of a model", KorvaneLib::MaxLevels, "`addLevel` gives nil and adds nothing"},
  {"named selections of a level", KorvaneLib::MaxNamedSelections, "a further one is not stored"},
  {"named properties of a level", KorvaneLib::MaxNamedProperties, "a further one is not stored"},
  {"points of a face", KorvaneLib::MaxFaceVertices, "faces are triangles or quads"},
  {"points and faces of a level", 16777216,
   "no count of their own: a script numbers them with numbers, exact up to this ([Numbers](#numbers))"},
  {"characters of a texture or material name", KorvaneLib::MaxFaceNameLength,
   "`setTexture` and `setMaterial` do not take it"},
  {"faces of a planar region (`simplifyPoly`, double polygons)", KorvaneLib::RegionMaxFaces,
   "the region stops growing"},
  {"proxies of one model path in a level", KorvaneLib::MaxProxyNumber, "no further proxy of that path is stored"},
  {"points of a ZqTXT polygon", KorvaneLib::ZqTXTMaxPolygonPoints, "the import fails"},
  {"rows of a matrix for `determinant`", MaxDeterminantSize, "an error of the script"},
  {"items of an array in a config file (a texture-merge definition, \".qtx\")", ParamArrayMaxItems,
   "the item is refused"},
  {"classes and arrays inside each other in a config file", ConfigMaxNesting, "the file does not parse"},
};

// The first field is the name a script passes to `callRuntime`, and according to the header of the
// tables a routine without a text, or a text without a routine, makes the generation fail.
// `autosharp ` ends in a blank because a number follows it, as in `autosharp 30`; trimming the
// blank would change the name. Two rows state a rule that numbers make plain: `mirroranim` on 4
// frames gives the times 0.75, 0.5, 0.25 and 0, and `halfrateanim` on phases 0 to 6 keeps 0, 1, 3
// and 5.
constexpr Routine RoutineTableRows[] = {
  {"facegraph", "Gives an array with one element per face: the numbers of the faces that share an edge with it, "
                "run the other way. Leaves the level as it was."},
  {"hidesel", "Adds the current selection to the hidden selection."},
  {"unhidesel", "Takes the current selection out of the hidden selection."},
  {"locksel", "Adds the current selection to the locked selection."},
  {"unlocksel", "Takes the current selection out of the locked selection."},
  {"recalcnorms", "Computes the normals of the level again."},
  {"sortanims", "Sorts the animation phases by time."},
  {"squarizesel", "Joins pairs of selected triangles that share an edge into quads, where that gives a flat convex quad with continuous normals and mapping."},
  {"triangulatesel", "Splits every selected quad into two triangles."},
  {"selhidden", "Makes the current selection a copy of the hidden selection."},
  {"checkclosed", "Selects the points of every edge that is not closed (an open edge, an edge of three faces, "
                  "two faces that run an edge the same way); selects nothing on a closed surface."},
  {"closetopo", "Closes the open edges with new triangles, selected, joined into quads where they can be; leaves "
                "the points of the open edges selected when there are too many to weigh "
                "([Performance](performance.md#what-large-or-crowded-inputs-cost))."},
  {"removecompo", "Deletes the components: the named selections whose names begin with \"Component\" or \"cc\\_\"."},
  {"createcompo", "Saves each connected part of the level as a component, \"Component01\" on; the proxies' "
                  "triangles are left out of them. Leaves the current selection as it was."},
  {"compoconvexhull", "Replaces each component by its convex hull (the old faces go, the hull's triangles come, "
                      "joined into quads where they lie in one plane; points the hull does not use are deleted) and leaves a "
                      "new set of components and the current selection empty. Proxies are not left out: a proxy's "
                      "triangle becomes a component of two faces, front and back, and the proxy's selection "
                      "is left empty (the note of `callRuntime` shows it)."},
  {"checkconvexcompo", "Selects the points that make their component not convex (for a convex component, the "
                       "points of its faces that repeat another face); leaves a new set of components."},
  {"checkconvexity", "Makes the concave edges of the level its sharp edges (the old ones are lost) and selects "
                     "their points; where there is none, selects the points of faces that repeat another."},
  {"autosharp ", "`autosharp 30`: makes sharp the edges between faces that bend by more than the angle, in "
                 "degrees (the faces of the current selection); a name without a number after the blank is not "
                 "found."},
  {"makesharp", "Makes sharp every edge whose two points are selected, then computes the normals again."},
  {"mirroranim", "Reverses the order of the animation frames in time: the frames (phases of time -0.001 or more) get the times 1 - 1/n, 1 - 2/n ... 0."},
  {"halfrateanim", "Halves the rate of the animation: keeps the phases at places 0, 1, 3, 5 ... and deletes those at 2, 4, 6 ...; then sorts them by time."},
  {"texlist", "Gives the texture names of the faces, each once (compared without case)."},
  {"matlist", "Gives the material names of the faces, each once."},
  {"proxylist", "Gives the model names of the level's proxies, each once (also of a proxy whose selection is "
                "empty)."},
  {"cropsel", "Deletes every point and face that is not selected, and computes the normals again."},
  {"optimize", "Cleans and renumbers the level: computes the normals, welds points at distance 0, sorts the points, deletes faces of fewer than 3 points and repeated faces (one of each stays), and clears damaged sharp edges, normals and UV pairs."},
  {"isolatedpts", "Selects the points that no face uses."},
  {"chkmapping", "Selects the quads whose mapping is not planar, and their points."},
  {"chkstvects", "Selects the faces whose tangent vectors cannot be formed from their mapping, and their points."},
  {"chkfaces", "Selects the faces of fewer than 3 points and the bent quads, and their points."},
  {"repairfaces", "Repairs the invalid faces it can and deletes the others (no point is deleted)."},
  {"degfaces", "Selects the invalid faces (those `repairfaces` would repair or delete) and their points."},
  {"smoothgroups", "Gives an array with one number per face: its smoothing-group mask (32 bits)."},
  {"countsections", "Gives the number of sections: runs of faces alike in texture, material and flags."},
  {"getsections", "Gives the sections, each as [texture, material, flags in hexadecimal, faces, alpha, first "
                  "face]."},
};

// The first example shows priority and types at once: 1 + 2 * 3 is 7, 7 / 2 stays a fraction, and
// `typeName {1 + 1}` gives "STRING" because a block is a text until something runs it. In the
// second, 3 reaches the block as `_this`, and an array of two elements takes the `then` branch. In
// the third, `call` changes the outer `_x` to 2, while the block with `local` counts its own from
// 5 to 6, so the outer one is still 2 at the end.
constexpr Worked PrimerExamples[] = {
  {"[1 + 2 * 3, 7 / 2, \"ab\" + \"cd\", [1, 2] + [3], count \"text\", typeName {1 + 1}, 2 > 1]",
   "[7,3.5,\"abcd\",[1,2,3],4,\"STRING\",true]"},
  {"_twice = {_this * 2};\n[3 call _twice, if (count [1, 2] > 1) then {\"many\"} else {\"one\"}]", "[6,\"many\"]"},
  {"_x = 1;\ncall {_x = 2};\n_after = _x;\ncall {local _x = 5; _x = _x + 1};\n[_after, _x]", "[2,2]"},
};

// Each paragraph is a short form of a section below it and links there, so a changed rule has to
// be changed in both places. The last example belongs to the `local` heading, which stands inside
// this text because the keyword is not a command and has no entry of its own. The advice to end a
// batch script with `false` rests on the rule beside it: a run whose result is true stops the
// batch, and a last statement such as a successful `save` could give true by accident.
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
run whose result is true stops the batch, so a batch script ends with `false`. `halt` stops
nothing.
)";

// Kept apart from the other sections so that the primer can go on the front page, beside the
// generated tables. The example array has to hold one entry for each marker of its text: the
// primer uses 0, 1 and 2, and three examples stand ready for them.
constexpr Section FrontSectionTable[] = {
  {PrimerText, PrimerExamples},
};

// The rows keep the order in which the sections build on each other: numbers, nil and scopes
// first, then errors and stopping, then patterns, files and the text format. Text and examples are
// paired by position only, and the compiler would accept `NumberText` beside `NilExamples`, so a
// new row needs its pair checked by eye, markers from 0 up to one less than the count of examples.
// The empty braces beside `ErrorText` give it no examples, which fits a text without a marker.
constexpr Section SectionTable[] = {
  {NumberText, NumberExamples},
  {NilText, NilExamples},
  {ScopeText, ScopeExamples},
  {ErrorText, {}},
  {StopText, StopExamples},
  {PatternText, PatternExamples},
  {ReadingText, ReadingExamples},
  {WritingText, WritingExamples},
  {TextModelText, TextModelExamples},
};

} // namespace

// The pointer is constant as well as the text. A constant at namespace scope is visible to this
// source file alone unless an earlier declaration says `extern`, so these definitions depend on
// the header included at the top; a name missing there would compile here and fail at the link.
const char *const Prelude = PreludeText;
// A span is a view: it holds the address and the length of the table and copies nothing. That is
// sound here because the table has static storage and lives as long as the program, and the length
// is taken from the array, so a new note needs no count changed.
const std::span<const Note> Notes = NoteTable;
// Meant for descriptions, where `Corrections` is meant for examples. A fix applies to the one
// signature it names; the same wording in another command's description needs a row of its own, as
// the three rows on special levels show.
const std::span<const DescriptionFix> DescriptionFixes = FixTable;
// Two views deep: the span shows the tasks, and each task refers to its own array of entries. A
// task left out of `TaskTable` would keep its array compiled but out of reach from here.
const std::span<const Task> Tasks = TaskTable;
// The rows appear in the order of the table, which groups them by origin: scripts and streams
// first, then the preprocessor, then models, and config files last. A new limit belongs in its
// group, with the constant itself in the middle field and not a copied number.
const std::span<const Limit> Limits = LimitTableRows;
// The names here are compared with the routines the program has, and a difference in either
// direction is a failure, so a routine that is added, renamed or removed needs the same change in
// the table behind this span.
const std::span<const Routine> Routines = RoutineTableRows;
// One section at present, the primer. Further front-page sections can be added as rows of the
// table, in the same form as those of `Sections`.
const std::span<const Section> FrontSections = FrontSectionTable;
// The first field may name one entry, and an empty one means every entry that has the example. All
// present rows are of the second kind, so the old example has to be quoted exactly, even its
// missing blanks as in `_nwfc=face`. The replacements are forms that can run: a `throw` gets its
// `try`, a `breakOut` its `scopeName`, and a bare remark such as "same kind as forEachPoint"
// becomes an actual call.
const std::span<const Correction> Corrections = CorrectionTable;
// Each row pairs the form a reader sees with one to run in its place. They differ in the time-out
// alone: 5000 and 10000 milliseconds would hold up a run for 5 and 10 seconds, while 1 millisecond
// still goes through the same command with the same kinds of operands.
const std::span<const CheckedAs> CheckedForms = CheckedTable;
// These files have to exist before the prelude runs, because it opens "data.txt" at once and `_f`
// would be nil without it. Examples also write files of their own, among them "out.txt",
// "shape.txt" and "order.txt"; a scratch file of the same name would be overwritten by them.
const std::span<const ScratchFile> ScratchFiles = FileTable;
// The sections outside the front page. Their headings are the targets of the links in the notes,
// limits and tasks, so taking a row out of the table leaves those links without a target even
// though everything still compiles.
const std::span<const Section> Sections = SectionTable;

} // namespace CommandRefTexts
