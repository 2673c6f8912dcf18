// The command group "KvScripts::FBXplugin": a model exported to and imported from FBX
// files through the outside bridge library, bound the first time a command needs it.
#include "El/Evaluator/CoreTypes.hpp"
#include "El/Evaluator/GameState.hpp"
#include "modelscript/MeshportBridge.hpp"
#include "modelscript/ModelLibraries.hpp"
#include "modelscript/ModelValues.hpp"
#include "support/base/AppFrame.hpp"
#include "support/math/FloatMath.hpp"
#include "support/platform/Files.hpp"

#include <iterator>

using namespace KorvaneLib;

namespace
{

const char Category[] = "KvScripts::FBXplugin";
constexpr CommandRecordBuilder Records(Category);
/// Elements of the right operand: file name, flags, scale, frames per second.
constexpr int BridgeArgumentCount = 4;
const char RightName[] = "[filename, flags, scale, animation FPS]";

/// The bound library, one for the program, used on the script thread only. Once both
/// entries were found it stays loaded until the program ends.
struct MeshportBinding
{
  void *module = nullptr;
  MeshportEntry exportEntry = nullptr;
  MeshportEntry importEntry = nullptr;
} TheBinding;

/// Loads the library and finds both entries unless that was done before. A library
/// without both is unloaded again, so the next command tries once more.
bool BindMeshport()
{
  if (TheBinding.module) return true;
  void *module = Platform::LoadSharedLibrary(MeshportLibraryName);
  if (!module)
  {
    ErrorMessage("Error: Cannot load Meshport.dll");
    return false;
  }
  auto exportEntry = reinterpret_cast<MeshportEntry>(Platform::SharedLibrarySymbol(module, MeshportExportName));
  auto importEntry = reinterpret_cast<MeshportEntry>(Platform::SharedLibrarySymbol(module, MeshportImportName));
  if (!exportEntry || !importEntry)
  {
    ErrorMessage("Error: exportLODobjectToFBX/importFBXtoLODobject export not found in Meshport.dll");
    Platform::FreeSharedLibrary(module);
    return false;
  }
  TheBinding.module = module;
  TheBinding.exportEntry = exportEntry;
  TheBinding.importEntry = importEntry;
  return true;
}

RString TextOf(const GameValue &value)
{
  return value.GetType() == GameString ? value.GetString() : RString();
}

/// Passes [file, flags, scale, fps] with the model to one entry of the library; false
/// when the library is not bound or the array is too short (then without a message).
GameValue CallMeshport(MeshportEntry MeshportBinding::*entry, const GameValue &model, const GameValue &args)
{
  if (!BindMeshport()) return GameValue(false);
  const GameArrayType &items = args.GetArray();
  if (items.Size() < BridgeArgumentCount) return GameValue(false);
  RString file = TextOf(items[0]);
  RString flags = TextOf(items[1]);
  float scale = items[2].GetScalar();
  int framesPerSecond = RoundToIntSaturated(items[3].GetScalar());
  Ref<LODObjectRef> ref = static_cast<GdLODObject *>(model.GetData())->GetObjectRef();
  unsigned char done = (TheBinding.*entry)(&ref->GetObject(), file.Data(), flags.Data(), scale, framesPerSecond);
  return GameValue(done != 0);
}

GameValue ExportFBX(GameState *, const GameValue &model, const GameValue &args)
{
  return CallMeshport(&MeshportBinding::exportEntry, model, args);
}

GameValue ImportFBX(GameState *, const GameValue &model, const GameValue &args)
{
  return CallMeshport(&MeshportBinding::importEntry, model, args);
}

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
                 "true, if file has been successfully exported. false, if there was an error. "),
  Records.Binary(GameBool, "importFBX", ImportFBX, GameLODObject, GameArray, "q3m", RightName,
                 "Loads (imports) FBX file into LODObject. Requires Meshport.dll. Flags is comma separated string "
                 "with the following (By default all properties are imported): noMesh, noTextures, noUVSets, "
                 "noSmoothing, noSkinning, noLODs, noKGMATRefs, noSkeleton, noAnimation, DontCreateObjSel",
                 "_q3m = newLODObject;_q3m importFBX[\"model.FBX\", \"noSmoothing, noAnimation\", 0.01, 0];",
                 "true, if file has been successfully parsed and imported. false, if there was an error."),
};
// clang-format on

} // namespace

void RegisterFBXPluginLibrary(GameState &state)
{
  state.RegisterBinaryArray(BinaryRecords, int(std::size(BinaryRecords)));
}
