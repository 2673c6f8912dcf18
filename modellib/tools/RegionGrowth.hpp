#pragma once
// The breadth-first growth of a face region over the face graph, shared by the planar
// regions and the mapping regions, and the walk along a region's outline. The visited
// marks (RegionMarks.hpp) and the queue live on the heap, so a region may span any
// number of faces.

#include "Es/Containers/Array.hpp"
#include "modellib/FaceGraph.hpp"
#include "modellib/ObjectData.hpp"
#include "modellib/RegionMarks.hpp"

#include <functional>
#include <span>
#include <type_traits>
#include <vector>

namespace KorvaneLib
{

/// What GrowRegion knows of its join beyond join(F, G) itself, to pass over the faces of
/// a group that cannot join. refuses(G) (a test of G alone) holds for a face that joins
/// from no face of the region. With fromFace false, join(F, G) gives the same for every
/// F, so a face it refuses once is not asked about again. With a distance, join requires
/// normal(G) within that distance of reference: the members of a large group are then
/// found by their normals (GroupedFaceAdjacency::MembersNear) instead of one by one.
struct GroupPass
{
  bool fromFace = true;
  double distance = 0;
  Vector3P reference;
  std::function<Vector3P(int)> normal;
};

/// The groups a growth has met and, for each, the members that may still join.
class GroupsMet
{
public:
  void Start(int groups)
  {
    _met.Start(groups);
    if (_begin.size() < size_t(groups)) _begin.resize(size_t(groups)), _end.resize(size_t(groups));
    _pool.clear();
  }
  bool Met(int g) const { return _met.Marked(g); }
  /// Group g met: its members that keep(c) holds may still join.
  template <class Keep>
  void Meet(const GroupedFaceAdjacency &graph, int g, const GroupPass &pass, Keep keep)
  {
    _met.Mark(g);
    _begin[size_t(g)] = int(_pool.size());
    _found.clear();
    const std::span<const int> members = graph.Members(g);
    if (pass.distance > 0 && members.size() > LargeGroup)
      graph.MembersNear(g, pass.reference, pass.distance, pass.normal, _found);
    else
      _found.assign(members.begin(), members.end());
    for (const int c : _found)
      if (keep(c)) _pool.push_back(c);
    _end[size_t(g)] = int(_pool.size());
  }
  int Begin(int g) const { return _begin[size_t(g)]; }
  int End(int g) const { return _end[size_t(g)]; }
  void SetEnd(int g, int end) { _end[size_t(g)] = end; }
  int &At(int k) { return _pool[size_t(k)]; }

private:
  // A group of more members is looked into by their normals.
  static constexpr size_t LargeGroup = 32;
  RegionMarks _met;
  std::vector<int> _begin, _end, _pool, _found;
};

/// Processes the faces of the region of seed in queue order: visit(F) for each, then
/// each neighbour G of F that is not visited (and is flagged in restrict when given)
/// joins when join(F, G) holds. With limit >= 0 no face joins once the queue holds
/// limit faces. A visit that returns a bool ends the growth when it returns false. The
/// marks (a thread's own when not given) may be reused by every growth over the level.
/// A group is gone round for F by its members that may still join (refuses and pass,
/// GroupPass), so a face whose crowded edge many faces share costs what they join.
template <class Visit, class Join, class Refuses>
void GrowRegion(const ObjectData &level, int seed, const GroupedFaceAdjacency &graph, const Selection *restrict,
                int limit, Visit visit, Join join, Refuses refuses, const GroupPass &pass,
                RegionMarks *marks = nullptr)
{
  thread_local RegionMarks threadMarks;
  RegionMarks &visited = marks ? *marks : threadMarks;
  visited.Start(level.NFaces());
  thread_local AutoArray<int> queue; // kept from one growth to the next
  thread_local GroupsMet met;
  met.Start(graph.NGroups());
  queue.Resize(0);
  queue.Add(seed);
  visited.Mark(seed);
  auto full = [&] { return limit >= 0 && queue.Size() >= limit; };
  for (int head = 0; head < queue.Size(); ++head)
  {
    int f = queue[head];
    if constexpr (std::is_same_v<decltype(visit(f)), bool>)
    {
      if (!visit(f)) return;
    }
    else
      visit(f);
    for (int e = graph.Begin(f); e < graph.End(f) && !full(); ++e)
    {
      const int item = graph.items[e];
      if (!GroupedFaceAdjacency::IsGroup(item))
      {
        if (restrict && !restrict->FaceSelected(item)) continue;
        if (visited.Marked(item) || !join(f, item)) continue;
        queue.Add(item);
        visited.Mark(item);
        continue;
      }
      const int g = GroupedFaceAdjacency::GroupOf(item);
      if (!met.Met(g))
        met.Meet(graph, g, pass, [&](int c) {
          return !(restrict && !restrict->FaceSelected(c)) && !visited.Marked(c) && !refuses(c);
        });
      // the members that may still join, kept in order: those that joined, or that no
      // face will join, leave
      int kept = met.Begin(g), k = met.Begin(g);
      for (; k < met.End(g) && !full(); ++k)
      {
        const int c = met.At(k);
        if (visited.Marked(c)) continue;
        if (join(f, c))
        {
          queue.Add(c);
          visited.Mark(c);
        }
        else if (pass.fromFace)
          met.At(kept++) = c;
      }
      for (; k < met.End(g); ++k) met.At(kept++) = met.At(k);
      met.SetEnd(g, kept);
    }
  }
}

/// Runs entry(k, straightness, remaining) for every entry k of every loop of an outline
/// (loops of point indices separated by -1), where straightness is the dot product of
/// the unit directions into and out of the entry's point (1 on a straight line) and
/// remaining the number of entries from k to the end of its loop; entry returns whether
/// the entry stays a corner of the loop. loopStart(length) runs before each loop.
template <class LoopStart, class Entry>
void WalkOutline(const ObjectData &level, const int *outline, int length, LoopStart loopStart, Entry entry)
{
  for (int begin = 0; begin < length;)
  {
    if (outline[begin] < 0)
    {
      ++begin;
      continue;
    }
    int end = begin;
    while (end < length && outline[end] >= 0) ++end;
    loopStart(end - begin);
    for (int k = begin; k < end; ++k)
    {
      int prev = k == begin ? end - 1 : k - 1, next = k + 1 == end ? begin : k + 1;
      Vector3P here = level.Point(outline[k]).Position();
      Vector3P in = (here - level.Point(outline[prev]).Position()).Normalized();
      Vector3P out = (level.Point(outline[next]).Position() - here).Normalized();
      entry(k, in.DotProduct(out), end - k);
    }
    begin = end;
  }
}

} // namespace KorvaneLib
