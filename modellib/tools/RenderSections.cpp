// Render sections: the faces grouped by texture, material and flags, in one pass with a
// B-tree lookup per face. Faces whose texture keeps the face order (the order flag)
// form one section per run of consecutive faces, and those sections come first.
#include "modellib/tools/Checks.hpp"

#include "support/files/Pathname.hpp"

#include <cstring>
#include <functional>

namespace KorvaneLib
{

namespace
{

int ComparePointer(const char *a, const char *b)
{
  std::less<const char *> less;
  return less(a, b) ? -1 : less(b, a) ? 1 : 0;
}

} // namespace

int SectionCompare::operator()(const SectionItem &a, const SectionItem &b) const
{
  if (a.orderFlag != b.orderFlag) return a.orderFlag ? -1 : 1;
  if (a.orderFlag && a.runStart != b.runStart) return a.runStart < b.runStart ? -1 : 1;
  if (int c = ComparePointer(a.material, b.material)) return c;
  if (int c = ComparePointer(a.texture, b.texture)) return c;
  if (a.flags != b.flags) return a.flags < b.flags ? -1 : 1;
  return 0;
}

int TextureOrderFlag(const char *texture)
{
  const char *name = GetFilenameExt(texture ? texture : "");
  size_t l = std::strlen(name);
  if (l >= 8 && std::strncmp(name + l - 7, "_ca", 3) == 0) return 1;
  return l >= 4 && EqualNoCaseAscii(name + l - 4, ".vta") ? 1 : 0;
}

void CountSections(const ObjectData &level, SectionTree &tree)
{
  SectionItem previous;
  for (int f = 0; f < level.NFaces(); ++f)
  {
    const ObjFace &face = level.Face(f);
    SectionItem item;
    item.texture = face.texture.Data();
    item.material = face.material.Data();
    item.orderFlag = uint8_t(TextureOrderFlag(item.texture));
    item.flags = face.flags & ~SectionIgnoredFlags;
    bool sameRun = f > 0 && item.texture == previous.texture && item.material == previous.material &&
                   item.flags == previous.flags;
    item.runStart = sameRun ? previous.runStart : f;
    previous = item;
    if (SectionItem *found = tree.Find(item))
      ++found->count;
    else
    {
      item.count = 1;
      tree.Add(item);
    }
  }
}

int GetSections(const SectionTree &tree, AutoArray<const SectionItem *> &items)
{
  items.Clear();
  BTreeIterator<SectionItem, SectionCompare> it(tree);
  for (const SectionItem *item = it.Next(); item; item = it.Next()) items.Add(item);
  return items.Size();
}

} // namespace KorvaneLib
