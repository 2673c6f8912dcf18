// The records of the command group "KvScripts::ObjToolJoinProxy", in registration
// order: the binary records first, then the unary ones. Each command has its place in
// the lists below; a command not built yet is a comment at its place.

#include "objtool/ObjToolLibrary.hpp"

#include "El/Evaluator/CoreTypes.hpp"
#include "modelscript/ModelOperands.hpp"
#include "modelscript/ModelValues.hpp"

namespace
{
using namespace ObjToolHandlers;

// The one category text for both tables: it reaches the records through the builder below, so a
// change here applies to every command of the group at once. It is a different text from the
// library's name, "ObjTool", given at the end of the file. As a constant at namespace scope it has
// static storage, which lets a constexpr object such as the builder keep its address, and it has
// internal linkage, so other source files can have a Category of their own.
const char Category[] = "KvScripts::ObjToolJoinProxy";
// Both tables are written through this builder, so it must be declared before them. The arguments
// go by position. Binary takes the result type, the command name, the handler, the left and right
// operand types, the two operand names, the description, an example and the example's result.
// Unary has one operand type and one operand name in their place. The texts are plain string
// literals side by side, so two of them swapped would still compile: check the order by eye when
// adding a record.
constexpr CommandRecordBuilder Records(Category);

/// The failure result of the commands that give lists.
struct GivesEmptyArray
{
  // Takes whatever arguments the wrapper passes and ignores them all, so one type serves both
  // OnLevels, with its two operands, and OnSelection, with one. It is given as the second template
  // argument for materialChanges and getProxies, so a script that loops over the result finds an
  // array with no elements. The commands breakableHouse and createProxiesFromGroups are registered
  // without a wrapper and return their own empty array from inside the handler, so a change to the
  // failure result of lists has to be made there too.
  GameValue operator()(const auto &...) const { return GameValue(GameArrayType()); }
};

// clang-format off
const BinaryOperatorRecord BinaryRecords[] = {
  Records.Binary(GameLODObject, "createLODObject", CreateLODObject, GameObjectData, GameArray, "object",
                 "[proxies, project root, allow shift, make selections]",
                 "Creates new LODObject, by merging all proxies specified by their names. The result object will be "
                 "created in the coordinate system of the object owning proxies if \"allow shift\" is false. Otherwise "
                 "the result object will be created in the coordinate system of the first proxy. If \"make selection\" "
                 "is true, the content of each proxy will in separate selection in the result model (the names of "
                 "created selections corresponds to the proxy filenames). ",
                 "_object createLODObject [[\"proxy:\\model.01\",\"proxy:\\model.02\"], \"P:\\\", false];",
                 "\"<unnamed>\" c:0 r:0 n:1 (the model made)"),
  Records.Binary(GameScalar, "createProxyGroups", CreateProxyGroups, GameObjectData, GameArray, "object",
                 "[group name,min members in group, max members in group]",
                 "Creates selections containing currently selected proxies. Those selections are called groups. "
                 "Functions tries to create compact groups, where proxies in group are close to each other. ",
                 "_object createProxyGroups [\"-sbp.group\",5,10];", "0 (the groups made: none, the level has no proxies)"),
  Records.Binary(GameArray, "createProxiesFromGroups", CreateProxiesFromGroups, GameObjectData, GameArray, "object",
                 "[group prefix, project root]",
                 "Creates LODObjects by merging proxies in groups (a named selections containing proxies). Each group "
                 "is replaced by the proxy referencing to the created LODObjects. The LODObjects are saved into file "
                 "defined by \"project root\" and the group name without the group prefix path. Only groups with name "
                 "starting with \"group prefix\" are processed.",
                 "_object createProxiesFromGroups [\"-sbp.\",\"P:\\\"];", "[] (the models written: none, the level has no groups)"),
  Records.Binary(GameArray, "materialChanges", OnLevels<MaterialChanges, GivesEmptyArray>, GameObjectData,
                 GameObjectData, "object", "reference",
                 "Compares the faces of two levels by their geometry and returns the texture and material renames that "
                 "turn the texturing of the object into the texturing of the reference where their faces coincide (the "
                 "same points in the same order). Each texture and material pair of the object is listed once, with the "
                 "target of its first face (in face order) that has a coinciding face: where faces of one pair coincide "
                 "with faces of different texturings in the reference, only the first face's is given.",
                 "_copy = getActiveObject (copyLODObject _q3m); (_copy face 0) setTexture \"data\\x_co.paa\"; "
                 "_renames = _object materialChanges _copy;",
                 "[[\"data\\box_co.paa\",\"\",\"data\\x_co.paa\",\"\"]] (renames [from texture, from material, to "
                 "texture, to material]: face 0 gives the target; the other eleven faces, which coincide with faces of "
                 "box_co.paa, are not listed)"),
  Records.Binary(GameBool, "instParamFile", InstParamFile, GameObjectData, GameArray, "object",
                 "[output file, reference level, proxies, project root]",
                 "Writes an instance parameter file (class XRefInstancies) for the given proxies: for each one the "
                 "model it places relative to the project root, its orientation and position, and the texture and "
                 "material renames that turn the model's level 2000 into the texturing of the reference level.",
                 "_object instParamFile [\"house.cfg\", _reference, [\"proxy:\\wall.001\",\"proxy:\\wall.002\"], "
                 "\"P:\\\"];",
                 "true (false when the arguments are not valid or the file cannot be written, which is reported)"),
  Records.Binary(GameBool, "centerProxies", CenterProxies, GameObjectData, GameArray, "object",
                 "[proxies, project root]",
                 "Centers models referenced by proxies and shifts proxies to compensate the centralization.",
                 "_object centerProxies [[\"proxy:\\model.01\",\"proxy:\\model.02\"], \"P:\\\"];", "true (false on an error)"),
  Records.Binary(GameArray, "breakableHouse", BreakableHouse, GameObjectData, GameArray, "object",
                 "[parameter file, part folder, project root]",
                 "Reads the instances and parts of a parameter file, writes a model for every distinct part into the "
                 "part folder (part1\\part1.q3m, part2\\part2.q3m, ...) and inserts a proxy of its part model for "
                 "every part into the object. Parts made of the same pieces placed alike share one model.",
                 "_object breakableHouse [\"house.cfg\", \"P:\\house\\parts\", \"P:\\\"];",
                 "[] (the part model files written: none here)"),
  Records.Binary(GameNothing, "shadowLod", OnLevel<ShadowLod>, GameObjectData, GameBool, "object", "split components",
                 "Optimalizates shadow lod be joining components and retesellating faces.",
                 "_level shadowLod true;", ""),
  Records.Binary(GameNothing, "selectDoublePolyWithTexture", OnSelection<SelectDoublePolyWithTexture>, GameSelection,
                 GameString, "selecton", "texture name fragment.",
                 "Selects all double polygons in selection (polygons are chosen without respect to mapping), thats "
                 "textures on both sides contains given name fragment.",
                 "_sel selectDoublePolyWithTexture \"_breakwall_\";", ""),
};

// The wrapper must fit the handler's signature: OnLevel for one that takes an ObjectData
// reference, OnSelection for one that takes a Selection reference, and none for a handler that
// takes the bare operand. The handlers registered here with GivesFalse return a fixed true, so a
// false result comes from the wrapper and not from the work itself. The two commands on arrays
// check the length themselves: with too few elements instPartParamFile gives false, which needs
// three, while unbreakableHouse needs two and gives an empty GameValue.
const UnaryFunctionRecord UnaryRecords[] = {
  Records.Unary(GameArray, "getProxies", OnSelection<GetProxies, GivesEmptyArray>, GameSelection, "selection",
        "Returns array with the names of proxies selected by the selection.", "getProxies _sel;",
        "[] (the proxies of the selection: none here)"),
  Records.Unary(GameBool, "cleanDoublePoly", OnLevel<CleanDoublePoly, GivesFalse>, GameObjectData, "object",
        "Removes all currently selected double polygons (polygons are chosen without respect to mapping). ",
        "cleanDoublePoly _level;", "true (false on an error)"),
  Records.Unary(GameBool, "selectDoublePoly", OnSelection<SelectDoublePoly, GivesFalse>, GameSelection, "selection",
        "Selects all double polygons in selection (polygons are chosen without respect to mapping). ",
        "selectDoublePoly _sel;", ""),
  Records.Unary(GameBool, "simplifyPoly", OnLevel<SimplifyPoly, GivesFalse>, GameObjectData, "object",
        "Re-tesellates all currently selected regions. It respects mapping and polygons are simplified by removing of "
        "the unnecessary points.", "simplifyPoly _level;", "true (false on an error)"),
  Records.Unary(GameBool, "UVInto01", OnLevel<UVInto01, GivesFalse>, GameObjectData, "object",
        "Shifts UV on selected faces. UVs are shifted by integer number so that minimum for U or V is in interval "
        "&lt;0,1).", "UVInto01 _level;", "true (false on an error)"),
  Records.Unary(GameBool, "instPartParamFile", InstPartParamFile, GameArray, "[input file, output file, project root]",
        "Reads an instance parameter file, joins the pieces of its instances (the named selections of the level -1 of "
        "each model) that touch through glue faces into parts, and writes the file again with the class PartInstancies "
        "added.",
        "instPartParamFile [\"house.cfg\", \"house_parts.cfg\", \"P:\\\"];",
        "true (false when the arguments are not valid, or the input cannot be used or the output written, which is "
        "reported)"),
  Records.Unary(GameBool, "UVFromPoly", OnLevel<UVFromPoly, GivesFalse>, GameObjectData, "object",
        "Shifts UV on selected faces. UVs are shifted by integer number. It tries to build the largest polygon with "
        "continuous UV.", "UVFromPoly _level;", "true (false on an error)"),
  Records.Unary(GameLODObject, "unbreakableHouse", UnbreakableHouse, GameArray, "[parameter file, project root]",
        "Creates new LODObject by merging the models of all instances of a parameter file, each with its texture and "
        "material renames. Levels of resolution 0 or less and the level 2000 are left out.",
        "_house = unbreakableHouse [\"house.cfg\", \"P:\\\"];", "\"<unnamed>\" c:0 r:0 n:1 (the model made)"),
};
// clang-format on
} // namespace

// Because of constinit the build fails if this object cannot be initialised at compile time, so
// code that runs during static initialisation in another file finds it already filled, whatever
// the order of the files. Anything added to it must therefore be a constant expression. The extern
// declaration in the header gives it external linkage; a const object without one would be private
// to this file. Designated initialisers must keep the order in which the members are declared. No
// count stands beside the tables, so a new record needs no change here.
constinit const CommandLibrary ObjToolLibrary{
  .name = "ObjTool", .records = Records, .binary = BinaryRecords, .unary = UnaryRecords};
