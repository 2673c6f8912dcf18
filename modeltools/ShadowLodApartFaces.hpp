#pragma once
// The later faces of a ShadowLod pass for a face whose first-vertex normal no cell
// search serves (not finite, or huge), kept in sets by the infinities of their normals.

#include "modeltools/ShadowLodGroupMerges.hpp"
#include "modeltools/ShadowLodNormalIndex.hpp"

#include <cmath>
#include <vector>

namespace KorvaneLib
{
namespace ShadowLodMerge
{

/// The later faces for a face whose first-vertex normal no cell search serves (not
/// finite, or huge: NormalCells::Searchable), so that such a face does not test every
/// later face. Two normals are close when their distance, s * InvSqrt(s) of their
/// squared distance s, is below the tolerance; it is NaN when a coordinate is NaN or
/// infinities of one sign meet, and -inf (which passes) when s overflows. So a normal
/// with a NaN matches none; one with an infinity matches exactly the normals that meet
/// none of its infinities with the same sign, which only the infinities of the other
/// normal decide; a huge finite one matches every normal with an infinity, normals of
/// the searchable range only when the squared distance can overflow, and other huge
/// ones as the test says. The faces are kept in sets by where their normals hold which
/// infinities (those with a NaN in none: nothing matches them), the huge finite and the
/// searchable apart: a set that one normal of it decides is taken whole or passed over.
/// Faces are kept by number (they stay until a whole-level merge renumbers them) and
/// asked for their place as they are looked at; a face leaves once it has collapsed or
/// its place is at or below the face being merged. One on a taken place is set aside
/// until a group's merge collapses faces (a collapse may move it down onto a place that
/// is not taken), or leaves when no group's merge works (then only a whole-level merge
/// moves faces, and the sets are made again after it).
class ApartFaces : public NormalCells
{
public:
  /// The living faces after face (at place i), as merges has them when it works (else
  /// every face is living and its place is its number).
  void Build(const ObjectData &level, const GroupMerges &merges, int face)
  {
    for (std::vector<Entry> &set : _sets) set.clear();
    for (std::vector<Entry> &set : _aside) set.clear();
    _collapsed = merges.Active() ? merges.Collapsed() : 0;
    for (int f = face + 1; f < level.NFaces(); ++f)
    {
      if (merges.Active() && merges.Dead(f)) continue;
      const Vector3P n = FirstVertexNormal(level, f);
      const int set = SetOf(n);
      if (set >= 0) _sets[size_t(set)].push_back(Entry{n, f});
    }
  }

  /// Calls match(k, f) for every living face f whose place k lies above i and is not
  /// taken and whose normal passes close, for the normal n that Searchable refuses.
  template <class Close, class Match>
  void Take(const Vector3P &n, int i, const std::vector<char> &taken, const GroupMerges &merges, Close close,
            Match match)
  {
    const int own = SetOf(n);
    if (own < 0) return; // a NaN: nothing is close
    const bool infinite = own != HugeSet;
    if (merges.Active() && merges.Collapsed() != _collapsed)
    {
      _collapsed = merges.Collapsed();
      for (int set = 0; set < SetCount; ++set)
      {
        std::vector<Entry> &entries = _sets[size_t(set)], &aside = _aside[size_t(set)];
        entries.insert(entries.end(), aside.begin(), aside.end());
        aside.clear();
      }
    }
    for (int set = 0; set < SetCount; ++set)
    {
      std::vector<Entry> &entries = _sets[size_t(set)];
      if (entries.empty()) continue;
      const bool decided = infinite || (set != HugeSet && set != SearchableSet);
      if (decided && !close(entries[0].normal)) continue;
      if (set == SearchableSet && !infinite && !Reaches(n)) continue;
      Sweep(entries, _aside[size_t(set)], i, taken, merges, close, match);
    }
  }

private:
  struct Entry
  {
    Vector3P normal;
    int face;
  };
  // The sets: 3^3 patterns of (finite, +inf, -inf) per coordinate, the finite one (0)
  // holding the huge normals, and one more for the searchable normals.
  static constexpr int HugeSet = 0, SearchableSet = 27, SetCount = 28;

  /// The set of normal n; -1 when a coordinate is NaN.
  static int SetOf(const Vector3P &n)
  {
    int set = 0;
    for (int c = 2; c >= 0; --c)
    {
      const float v = n[c];
      if (std::isnan(v)) return -1;
      set = set * 3 + (std::isinf(v) ? v > 0 ? 1 : 2 : 0);
    }
    return set == HugeSet && Searchable(n) ? SearchableSet : set;
  }
  /// Whether the squared distance of the huge finite normal n to a searchable one can
  /// overflow: its largest value, from the largest difference in every coordinate (the
  /// rounding of each step only grows with its operands).
  static bool Reaches(const Vector3P &n)
  {
    float d[3];
    for (int c = 0; c < 3; ++c) d[c] = std::fabs(n[c]) + HugeCoordinate;
    return !std::isfinite(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  }

  template <class Close, class Match>
  static void Sweep(std::vector<Entry> &entries, std::vector<Entry> &aside, int i, const std::vector<char> &taken,
                    const GroupMerges &merges, Close close, Match match)
  {
    size_t kept = 0;
    for (size_t e = 0; e < entries.size(); ++e)
    {
      const Entry entry = entries[e];
      if (close(entry.normal))
      {
        if (merges.Active() && merges.Dead(entry.face)) continue;
        const int k = merges.Active() ? merges.PlaceOf(entry.face) : entry.face;
        if (k <= i) continue;
        if (!taken[size_t(k)]) match(k, entry.face);
        if (taken[size_t(k)])
        {
          if (merges.Active()) aside.push_back(entry);
          continue;
        }
      }
      entries[kept++] = entry;
    }
    entries.resize(kept);
  }

  std::vector<Entry> _sets[SetCount], _aside[SetCount]; // _aside: on taken places
  int _collapsed = 0; // the faces merges had collapsed when those aside were set aside
};

} // namespace ShadowLodMerge
} // namespace KorvaneLib
