// The records of the command group "KvScripts::FBXplugin".

#include "modelscript/FBXPluginLibrary.hpp"

#include "El/Evaluator/CoreTypes.hpp"
#include "modelscript/ModelValues.hpp"

namespace
{
using namespace FBXPluginHandlers;

// Puts the exportFBX and importFBX commands into one constant table that ties each script name to
// its operand types, its handler and its help text. The builder made from the category writes each
// row, and the library object at the end hands the rows over. A call then reaches the handler with
// a LODObject on the left and an array on the right.
const char Category[] = "KvScripts::FBXplugin";
constexpr CommandRecordBuilder Records(Category);
// Shared by both rows because both handlers read the same four elements in this order. In the
// export example they are "box.fbx", the flags text, scale 1.0 and 0 frames per second; a shorter
// array gives false.
const char RightName[] = "[filename, flags, scale, animation FPS]";

// clang-format off
const BinaryOperatorRecord BinaryRecords[] = {
  Records.Binary(GameBool, "exportFBX", ExportFBX, GameLODObject, GameArray, "q3m", RightName,
                 "Exports LODObject as FBX file. Requires Meshport.dll.\n"
                 "Flags is comma separated string with the following:\n"
                 "allLods, currentLod, currentSelection (Default: allLods)\n"
                 "noSkinning, liteSkinning, fullSkinning (Default: noSkinning)\n"
                 "skinSkipOrdinary, noTextures, noSplitObjects, noReconstructNames, noExportEdges, noExportNormals, "
                 "formatASCII, extractKGMATref, noExtractKGMAT",
                 "_q3m = newLODObject;_q3m loadQ3M \"box.q3m\";_q3m exportFBX[\"box.fbx\", \"formatASCII, noSkinning, "
                 "noTextures\", 1.0, 0];",
                 "false (varies: true where Meshport.dll is there and box.q3m loads; false without them, as where this "
                 "reference was made)"),
  Records.Binary(GameBool, "importFBX", ImportFBX, GameLODObject, GameArray, "q3m", RightName,
                 "Loads (imports) FBX file into LODObject. Requires Meshport.dll. Flags is comma separated string "
                 "with the following (By default all properties are imported): noMesh, noTextures, noUVSets, "
                 "noSmoothing, noSkinning, noLODs, noKGMATRefs, noSkeleton, noAnimation, DontCreateObjSel",
                 "_q3m = newLODObject;_q3m importFBX[\"model.FBX\", \"noSmoothing, noAnimation\", 0.01, 0];",
                 "false (varies: true where Meshport.dll is there and model.FBX reads; false without them, as where "
                 "this reference was made)"),
};
// clang-format on
} // namespace

// constinit makes the build fail if this ever needs code at program start. The extern declaration
// in the included header gives the const object external linkage.
constinit const CommandLibrary FBXPluginLibrary{.name = "FBXPlugin", .records = Records, .binary = BinaryRecords};
