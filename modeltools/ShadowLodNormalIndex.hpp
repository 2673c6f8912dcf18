#pragma once
// The later faces of a merge pass by first-vertex normal: a hash grid of normal cells
// wider than the tolerance, so that the faces whose normal can match a given one lie in
// its cell or the 26 around it, and the index of the faces from some place on that
// ShadowLod searches when the faces stand at their places.

#include "Es/Containers/NumberHash.hpp"
#include "Es/Containers/OpenTable.hpp"
#include "modellib/GridCells.hpp"
#include "modellib/ObjectData.hpp"
#include "modeltools/ShadowLod.hpp"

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
/// normal is not finite are left out (they match no normal); those with a huge one are
/// kept apart and tried by every search.
class NormalCells
{
public:
  /// Whether an index can search around the normal (else the caller looks at every face).
  static bool Searchable(const Vector3P &n) { return Finite(n) && !Huge(n); }

protected:
  // Cells of 1.25 tolerances: normals that pass the test differ by less than one cell in
  // every coordinate. Coordinates beyond this bound are kept apart.
  static constexpr double CellSize = 1.25 * double(ShadowLodNormalTolerance);
  static constexpr float HugeCoordinate = 1e6f;
  static constexpr int64_t HugeCells = int64_t(1) << 40; // (beyond HugeCoordinate / CellSize)

  static bool Finite(const Vector3P &n) { return std::isfinite(n.X()) && std::isfinite(n.Y()) && std::isfinite(n.Z()); }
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

/// The faces from some place on, by first-vertex normal (NormalCells). Built again after
/// every merge that deletes faces: the places of the later faces move.
class NormalIndex : public NormalCells
{
public:
  /// The places from first on that taken does not hold (faces[k] is the face at place k).
  void Build(const ObjectData &level, const std::vector<int> &faces, int first, const std::vector<char> &taken)
  {
    _cells = CellTable();
    _lists.clear();
    _apart.clear();
    const int end = int(std::min(faces.size(), taken.size()));
    for (int k = first; k < end; ++k)
    {
      if (taken[size_t(k)]) continue;
      const Vector3P n = FirstVertexNormal(level, faces[size_t(k)]);
      if (!Finite(n)) continue;
      if (Huge(n))
        _apart.push_back(k);
      else
        ListOf(_cells, _lists, Key(n, 0, 0, 0)).push_back(k);
    }
  }

  /// Calls match(k) for every place k above i that taken does not hold whose cell lies
  /// around the searchable normal n; places at or below i and taken ones leave the index.
  template <class Match>
  void Take(const Vector3P &n, int i, const std::vector<char> &taken, Match match)
  {
    Around(n, [&](uint64_t key) {
      if (std::vector<int> *cell = FindList(_cells, _lists, key)) Sweep(*cell, i, taken, match);
    });
    Sweep(_apart, i, taken, match);
  }

private:
  template <class Match>
  static void Sweep(std::vector<int> &faces, int i, const std::vector<char> &taken, Match match)
  {
    size_t kept = 0;
    for (size_t e = 0; e < faces.size(); ++e)
    {
      const int k = faces[e];
      if (k <= i || taken[size_t(k)]) continue;
      match(k);
      if (!taken[size_t(k)]) faces[kept++] = k;
    }
    faces.resize(kept);
  }

  CellTable _cells;
  std::vector<std::vector<int>> _lists; // the places in each cell
  std::vector<int> _apart;
};

} // namespace ShadowLodMerge
} // namespace KorvaneLib
