// The handlers of the command group "KvScripts::ImportZqFXT": proxy placement lists
// read into a model.
#include "modelscript/ImportZqFXTLibrary.hpp"

#include "El/Evaluator/CoreTypes.hpp"
#include "El/Evaluator/GameState.hpp"
#include "modelscript/ModelValues.hpp"
#include "modeltools/ZqFXT.hpp"

using namespace KorvaneLib;

namespace ImportZqFXTHandlers
{

GameValue ImportZqFXT(GameState *, const GameValue &model, const GameValue &file)
{
  Ref<LODObjectRef> ref = static_cast<GdLODObject *>(model.GetData())->GetObjectRef();
  RString name = file.GetString();
  return GameValue(ReadZqFXTFile(name.Data(), ref->GetObject()));
}

} // namespace ImportZqFXTHandlers
