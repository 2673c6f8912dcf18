// The handlers of the command group "KvScripts::FBXplugin": a model exported to and
// imported from FBX files through the outside bridge library, bound the first time a
// command needs it.
#include "modelscript/FBXPluginLibrary.hpp"

#include "El/Evaluator/CoreTypes.hpp"
#include "El/Evaluator/GameState.hpp"
#include "modelscript/MeshportBridge.hpp"
#include "modelscript/ModelValues.hpp"
#include "support/base/AppFrame.hpp"
#include "support/math/FloatMath.hpp"
#include "support/platform/Files.hpp"

using namespace KorvaneLib;

namespace
{

/// Elements of the right operand: file name, flags, scale, frames per second.
constexpr int BridgeArgumentCount = 4;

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

} // namespace

namespace FBXPluginHandlers
{

GameValue ExportFBX(GameState *, const GameValue &model, const GameValue &args)
{
  return CallMeshport(&MeshportBinding::exportEntry, model, args);
}

GameValue ImportFBX(GameState *, const GameValue &model, const GameValue &args)
{
  return CallMeshport(&MeshportBinding::importEntry, model, args);
}

} // namespace FBXPluginHandlers
