// The notes printed under entries of the command reference, and the words of the tables'
// descriptions that it writes otherwise.
#include "CommandRefTexts.hpp"

namespace CommandRefTexts
{
namespace
{

// Each row names an entry and gives a text, and where a script shows the point better, its code
// and the result it prints. Rows without an example stop after the text, and the fields left out
// take their defaults, so code that reads the table has to test for an example before using it.
constexpr Note NoteTable[] = {
  {"WHILE do STRING",
   "A loop runs as long as its condition is true, for ever when it stays true (end such a run with Ctrl+C): "
   "`KvScript` stops no loop after a count of turns. Here 100,000 turns:",
   "_n = 0;\nwhile {_n < 100000} do {_n = _n + 1};\n_n",
   "100000"},
  {"ARRAY mxPivotRotate ARRAY",
   "A point v becomes rotation(v + pivot) - pivot, as with `mxPivotScale`: the point that stays where it is is "
   "minus the pivot, not the pivot (`[1,1,0] mxPivotRotate [0,0,1,90]` keeps [-1,-1,0] and takes [1,1,0] to "
   "[-3,1,0]). To turn about a point p, give its negation (`[-1,-1,0] mxPivotRotate ...`), or chain "
   "`(mxPivot p) * (mxRotate r) * (mxUnpivot p)`: p to the origin, the turn, back again (`*` applies its left "
   "operand first). Each of them here on [1,1,0]:",
   "_p = [1,1,0];\n_r = [0,0,1,90];\n[(_p mxPivotRotate _r) transform _p, (_p mxPivotRotate _r) transform [-1,-1,0],\n"
   " ([-1,-1,0] mxPivotRotate _r) transform _p, ((mxPivot _p) * (mxRotate _r) * (mxUnpivot _p)) transform _p,\n"
   " ((mxPivot _p) * (mxRotate _r) * (mxUnpivot _p)) transform [2,1,0]]",
   "[[-3,1,0],[-1,-1,0],[1,1,0],[1,1,0],[1,2,0]]"},
  {"ARRAY mxPivotScale SCALAR",
   "The point that stays where it is is minus the pivot: `[1,1,0] mxPivotScale 2` keeps [-1,-1,0] and takes "
   "[1,1,0] to [3,3,0]. To scale about a point p, give its negation, or chain `(mxPivot p) * (mxScale f) * "
   "(mxUnpivot p)`, which keeps p:",
   "_p = [1,1,0];\n[(_p mxPivotScale 2) transform _p, (_p mxPivotScale 2) transform [-1,-1,0],\n"
   " ((mxPivot _p) * (mxScale 2) * (mxUnpivot _p)) transform _p, ((mxPivot _p) * (mxScale 2) * (mxUnpivot _p)) transform [2,1,0]]",
   "[[3,3,0],[-1,-1,0],[1,1,0],[3,1,0]]"},
  {"ARRAY mxPivotScale ARRAY",
   "As with a factor (`ARRAY mxPivotScale SCALAR`), minus the pivot stays where it is; `(mxPivot p) * (mxScale "
   "[x,y,z]) * (mxUnpivot p)` scales about p itself:",
   "_p = [1,1,0];\n[(_p mxPivotScale [2,3,1]) transform [-1,-1,0], ((mxPivot _p) * (mxScale [2,3,1]) * (mxUnpivot _p)) transform [2,2,0]]",
   "[[-1,-1,0],[3,4,0]]"},
  {"supportInfo STRING",
   "What a mask matches: `\"\"` every entry (447); `\"t:*\"` every type and `\"t:NAME\"` the type of that name; "
   "`\"b:NAME*\"` and `\"u:NAME*\"` every binary or unary form of the command of that whole name, `\"u:NAME TYPE\"` "
   "(`\"b:LEFT NAME RIGHT\"`) one form; `\"n:*\"` every nullary command, `\"n:NAME\"` one. A `*` stands only at the "
   "end, and after a command's name it stands for the operand types, not for more of the name: `\"u:SS*\"`, "
   "`\"t:Sel*\"`, `\"u:*\"` and `\"b:*\"` find nothing. `*` in front of the colon takes every kind the rest "
   "matches: `\"*:count*\"` every form of `count`, `\"*:*\"` the types and the nullary commands (45). Names are "
   "compared without case; the entries give command names in lower case and types as they are spelled.",
   "[supportInfo \"*:count*\", supportInfo \"t:selection\", supportInfo \"u:count array\", supportInfo \"u:SS*\",\n"
   " supportInfo \"t:Sel*\", count supportInfo \"u:*\", count supportInfo \"*:*\", count supportInfo \"\"]",
   "[[\"b:STRING count ARRAY\",\"u:count ARRAY\",\"u:count LODObject\",\"u:count STRING\"],[\"t:Selection\"],"
   "[\"u:count ARRAY\"],[],[],0,45,447]"},
  {"tellInput IOStream",
   "The position counts what the stream has taken from its file or text: what was read, and what was only looked "
   "at. `eatWS`, `exploreFor` and the tests look at the characters after the read position and keep them for the "
   "next read, and those count: after `eatWS` on \"    x=1\" the position is 5 (the x included), not 4, and a "
   "read of what was looked at does not move it. Once a read has run into the end of the input (`eof` true) it "
   "is -1.",
   "_s = openMemoryStream \"    x=1\";\n_start = tellInput _s;\neatWS _s;\n_blanks = tellInput _s;\n"
   "_x = _s get 1;\n_after = tellInput _s;\n_l = getLine _s;\n[_start, _blanks, _x, _after, _l, tellInput _s]",
   "[0,5,\"x\",5,\"=1\",-1]"},
  {"openFile ARRAY",
   "Modes 3 and 4 start at the start of the file, for writing as for reading: `<<` writes over the bytes there, "
   "and what it does not reach stays (\"one\" and a line end, written over by \"X\", is \"Xne\" and a line end). "
   "To append, move the output to the end first: `_f seekOutput (fileSize _f)`.",
   "_w = openFile [\"log.txt\", 2]; _w << (\"one\" + chr 10); _w = nil;\n"
   "_w = openFile [\"log.txt\", 4]; _start = tellOuput _w; _w << \"X\"; _w = nil;\n"
   "_over = readTextFile \"log.txt\";\n"
   "_w = openFile [\"log.txt\", 4]; _w seekOutput (fileSize _w); _w << (\"two\" + chr 10); _w = nil;\n"
   "[_start, _over == \"Xne\" + chr 10, readTextFile \"log.txt\" == \"Xne\" + chr 10 + \"two\" + chr 10]",
   "[0,true,true]"},
  {"IOStream seekOutput SCALAR",
   "`_f seekOutput (fileSize _f)` moves to the end of the file, so that what `<<` writes next is appended: "
   "`openFile` with mode 3 or 4 starts at the start of the file ([`openFile ARRAY`](#openfile-array))."},
  {"IOStream seekOutput SCALAR",
   "Past the end, before the start or not a number, the position is refused, and the script stops with "
   "\"seekOutput: position 1e+012 is out of range: 0 to 3, the end of the file\" (`seekInput` alike, and "
   "\"the end of the memory stream\" for a memory stream). The end itself is a position: here the output of "
   "a memory stream goes back over a written character and then to the end:",
   "_s = openMemoryStream \"\"; _s << \"xyz\"; _s seekOutput 1; _s << \"Y\"; _s seekOutput 3; _s << \"!\";\n"
   "getBuffer _s",
   "\"xYz!\""},
  {"IOStream skipUntil STRING",
   "A text that does not come leaves the stream at its end: `eof` is true and nothing more is read. When a "
   "text may be missing and what follows still matters, read the data into a text first and use `find`. Here "
   "one text is found and the next is not:",
   "_s = openMemoryStream \"head <body>text\";\n_s skipUntil \"<body>\";\n_s ignore 0;\n"
   "_found = [eof _s, _s get 4];\n_s skipUntil \"<end>\";\n_found + [eof _s, _s get 4]",
   "[false,\"text\",true,\"\"]"},
  {"ObjectData shadowLod BOOL",
   "It prepares a shadow level (a shadow volume, [Special level resolutions](#special-level-resolutions)): every "
   "edge of the level becomes sharp, so that each face has its own normal, and the points of its open edges (an "
   "edge is open when its faces do not use it once each way) that lie within 0.01 of each other are merged: first "
   "among faces that face the same way, then among faces that face the same or the opposite way (the two sides "
   "of a wall). So a level built of pieces with points of their own along their seams comes out closed. Faces, "
   "their textures and the points of closed edges stay as they are, and nothing else is joined or re-cut. With "
   "`true` it first parts the level into flat pieces: a flat region of faces whose outline edges have no other "
   "face, or only one turned the opposite way, gets points of its own where it touches the rest, so two "
   "triangles that meet at one point part there. It reports nothing. What it costs on large levels: "
   "[What large or crowded inputs cost](performance.md#what-large-or-crowded-inputs-cost). Two flat quads "
   "side by side with points of their own along their shared edge (8 points), with `false` and with `true`, "
   "and two triangles that share one point, in two planes (5 points), with `false` and with `true`: each as "
   "its count of points and whether its edge 1-2 is sharp (1) or not (-1), before and after:",
   "_make = {\n  _m = newLODObject; _l = getActiveObject _m;\n  {_l addPoint _x} forEach (_this select 0);\n"
   "  {_g = _l face (addFace _l); _g setVertices _x} forEach (_this select 1);\n  _l\n};\n"
   "_quads = [[[0,0,0],[1,0,0],[1,1,0],[0,1,0],[1,0,0],[2,0,0],[2,1,0],[1,1,0]], [[0,1,2,3],[4,5,6,7]]];\n"
   "_bow = [[[0,0,0],[1,0,0],[1,1,0],[-1,0,0],[-1,0,1]], [[0,1,2],[0,3,4]]];\n_r = [];\n"
   "{\n  _l = (_x select 0) call _make;\n  _before = [countPoints _l, _l testSharpEdges [1,2]];\n  _l shadowLod (_x select 1);\n"
   "  _r set [count _r, _before + [countPoints _l, _l testSharpEdges [1,2]]]\n"
   "} forEach [[_quads, false], [_quads, true], [_bow, false], [_bow, true]];\n_r",
   "[[8,-1,6,1],[8,-1,6,1],[5,-1,5,1],[5,-1,6,1]]"},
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
  {"ObjectData importRTM STRING",
   "The level's phases are replaced by a rest phase at time -0.5 and then a phase for each frame, in the file's "
   "order and not sorted. Frames closer than 0.0001 in time share one phase: a frame whose time lies less than "
   "0.0001 from a phase already added is left out, so of two close frames the one earlier in the file stays, "
   "and a frame within 0.0001 of -0.5 is left out. The result is true all the same; `countAnimations` tells "
   "how many phases came in (of frames 0.00006 apart, every second one stays). Here a file exported with "
   "frames at 1, 2 and 3 has the times of its second and third frames (bytes 32 to 39) written over with "
   "1.0000306 (the bytes 01 01 80 3F) and 1.0002 (8E 06 80 3F): the frame at 1.0000306 lies within 0.0001 "
   "of the one at 1 and is left out, the one at 1.0002 stays. The result, the number of phases and their times:",
   "_l = getActiveObject newLODObject;\n_l addPoint [0,0,0];\n{_l addAnimFrame _x} forEach [0, 1, 2, 3];\n"
   "_l exportRTM \"close.rtm\";\n_f = openFile [\"close.rtm\", 4];\n_f seekOutput 32;\n"
   "_f << (chr 1 + chr 1 + chr 128 + chr 63);\n_f << (chr 142 + chr 6 + chr 128 + chr 63);\n_f = nil;\n"
   "_r = _l importRTM \"close.rtm\";\n_t = [];\n"
   "for \"_i\" from 0 to (countAnimations _l) - 1 do {_t set [count _t, _l TimeFromFrame _i]};\n"
   "[_r, countAnimations _l, _t]",
   "[true,3,[-0.5,1,1.0002]]"},
  {"SCALAR",
   "A number is a 32-bit float: integers are exact up to 16,777,216 and no further, and `str` writes 6 "
   "significant digits ([Numbers](#numbers))."},
  {"ARRAY",
   "An array holds at most 16,777,216 items, as far as a number counts exactly: an index or count past "
   "that (of `select`, `set` or `resize`) is refused with the error \"Index out of range: an array holds at "
   "most 16777216 items\", and so is an array longer than that which `+` or `toArray` would make "
   "([Numbers](#numbers), [Limits](#limits))."},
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
   "append in place with `_a set [count _a, x]` ([Reading a file line by line](#reading-a-file-line-by-line)). "
   "A result of more than 16,777,216 items is refused with the error that `set` gives past that count "
   "([Limits](#limits))."},
  {"ARRAY - ARRAY",
   "An element of arrayA goes when it equals an element of arrayB as `in` and `find` compare: numbers "
   "exactly (0 and -0 are equal, a NaN equals nothing), texts with their case, truth values; arrays, nil "
   "and nothing equal nothing, so they always stay. What stays keeps the order of arrayA. The time grows "
   "with the two counts added, not multiplied: 100,000 numbers minus 100,000 take some 25 ms."},
  {"+ ARRAY",
   "The copy is deep: every array inside is copied too, and an array that stands in several places of "
   "the operand is copied once, its copy standing in each of those places, as in the original (`set` on "
   "one of them shows in all). So a copy costs the distinct arrays inside, however often they are "
   "shared. Arrays deeper than 512 levels are not copied ([Limits](#limits))."},
  {"ARRAY set ARRAY",
   "`set` changes the array in place: every variable that holds the array sees the change. An index at "
   "or past the end grows the array to index + 1 elements (those in between are nil), so "
   "`_a set [count _a, x]` appends x in place. `resize` grows (with nil elements) or shortens an array in "
   "place too; `+`, `-` and `+ ARRAY` make new arrays."},
  {"eof IOStream",
   "`eof` turns true when a read has run into the end of the input, not when the last line has been "
   "read: after the last line end the next `getLine` gives \"\" and only then is `eof` true. A loop "
   "that gives exactly the file's lines: [Reading a file line by line](#reading-a-file-line-by-line)."},
  {"eof IOStream",
   "A stream that cannot be read is at its end after the first read that fails: a file opened with mode 2 "
   "(write) or 0 (no data access), a read error. So a loop until `eof` ends on it too, after one turn; `!` is "
   "true then, and tells the failure from a real end:",
   "_f = openFile [\"log.txt\", 2];\n_n = 0;\nwhile {!eof _f} do {getLine _f; _n = _n + 1};\n[_n, eof _f, ! _f]",
   "[1,true,true]"},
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
   "result is the empty value, which prints as `<null>` and which `isNil` takes for nil."},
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
  {"ObjectData face SCALAR",
   "An index below 0 or past the last face (`countFaces` of the level, less 1) gives nil, not an error, and "
   "a command on that nil does nothing and says nothing either: `_l face 99 setTexture \"a.vta\"` on a level "
   "of 12 faces changes no face ([Nil](#nil)). Test the index against `countFaces` first, or the face with "
   "`isNil`. Here the level of 12 faces:",
   "_before = getTexture (_object face 11);\n"
   "_object face 12 setTexture \"other.vta\";\n"
   "[isNil {_object face 12}, isNil {_object face -1}, isNil {_object face 11}, "
   "getTexture (_object face 11) == _before]",
   "[true,true,false,true]"},
  {"ARRAY - ARRAY",
   "For vectors `-` is not the difference: it removes from arrayA every element that arrayB holds, so "
   "`[1,2,3] - [1,1,1]` is `[2,3]`, and the error comes only later, where a vector of 3 is expected. The "
   "difference of two vectors is [`ARRAY -- ARRAY`](#\x01" "ARRAY -- ARRAY\x02), their sum "
   "[`ARRAY ++ ARRAY`](#\x01" "ARRAY ++ ARRAY\x02) (`+` joins two arrays):",
   "[[1,2,3] - [1,1,1], [1,2,3] -- [1,1,1], [1,2,3] + [1,1,1], [1,2,3] ++ [1,1,1]]",
   "[[2,3],[0,1,2],[1,2,3,1,1,1],[2,3,4]]"},
};

