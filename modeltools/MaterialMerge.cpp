// The material merge: material files whose texture stages use merged source textures
// are rewritten to name the atlases, saved beside them (or matched with an equal file
// there), and the faces take the new material.
#include "El/ParamFile/ParamClassVisit.hpp"
#include "modellib/FaceT.hpp"
#include "modellib/tools/NameSets.hpp"
#include "modeltools/TexMerge.hpp"
#include "support/files/Pathname.hpp"
#include "support/platform/Files.hpp"

#include <cstring>

namespace KorvaneLib
{

namespace
{

bool IsLetter(char c)
{
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool BeginsWithNoCase(const char *text, const char *prefix)
{
  for (; *prefix; ++text, ++prefix)
  {
    char a = *text >= 'A' && *text <= 'Z' ? char(*text - 'A' + 'a') : *text;
    char b = *prefix >= 'A' && *prefix <= 'Z' ? char(*prefix - 'A' + 'a') : *prefix;
    if (a != b) return false; // also at the end of text
  }
  return true;
}

/// The first characters of a text up to (not including) a place inside it.
RString Head(const char *text, const char *end)
{
  return RString(text, int(end - text));
}

/// The item whose source texture has the stripped base: among the items whose names
/// begin with it (they follow each other in name order), the first whose own stripped
/// base is the same and whose name has more than that base. Items of longer bases that
/// begin with the same text ('tex\rock2_co.vta' for 'tex\rock') are passed over.
const TexMergeItem *ItemOfBase(const TexMergeInfo &info, const RString &strippedBase)
{
  TexMergeItem key;
  key.name = strippedBase;
  BTreeIterator<TexMergeItem, CompareByName<TexMergeItem>> walk(info.Items());
  walk.Begin(key);
  while (const TexMergeItem *item = walk.Next())
  {
    if (!BeginsWithNoCase(item->name, strippedBase)) break;
    RString base, suffix;
    SplitTextureName(item->name, base, suffix);
    if (CompareNoCaseAscii(base, strippedBase) != 0) continue;
    if (item->name.GetLength() == base.GetLength()) continue;
    return item;
  }
  return nullptr;
}

/// The atlas texture for a stage texture of the suffix: the atlas without its extension
/// and without a two-letter type suffix ("_co"), then the suffix and the extension.
RString AtlasTexture(const RString &atlas, const RString &suffix)
{
  const char *extension = GetFileExtension(atlas);
  const char *end = extension;
  if (end - atlas.Data() > 3 && end[-3] == '_') end -= 3;
  return Head(atlas, end) + suffix + extension;
}

/// The first known material equal to the file; empty when none is.
RString KnownEqual(TexMergeInfo &info, const ParamFile &file)
{
  BTreeIterator<NamedOwnedPtr, CompareByName<NamedOwnedPtr>> walk(info.KnownMaterials());
  while (const NamedOwnedPtr *known = walk.Next())
    if (MaterialsEqual(*known->file, file)) return known->name;
  return RString();
}

/// A level's converted material: its former name (the key), its new name and the
/// converted file, which the map's owner deletes.
struct MaterialMapItem
{
  RString name;
  RString newName;
  ParamFile *file = nullptr;
};
using MaterialMap = BTree<MaterialMapItem, CompareByName<MaterialMapItem>>;

} // namespace

void SplitTextureName(const char *name, RString &strippedBase, RString &suffix)
{
  if (!name) name = "";
  const char *baseEnd = GetFileExtension(name);
  const char *letters = baseEnd;
  while (letters > name && IsLetter(letters[-1])) --letters;
  const char *stripped = baseEnd;
  if (letters < baseEnd && letters > name && letters[-1] == '_') stripped = letters - 1;
  strippedBase = Head(name, stripped);
  suffix = Head(stripped, baseEnd);
}

int ConvertMaterialFile(ParamFile &file, const TexMergeInfo &info, const char *root, const char *material,
                        RString &newName)
{
  int parsed = file.Parse(RString(root, material));
  if (parsed != 0) return parsed;
  bool converted = false;
  RString folder;
  ForEachEntryInherited(file, [&](const ParamEntryRef &entry) {
    ParamClass *stage = entry->AsClass();
    if (!stage || !BeginsWithNoCase(stage->GetName(), "Stage")) return false;
    ParamEntryRef texture = stage->FindEntry("texture");
    if (!texture || !texture->IsTextValue()) return false;
    RString name = texture->GetStringValue();
    if (name.IsEmpty() || name[0] == '#') return false;
    RString base, suffix;
    SplitTextureName(name, base, suffix);
    const TexMergeItem *item = ItemOfBase(info, base);
    if (!item) return false;
    texture->SetString(AtlasTexture(item->atlas, suffix));
    converted = true;
    folder = Head(item->atlas, GetFilenameExt(item->atlas));
    return false;
  });
  if (!converted) return MaterialNotConverted;
  newName = folder + "Me_" + GetFilenameExt(material);
  return MaterialConverted;
}

RString FindEquivalentMaterial(TexMergeInfo &info, const ParamFile &file, const char *root, const char *proposed)
{
  RString found = KnownEqual(info, file);
  if (!found.IsEmpty()) return found;
  const RString path(root, proposed);
  const RString folder = Head(path, GetFilenameExt(path));
  const int rootLength = int(std::strlen(root));
  bool added = false;
  Platform::FolderSearch search(folder + "*");
  while (search.Next())
  {
    if (search.IsFolder()) continue;
    RString filePath = folder + search.Name();
    if (filePath.GetLength() <= rootLength) continue;
    RString relative(filePath.Data() + rootLength);
    NamedOwnedPtr key;
    key.name = relative;
    if (info.KnownMaterials().Find(key)) continue;
    ParamFile *parsed = new ParamFile;
    if (parsed->Parse(filePath) != 0)
    {
      delete parsed;
      continue;
    }
    info.AddKnownMaterial(relative, parsed);
    added = true;
  }
  return added ? KnownEqual(info, file) : RString();
}

RString FirstFreeMaterialName(const char *root, const char *proposed)
{
  if (!Platform::PathExists(RString(root, proposed))) return RString(proposed);
  const char *extension = GetFileExtension(proposed);
  const RString base = Head(proposed, extension);
  for (int i = 0;; ++i)
  {
    char number[16];
    NumText::Format(number, sizeof(number), "_%d", i);
    RString name = base + number + extension;
    if (!Platform::PathExists(RString(root, name))) return name;
  }
}

bool MergeMaterials(ObjectData &level, TexMergeInfo &info, const char *root)
{
  NameSet names;
  CollectTextureNames(level, names, NameKindMaterial);
  MaterialMap map(BTreeDefaultDegree);
  BTreeIterator<NameSetItem, CompareNameSetItem> walk(names);
  while (const NameSetItem *material = walk.Next())
  {
    if (material->flag == 0 || material->name.IsEmpty()) continue;
    ParamFile *converted = new ParamFile;
    RString proposed;
    if (ConvertMaterialFile(*converted, info, root, material->name, proposed) != MaterialConverted)
    {
      delete converted;
      continue;
    }
    RString newName = FindEquivalentMaterial(info, *converted, root, proposed);
    if (newName.IsEmpty())
    {
      newName = FirstFreeMaterialName(root, proposed);
      RString path(root, newName);
      // Faces never name a material that is not there.
      RString why;
      if (converted->Save(path, &why) != 0)
      {
        ErrorMessage("Cannot write the material %s: %s; the faces keep %s", path.Data(), why.Data(),
                     material->name.Data());
        delete converted;
        continue;
      }
    }
    MaterialMapItem item;
    item.name = material->name;
    item.newName = newName;
    item.file = converted;
    if (!map.Add(item)) delete converted;
  }
  bool changed = false;
  for (int i = 0; i < level.NFaces(); ++i)
  {
    FaceT face(level, i);
    MaterialMapItem key;
    key.name = face.GetMaterial();
    const MaterialMapItem *found = map.Find(key);
    if (!found) continue;
    face.SetMaterial(found->newName);
    changed = true;
  }
  BTreeIterator<MaterialMapItem, CompareByName<MaterialMapItem>> owned(map);
  while (const MaterialMapItem *item = owned.Next()) delete item->file;
  return changed;
}

bool MergeMaterialsAllLevels(LODObject &model, TexMergeInfo &info, const char *root)
{
  bool changed = false;
  for (int i = 0; i < model.NLevels(); ++i)
    if (MergeMaterials(*model.Level(i), info, root)) changed = true;
  return changed;
}

} // namespace KorvaneLib
