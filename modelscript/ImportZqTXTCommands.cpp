// The command group "KvScripts::ImportZqTXT": text models read into and written from a
// LODObject, and the program's last import error.
#include "El/Evaluator/CoreTypes.hpp"
#include "El/Evaluator/GameState.hpp"
#include "modelscript/ModelLibraries.hpp"
#include "modelscript/ModelValues.hpp"
#include "modeltools/ZqTXT.hpp"

#include <iterator>
#include <string>

using namespace KorvaneLib;

namespace
{

const char Category[] = "KvScripts::ImportZqTXT";
constexpr CommandRecordBuilder Records(Category);

/// The reason the last importZqTXT failed; empty at start and after a success. One
/// text for the whole program, on the script thread.
std::string LastImportError;

GdLODObject &Value(const GameValue &model)
{
  return *static_cast<GdLODObject *>(model.GetData());
}

GameValue ImportZqTXT(GameState *, const GameValue &model, const GameValue &file)
{
  Ref<LODObjectRef> ref = Value(model).GetObjectRef();
  LODObject &object = ref->GetObject();
  ObjectData *before[MaxLevels];
  int count = object.NLevels();
  for (int i = 0; i < count; ++i) before[i] = object.Level(i);

  CZqTXTImportDefault reader;
  reader.SetSortFaces(true);
  RString name = file.GetString();
  reader.Import(name.Data(), object);

  // A level the reader took out (the empty level 0) is gone for the values as well.
  for (int i = 0; i < count; ++i)
    if (ref->IndexOf(before[i]) < 0) ref->EndLevel(before[i]);

  if (reader.Failed())
  {
    char text[ZqTXTErrorTextSize];
    reader.GetErrorText(text, sizeof(text));
    LastImportError = text;
    return GameValue(false);
  }
  LastImportError.clear();
  return GameValue(true);
}

GameValue Export(const GameValue &model, const GameValue &file, int mode)
{
  Ref<LODObjectRef> ref = Value(model).GetObjectRef();
  RString name = file.GetString();
  return GameValue(CZqTXTExport().Export(mode, name.Data(), ref->GetObject()));
}

GameValue ExportSG(GameState *, const GameValue &model, const GameValue &file)
{
  return Export(model, file, CZqTXTExport::ModeSmoothGroups);
}
GameValue ExportNormals(GameState *, const GameValue &model, const GameValue &file)
{
  return Export(model, file, CZqTXTExport::ModeNormals);
}
GameValue ExportEdges(GameState *, const GameValue &model, const GameValue &file)
{
  return Export(model, file, CZqTXTExport::ModeEdges);
}

GameValue GetLastZqTXTImportError(GameState *)
{
  return GameValue(RString(LastImportError.c_str()));
}

// clang-format off
const BinaryOperatorRecord BinaryRecords[] = {
  Records.Binary(GameBool, "importZqTXT", ImportZqTXT, GameLODObject, GameString, "q3m", "name",
                 "Loads (imports) ZqTXT file into LODObject. It doesn't change internal name of object.",
                 "q3m=newLODObject;result=q3m importZqTXT \"shape.txt\";",
                 "true, if file has been successfully parsed and imported. false, if there was an error. Use "
                 "getLastZqTXTImportError to get reason of fail."),
  Records.Binary(GameBool, "exportZqTXT_SG", ExportSG, GameLODObject, GameString, "q3m", "name",
                 "Saves (exports) LODObject to ZqTXT file. Sharp edges are exported as smoothgroups. It doesn't change "
                 "internal name of object.",
                 "q3m exportZqTXT<SG> \"shape.txt\";", "true, if file has been successfully exported."),
  Records.Binary(GameBool, "exportZqTXT_Normals", ExportNormals, GameLODObject, GameString, "q3m", "name",
                 "Saves (exports) LODObject to ZqTXT file. Each face also contain normal vectors. It doesn't change "
                 "internal name of object.",
                 "q3m exportZqTXT<SG> \"shape.txt\";", "true, if file has been successfully exported."),
  Records.Binary(GameBool, "exportZqTXT_Edges", ExportEdges, GameLODObject, GameString, "q3m", "name",
                 "Saves (exports) LODObject to ZqTXT file. Sharp edges are exported as list of edges. It doesn't "
                 "change internal name of object.",
                 "q3m exportZqTXT<SG> \"shape.txt\";", "true, if file has been successfully exported."),
};

const NularOperatorRecord NularRecords[] = {
  Records.Nular(GameString, "getLastZqTXTImportError", GetLastZqTXTImportError,
                "Returns error string of last error of importZqTXT."),
};
// clang-format on

} // namespace

void RegisterImportZqTXTLibrary(GameState &state)
{
  state.RegisterBinaryArray(BinaryRecords, int(std::size(BinaryRecords)));
  state.RegisterNularArray(NularRecords, int(std::size(NularRecords)));
}
