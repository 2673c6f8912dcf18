// The handlers of the command group "KvScripts::ImportZqTXT": text models read into and
// written from a LODObject, and the program's last import error.
#include "modelscript/ImportZqTXTLibrary.hpp"

#include "El/Evaluator/CoreTypes.hpp"
#include "El/Evaluator/GameState.hpp"
#include "modelscript/ModelValues.hpp"
#include "modeltools/ZqTXT.hpp"

#include <string>

using namespace KorvaneLib;

namespace
{

/// The reason the last importZqTXT failed; empty at start and after a success. One
/// text for the whole program, on the script thread.
std::string LastImportError;

GdLODObject &Value(const GameValue &model)
{
  return *static_cast<GdLODObject *>(model.GetData());
}

GameValue Export(const GameValue &model, const GameValue &file, int mode, const char *command)
{
  Ref<LODObjectRef> ref = Value(model).GetObjectRef();
  RString name = file.GetString();
  RString why;
  if (CZqTXTExport().Export(mode, name.Data(), ref->GetObject(), &why)) return GameValue(true);
  ErrorMessage("%s: cannot write \"%s\": %s", command, name.Data(), why.Data());
  return GameValue(false);
}

} // namespace

namespace ImportZqTXTHandlers
{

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

GameValue ExportSG(GameState *, const GameValue &model, const GameValue &file)
{
  return Export(model, file, CZqTXTExport::ModeSmoothGroups, "exportZqTXT_SG");
}
GameValue ExportNormals(GameState *, const GameValue &model, const GameValue &file)
{
  return Export(model, file, CZqTXTExport::ModeNormals, "exportZqTXT_Normals");
}
GameValue ExportEdges(GameState *, const GameValue &model, const GameValue &file)
{
  return Export(model, file, CZqTXTExport::ModeEdges, "exportZqTXT_Edges");
}

GameValue GetLastZqTXTImportError(GameState *)
{
  return GameValue(RString(LastImportError.c_str()));
}

} // namespace ImportZqTXTHandlers
