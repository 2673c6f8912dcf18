// The command group "KvScripts::ImportZqFXT": proxy placement lists read into a model.
#include "El/Evaluator/CoreTypes.hpp"
#include "El/Evaluator/GameState.hpp"
#include "modelscript/ModelLibraries.hpp"
#include "modelscript/ModelValues.hpp"
#include "modeltools/ZqFXT.hpp"

#include <iterator>

using namespace KorvaneLib;

namespace
{

const char Category[] = "KvScripts::ImportZqFXT";
constexpr CommandRecordBuilder Records(Category);

GameValue ImportZqFXT(GameState *, const GameValue &model, const GameValue &file)
{
  Ref<LODObjectRef> ref = static_cast<GdLODObject *>(model.GetData())->GetObjectRef();
  RString name = file.GetString();
  return GameValue(ReadZqFXTFile(name.Data(), ref->GetObject()));
}

// clang-format off
const BinaryOperatorRecord BinaryRecords[] = {
  Records.Binary(GameBool, "importZqFXT", ImportZqFXT, GameLODObject, GameString, "q3m", "name",
                 "Loads (imports) ZqFXT file into LODObject. It doesn't change internal name of object.",
                 "q3m=newLODObject;result=q3m importZqFXT \"shape.fxt\";",
                 "true, if file has been successfully parsed and imported. false, if there was an error."),
};
// clang-format on

} // namespace

void RegisterImportZqFXTLibrary(GameState &state)
{
  state.RegisterBinaryArray(BinaryRecords, int(std::size(BinaryRecords)));
}
