// What the examples of the command reference run with: the prelude that gives their
// variables values, the files of their scratch folder, the corrected forms of examples
// that do not run as written, and the forms checked with a short time-out.
#include "CommandRefTexts.hpp"

namespace CommandRefTexts
{
namespace
{

// Builds the model the examples share: 16 points in four layers of four, the x of each sheared by
// its layer, so [1,1,2] becomes [4,1,2]. Faces 0 to 5 use points 0 to 7 and faces 6 to 11 points 8
// to 15, two separate boxes; _sel takes the first one. `_face` is set again after the loops
// because a local made in a block ends with it. Worked examples elsewhere expect these counts (16
// points, 12 faces, 11 animation frames, XStep 0.52), so a change here changes their results.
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

// Written afresh, in binary, before each run, so the line feeds stay single bytes and an example
// may overwrite a file. What is absent matters too: examples count on there being no missing.txt,
// no missing.cfg and no folder "missing". In merged.qtx exactly one line starts with `file=`,
// which the config example counts.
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

} // namespace

// Evaluated ahead of the code of a single run; when it fails, the code is not run and the error
// gets "the prelude: " in front. Batch runs do without it, so their code cannot use `_object` and
// the like.
const char *const Prelude = PreludeText;
// The span takes its length from the table, so a new row needs no count changed.
const std::span<const Correction> Corrections = CorrectionTable;
// The page can show a wait of 5000 ms while the check waits 1 ms.
const std::span<const CheckedAs> CheckedForms = CheckedTable;
// The runner walks this span in Prepare, for single and batch runs alike.
const std::span<const ScratchFile> ScratchFiles = FileTable;

} // namespace CommandRefTexts
