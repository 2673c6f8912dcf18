// The face sort by texture name of the text-model import. The name order mixes two
// rules (whole names for short names, name endings first for longer ones) and so is
// not a strict order over every set of names: a merge sort, which stays within its
// arrays whatever the comparison answers, applies it.
#include "modellib/TotalOrder.hpp"
#include "modellib/tools/Checks.hpp"

#include <algorithm>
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

// Interned names of one text share their characters: the same pointer is the same name.
bool TextureBefore(const char *a, const char *b)
{
  return a != b && CompareTextures(a, b) < 0;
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

/// Names above which the consistency of their order is not examined (the check is
/// quadratic in them); the groups are then sorted one after the other.
constexpr size_t MaxNamesExamined = 2048;

// Whether TextureBefore is a strict weak order over the names: ranked in their sorted
// order, a name comes before another exactly when its rank is lower.
bool NamesSortConsistently(std::vector<const char *> names)
{
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  if (names.size() > MaxNamesExamined) return false;
  std::vector<int> order(names.size());
  for (size_t i = 0; i < names.size(); ++i) order[i] = int(i);
  MergeSort(order, [&](int a, int b) { return TextureBefore(names[size_t(a)], names[size_t(b)]); });
  std::vector<int> rank(names.size());
  for (size_t k = 0, r = 0; k < order.size(); ++k)
  {
    if (k > 0 && TextureBefore(names[size_t(order[k - 1])], names[size_t(order[k])])) ++r;
    rank[size_t(order[k])] = int(r);
  }
  for (size_t a = 0; a < names.size(); ++a)
    for (size_t b = 0; b < names.size(); ++b)
      if (TextureBefore(names[a], names[b]) != (rank[a] < rank[b])) return false;
  return true;
}

} // namespace

void SortFaceGroupsByTexture(ObjectData &level, const std::vector<int> &ends)
{
  if (ends.empty()) return;
  std::vector<const char *> names;
  for (int i = 0; i < level.NFaces(); ++i) names.push_back(level.Face(i).texture.Data());
  if (ends.size() == 1 || NamesSortConsistently(names))
  {
    // A stable sort of a sorted run followed by more is the stable sort of them all.
    SortFacesByTexture(level, ends.back());
    return;
  }
  for (int end : ends) SortFacesByTexture(level, end);
}

void SortFacesByTexture(ObjectData &level)
{
  SortFacesByTexture(level, level.NFaces());
}

void SortFacesByTexture(ObjectData &level, int count)
{
  const int nf = level.NFaces();
  if (count < 0 || count > nf) count = nf;
  std::vector<int> order(static_cast<size_t>(nf));
  std::vector<const char *> names(static_cast<size_t>(nf));
  for (int i = 0; i < nf; ++i)
  {
    order[size_t(i)] = i;
    names[size_t(i)] = level.Face(i).texture.Data();
  }
  std::vector<int> sorted(order.begin(), order.begin() + count);
  MergeSort(sorted, [&](int a, int b) { return TextureBefore(names[size_t(a)], names[size_t(b)]); });
  std::copy(sorted.begin(), sorted.end(), order.begin());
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
