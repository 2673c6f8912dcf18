// The tables of the command reference's front page: the tasks with the entries they
// lead to, the limits a script meets (from the code's limit headers), and what each
// routine of callRuntime does.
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

#include <cstdint>

namespace CommandRefTexts
{
namespace
{

// The entries are spelled as the reference's headings are, with the operand types around the
// command's name: `newLODObject` takes no operand, `save LODObject` one on the right, `LODObject
// loadQ3M STRING` one on each side. A link made by LinkTo carries this text between its two marks,
// and Resolve looks it up with exact case among the headings. `LODObject loadq3m STRING` would
// therefore be reported and make Resolve return false, although its slug is the same.
constexpr const char *ModelTask[] = {
  "newLODObject", "LODObject loadQ3M STRING", "save LODObject", "LODObject as STRING", "nameOf LODObject",
  "copyLODObject LODObject", "LODObject merge ARRAY", "LODObject mergeTextures STRING",
  "LODObject mergeMaterialsByTextures ARRAY", "LODObject exportFBX ARRAY", "LODObject importFBX ARRAY"};

// A "#" in front names a section instead of a command, which is the form LinkTo tests for: it
// drops the "#" and writes the rest as plain text, where a command's name becomes a code span.
// "#Special level resolutions" so ends at the anchor "special-level-resolutions". The entries go
// from the model's levels to the points and faces of one level, and from there to its selections;
// the operand types change from LODObject to ObjectData, FaceT and Selection along the way.
constexpr const char *LevelTask[] = {
  "count LODObject", "getObjects LODObject", "getResolutions LODObject", "getActiveObject LODObject",
  "addLevel LODObject", "LODObject deleteLevel SCALAR", "LODObject setActive SCALAR",
  "LODObject setActiveSpecial SCALAR", "LODObject setResolution SCALAR", "LODObject findLevel SCALAR",
  "LODObject findLevelSpecial SCALAR", "#Special level resolutions", "ObjectData addPoint ARRAY",
  "addFace ObjectData", "ObjectData face SCALAR", "FaceT setVertices ARRAY", "FaceT setTexture STRING",
  "ObjectData forEachFace ARRAY", "newSelection ObjectData", "Selection selectFaces ARRAY",
  "selectPointsFromFaces Selection", "ObjectData save Selection", "Selection as STRING",
  "ObjectData loadSelection STRING", "getSelections ObjectData", "deleteSelected Selection"};

// `callRuntime` is one command with many routines, so the section that explains the routines
// stands right after it; the command's name alone would not tell a reader which repairs there are.
// A new repair routine needs a row in RoutineTableRows, not an entry here.
constexpr const char *RepairTask[] = {
  "Selection mergePoints SCALAR", "cleanDoublePoly ObjectData", "selectDoublePoly Selection",
  "Selection selectDoublePolyWithTexture STRING", "simplifyPoly ObjectData", "UVInto01 ObjectData",
  "UVFromPoly ObjectData", "ObjectData callRuntime STRING", "#The routines of callRuntime",
  "ObjectData sharpEdges ARRAY", "ObjectData shadowLod BOOL"};

// This list starts with the same two entries that RepairTask holds. An entry may serve several
// tasks: each link is resolved by its heading, so both lists lead to the same place and neither
// has to be kept free of the other's names.
constexpr const char *HullTask[] = {
  "ObjectData callRuntime STRING", "#The routines of callRuntime", "ObjectData createProxy ARRAY",
  "ObjectData selectionToProxy ARRAY", "getProxies Selection", "ObjectData createProxyGroups ARRAY",
  "ObjectData createProxiesFromGroups ARRAY", "ObjectData centerProxies ARRAY"};

// Case and underscores count in these names: `ImportZQAnim` begins with a capital, unlike
// `importRTM`. Slug lowers the letters but keeps the underscore, so `LODObject exportZqTXT_SG
// STRING` becomes "lodobject-exportzqtxt_sg-string".
constexpr const char *TextTask[] = {
  "LODObject importZqTXT STRING", "LODObject exportZqTXT_SG STRING", "LODObject exportZqTXT_Normals STRING",
  "LODObject exportZqTXT_Edges STRING", "getLastZqTXTImportError", "#What a text model file keeps",
  "LODObject importZqFXT STRING", "ObjectData ImportZQAnim ARRAY", "ObjectData exportRTM STRING",
  "ObjectData importRTM STRING"};

// Operators are written with their own characters, `<<` and not `&lt;&lt;`: LinkTo passes a
// std::string to Code, and that overload does not decode entities as the one for a table's const
// char* does. With entities the link would show them as they stand, and its text would differ from
// a heading that has the characters.
constexpr const char *FileTask[] = {
  "openFile ARRAY", "getLine IOStream", "eof IOStream", "IOStream << STRING", "readTextFile STRING",
  "#Reading a file line by line", "#Writing a file", "openStandardIO", "openErrorIO", "eoln",
  "STRING copyFileTo STRING", "STRING renameFileTo STRING", "deleteFile STRING", "createFolder STRING",
  "splitPath STRING", "GetCD", "SetCD STRING", "shellCmd STRING", "STRING preprocFile STRING"};

// Slug drops the `@`, and the blanks on both sides of it become hyphens, so `STRING @ ARRAY` gives
// "string--array". Any other operator of punctuation that Slug drops gives the same slug between
// the same types, which is why the entries name the heading and not an anchor.
constexpr const char *PatternTask[] = {
  "#Patterns", "IOStream exploreFor STRING", "IOStream get SCALAR", "IOStream ignore SCALAR",
  "IOStream skipUntil STRING", "testNumber IOStream", "testIdentifier IOStream", "STRING find STRING",
  "ARRAY @ ARRAY", "STRING @ ARRAY"};

// The sections come first because they hold what the commands below depend on: the scope of
// variables and what an error or a stop ends. `private ARRAY,STRING` is one entry for two operand
// types; the comma belongs to the heading's text and has to stay, though Slug drops it
// ("private-arraystring"). `inForm` is here for printing counts, since `str` turns 1000000 into
// "1e+006".
constexpr const char *BatchTask[] = {
  "#Where variables live", "#What an error stops", "#Stopping a script", "local", "private ARRAY,STRING",
  "isNil STRING", "IF exitWith STRING", "scopeName STRING", "breakOut STRING", "try STRING", "throw ANY",
  "SCALAR inForm STRING"};

// Several of these headings share a slug: `ARRAY ++ ARRAY`, `ARRAY ** ARRAY` and `ARRAY . ARRAY`
// all give "array--array", because Slug drops the operator and keeps a hyphen for each blank.
// AnchorsOf then numbers them in the order the headings stand in the text: the first keeps the
// plain slug, the next get "-1", "-2" and so on. `ARRAY -- ARRAY` keeps its own hyphens and gives
// "array----array". An anchor written by hand would lead elsewhere as soon as a heading with the
// same slug is added before it.
constexpr const char *MatrixTask[] = {
  "mxMove ARRAY", "mxRotate ARRAY", "mxScale ARRAY", "mxScale SCALAR", "mxPivot ARRAY", "mxUnpivot ARRAY",
  "ARRAY mxPivotRotate ARRAY", "ARRAY mxPivotScale SCALAR", "Matrix * Matrix", "Matrix transform ARRAY",
  "Selection transform Matrix", "mxInverse Matrix", "mxLoad ARRAY", "mxGet Matrix", "ARRAY mxPush Matrix",
  "mxTop ARRAY", "mxPop ARRAY", "ARRAY ++ ARRAY", "ARRAY -- ARRAY", "ARRAY ** ARRAY", "ARRAY . ARRAY", "vectorSize ARRAY", "determinant ARRAY",
  "ARRAY solveEquation ARRAY"};

// Mostly sections, because the work on a config file is done with the ordinary stream commands,
// line by line. `mergeTextures` is the one command listed, as it reads a texture-merge definition
// itself.
constexpr const char *ConfigTask[] = {"#Changing a config file", "#Reading a file line by line", "#Writing a file",
                                      "LODObject mergeTextures STRING", "#Limits"};

// The task's text says that no command reads this data, so there is only a section to point to.
// The array cannot be emptied instead: C++ has no array without elements.
constexpr const char *InstallerTask[] = {"#Limits"};

// Each row joins a title, a text and one of the lists above, so a new list shows up only once a
// row here names it. The rows keep references to the lists' storage or to their literals, which
// live as long as the program.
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
  {"Matrices",
   "Move, turn and scale points and selections with 4x4 matrices, combine them, keep them on a stack; vectors "
   "(`++` adds two and `--` subtracts them: `+` and `-` between arrays join them and remove elements), "
   "determinants and linear equations.",
   MatrixTask},
  {"Config files",
   "No command gives a script the classes and values of a config file (a \".qtx\" texture-merge definition, a "
   "\".cfg\" parameter file), nor writes one: the commands that take one read it for their own work. A script "
   "changes a config file line by line.",
   ConfigTask},
  {"Installer data",
   "No command of `KvScript` reads the installer's data: its string tables, data volumes and CRCs are read by "
   "the tool `setuptool` ([Building and testing](building-and-testing.md#installer-data)), and the installer's "
   "exit codes are in the README's [The installer](../README.md#the-installer). The config files' limits are in "
   "the table of limits.",
   InstallerTask},
};

// Most values are taken from the constants of the included headers, so that the table follows a
// change of the code. The numbers inside the texts do not follow: "16777216 items", "nested deeper
// than 256", "cofactors up to 12" and the error and exit codes are literals and have to be edited
// together with the constant or message they quote.
constexpr Limit LimitTableRows[] = {
  {"items of an array (`set`, `resize`, `select`; every command that makes an array: `+`, `toArray`, the lists "
   "of a level's points and faces)",
   EvalLimits::MaxArrayItems,
   "the error \"Index out of range: an array holds at most 16777216 items\"; the array is unchanged, and no "
   "longer array is made"},
  {"characters of a text", RStringMaxLength, "the program ends with \"Text too long\" (exit code 70)"},
  {"characters of a script once preprocessed, and of a text run as code (`call`, `compile`, `-c`)",
   EvalLimits::MaxCodeLength,
   "the load fails with preprocess error 14; a text run as code is the error LINE\\_LONG before any of it runs"},
  {"characters of a name (variable or command)", EvalLimits::MaxNameLength, "the rest of the name is ignored"},
  {"blocks inside each other (`call`, `if`, the loops, the model iterators)", EvalLimits::MaxContextDepth,
   "the error \"Blocks run inside each other too deep: a recursion that does not end?\""},
  {"arrays inside each other that printing, copying and `set`'s test for an array that holds itself follow",
   EvalLimits::MaxArrayNesting,
   "deeper items print as \"...\" and are not copied; a deeper array that holds arrays counts as holding the one "
   "`set` changes"},
  {"characters of a line that `getLine` reads", StreamLimits::MaxLineLength,
   "an error of the script; nothing of the line is read"},
  {"width and precision of an `inForm` format", StreamLimits::InFormMaxField, "an invalid format"},
  {"groups of a pattern ([Patterns](#patterns))", StreamLimits::RegExpGroups - 1, "\"Mismatched () or []\""},
  {"bytes of a compiled pattern", StreamLimits::RegExpProgramSize, "\"Parse overload\""},
  {"backtracking depth of a pattern test", StreamLimits::RegExpMaxMatchDepth, "\"Parse overload\""},
  {"steps of one pattern test", StreamLimits::RegExpMaxSteps, "\"Parse overload\""},
  {"files included inside each other (`#include`)", PreprocIncludeLimit, "the preprocessing fails"},
  {"conditional blocks and macro calls inside each other", PreprocMaxNesting,
   "the preprocessing fails (error 13, \"Conditional blocks and macro calls nested deeper than 256\")"},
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
  {"rows of a matrix for `determinant` and `solveEquation` (by cofactors up to 12, by elimination above)",
   MaxDeterminantSize, "an error of the script"},
  {"items of an array in a config file (a texture-merge definition, \".qtx\")", ParamArrayMaxItems,
   "the item is refused"},
  {"classes and arrays inside each other in a config file", ConfigMaxNesting, "the file does not parse"},
  {"an integer in a config file (from -2147483648; in hexadecimal `0x` and at most 8 digits, a bit pattern)",
   INT32_MAX, "the file does not parse: the integer is named, never kept saturated or cut"},
};

// The names are what a script passes to `callRuntime`. "autosharp " ends with a blank on purpose:
// the angle follows it in the same string, as in `autosharp 30`, so trimming the name would change
// what the row documents. In the texts, "cc\\_" is the prefix `cc_` with its underscore escaped
// for Markdown.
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
  {"compoconvexhull", "Replaces each component by its convex hull (the old faces go, the hull's triangles come; points the "
                      "hull does not use are deleted) and leaves a new set of components and the current selection empty. "
                      "Copies of a point (the same coordinates) are one point: the first of them (the lowest index) is the "
                      "one kept. A point whose coordinates are not finite (past the float range) is no corner: it is "
                      "deleted with the points inside. A component whose points all lie within 1 mm (the hull's plane "
                      "tolerance) of one plane gets its outline, fanned on both sides (a ground plate, a wall panel, a "
                      "decal: every point lies inside the outline or within 1 mm of it); one whose points lie within 1 mm "
                      "of a line keeps the two ends and gets no face; one place, that point. A corner of the hull that lies "
                      "between two neighbouring corners nearly in line with them (the angle at it within about 2.6 degrees "
                      "of straight: a cosine of -0.999 or less) is deleted, unless it is one of two that let an earlier "
                      "corner go (the corners are taken from the lowest index up): those two stay, so a deleted point lies "
                      "off the segment between two points of the hull by at most about 4.5% of its distance to the nearer "
                      "of them, and every point of the component lies inside the hull, within 1 mm of it, or no farther out "
                      "than that (on a finely divided sphere or cylinder about every other point of a ring goes this way). "
                      "The hull is a closed surface of one shell (every edge in two faces that run it both ways); two of "
                      "its triangles become a quad only where the quad is flat within 1 mm (each corner that close to the "
                      "plane of the other three) and convex. Where the surface would fail that check, the component's "
                      "points are left as they were, without faces, and the error \"The convex hull of N points is not a "
                      "closed surface: the component is left as it was\" is reported. Proxies are not left out: a proxy's "
                      "triangle becomes a component of two faces, front and back, and the proxy's selection is left empty "
                      "(the note of `callRuntime` shows it)."},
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

} // namespace

// A const object at namespace scope is private to its file unless an earlier declaration makes it
// extern, so the declaration has to be seen before this line for other files to link to it. The
// span takes its length from the array: a row added to the table needs no count changed.
const std::span<const Task> Tasks = TaskTable;
// The span only refers to the table and copies nothing. That is enough because a constexpr array
// at namespace scope has static storage and outlives every user of the span.
const std::span<const Limit> Limits = LimitTableRows;
// Both the array's address and its length are constants, so the span is set up before any dynamic
// initialisation runs, and code that runs during start-up can already read it.
const std::span<const Routine> Routines = RoutineTableRows;

} // namespace CommandRefTexts
