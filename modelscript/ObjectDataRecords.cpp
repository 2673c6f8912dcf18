// The records of the command group "KvScriptLib::ObjectData", in registration order.
// The records of the named properties, masses, UV sets, animation frames, RTM files and
// runtime routines take the places marked below. Every binary record has priority 4;
// ":=" binds at 0 all the same, fixed by the LODObject group's first record.

#include "modelscript/ObjectDataLibrary.hpp"

#include "El/Evaluator/CoreTypes.hpp"
#include "El/Evaluator/GameState.hpp"
#include "modelscript/ModelValues.hpp"

#include <iterator>

namespace
{
using namespace ObjectDataHandlers;

const char Category[] = "KvScriptLib::ObjectData";
constexpr int Priority = 4;

BinaryOperatorRecord Binary(const GameType &ret, const char *name, BinaryFunction function, const GameType &left,
                            const GameType &right, const char *leftName, const char *rightName,
                            const char *description, const char *example = "", const char *exampleResult = "",
                            int priority = Priority)
{
  return BinaryOperatorRecord(ret, name, priority, function, left, right, leftName, rightName, description, example,
                              exampleResult, "", "", Category);
}

UnaryFunctionRecord Unary(const GameType &ret, const char *name, UnaryFunction function, const GameType &arg,
                          const char *argName, const char *description, const char *example = "",
                          const char *exampleResult = "")
{
  return UnaryFunctionRecord(ret, name, function, arg, argName, description, example, exampleResult, "", "",
                             Category);
}

const char MergeDescription[] =
  "Merges one object (src) into another (trg). Works same way as File->Merge in Korvane menu.";
const char MergeNamedDescription[] =
  "Merges one object (src) into another (trg). You can specify selection name(selName), that will contain new "
  "object.Works same way as File->Merge in Korvane menu.";

// clang-format off
const BinaryOperatorRecord BinaryRecords[] = {
  // setProperty, getProperty
  Binary(GameBool, "setPoint", SetPoint, GameObjectData, GameArray, "object", "[index,vector]",
         "Sets point in object. ", "_mesh setPoint [_index,[_x,_y,_z]];", "true, if success"),
  Binary(GameArray, "getPoint", GetPoint, GameObjectData, GameScalar, "object", "index",
         "Gets point in object. ", "_vector=_mesh getPoint _index;", "vector or NIL if error"),
  Binary(GameScalar, "addPoint", AddPoint, GameObjectData, GameArray, "object", "vector",
         "Creates new points and returns its index.", "_mesh addPoint [0,0,0]"),
  Binary(GameAny, "forEachPoint", ForEachPoint, GameObjectData, GameArray, "object", "[condition,operation,back]",
         "Call 'operation' for each point in object. 'condition' string that is evaluated for each point. If "
         "'condition' returns true, 'operation' is evaluated. 'back' is optional (default false). If true, "
         "enumeration is processed from end to begin",
         "_mesh forEachPoint [\"_this isPointSelected _x\",\"_vector=_this getPoint _x;_this setPoint "
         "[_x,[_vector @ 0,_vector @ 1, _vector @ 2+0.5]]\"];nil"),
  Binary(GameAny, "forEachFace", ForEachFace, GameObjectData, GameArray, "object", "[condition,operation,back]",
         "Call 'operation' for each face in object. 'condition' string that is evaluated for each face. If "
         "'condition' returns true, 'operation' is evaluated. 'back' is optional (default false). If true, "
         "enumeration is processed from end to begin",
         "same kind as forEachPoint"),
  Binary(GameFaceT, "face", Face, GameObjectData, GameScalar, "object", "index",
         "Returns face indexed by index.", "_object face 10 setTexture \"example.vta\";"),
  Binary(GameFaceT, "setVertices", SetVertices, GameFaceT, GameArray, "face", "array",
         "Sets new vertices to face. Array contains new vertices.", "_object face 10 setVertices [1,8,15,11]",
         "true if operation succesed"),
  Binary(GameFaceT, "setTexture", SetTexture, GameFaceT, GameString, "face", "file",
         "Sets texture to the face.", "_face setTexture \"example.vta\""),
  Binary(GameFaceT, "setMaterial", SetMaterial, GameFaceT, GameString, "face", "file",
         "Sets material to the face.", "_face setMaterial \"example.kgmat\""),
  Binary(GameFaceT, "setUVSet", SetUVSet, GameFaceT, GameArray, "face", "set",
         "Assign new uv coordinates to face. If array is to short, missing values is assumed as zero",
         "_face setUVSet [0,0, 1,0, 1,1, 1,0];"),
  Binary(GameObjectData, ":=", Assign, GameObjectData, GameObjectData, "trg", "src",
         "Copy object to another. Content of trg is replaced by copy of src.",
         "_b=getActiveObject newLODObject;_b:=_a; //_b is copy of _a"),
  Binary(GameObjectData, "mergeObject", MergeObject, GameObjectData, GameObjectData, "trg", "src",
         MergeDescription),
  Binary(GameObjectData, "mergeObject", MergeObjectNamed, GameObjectData, GameArray, "trg", "[src,selName]",
         MergeNamedDescription),
  // getAnimPoint, setAnimPoint, FrameFromTime, TimeFromFrame, setFrameTime, addAnimFrame,
  // deleteAnimFrame, setActiveFrame, copyFrame, getPointMass, setPointMass
  Binary(GameFaceT, "setFaceFlags", SetFaceFlags, GameFaceT, GameArray, "face", "[index/range,value]",
         "Sets face flag(s). First argument can be number of flags, or range of flags in form [l,h]. Second "
         "argument is value. Use predefined constants to set meanful flags",
         "_face setFaceFlags [FLAG_FACE_USERVALUE,10];"),
  Binary(GameScalar, "getFaceFlags", GetFaceFlags, GameFaceT, GameArray, "face", "[range]",
         "Gets face flags. Argument is range of flags in form [l,h]. Use predefined constants to get meanful flags",
         "_face getFaceFlags FLAG_FACE_USERVALUE;"),
  Binary(GameScalar, "getFaceFlags", GetFaceFlags, GameFaceT, GameScalar, "face", "index",
         "Gets face flag. Argument is flag's index. Use predefined constants to get meanful flags"),
  Binary(GameObjectData, "setPointFlags", SetPointFlags, GameObjectData, GameArray, "mesh",
         "[point_index,flag_index/range,value]", "Sets point flag(s). Use predefined constants to get meanful flags"),
  Binary(GameScalar, "getPointFlags", GetPointFlags, GameObjectData, GameArray, "mesh",
         "[point_index,flag_index/range]", "Gets point flag(s). Use predefined constants to get meanful flags"),
  Binary(GameString, "getPointFlagsStr", GetPointFlagsStr, GameObjectData, GameScalar, "mesh", "index",
         "Gets code-string represents flags of point."),
  Binary(GameString, "getFaceFlagsStr", GetFaceFlagsStr, GameObjectData, GameScalar, "mesh", "index",
         "Gets code-string represents flags of face."),
  // callRuntime
  Binary(GameObjectData, "sharpEdges", SharpEdges, GameObjectData, GameArray, "mesh", "[a,b,a,b,a,b ...]",
         "Sets edges sharp"),
  Binary(GameObjectData, "smoothEdges", SmoothEdges, GameObjectData, GameArray, "mesh", "[a,b,a,b,a,b ...]",
         "Sets edges smooth"),
  Binary(GameScalar, "testSharpEdges", TestSharpEdges, GameObjectData, GameArray, "mesh", "[a,b,a,b,a,b ...]",
         "Test edges to sharpness. Result is -1, 0 or 1. Result -1: all edges has been smooth. Result 1 all edges "
         "has been sharp. Result 0 some edges has been smooth and some edges has been sharp"),
  // exportRTM, importRTM
  Binary(GameObjectData, ":=", Assign, GameObjectData, GameObjectData, "object", "object",
         "Copies content of second object to first object", "this:=_object", "", 0),
  Binary(GameObjectData, "selectionToProxy", SelectionToProxy, GameObjectData, GameArray, "mesh",
         "[selection,proxyname,pin]",
         "Function extracts selection, and replaces it with proxy. Specify name of selection, and proxyname without "
         "\"proxy:\" word. Pin is vector [x,y,z] and specifies location of new proxy.<p>Note: Object is not saved, "
         "script may use ownerOf to get owning LODObject, and call save itself</p>",
         "_newobj=_mesh selectionToProxy [\"hlava\",\"\\data\\hlava\\hlava.q3m\",[0,0,0]]"),
  Binary(GameObjectData, "createProxy", CreateProxy, GameObjectData, GameArray, "mesh", "[proxyname,pin]",
         "Function creates new proxy at pin"),
  // isUVSet, setActiveUVSet, deleteUVSet, changeIdOfActiveUVSet
};

const UnaryFunctionRecord UnaryRecords[] = {
  Unary(GameScalar, "countFaces", CountFaces, GameObjectData, "object", "Counts  faces in object",
        "_nfaces=countFaces _object", "count of faces in object"),
  Unary(GameScalar, "countPoints", CountPoints, GameObjectData, "object", "Counts points in object",
        "_npoints=countPoints _object", "count of points in objects"),
  // countAnimations, properties
  Unary(GameArray, "getVertices", GetVertices, GameFaceT, "face", "Returns array of vertices at face.",
        "{..code _x...} forEach getVertices (_object face 10) "),
  Unary(GameScalar, "addFace", AddFace, GameObjectData, "object", "Returns index of new face",
        "_nwfc=face addFace _object;"),
  Unary(GameString, "getTexture", GetTexture, GameFaceT, "face", "Returns current face texture",
        "_texture=getTexture _face;"),
  Unary(GameString, "getMaterial", GetMaterial, GameFaceT, "face", "Returns current face material",
        "_material=getMaterial _face;"),
  Unary(GameArray, "getUVSet", GetUVSet, GameFaceT, "face",
        "Returns array of UV coordinates of current stage in order U,V,U,V..etc", "_uvset=getUVSet _face;"),
  // deleteAllFrames, updateActiveFrame, getActiveFrame, normAnimation
  Unary(GameLODObject, "ownerOf", OwnerOf, GameObjectData, "mesh", "Returns owner LODObject of this object"),
  Unary(GameObjectData, "+", CopyLevel, GameObjectData, "mesh",
        "Creates copy of object. It constructs copy with new owner"),
  // massCenterOf, getUVSetList, getActiveUVSet
};
// clang-format on
} // namespace

const BinaryOperatorRecord *const ObjectDataBinaryCommands = BinaryRecords;
const int ObjectDataBinaryCommandCount = int(std::size(BinaryRecords));
const UnaryFunctionRecord *const ObjectDataUnaryCommands = UnaryRecords;
const int ObjectDataUnaryCommandCount = int(std::size(UnaryRecords));

void RegisterObjectDataLibrary(GameState &state)
{
  state.RegisterType(&GTypeObjectData);
  state.RegisterType(&GTypeFaceT);
  state.RegisterBinaryArray(ObjectDataBinaryCommands, ObjectDataBinaryCommandCount);
  state.RegisterUnaryArray(ObjectDataUnaryCommands, ObjectDataUnaryCommandCount);
}
