// The records of the command group "KvScriptLib::ObjectData", in registration order.
// The UV-set commands carry a category of their own. Every binary record has priority
// 4; ":=" binds at 0 all the same, fixed by the LODObject group's first record.

#include "modelscript/ObjectDataLibrary.hpp"

#include "El/Evaluator/CoreTypes.hpp"
#include "modelscript/ModelOperands.hpp"
#include "modelscript/ModelValues.hpp"

namespace
{
using namespace ObjectDataHandlers;

// Category given to Records, so it covers the general commands on levels and faces; the six
// commands that manage a level's UV sets go under UVSetCategory instead. The face commands
// setUVSet and getUVSet stay here although their names suggest otherwise: their operand is a
// FaceT, not a level and a set id. As an array at namespace scope the text has static storage, so
// its address may appear in the constant expression that builds Records. It has to stand above
// that builder, and a command changes category by moving to the other builder, not by editing this
// text.
const char Category[] = "KvScriptLib::ObjectData";
// Category of the commands that list, test, activate, renumber and delete the UV sets of a level.
// They speak of a set by its id, not by its position. GetUVSetList walks the positions 0 to
// NUVSets() - 1 but answers with the id found at each, so a level holding the sets 0 and 3 gives a
// list of those two numbers. A script passes 3, not the position 1, to isUVSet, setActiveUVSet or
// deleteUVSet to reach the second set; 1 names no set on that level.
const char UVSetCategory[] = "KvScriptLib::ObjectData::UVSets";
// Shared by both builders, so commands of the group can be chained without parentheses: operators
// of equal priority group from the left. In _object face 10 setTexture "example.vta" the face
// command runs first, and the FaceT it gives becomes the left operand of setTexture. Commands that
// hand their operand back can be chained in the same way: SetPointMass returns the object itself,
// so a second setPointMass may follow the first. Giving one command another number changes how
// such existing script lines are grouped. A single record can depart from this value by passing
// its own priority after the name, as the second ":=" does with 0.
constexpr int Priority = 4;
// Binary takes the result type, script name, adapter, left and right operand types, their display
// names, the description, and optionally an example and its result; Unary has one operand type and
// one display name. The adapter must fit the operands: OnLevel for an ObjectData, OnFaceLevel for
// a FaceT, OnLevels when both sides are ObjectData. GivesFalse is named for commands such as
// setPoint, whose handler itself answers false on bad operands, so a script sees the same result
// when the level has gone. On a level of 16 points, setPoint [99,[0,0,0]] gives false without
// setting an evaluation error, while a text as index also sets EvalType.
constexpr CommandRecordBuilder Records(Category, Priority);
// Differs from Records in the category alone. The commands built here treat an id differently.
// IsUVSet and DeleteUVSet refuse every negative id, whereas SetActiveUVSet accepts -1 as a request
// for a new set and refuses only what lies below it, such as the -2 that NaN becomes.
// SetActiveUVSet also answers true when it had to create the set, so its result does not tell
// whether the id existed before; isUVSet tests that without changing the level. In the example of
// deleteUVSet the first command makes set 1 if needed and activates it, the second returns to set
// 0, and the third deletes set 1.
constexpr CommandRecordBuilder UVSets(UVSetCategory, Priority);

// Belongs to the mergeObject record whose two operands are both ObjectData. The name is registered
// twice, and the type of the right operand tells the records apart: an ObjectData leads to
// MergeObject, an array to MergeObjectNamed. Here OnLevels resolves both sides, so the handler
// receives the target level and the source level ready for use, and the check for a level that has
// gone covers both. The left operand is the target in either form. getFaceFlags is registered
// twice in a similar way, for an array and for a number, but there both records lead to the same
// handler.
const char MergeDescription[] =
  "Merges one object (src) into another (trg). Works same way as File->Merge in Korvane menu.";
// Belongs to the mergeObject record that takes [src,selName]. OnLevel resolves only the target
// here: MergeObjectNamed gets the source inside the array and no level for it. The same holds for
// every command with an array operand, since the record declares GameArray and says nothing about
// the number or types of the items. The handlers therefore test these themselves before use;
// SetPoint wants exactly two items, a number and an array, while SetPointMass accepts two or more.
// The text is two adjacent literals that are joined without a separator, so the blank at the end
// of the first one is needed.
const char MergeNamedDescription[] =
  "Merges one object (src) into another (trg). You can specify selection name(selName), that will contain new "
  "object.Works same way as File->Merge in Korvane menu.";

// clang-format off
const BinaryOperatorRecord BinaryRecords[] = {
  Records.Binary(GameBool, "setProperty", OnLevel<SetProperty, GivesFalse>, GameObjectData, GameArray, "object",
                 "[property,value]",
                 "Sets property in object. Property is representes as array with two field (second argument can be "
                 "anyType): [name,value]. If value is nil, property is deleted",
                 "_object setProperty [\"XStep\",0.520]", "true (false on an error)"),
  Records.Binary(GameString, "getProperty", OnLevel<GetProperty>, GameObjectData, GameString, "object", "property",
                 "Gets property of object.", "_object getProperty \"XStep\";", "\"0.52\""),
  Records.Binary(GameBool, "setPoint", OnLevel<SetPoint, GivesFalse>, GameObjectData, GameArray, "object",
                 "[index,vector]", "Sets point in object. ", "_mesh setPoint [_index,[_x,_y,_z]];", "true (false on an error)"),
  Records.Binary(GameArray, "getPoint", OnLevel<GetPoint>, GameObjectData, GameScalar, "object", "index",
                 "Gets point in object. ", "_vector=_mesh getPoint _index;", "[2,0,0] (nil when there is no such point)"),
  Records.Binary(GameScalar, "addPoint", OnLevel<AddPoint>, GameObjectData, GameArray, "object", "vector",
                 "Creates new points and returns its index.", "_mesh addPoint [0,0,0]"),
  Records.Binary(GameAny, "forEachPoint", OnLevel<ForEachPoint, GivesFalse>, GameObjectData, GameArray, "object",
                 "[condition,operation,back]",
                 "Call 'operation' for each point in object. 'condition' string that is evaluated for each point. If "
                 "'condition' returns true, 'operation' is evaluated. 'back' is optional (default false). If true, "
                 "enumeration is processed from end to begin",
                 "_mesh forEachPoint [\"_sel isPointSelected _x\",\"_vector=_this getPoint _x;_this setPoint "
                 "[_x,[_vector @ 0,_vector @ 1, _vector @ 2+0.5]]\"];nil"),
  Records.Binary(GameAny, "forEachFace", OnLevel<ForEachFace, GivesFalse>, GameObjectData, GameArray, "object",
                 "[condition,operation,back]",
                 "Call 'operation' for each face in object. 'condition' string that is evaluated for each face. If "
                 "'condition' returns true, 'operation' is evaluated. 'back' is optional (default false). If true, "
                 "enumeration is processed from end to begin",
                 "same kind as forEachPoint"),
  Records.Binary(GameFaceT, "face", OnLevel<Face>, GameObjectData, GameScalar, "object", "index",
                 "Returns face indexed by index.", "_object face 10 setTexture \"example.vta\";"),
  Records.Binary(GameFaceT, "setVertices", OnFaceLevel<SetVertices>, GameFaceT, GameArray, "face", "array",
                 "Sets new vertices to face. Array contains new vertices.", "_object face 10 setVertices [1,8,15,11]",
                 "box_co.paa, (the face: its texture and material)"),
  Records.Binary(GameFaceT, "setTexture", OnFaceLevel<SetTexture>, GameFaceT, GameString, "face", "file",
                 "Sets texture to the face.", "_face setTexture \"example.vta\""),
  Records.Binary(GameFaceT, "setMaterial", OnFaceLevel<SetMaterial>, GameFaceT, GameString, "face", "file",
                 "Sets material to the face.", "_face setMaterial \"example.kgmat\""),
  Records.Binary(GameFaceT, "setUVSet", OnFaceLevel<SetUVSet>, GameFaceT, GameArray, "face", "set",
                 "Assign new uv coordinates to face. If array is to short, missing values is assumed as zero",
                 "_face setUVSet [0,0, 1,0, 1,1, 1,0];"),
  Records.Binary(GameObjectData, ":=", OnLevels<Assign>, GameObjectData, GameObjectData, "trg", "src",
                 "Copy object to another. Content of trg is replaced by copy of src.",
                 "_b=getActiveObject newLODObject;_b:=_object"),
  Records.Binary(GameObjectData, "mergeObject", OnLevels<MergeObject>, GameObjectData, GameObjectData, "trg", "src",
                 MergeDescription),
  Records.Binary(GameObjectData, "mergeObject", OnLevel<MergeObjectNamed>, GameObjectData, GameArray, "trg",
                 "[src,selName]", MergeNamedDescription),
  Records.Binary(GameArray, "getAnimPoint", OnLevel<GetAnimPoint>, GameObjectData, GameArray, "mesh", "[frame,index]",
                 "Gets vertex in animation frame as array [x,y,z]", "_vertex=_mesh getAnimPoint [1,10];",
                 "[4,1,2] (point 10 in phase 1)"),
  Records.Binary(GameObjectData, "setAnimPoint", OnLevel<SetAnimPoint>, GameObjectData, GameArray, "mesh",
                 "[frame,index,vertex]",
                 "Sets vertex in animation frame. Vertex is array [x,y,z]", "_mesh setAnimPoint [1,10,[2,3,4]];"),
  Records.Binary(GameScalar, "FrameFromTime", OnLevel<FrameFromTime>, GameObjectData, GameScalar, "mesh", "time",
                 "Retruns frame index of nearest time", "_frame = _mesh frameFromTime 0.5",
                 "0 (the index of the phase nearest to the time 0.5)"),
  Records.Binary(GameScalar, "TimeFromFrame", OnLevel<TimeFromFrame>, GameObjectData, GameScalar, "mesh", "frame",
                 "Retusn time of specified frame", "_time = _mesh timeFromFrame 10", "11 (the time of phase 10)"),
  Records.Binary(GameObjectData, "setFrameTime", OnLevel<SetFrameTime>, GameObjectData, GameArray, "mesh",
                 "[frame,time]", "sets time of specified frame", "_mesh setFrameTime [10,0.5];"),
  Records.Binary(GameScalar, "addAnimFrame", OnLevel<AddAnimFrame>, GameObjectData, GameScalar, "mesh", "time",
                 "Creates new animation frame and assign it time. Returns index of created frame. It reindexes frames, "
                 "so update all your variables that contain frame index.",
                 "_newframe=_mesh addAnimFrame 0.5"),
  Records.Binary(GameScalar, "deleteAnimFrame", OnLevel<DeleteAnimFrame>, GameObjectData, GameScalar, "mesh", "frame",
                 "Deletes frame specified by index. Returns new count of animations in mesh. It reindexes frames, so "
                 "update all your variables that contain frame index",
                 "_mesh deleteAnimFrame 5;"),
  Records.Binary(GameObjectData, "setActiveFrame", OnLevel<SetActiveFrame>, GameObjectData, GameScalar, "mesh", "frame",
                 "Sets active frame. Active frame is mapped into vertices in model, so you can use setPoint and "
                 "getPoint to manipulate with vertices in frame. Changes is not reflected in animation untilactive "
                 "frame is changed or saveActiveFrame is called or object is saved. Do not try change active frame "
                 "using setAnimVertex, all changes may be discarded. If you want change active frame, use -1 as frame "
                 "number to unset active frame. But changes made using setPoint after may be discarded",
                 "_mesh setActiveFrame 1;"),
  Records.Binary(GameObjectData, "copyFrame", OnLevel<CopyFrame>, GameObjectData, GameArray, "mesh",
                 "[trgframe,srcframe]",
                 "Copies srcframe frame into trgframe frame.", "_mesh copyFrame [2,1];"),
  Records.Binary(GameScalar, "getPointMass", OnLevel<GetPointMass>, GameObjectData, GameScalar, "mesh", "index",
                 "Gets vertex's mass. Mass is valid only for Gemometry Level", "_mesh getPointMass 10;"),
  Records.Binary(GameObjectData, "setPointMass", OnLevel<SetPointMass>, GameObjectData, GameArray, "mesh",
                 "[index,value]",
                 "Sets vertex's mass. Mass is valid only for Gemometry Level", "_mesh setPointMass [10,1200];"),
  Records.Binary(GameFaceT, "setFaceFlags", OnFaceLevel<SetFaceFlags>, GameFaceT, GameArray, "face",
                 "[index/range,value]",
                 "Sets face flag(s). First argument can be number of flags, or range of flags in form [l,h]. Second "
                 "argument is value. Use predefined constants to set meanful flags",
                 "_face setFaceFlags [[20,23],10];"),
  Records.Binary(GameScalar, "getFaceFlags", OnFaceLevel<GetFaceFlags>, GameFaceT, GameArray, "face", "[range]",
                 "Gets face flags. Argument is range of flags in form [l,h]. Use predefined constants to get meanful "
                 "flags", "_face getFaceFlags [20,23];"),
  Records.Binary(GameScalar, "getFaceFlags", OnFaceLevel<GetFaceFlags>, GameFaceT, GameScalar, "face", "index",
                 "Gets face flag. Argument is flag's index. Use predefined constants to get meanful flags"),
  Records.Binary(GameObjectData, "setPointFlags", OnLevel<SetPointFlags>, GameObjectData, GameArray, "mesh",
                 "[point_index,flag_index/range,value]",
                 "Sets point flag(s). Use predefined constants to get meanful flags"),
  Records.Binary(GameScalar, "getPointFlags", OnLevel<GetPointFlags>, GameObjectData, GameArray, "mesh",
                 "[point_index,flag_index/range]", "Gets point flag(s). Use predefined constants to get meanful flags"),
  Records.Binary(GameString, "getPointFlagsStr", OnLevel<GetPointFlagsStr>, GameObjectData, GameScalar, "mesh", "index",
                 "Gets code-string represents flags of point."),
  Records.Binary(GameString, "getFaceFlagsStr", OnLevel<GetFaceFlagsStr>, GameObjectData, GameScalar, "mesh", "index",
                 "Gets code-string represents flags of face."),
  Records.Binary(GameAny, "callRuntime", OnLevel<CallRuntime>, GameObjectData, GameString, "mesh", "name",
                 "Call a Kv runtime procedure. `name` specified name of procedure"),
  Records.Binary(GameObjectData, "sharpEdges", OnLevel<SharpEdges>, GameObjectData, GameArray, "mesh",
                 "[a,b,a,b,a,b ...]", "Sets edges sharp"),
  Records.Binary(GameObjectData, "smoothEdges", OnLevel<SmoothEdges>, GameObjectData, GameArray, "mesh",
                 "[a,b,a,b,a,b ...]", "Sets edges smooth"),
  Records.Binary(GameScalar, "testSharpEdges", OnLevel<TestSharpEdges>, GameObjectData, GameArray, "mesh",
                 "[a,b,a,b,a,b ...]",
                 "Test edges to sharpness. Result is -1, 0 or 1. Result -1: all edges has been smooth. Result 1 all "
                 "edges has been sharp. Result 0 some edges has been smooth and some edges has been sharp"),
  Records.Binary(GameBool, "exportRTM", OnLevel<ExportRTMFile, GivesFalse>, GameObjectData, GameString, "mesh",
                 "filename",
                 "Exports RTM from animation. Returns true, when success. Function excepted normalized animation and "
                 "properties step and XStep defined"),
  Records.Binary(GameBool, "importRTM", OnLevel<ImportRTMFile, GivesFalse>, GameObjectData, GameString, "mesh",
                 "filename", "Imports RTM to animation. Returns true, when success."),
  Records.Binary(GameObjectData, ":=", 0, OnLevels<Assign>, GameObjectData, GameObjectData, "object", "object",
                 "Copies content of second object to first object", "_copy=getActiveObject newLODObject;_copy:=_object", ""),
  Records.Binary(GameObjectData, "selectionToProxy", OnLevel<SelectionToProxy>, GameObjectData, GameArray, "mesh",
                 "[selection,proxyname,pin]",
                 "Function extracts selection, and replaces it with proxy. Specify name of selection, and proxyname "
                 "without \"proxy:\" word. Pin is vector [x,y,z] and specifies location of new proxy.<p>Note: Object "
                 "is not saved, script may use ownerOf to get owning LODObject, and call save itself</p>",
                 "_newobj=_mesh selectionToProxy [\"Component01\",\"\\data\\hlava\\hlava.q3m\",[0,0,0]]"),
  Records.Binary(GameObjectData, "createProxy", OnLevel<CreateProxy>, GameObjectData, GameArray, "mesh",
                 "[proxyname,pin]", "Function creates new proxy at pin"),
  UVSets.Binary(GameBool, "isUVSet", OnLevel<IsUVSet, GivesFalse>, GameObjectData, GameScalar, "mesh", "UVSet_id",
                "Tests existence of an UVSet. ", "_mesh isUVSet 2",
                "false (the level has the UV set 0 only)"),
  UVSets.Binary(GameBool, "setActiveUVSet", OnLevel<SetActiveUVSet, GivesFalse>, GameObjectData, GameScalar, "mesh",
                "UVSet_id",
                "Activates UVSet. If UVSet not exists, creates new. If you specify -1 as ID, new UVSet is created with "
                "unique ID. Use getActiveUVSet to get thid ID",
                "_mesh setActiveUVSet 1", "true (false on an error)"),
  UVSets.Binary(GameBool, "deleteUVSet", OnLevel<DeleteUVSet, GivesFalse>, GameObjectData, GameScalar, "mesh",
                "UVSet_id", "Deletes specified UVSet", "_mesh setActiveUVSet 1; _mesh setActiveUVSet 0; _mesh deleteUVSet 1",
                "true (false on an error)"),
  UVSets.Binary(GameBool, "changeIdOfActiveUVSet", OnLevel<ChangeIdOfActiveUVSet, GivesFalse>, GameObjectData,
                GameScalar, "mesh", "UVSet_id",
                "Changes ID of active UVSet. If ID already exists in mesh, IDs are exchanged", "_mesh setActiveUVSet 1; _mesh changeIdOfActiveUVSet 3", "true (false on an error)"),
};

// These handlers get the operand and its level but no argument, and the same adapters serve them
// as serve the binary records. The declared result type does not rule out nil: getActiveUVSet is a
// GameScalar command and gives nil when no set is active, just as getPoint does for a missing
// point. Properties returns one flat array, skipping empty slots, so two properties give four
// items and the example halves the count. Its values are texts, because SetProperty stores a
// number in printable form: 0.520 comes back as "0.52". A handler declared in the header becomes a
// script command only through a record in one of the two tables.
const UnaryFunctionRecord UnaryRecords[] = {
  Records.Unary(GameScalar, "countFaces", OnLevel<CountFaces>, GameObjectData, "object", "Counts  faces in object",
                "_nfaces=countFaces _object", "12 (the faces of the level)"),
  Records.Unary(GameScalar, "countPoints", OnLevel<CountPoints>, GameObjectData, "object", "Counts points in object",
                "_npoints=countPoints _object", "16 (the points of the level)"),
  Records.Unary(GameScalar, "countAnimations", OnLevel<CountAnimations>, GameObjectData, "object",
                "Counts animations in object", "_nanims=countAnimations _object", "11 (the animation phases of the level)"),
  Records.Unary(GameArray, "properties", OnLevel<Properties>, GameObjectData, "object",
                "Returns array of properties. Array is organised into pairs, each pair contain property name and its "
                "value. If you want to get count of array, divide the result twice",
                "_numprop=count properties _object /2"),
  Records.Unary(GameArray, "getVertices", OnFaceLevel<GetVertices>, GameFaceT, "face",
                "Returns array of vertices at face.", "{echo str _x} forEach getVertices (_object face 10)"),
  Records.Unary(GameScalar, "addFace", OnLevel<AddFace>, GameObjectData, "object", "Returns index of new face",
                "_nwfc=face addFace _object;"),
  Records.Unary(GameString, "getTexture", OnFaceLevel<GetTexture>, GameFaceT, "face", "Returns current face texture",
                "_texture=getTexture _face;"),
  Records.Unary(GameString, "getMaterial", OnFaceLevel<GetMaterial>, GameFaceT, "face", "Returns current face material",
                "_material=getMaterial _face;"),
  Records.Unary(GameArray, "getUVSet", OnFaceLevel<GetUVSet>, GameFaceT, "face",
                "Returns array of UV coordinates of current stage in order U,V,U,V..etc", "_uvset=getUVSet _face;"),
  Records.Unary(GameObjectData, "deleteAllFrames", OnLevel<DeleteAllFrames>, GameObjectData, "mesh",
                "Deletes all frames in object.", "deleteAllFrames _mesh;"),
  Records.Unary(GameObjectData, "updateActiveFrame", OnLevel<UpdateActiveFrame>, GameObjectData, "mesh",
                "Updates animation. All changes made using setPoint is copied to vertices in active animation.",
                "_mesh setActiveFrame 1;_mesh setPoint [1,[1,2,3]];updateActiveFrame _mesh;"),
  Records.Unary(GameScalar, "getActiveFrame", OnLevel<GetActiveFrame>, GameObjectData, "mesh",
                "Returns index of animation currently mapped to vertices. Returns nil, if no animation is mapped",
                "_mesh setActiveFrame 1;getActiveFrame _mesh", "1"),
  Records.Unary(GameObjectData, "normAnimation", OnLevel<NormAnimation>, GameObjectData, "mesh",
                "Normalizes animation. Animation will start at time 0 and ends at time 1"),
  Records.Unary(GameLODObject, "ownerOf", OnLevel<OwnerOf>, GameObjectData, "mesh",
                "Returns owner LODObject of this object"),
  Records.Unary(GameObjectData, "+", OnLevel<CopyLevel>, GameObjectData, "mesh",
                "Creates copy of object. It constructs copy with new owner"),
  Records.Unary(GameArray, "massCenterOf", OnLevel<MassCenterOf>, GameObjectData, "mesh", "Calculates center of mass"),
  UVSets.Unary(GameArray, "getUVSetList", OnLevel<GetUVSetList>, GameObjectData, "object",
               "Enumerates available UV sets in objects. Result is array of indexes", "_uvset=getUVSetList _obj;", ""),
  UVSets.Unary(GameScalar, "getActiveUVSet", OnLevel<GetActiveUVSet>, GameObjectData, "object",
               "Returns ID of currently active UVSet", "_active=getActiveUVSet _obj;", ""),
};
// clang-format on

const GameTypeType *const Types[] = {&GTypeObjectData, &GTypeFaceT};
} // namespace

// constinit makes the compiler reject any initializer that would need code at startup, so the
// tables are complete before dynamic initialization begins in any translation unit, and code
// running there can read them. For that, whatever a record refers to must be a constant
// expression, as the adapters, the texts and the addresses in Types are. The object stands outside
// the unnamed namespace, and the extern declaration in the header gives it external linkage, which
// a const object would otherwise lack. The designated fields must keep the order in which
// CommandLibrary declares them. Only Records is passed as the builder; the UVSets commands arrive
// through the two tables.
constinit const CommandLibrary ObjectDataLibrary{.name = "ObjectData",
                                                 .records = Records,
                                                 .types = Types,
                                                 .binary = BinaryRecords,
                                                 .unary = UnaryRecords};
