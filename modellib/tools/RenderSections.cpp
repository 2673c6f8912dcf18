// Render sections: the faces grouped by texture, material and flags, in one pass with a
// B-tree lookup per face. Faces whose texture keeps the face order (the order flag)
// form one section per run of consecutive faces, and those sections come first.
//
// Names are ordered by their bytes, not by where their shared texts lie: the texts'
// addresses follow the heap's history, which the string bank's keyed buckets shape, so
// an order by address would differ from one process to the next.
#include "modellib/tools/Checks.hpp"

#include "support/files/Pathname.hpp"

#include <cstring>

namespace KorvaneLib
{

namespace
{

/// Byte order of two shared names. Equal names are one shared text, so the pointers
/// decide equality at once and the bytes only their order.
int CompareName(const char *a, const char *b)
{
  if (a == b) return 0;
  int c = std::strcmp(a ? a : "", b ? b : "");
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

} // namespace

int SectionCompare::operator()(const SectionItem &a, const SectionItem &b) const
{
  if (a.orderFlag != b.orderFlag) return a.orderFlag ? -1 : 1;
  if (a.orderFlag && a.runStart != b.runStart) return a.runStart < b.runStart ? -1 : 1;
  if (int c = CompareName(a.material, b.material)) return c;
  if (int c = CompareName(a.texture, b.texture)) return c;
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
