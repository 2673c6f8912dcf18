// Loading a texture-merge definition: the atlases and the transform of every item.
#include "modeltools/TexMerge.hpp"

#include "El/ParamFile/ParamClassVisit.hpp"
#include "support/math/FloatMath.hpp"

#include <cstdint>

namespace KorvaneLib
{

namespace
{

constexpr int Malformed = 3;

/// 2 to the power n by repeated squaring; a negative power gives the reciprocal.
float PowerOfTwo(int n)
{
  float result = 1.0f, factor = 2.0f;
  // the magnitude of INT_MIN does not fit an int: take it in unsigned arithmetic
  for (uint32_t e = n < 0 ? 0u - uint32_t(n) : uint32_t(n); e; e >>= 1)
  {
    if (e & 1) result *= factor;
    factor *= factor;
  }
  return n < 0 ? 1.0f / result : result;
}

/// An integer entry seen by the class (with its bases); false when it is missing or of
/// another kind.
bool IntEntry(const ParamClass &cls, const char *name, int &value)
{
  ParamEntryRef entry = cls.FindEntry(name);
  if (!entry || !entry->IsIntValue()) return false;
  value = entry->GetIntValue();
  return true;
}

int IntOrZero(const ParamEntry &item, const char *name)
{
  int value = 0;
  const ParamClass *cls = const_cast<ParamEntry &>(item).AsClass();
  if (cls && IntEntry(*cls, name, value)) return value;
  return 0;
}

/// The item of one entry of an atlas's "Items": values that are missing or of another
/// kind count as 0 (the name as empty).
TexMergeItem ReadItem(const ParamEntry &entry, int width, int height, const RString &atlas)
{
  TexMergeItem item;
  const ParamClass *cls = const_cast<ParamEntry &>(entry).AsClass();
  if (cls)
  {
    ParamEntryRef name = cls->FindEntry("name");
    if (name && name->IsTextValue()) item.name = name->GetStringValue();
  }
  item.atlas = atlas;
  const int x = IntOrZero(entry, "x"), y = IntOrZero(entry, "y");
  const int w = IntOrZero(entry, "w"), h = IntOrZero(entry, "h");
  const int scale = IntOrZero(entry, "scale"), angle = IntOrZero(entry, "angle");
  const float f = PowerOfTwo(scale);
  // The placed size in whole pixels; sums with it are taken in 64 bits, exact as floats
  // wherever a texture can be.
  const int64_t ws = RoundToIntSaturated(float(w) * f), hs = RoundToIntSaturated(float(h) * f);
  const float invW = 1.0f / float(width), invH = 1.0f / float(height);
  const float X = float(x) * invW, Y = float(y) * invH;
  float a = 0, b = 0, c = X, d = 0, e = 0, g = Y;
  switch (angle)
  {
  case 0:
    a = float(ws) * invW;
    e = float(hs) * invH;
    break;
  case 1:
    b = float(hs) * invW;
    d = -float(ws) * invH;
    g = float(int64_t(y) + ws - 1) * invH;
    break;
  case 2:
    a = -float(ws) * invW;
    c = float(int64_t(x) + ws - 1) * invW;
    e = -float(hs) * invH;
    g = float(int64_t(y) + hs - 1) * invH;
    break;
  case 3:
    b = -float(hs) * invW;
    c = float(int64_t(x) + hs - 1) * invW;
    d = float(ws) * invH;
    break;
  default:
    break;
  }
  item.transform = Matrix3P(Vector3P(a, d, 0), Vector3P(b, e, 0), Vector3P(c, g, 0));
  return item;
}

} // namespace

void TexMergeItem::Map(float u, float v, float &outU, float &outV) const
{
  const Matrix3P &m = transform;
  outU = m.Get(0, 0) * u + m.Get(0, 1) * v + m.Get(0, 2);
  outV = m.Get(1, 0) * u + m.Get(1, 1) * v + m.Get(1, 2);
}

TexMergeInfo::~TexMergeInfo()
{
  BTreeIterator<NamedOwnedPtr, CompareByName<NamedOwnedPtr>> walk(_materials);
  while (NamedOwnedPtr *known = walk.Next()) delete known->file;
}

int TexMergeInfo::Load(const char *fileName)
{
  int parsed = Parse(fileName);
  if (parsed != 0) return parsed;
  ParamEntryRef root = FindEntryNoInheritance("InfTexMerge");
  if (!root || !root->IsClass()) return Malformed;
  int result = Malformed;
  ForEachEntryInherited(*root->AsClass(), [&](const ParamEntryRef &entry) {
    ParamClass *atlas = entry->AsClass();
    if (!atlas) return false;
    int width = 0, height = 0;
    ParamEntryRef file = atlas->FindEntry("file");
    ParamEntryRef items = atlas->FindEntry("Items");
    // A size of 0 or below would give every item infinite coordinates.
    if (!IntEntry(*atlas, "w", width) || !IntEntry(*atlas, "h", height) || width <= 0 || height <= 0 || !file ||
        !file->IsTextValue() || !items || !items->IsClass())
    {
      result = Malformed;
      return true;
    }
    RString atlasFile = file->GetStringValue();
    ForEachEntryInherited(*items->AsClass(), [&](const ParamEntryRef &itemEntry) {
      _items.Add(ReadItem(*itemEntry, width, height, atlasFile));
      return false;
    });
    result = 0;
    return false;
  });
  return result;
}

const TexMergeItem *TexMergeInfo::FindItem(const char *name) const
{
  TexMergeItem key;
  key.name = RString(name);
  return _items.Find(key);
}

void TexMergeInfo::AddKnownMaterial(const RString &name, ParamFile *file)
{
  NamedOwnedPtr item;
  item.name = name;
  item.file = file;
  if (!_materials.Add(item)) delete file;
}

} // namespace KorvaneLib
