#pragma once
// ShadowLod's merges of a pass once its faces are settled, each at the cost of its group,
// with the living faces' places told through a bit set with counts per word.

#include "modellib/ObjectData.hpp"
#include "modellib/RegionMarks.hpp"
#include "modellib/tools/weld/Welding.hpp"
#include "modeltools/ShadowLodPointBox.hpp"
#include "support/base/AppFrame.hpp"

#include <bit>
#include <cstdint>
#include <vector>

namespace KorvaneLib
{
namespace ShadowLodMerge
{

/// The merges of a pass once its faces are settled, each at the cost of its group: only
/// the group's open points weld (WeldListedPoints), and the faces and sharp edges that
/// use a welded-away point are found through lists per point. The welded-away points
/// and the faces that collapse stay in the level, unused, until the pass ends; then one
/// renumbering drops them all, as the merges one at a time would have left the level.
/// Meanwhile the caller keeps the living faces in order (Places): the place of a face
/// is its index as those merges would have left it. A face that loses a vertex keeps
/// the point index its last vertex had past its new count, which no renumbering
/// touches: that index is written as those merges would have numbered the point.
class GroupMerges
{
public:
  GroupMerges(ObjectData &level, const WeldOptions &weld) : _level(level), _weld(weld) {}

  bool Active() const { return _active; }

  /// Starts on the level as it stands (its faces settled, their points in range).
  void Begin();

  /// Merges the open points (rising, each once) as MergePoints does with them selected.
  /// False when faces collapsed: they leave the living faces.
  bool Merge(const std::vector<int> &points);

  /// Whether face f has collapsed.
  bool Dead(int f) const { return _dead[size_t(f)] != 0; }
  /// The faces that have collapsed so far.
  int Collapsed() const { return int(_deadFaces.size()); }
  /// The living faces.
  int Living() const { return _level.NFaces() - Collapsed(); }
  /// The place of living face f: the living faces before it.
  int PlaceOf(int f) const { return _living.Before(f); }
  /// The living face at place k (below Living()).
  int FaceAt(int k) const { return _living.Find(k); }

  /// The living faces in order.
  void Places(std::vector<int> &places) const;

  /// Deletes the welded-away points and the collapsed faces left in the level.
  void Finish();

private:
  /// Lists of items (faces or sharp edges) per point; an item stays on the lists of
  /// points it no longer uses.
  class Lists
  {
  public:
    void Build(int points)
    {
      _head.assign(size_t(points), -1);
      _links.clear();
    }
    void Add(int point, int item)
    {
      _links.push_back({item, _head[size_t(point)]});
      _head[size_t(point)] = int(_links.size()) - 1;
    }
    template <class F>
    void ForEach(int point, F f) const
    {
      for (int l = _head[size_t(point)]; l >= 0; l = _links[size_t(l)].next) f(_links[size_t(l)].item);
    }

  private:
    struct Link
    {
      int item, next;
    };
    std::vector<int> _head;
    std::vector<Link> _links;
  };
  /// Items (faces, points) each in or out: a bit for each in words of 64, and a Fenwick
  /// tree of the items in of each word (small enough to stay in the cache where a tree
  /// over every item would not).
  class ItemBits
  {
  public:
    /// n items, all in or all out.
    void Build(int n, bool in)
    {
      const int words = (n + 63) / 64;
      _words.assign(size_t(words), in ? ~uint64_t(0) : 0);
      if (in && n % 64) _words.back() = (uint64_t(1) << (n % 64)) - 1;
      _tree.assign(size_t(words) + 1, 0);
      for (int i = 1; i <= words; ++i)
      {
        _tree[size_t(i)] += std::popcount(_words[size_t(i - 1)]);
        const int up = i + (i & -i);
        if (up <= words) _tree[size_t(up)] += _tree[size_t(i)];
      }
      _top = 1;
      while (_top * 2 <= words) _top *= 2;
    }
    /// Item f (out) comes in, or (in) goes out.
    void Flip(int f, bool in)
    {
      _words[size_t(f >> 6)] ^= uint64_t(1) << (f & 63);
      for (int i = (f >> 6) + 1; i < int(_tree.size()); i += i & -i) _tree[size_t(i)] += in ? 1 : -1;
    }
    /// The items in below f.
    int Before(int f) const
    {
      int count = std::popcount(_words[size_t(f >> 6)] & ((uint64_t(1) << (f & 63)) - 1));
      for (int i = f >> 6; i > 0; i -= i & -i) count += _tree[size_t(i)];
      return count;
    }
    /// The item in with k items in before it. k must lie from 0 to one less than the
    /// items in: past the last item in there is none, and the walk through the word's
    /// bits would not end; such a k is reported as a failure and gives -1.
    int Find(int k) const
    {
      int word = 0;
      for (int step = _top; step > 0; step >>= 1)
        if (word + step < int(_tree.size()) && _tree[size_t(word + step)] <= k)
        {
          word += step;
          k -= _tree[size_t(word)];
        }
      if (k < 0 || word >= int(_words.size()) || k >= std::popcount(_words[size_t(word)]))
      {
        Fail("ItemBits::Find: no item in has that many items in before it");
        return -1;
      }
      uint64_t bits = _words[size_t(word)];
      int at = word * 64;
      for (int count; k >= (count = std::popcount(bits & 0xFF)); bits >>= 8, at += 8) k -= count;
      for (; k > 0; --k) bits &= bits - 1;
      return at + std::countr_zero(bits);
    }

  private:
    std::vector<uint64_t> _words;
    std::vector<int> _tree;
    int _top = 1;
  };

  /// The index of living point p once the points welded away before this merge are gone.
  int NumberedBefore(int p) const
  {
    return p - _goneBefore.Before(p);
  }
  /// Deletes the welded-away points and the collapsed faces in one renumbering.
  void Renumber();

  ObjectData &_level;
  const WeldOptions _weld;
  bool _active = false;
  ItemBits _goneBefore; // the points welded away before this merge
  PointBox _box;
  Lists _faces, _edges;
  RegionMarks _seen; // the faces a merge has touched
  std::vector<int> _touched, _taking, _rep, _gone, _deadFaces;
  std::vector<char> _dead;
  ItemBits _living; // the faces that have not collapsed
};


} // namespace ShadowLodMerge
} // namespace KorvaneLib
