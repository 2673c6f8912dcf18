// The records of the command group "KvScriptLib::LODObjects", in registration order.
// ":=" is registered first under its name with priority 0, "as" with 5, the others
// with 4. The documentation texts are the library's own, as its users know them.

#include "modelscript/LODObjectLibrary.hpp"

#include "El/Evaluator/CoreTypes.hpp"
#include "modelscript/ModelValues.hpp"

namespace
{
using namespace LODObjectHandlers;

// The group name that the records carry into the library's documentation, distinct from the
// shorter library name given at the end of the file. It is a const array with static storage, so
// it can appear in the constant expression that initialises the constexpr builder below; a name
// put together at run time could not. Since the builder takes it once, the records cannot disagree
// about their group.
const char Category[] = "KvScriptLib::LODObjects";
// The priority of a binary record that names none. A record overrides it by putting its own number
// straight after the operator name, as ":=" does with 0 and "as" with 5; the call for "loadQ3M"
// goes from the name directly to the handler and so gets 4. Changing this constant therefore moves
// the other twelve binary operators together and leaves those two where they are, which can change
// how existing scripts group their expressions.
constexpr int Priority = 4;
// Holds what the records have in common, so each call below gives just its own part. The arguments
// of Binary run: result type, name, optional priority, handler, left and right operand type, left
// and right operand name, description, example, result of the example. For "getObject" that reads
// as an ObjectData result from a LODObject on the left and a Scalar on the right. Unary has one
// operand type and one operand name in those places. The types decide which operands reach a
// handler, so they must match what the handler reads from its values.
constexpr CommandRecordBuilder Records(Category, Priority);

// clang-format off
const BinaryOperatorRecord BinaryRecords[] = {
  Records.Binary(GameBool, "loadQ3M", LoadQ3M, GameLODObject, GameString, "LOObject", "String",
                 "Loads file into object", "save (_q3m as \"example.q3m\"); _object=newLODObject; _result=_object loadQ3M \"example.q3m\"",
                 "true (false when the file does not load)"),
  Records.Binary(GameBool, "setActive", SetActive, GameLODObject, GameScalar, "LODObject", "Scalar",
                 "Selects active LOD from LOD array. Scalar is zero based integer number",
                 "_success=_q3m setActive 5.0",
                 "false (the model of the prelude has one level; true for a model with 6 levels or more)"),
  Records.Binary(GameBool, "setActiveSpecial", SetActiveSpecial, GameLODObject, GameScalar, "LODObject", "Scalar",
                 "Selects active LOD from LOD array. Scalar one of constants declared in LODObject.inc",
                 "_success=_q3m setActiveSpecial 1e13", "false (the model of the prelude has no level of resolution 1e13, the geometry; true for one that has)"),
  Records.Binary(GameBool, "setResolution", SetResolution, GameLODObject, GameScalar, "LODObject", "Scalar",
                 "Sets resolution of active level.You can use special constants declared in LODObject.inc",
                 "_success=_q3m setResolution 1e13",
                 "true (false, with a message, for a value that is no finite number: NaN, an infinity)"),
  Records.Binary(GameObjectData, "getObject", GetObject, GameLODObject, GameScalar, "LODObject", "Scalar",
                 "Returns the level of the given zero based index; nil when there is no such level",
                 "_level=_q3m getObject 0", "16/12/11 (a level: its points, faces and animation phases)"),
  Records.Binary(GameBool, "deleteLevel", DeleteLevel, GameLODObject, GameScalar, "LODObject", "Scalar",
                 "Deletes specified level. After it, levels are reindexed", "addLevel _q3m; _q3m deleteLevel 0", "true (false when there is no such level)"),
  Records.Binary(GameScalar, "findLevel", FindLevel, GameLODObject, GameScalar, "LODObject", "Scalar",
                 "Finds level by resolution. If resolution doesn't exists, finds nearest", "", ""),
  Records.Binary(GameScalar, "getResolution", GetResolution, GameLODObject, GameScalar, "LODObject", "index",
                 "Gets resolution of object by index", "", ""),
  Records.Binary(GameScalar, "findLevelSpecial", FindLevelSpecial, GameLODObject, GameScalar, "LODObject", "Scalar",
                 "Finds special level. use LOD_ constants to specify special level", "", ""),
  Records.Binary(GameLODObject, ":=", 0, Assign, GameLODObject, GameLODObject, "LODObject", "LODObject",
                 "Copies content of second object to first object", "_copy=newLODObject;_copy:=_q3m", ""),
  Records.Binary(GameLODObject, "as", 5, As, GameLODObject, GameString, "LODObject", "String",
                 "Returns clone of object but with another name", "_copy=copyLODObject _q3m as \"test.q3m\";",
                 "\"test.q3m\" c:0 r:0 n:1 (a model: its name, active level, that level's resolution and its levels)"),
  Records.Binary(GameLODObject, "merge", Merge, GameLODObject, GameArray, "LODObject",
                 "[source,addMissing,selection,copyNearest]",
                 "Merges the levels of the source object into the levels of this object of nearest (visual levels) or "
                 "equal resolution. addMissing adds the levels the object lacks first, as copies of the nearest visual "
                 "level when copyNearest is true, else empty; the merged parts are saved in the named selection when "
                 "one is given",
                 "_q3m merge [_other,true,\"merged\",false]",
                 "\"<unnamed>\" c:0 r:0 n:1 (the model, its level merged with the other's)"),
  Records.Binary(GameBool, "mergeTextures", MergeTextures, GameLODObject, GameString, "LODObject", "_qtxName",
                 "Merges textures on Model using QTX file", "_q3m mergeTextures \"p:\\merged.qtx\"",
                 "true (false when no texture changed, nil on an error)"),
  Records.Binary(GameBool, "mergeMaterialsByTextures", MergeMaterialsByTextures, GameLODObject, GameArray, "LODObject",
                 "[_qtxName,_basePath]",
                 "Merges materials on Model using QTX file for textures. It assumes, that name of NO maps or NS map "
                 "has the same as CO/CA map (suffix is excluded). _basePath specifies base path for converting "
                 "relative path to absolute",
                 "_q3m mergeMaterialsByTextures [\"p:\\merged.qtx\",\"P:\\\"]",
                 "false (the faces of the prelude's model have no material to change; true when one changed, nil on an error)"),
};

// The example results quote the text forms made in ModelValues.cpp, so a change to GetText there
// makes them stale. A model prints as name, active level, resolution and level count: "<unnamed>"
// c:0 r:0 n:1 is a model without a file name, with level 0 of resolution 0 active and one level in
// all. A level prints as points/faces/animations, hence 16/12/11 for the level of the examples'
// model and 0/0/0 for the one "addLevel" has just made. The array results are the same forms in
// brackets.
const UnaryFunctionRecord UnaryRecords[] = {
  Records.Unary(GameLODObject, "copyLODObject", CopyLODObject, GameLODObject, "LODObject",
                "Creates new LODObject as copy of referenced object", "_copy=copyLODObject _q3m",
                "\"<unnamed>\" c:0 r:0 n:1 (a copy of the model)"),
  Records.Unary(GameLODObject, "+", CopyLODObject, GameLODObject, "LODObject",
                "Creates new LODObject as copy of referenced object", "_copy=copyLODObject _q3m",
                "\"<unnamed>\" c:0 r:0 n:1 (a copy of the model)"),
  Records.Unary(GameScalar, "activeLevel", ActiveLevel, GameLODObject, "object", "Gets index  of active level",
                "_level=activeLevel _q3m", "0 (the index of the active level, the first; 1 for a model whose second level is active)"),
  Records.Unary(GameScalar, "activeResolution", ActiveResolution, GameLODObject, "LODObject",
                "Gets resolution (or special level id)  of active level",
                "_resolution=activeResolution _q3m; if (_resolution==1e13) then {echo \"geometry\"}", ""),
  Records.Unary(GameString, "onProgressEvent", OnProgressEvent, GameString, "Code",
                "Sets function to display progress status",
                "onProgressEvent {echo (\"progress\"+str(_x*100)+\"%\");}",
                "<null> (the empty value: the code is never run)"),
  Records.Unary(GameArray, "getObjects", GetObjects, GameLODObject, "LODObject",
                "Returns an array of objects in LODObject",
                "_levels = getObjects _q3m", "[16/12/11] (the levels)"),
  Records.Unary(GameArray, "getResolutions", GetResolutions, GameLODObject, "LODObject",
                "Returns an array of the resolutions of all levels, in level order", "_resolutions=getResolutions _q3m",
                "[0]"),
  Records.Unary(GameObjectData, "getActiveObject", GetActiveObject, GameLODObject, "LODObject", "Returns active object",
                "_object=getActiveObject _q3m;", "16/12/11 (the active level)"),
  Records.Unary(GameObjectData, "addLevel", AddLevel, GameLODObject, "LODObject",
                "Creates new level and returns it. Added level becomes active. Its resolution is the last level's "
                "plus a hundredth of it (100 gives 101; -1 gives -1.01, which goes before the last level), kept within "
                "the largest float (3.40282e+038 either way). So after a last level of resolution 0 (a new model's), of "
                "the largest float, or of one so small that its hundredth is lost (1e-045 up to about 7e-044, either "
                "way), the new level has the same resolution as the last one and goes after it; the model, its files "
                "and the ZqTXT exports and import keep two such levels apart",
                "_object=AddLevel _q3m;", "0/0/0 (the new level, empty)"),
  Records.Unary(GameScalar, "count", Count, GameLODObject, "LODObject", "Returns number of levels in object", "", ""),
  Records.Unary(GameBool, "save", Save, GameLODObject, "LODObject",
                "Saves object into the disk. It used assigned file name. To specify new filename, use as operator",
                "save (_q3m as \"test.q3m\");", "true (false when the file cannot be written)"),
  Records.Unary(GameString, "nameOf", NameOf, GameLODObject, "obj", "Return full name of object", "nameOf _q3m", ""),
};

// With no operand there is no operand type or operand name to give, and these records also end at
// the example, without a result text. The value is a reference to a shared model: after
// "_a=newLODObject; _b=_a" both variables name one model, and a level added through _b shows in
// _a. A script that wants an independent model takes "copyLODObject" or "+", or copies the content
// into another new object with ":=".
const NularOperatorRecord NularRecords[] = {
  Records.Nular(GameLODObject, "newLODObject", NewLODObject,
                "Creates new empty object. Best usage is assign result to the variable. New object is shared "
                "between variables.",
                "_object = newLODObject"),
};
// clang-format on

const GameTypeType *const Types[] = {&GTypeLODObject};
} // namespace

// The extern declaration in the header gives this object external linkage; a const object at
// namespace scope would otherwise stay local to this file and the host could not link to it. With
// constinit the build fails if the object would need run-time initialisation, so a static
// initialiser elsewhere cannot find it unset. The designators must follow the order of the members
// in CommandLibrary. Types lists LODObject alone: ObjectData, the result type of "getObject",
// "getActiveObject" and "addLevel", is registered by RegisterObjectDataLibrary, so these commands
// rely on the host registering that group too.
constinit const CommandLibrary LODObjectLibrary{.name = "LODObject",
                                                .records = Records,
                                                .types = Types,
                                                .binary = BinaryRecords,
                                                .unary = UnaryRecords,
                                                .nular = NularRecords};
