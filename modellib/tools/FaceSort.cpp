// The face sort by texture name of the text-model import. The name order mixes two
// rules (whole names for short names, name endings first for longer ones) and so is
// not a strict order over every set of names: a merge sort, which stays within its
// arrays whatever the comparison answers, applies it.
#include "modellib/TotalOrder.hpp"
#include "modellib/tools/Checks.hpp"

#include <cstring>
#include <vector>

namespace KorvaneLib
{

namespace
{

int CompareTextures(const char *a, const char *b)
{
  size_t la = std::strlen(a), lb = std::strlen(b);
  if (la < 7 || lb < 7) return CompareNoCaseAscii(a, b);
  if (int c = CompareNoCaseAscii(a + la - 6, b + lb - 6)) return -c;
  return CompareNoCaseAscii(a, b);
}

// Bottom-up merge sort of the indices; equal keys keep their order.
template <class Less>
void MergeSort(std::vector<int> &v, Less less)
{
  std::vector<int> tmp(v.size());
  for (size_t width = 1; width < v.size(); width *= 2)
  {
    for (size_t lo = 0; lo < v.size(); lo += 2 * width)
    {
      size_t mid = std::min(lo + width, v.size()), hi = std::min(lo + 2 * width, v.size());
      size_t i = lo, j = mid, k = lo;
      while (i < mid && j < hi) tmp[k++] = less(v[j], v[i]) ? v[j++] : v[i++];
      while (i < mid) tmp[k++] = v[i++];
      while (j < hi) tmp[k++] = v[j++];
    }
    v.swap(tmp);
  }
}

} // namespace

void SortFacesByTexture(ObjectData &level)
{
  const int nf = level.NFaces();
  std::vector<int> order(static_cast<size_t>(nf));
  std::vector<const char *> names(static_cast<size_t>(nf));
  for (int i = 0; i < nf; ++i)
  {
    order[size_t(i)] = i;
    names[size_t(i)] = level.Face(i).texture.Data();
  }
  // Interned names of one text share their characters: the same pointer is the same name.
  MergeSort(order, [&](int a, int b) {
    const char *ta = names[size_t(a)], *tb = names[size_t(b)];
    return ta != tb && CompareTextures(ta, tb) < 0;
  });
  bool moved = false;
  for (int pos = 0; pos < nf && !moved; ++pos) moved = order[size_t(pos)] != pos;
  if (moved)
  {
    AutoArray<ObjFace> faces(level.Faces());
    for (int pos = 0; pos < nf; ++pos) level.Face(pos) = faces[order[size_t(pos)]];
  }
  for (int s = 0; s < level.NUVSets(); ++s)
  {
    ObjUVSet *set = level.GetUVSetAt(s);
    set->Resize();
    if (!moved) continue;
    AutoArray<UVPair> coords(set->Coords());
    for (int pos = 0; pos < nf; ++pos)
      for (int j = 0; j < MaxFaceVertices; ++j) set->Coords()[4 * pos + j] = coords[4 * order[size_t(pos)] + j];
  }
  AutoArray<int> map;
  if (moved)
  {
    map.Resize(nf);
    for (int pos = 0; pos < nf; ++pos) map[order[size_t(pos)]] = pos;
  }
  for (int s = 0; s < MaxNamedSelections; ++s)
    if (NamedSelection *named = level.GetNamedSelection(s))
    {
      if (moved) named->PermuteFaces(map.Data());
      else named->Validate(); // in the same order: sized as a permutation leaves it
    }
}

} // namespace KorvaneLib
