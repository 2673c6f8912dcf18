#pragma once
// The later faces of a merge pass by first-vertex normal: the test of two normals, a
// hash grid of normal cells wider than the tolerance, so that the faces whose normal can
// match a given one lie in its cell or the 26 around it, and the one index of the later
// faces that every route of ShadowLod searches.

#include "Es/Containers/NumberHash.hpp"
#include "Es/Containers/OpenTable.hpp"
#include "modellib/GridCells.hpp"
#include "modellib/ObjectData.hpp"
#include "modeltools/ShadowLod.hpp"
#include "modeltools/ShadowLodGroupMerges.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace KorvaneLib
{
namespace ShadowLodMerge
{

/// The normal of face f's first vertex; zero when it has none.
inline Vector3P FirstVertexNormal(const ObjectData &level, int f)
{
  int n = level.Face(f).vs[0].normal;
  return n >= 0 && n < level.NNormals() ? level.Normal(n) : Vector3P(0, 0, 0);
}

/// The cells of first-vertex normals that the indexes of later faces share: a hash grid
/// of cells wider than ShadowLodNormalTolerance, so that the faces whose normal lies
/// within the tolerance of a given one lie in its cell or the 26 around it. Faces whose
/// normal is not finite are left out (they match no normal: NormalsMatch); those with a
/// huge one are kept apart and tried by every search.
class NormalCells
{
public:
  static bool Finite(const Vector3P &n) { return std::isfinite(n.X()) && std::isfinite(n.Y()) && std::isfinite(n.Z()); }
  /// Whether an index can search around the normal (a huge one is tried against the huge
  /// normals and, where their squared distances can overflow, against every normal).
  static bool Searchable(const Vector3P &n) { return Finite(n) && !Huge(n); }

protected:
  // Cells of 1.25 tolerances: normals that pass the test differ by less than one cell in
  // every coordinate. Coordinates beyond this bound are kept apart.
  static constexpr double CellSize = 1.25 * double(ShadowLodNormalTolerance);
  static constexpr float HugeCoordinate = 1e6f;
  static constexpr int64_t HugeCells = int64_t(1) << 40; // (beyond HugeCoordinate / CellSize)

  static bool Huge(const Vector3P &n)
  {
    return std::fabs(n.X()) > HugeCoordinate || std::fabs(n.Y()) > HugeCoordinate || std::fabs(n.Z()) > HugeCoordinate;
  }
  static uint64_t Key(const Vector3P &n, int dx, int dy, int dz)
  {
    // (coordinates below HugeCoordinate: 21 bits of their cells, which wrap beyond)
    auto cell = [](float c, int d) {
      return uint64_t(GridCells::CellOf(c, CellSize, -HugeCells, HugeCells) + d) & 0x1FFFFF;
    };
    return cell(n.X(), dx) << 42 | cell(n.Y(), dy) << 21 | cell(n.Z(), dz);
  }
  /// The cells' lists by their keys.
  using CellTable = NumberTable;

  /// The list of the cell of key in lists, made when there is none.
  template <class List>
  static List &ListOf(CellTable &table, std::vector<List> &lists, uint64_t key)
  {
    bool added;
    NumberSlot &slot = table.FindOrAdd(key, added);
    if (added)
    {
      slot = NumberSlot{key, int32_t(lists.size())};
      lists.emplace_back();
    }
    return lists[size_t(slot.value)];
  }
  /// The list of the cell of key in lists, null when there is none.
  template <class List>
  static List *FindList(const CellTable &table, std::vector<List> &lists, uint64_t key)
  {
    const NumberSlot *slot = table.Find(key);
    return slot ? &lists[size_t(slot->value)] : nullptr;
  }

  /// Calls visit with the key of the cell of n and of each of the 26 around it.
  template <class Visit>
  static void Around(const Vector3P &n, Visit visit)
  {
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        for (int dz = -1; dz <= 1; ++dz) visit(Key(n, dx, dy, dz));
  }
};

/// Whether two first-vertex normals count as equal: their distance (Vector3P::Distance,
/// s x InvSqrt(s) of their squared distance s) is below ShadowLodNormalTolerance, and
/// neither holds an infinity or a NaN. Such a normal matches no normal: the test alone
/// would match it with every finite one (s overflows and the distance comes out as -inf,
/// which passes), so that whether two faces merged would depend on which comes first. A
/// huge finite normal still matches as the test says, where s overflows too.
inline bool NormalsMatch(const Vector3P &a, const Vector3P &b)
{
  return NormalCells::Finite(a) && NormalCells::Finite(b) && a.Distance(b) < ShadowLodNormalTolerance;
}

/// The later faces of a pass by first-vertex normal, one index for every route: the
/// living faces after some face, each with its normal, in the cells of NormalCells (the
/// huge normals in a list of their own; a normal that is not finite matches none, and its
/// face is left out). A face is kept by number and asked for its place (GroupMerges,
/// while it works; else its number) as it is looked at: it leaves once it has collapsed or
/// its place is at or below the face being merged. One on a taken place is set aside
/// until a group's merge collapses faces (a collapse may move it down onto a place that
/// is not taken); without group merges nothing moves until a merge of the whole level,
/// after which the caller builds the index again.
class NormalIndex : public NormalCells
{
public:
  /// The living faces after face.
  void Build(const ObjectData &level, const GroupMerges &merges, int face)
  {
    _table = CellTable();
    _lists.clear();
    _huge = List();
    for (int f = face + 1; f < level.NFaces(); ++f)
    {
      if (merges.Active() && merges.Dead(f)) continue;
      const Vector3P n = FirstVertexNormal(level, f);
      if (!Finite(n)) continue;
      (Huge(n) ? _huge : ListOf(_table, _lists, Key(n, 0, 0, 0))).entries.push_back(Entry{n, f});
    }
  }

  /// Calls match(k, f) for every living face f whose place k lies above i and is not
  /// taken and whose normal passes close, for a face of the finite normal n (close tests
  /// the reverse of n too where opposite): the cells around n (and its reverse) and the
  /// huge normals; for a huge n, the huge normals, and every normal where their squared
  /// distance from n can overflow.
  template <class Close, class Match>
  void Take(const Vector3P &n, bool opposite, int i, const std::vector<char> &taken, const GroupMerges &merges,
            Close close, Match match)
  {
    auto sweep = [&](List &list) { Sweep(list, i, taken, merges, close, match); };
    if (!Finite(n)) return;
    if (Searchable(n))
    {
      auto around = [&](uint64_t key) {
        if (List *list = FindList(_table, _lists, key)) sweep(*list);
      };
      Around(n, around);
      if (opposite) Around(n * -1.f, around);
    }
    else if (Reaches(n))
      for (List &list : _lists) sweep(list);
    sweep(_huge);
  }

private:
  struct Entry
  {
    Vector3P normal;
    int face;
  };
  struct List
  {
    std::vector<Entry> entries, aside; // aside: on taken places
    int collapsed = 0; // the faces merges had collapsed when those aside were set aside
  };

  /// Whether the squared distance of the huge normal n from a normal of the cells can
  /// overflow: its largest value, from the largest difference in every coordinate (the
  /// rounding of each step only grows with its operands).
  static bool Reaches(const Vector3P &n)
  {
    float d[3];
    for (int c = 0; c < 3; ++c) d[c] = std::fabs(n[c]) + HugeCoordinate;
    return !std::isfinite(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  }

  template <class Close, class Match>
  static void Sweep(List &list, int i, const std::vector<char> &taken, const GroupMerges &merges, Close close,
                    Match match)
  {
    const int collapsed = merges.Active() ? merges.Collapsed() : 0;
    if (list.collapsed != collapsed)
    {
      list.entries.insert(list.entries.end(), list.aside.begin(), list.aside.end());
      list.aside.clear();
      list.collapsed = collapsed;
    }
    size_t kept = 0;
    for (size_t e = 0; e < list.entries.size(); ++e)
    {
      const Entry entry = list.entries[e];
      if (merges.Active() && merges.Dead(entry.face)) continue;
      const int k = merges.Active() ? merges.PlaceOf(entry.face) : entry.face;
      if (k <= i || size_t(k) >= taken.size()) continue;
      if (!taken[size_t(k)] && close(entry.normal)) match(k, entry.face);
      if (taken[size_t(k)])
        list.aside.push_back(entry);
      else
        list.entries[kept++] = entry;
    }
    list.entries.resize(kept);
  }

  CellTable _table;
  std::vector<List> _lists;
  List _huge;
};

} // namespace ShadowLodMerge
} // namespace KorvaneLib
