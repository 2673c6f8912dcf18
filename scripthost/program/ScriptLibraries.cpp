/*
 * Holds the program's command libraries in one fixed table and registers them with an interpreter
 * state, one after the other. The table is visible outside only through the span, so a new library
 * needs its header and a row here, at the position where it is to be registered.
 */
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

namespace
{
// The groups in the order the program registers them.
const CommandLibrary *const Libraries[] = {
  &LODObjectLibrary,
  &ObjectDataLibrary,
  &SelectionLibrary,
  &MatrixLibrary,
  &StringsLibrary,
  &DialogLibrary,
  &StreamLibrary,
  &ImportZqTXTLibrary,
  &ImportZqFXTLibrary,
  &SourceSafeLibrary,
  &ObjToolLibrary,
  &ImportZQAnimLibrary,
  &PreprocLibrary,
  &FBXPluginLibrary,
};
} // namespace

// constinit makes the compiler reject an initialiser that needs run-time work, so the span is
// ready before any dynamic initialisation.
constinit const std::span<const CommandLibrary *const> ScriptLibraries = Libraries;

void RegisterScriptLibraries(GameState &state)
{
  for (const CommandLibrary *library : ScriptLibraries) state.RegisterLibrary(*library);
}
