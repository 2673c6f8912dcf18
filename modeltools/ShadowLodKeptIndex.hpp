#pragma once
// The later faces of a ShadowLod pass by first-vertex normal while the group merges
// work, kept through merges that collapse faces rather than built again.

#include "modeltools/ShadowLodGroupMerges.hpp"
#include "modeltools/ShadowLodNormalIndex.hpp"

#include <vector>

namespace KorvaneLib
{
namespace ShadowLodMerge
{

/// The later faces by first-vertex normal (NormalCells) while GroupMerges works, kept
/// through merges that collapse faces rather than built again: it holds faces, whose
/// numbers stay until the pass ends, each with its first-vertex normal (which no group's
/// merge changes: a face that loses a vertex keeps its vertices' normals where they
/// were), and asks where a face stands only when its normal passes the test. A face
/// leaves once it has collapsed or its place is at or below the face being merged
/// (places only move down); one on a taken place stays, as a collapse may move it down
/// onto a place that is not taken.
class KeptNormalIndex : public NormalCells
{
public:
  /// The living faces placed above i.
  void Build(const ObjectData &level, const GroupMerges &merges, int i)
  {
    _table = CellTable();
    _cells.clear();
    _apart.clear();
    for (int f = merges.FaceAt(i) + 1; f < level.NFaces(); ++f)
    {
      if (merges.Dead(f)) continue;
      const Vector3P n = FirstVertexNormal(level, f);
      if (!Finite(n)) continue;
      (Huge(n) ? _apart : ListOf(_table, _cells, Key(n, 0, 0, 0))).push_back(Entry{n, f});
    }
  }

  /// Calls match(k, f) for every living face f whose place k lies above i and is not
  /// taken, whose cell lies around the searchable normal n and whose normal passes
  /// close.
  template <class Close, class Match>
  void Take(const Vector3P &n, int i, const std::vector<char> &taken, const GroupMerges &merges, Close close,
            Match match)
  {
    Around(n, [&](uint64_t key) {
      if (std::vector<Entry> *cell = FindList(_table, _cells, key)) Sweep(*cell, i, taken, merges, close, match);
    });
    Sweep(_apart, i, taken, merges, close, match);
  }

private:
  struct Entry
  {
    Vector3P normal;
    int face;
  };

  template <class Close, class Match>
  static void Sweep(std::vector<Entry> &cell, int i, const std::vector<char> &taken, const GroupMerges &merges,
                    Close close, Match match)
  {
    size_t kept = 0;
    for (size_t e = 0; e < cell.size(); ++e)
    {
      const Entry entry = cell[e];
      if (close(entry.normal))
      {
        if (merges.Dead(entry.face)) continue;
        const int k = merges.PlaceOf(entry.face);
        if (k <= i) continue;
        if (!taken[size_t(k)]) match(k, entry.face);
      }
      cell[kept++] = entry;
    }
    cell.resize(kept);
  }

  CellTable _table;
  std::vector<std::vector<Entry>> _cells;
  std::vector<Entry> _apart;
};

} // namespace ShadowLodMerge
} // namespace KorvaneLib