// Each row gives an entry, words of its description and the words to print in their place. The old
// words have to equal the description character for character, so their spelling stays as it is,
// "Optimalizates" and "retesellating" included; corrected here, they would no longer be found in
// the description.
constexpr DescriptionFix FixTable[] = {
  {"WHILE do STRING",
   "Note: the maximum repeat count for the loop is 10000. If the condition is still true after the loop was repeated "
   "10000 times, the loop will be terminated and an error message is shown.",
   "In `KvScript` a loop has no limit of turns."},
  {"supportInfo STRING", "t:name*", "u:name\\*"},
  {"ObjectData shadowLod BOOL", "Optimalizates shadow lod be joining components and retesellating faces.",
   "Prepares a shadow level: makes every edge sharp and closes the level by merging the points of its open edges; "
   "with true, first parts it into flat pieces."},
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

} // namespace

// The span covers the whole table, with the repeated entries in the order in which they are
// written, so a walk from front to back gives the notes of one entry in that order. It needs a
// declaration with extern before this line to be visible to other files, since a const object at
// namespace scope is otherwise private to its own.
const std::span<const Note> Notes = NoteTable;
// Kept apart from Notes because the two are applied differently: a fix replaces words inside a
// description, a note is added under the entry. An entry can therefore have a fix and no note, as
// `LODObject setActiveSpecial SCALAR` and `LODObject findLevelSpecial SCALAR` do.
const std::span<const DescriptionFix> DescriptionFixes = FixTable;

} // namespace CommandRefTexts
