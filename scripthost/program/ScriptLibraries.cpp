#include "scripthost/program/ScriptLibraries.hpp"

#include "El/Evaluator/GameState.hpp"
#include "modelscript/FBXPluginLibrary.hpp"
#include "modelscript/ImportZQAnimLibrary.hpp"
#include "modelscript/ImportZqFXTLibrary.hpp"
#include "modelscript/ImportZqTXTLibrary.hpp"
#include "modelscript/LODObjectLibrary.hpp"
#include "modelscript/ObjectDataLibrary.hpp"
#include "modelscript/SelectionLibrary.hpp"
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
  state.RegisterLibrary(LODObjectLibrary);
  state.RegisterLibrary(ObjectDataLibrary);
  state.RegisterLibrary(SelectionLibrary);
  state.RegisterLibrary(MatrixLibrary);
  state.RegisterLibrary(StringsLibrary);
  state.RegisterLibrary(DialogLibrary);
  state.RegisterLibrary(StreamLibrary);
  state.RegisterLibrary(ImportZqTXTLibrary);
  state.RegisterLibrary(ImportZqFXTLibrary);
  state.RegisterLibrary(SourceSafeLibrary);
  state.RegisterLibrary(ObjToolLibrary);
  state.RegisterLibrary(ImportZQAnimLibrary);
  state.RegisterLibrary(PreprocLibrary);
  state.RegisterLibrary(FBXPluginLibrary);
}
