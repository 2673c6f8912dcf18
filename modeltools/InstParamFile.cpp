// Writing an instance parameter file from the proxies of a level.
#include "El/ParamFile/ParamFile.hpp"
#include "modellib/FaceT.hpp"
#include "modellib/tools/Proxies.hpp"
#include "modeltools/InstanceEntries.hpp"
#include "modeltools/InstanceParams.hpp"
#include "modeltools/ProxyMerge.hpp"
#include "modeltools/ProxyModels.hpp"
#include "support/base/AppFrame.hpp"

namespace KorvaneLib
{

namespace
{

/// The renames of the model placed by the proxy: its level 2000 against the reference.
void FindRenames(ObjectData &level, NamedSelection *proxy, const ObjectData &reference, const char *root,
                 AutoArray<TextureMaterialPair> &from, AutoArray<TextureMaterialPair> &to)
{
  // Builds the model for this one proxy in a temporary object. If it has no level of exactly
  // InstanceTextureLevel, both lists stay empty and no renames are written.
  LODObject placed(0);
  Matrix4P unused;
  createLODObject(level, placed, &proxy, 1, unused, root, false, false);
  const int textured = placed.FindLevelExact(InstanceTextureLevel);
  if (textured >= 0) materialChanges(*placed.Level(textured), from, to, reference);
}

// from and to run in parallel: entry m of one belongs to entry m of the other, so they must have
// equal length. The "materialChange" array lists the names of the classes that follow it, Mat0,
// Mat1 and so on.
void WriteRenames(ParamClass &instance, const AutoArray<TextureMaterialPair> &from,
                  const AutoArray<TextureMaterialPair> &to)
{
  ParamEntryRef changes = instance.AddArray("materialChange");
  for (int m = 0; m < from.Size(); ++m)
  {
    RString name = NumberedName("Mat", m);
    changes->AppendString(name.Data());
    ParamClassRef change = instance.AddClass(name.Data());
    change->AddStringValue("from_texture", from[m].texture.Data());
    change->AddStringValue("from_kgmat", from[m].material.Data());
    change->AddStringValue("to_texture", to[m].texture.Data());
    change->AddStringValue("to_kgmat", to[m].material.Data());
    change->AddIntValue("u_shift", 0);
    change->AddIntValue("v_shift", 0);
  }
}

} // namespace

bool instParamFile(const char *output, const ObjectData &reference, ObjectData &level,
                   NamedSelection *const *proxies, int count, const char *root)
{
  ParamFile file;
  ParamClassRef instances = file.AddClass("XRefInstancies");
  ParamEntryRef names = instances->AddArray("names");
  for (int i = 0; i < count; ++i)
  {
    NamedSelection *proxy = proxies[i];
    AutoArray<TextureMaterialPair> from, to;
    FindRenames(level, proxy, reference, root, from, to);
    RString name = NumberedName("Inst", i);
    // The name and its class are written before the face is looked up, so the number in "Inst"
    // stays equal to the proxy's index. A proxy without a face leaves its class empty.
    names->AppendString(name.Data());
    ParamClassRef instance = instances->AddClass(name.Data());
    const int face = proxy ? FindProxyFace(level, proxy->Name().Data()) : -1;
    if (face < 0) continue;
    WriteInstanceTransform(*instance, GetProxyTransform(FaceT(level, face)));
    Pathname model = ProxyModelPath(proxy->Name().Data(), root);
    // The path is stored relative to the root, and BuildPartModel joins it to its own root again
    // through ModelPathUnderRoot.
    instance->AddStringValue("model", PathBelowRoot(model.GetFullPath(), root).Data());
    WriteRenames(*instance, from, to);
  }
  RString why;
  // Everything up to here is built in memory; a non-zero result from Save means failure, which is
  // reported with its reason and returned as false.
  if (file.Save(output, &why) != 0)
  {
    ErrorMessage("instParamFile: cannot write \"%s\": %s", output, why.Data());
    return false;
  }
  return true;
}

} // namespace KorvaneLib
