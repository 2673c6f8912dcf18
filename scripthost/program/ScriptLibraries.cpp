#include "scripthost/program/ScriptLibraries.hpp"

#include "El/Evaluator/GameState.hpp"
#include "modelscript/ModelLibraries.hpp"
#include "objtool/ObjToolLibrary.hpp"
#include "scripthost/dialogs/DialogLibrary.hpp"
#include "scripthost/matrix/MatrixLibrary.hpp"
#include "scripthost/scc/SourceSafeLibrary.hpp"
#include "scripthost/streams/StreamLibrary.hpp"
#include "scripthost/strings/PreprocLibrary.hpp"
#include "scripthost/strings/StringsLibrary.hpp"

void RegisterScriptLibraries(GameState &state)
{
  // The order of the groups, each added here as it is built:
  //   "KvScriptLib::LODObjects", "KvScriptLib::ObjectData", "KvScriptLib::Selection",
  //   "Matrix", "StringsArrays", "dialogs", "KvScript:IOStream", "KvScripts::ImportZqTXT",
  //   "KvScripts::ImportZqFXT", "SourceSafe", "KvScripts::ObjToolJoinProxy",
  //   "KvScripts::ImportZQAnim", "PreprocCmd", "KvScripts::FBXplugin".
  RegisterLODObjectLibrary(state);
  RegisterObjectDataLibrary(state);
  RegisterSelectionLibrary(state);
  state.RegisterLibrary(MatrixLibrary);
  state.RegisterLibrary(StringsLibrary);
  state.RegisterLibrary(DialogLibrary);
  state.RegisterLibrary(StreamLibrary);
  RegisterImportZqTXTLibrary(state);
  RegisterImportZqFXTLibrary(state);
  state.RegisterLibrary(SourceSafeLibrary);
  RegisterObjToolLibrary(state);
  RegisterImportZQAnimLibrary(state);
  state.RegisterLibrary(PreprocLibrary);
  RegisterFBXPluginLibrary(state);
}
