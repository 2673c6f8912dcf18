// Texture, material and proxy model names of a level, gathered into name sets.
#include "modellib/tools/NameSets.hpp"

#include "modellib/tools/Proxies.hpp"

namespace KorvaneLib
{

void AddToNameSet(NameSet &set, const char *name)
{
  NameSetItem item;
  item.name = RString(name);
  // The comparison looks at the name alone, so an item already there with flag 0 also stops here
  // and stays unlisted.
  if (set.Find(item)) return;
  item.flag = 1;
  set.Add(item);
}

void CollectTextureNames(const ObjectData &level, NameSet &set, int kind)
{
  // Other kinds must leave here, since the choice in the loop takes whatever is not a texture as a
  // material.
  if (kind != NameKindTexture && kind != NameKindMaterial) return;
  for (int f = 0; f < level.NFaces(); ++f)
  {
    const ObjFace &face = level.Face(f);
    AddToNameSet(set, kind == NameKindTexture ? face.texture.Data() : face.material.Data());
  }
}

void CollectProxyNames(const ObjectData &level, NameSet &set)
{
  for (int slot = 0; slot < MaxNamedSelections; ++slot)
  {
    const char *name = level.NamedSelectionName(slot);
    if (!name || !IsProxySelectionName(name)) continue;
    RString model;
    GetProxyModelName(model, name);
    // Proxy selections whose model names differ only in case end up as one item, spelled as in the
    // lowest slot.
    AddToNameSet(set, model);
  }
}

void NameSetToArray(const NameSet &set, AutoArray<RString> &out)
{
  // Tested before Clear, so a reused array still holds its earlier names after an empty set.
  if (set.Count() == 0) return;
  out.Clear();
  BTreeIterator<NameSetItem, CompareNameSetItem> walk(set);
  while (const NameSetItem *item = walk.Next())
    if (item->flag != 0) out.Add(item->name);
}

} // namespace KorvaneLib
