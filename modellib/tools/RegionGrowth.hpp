#pragma once
// The breadth-first growth of a face region over the face graph, shared by the planar
// regions and the mapping regions, and the walk along a region's outline. The visited
// marks (RegionMarks.hpp) and the queue live on the heap, so a region may span any
// number of faces.

#include "Es/Containers/Array.hpp"
#include "modellib/FaceGraph.hpp"
#include "modellib/ObjectData.hpp"
#include "modellib/PointGrid.hpp"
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
/// found by their normals (GroupedFaceAdjacency::NearGrid) instead of one by one.
struct GroupPass
{
  bool fromFace = true;
  double distance = 0;
  Vector3P reference;
  std::function<Vector3P(int)> normal;
};

/// The groups a growth has met and, for each, the members that may still join: those
/// not yet looked at, in ascending order (all the members, or those of the cells of a grid
/// of their normals around the reference), and those looked at that a join from another
/// face may still take (pending, ascending).
class GroupsMet
{
public:
  struct Group
  {
    std::span<const int> members;
    const PointGrid *grid = nullptr;
    std::vector<std::pair<size_t, size_t>> runs; // not yet looked at: members, or grid items
    std::vector<int> pending;

    /// The next member not yet looked at (ascending), or -1; run: the run that holds it.
    int Next(size_t &run) const
    {
      int face = -1;
      for (size_t r = 0; r < runs.size(); ++r)
        if (runs[r].first < runs[r].second)
        {
          const int c = members[size_t(grid ? grid->Point(runs[r].first) : int(runs[r].first))];
          if (face < 0 || c < face) face = c, run = r;
        }
      return face;
    }
  };

  void Start(int groups)
  {
    _met.Start(groups);
    if (_groups.size() < size_t(groups)) _groups.resize(size_t(groups));
  }
  /// Group g, met first now when it was not met before.
  Group &Meet(const GroupedFaceAdjacency &graph, int g, const GroupPass &pass)
  {
    Group &group = _groups[size_t(g)];
    if (_met.Marked(g)) return group;
    _met.Mark(g);
    group.members = graph.Members(g);
    group.runs.clear();
    group.pending.clear();
    group.grid = nullptr;
    if (pass.distance > 0 && group.members.size() > LargeGroup)
    {
      group.grid = &graph.NearGrid(g, pass.distance, pass.normal);
      group.grid->NearRanges(pass.reference, group.runs);
    }
    else
      group.runs.emplace_back(0, group.members.size());
    return group;
  }
  /// Room for a group's pending members while they are gone over.
  std::vector<int> &Kept() { return _kept; }

private:
  // A group of more members is looked into by their normals.
  static constexpr size_t LargeGroup = 32;
  RegionMarks _met;
  std::vector<Group> _groups;
  std::vector<int> _kept;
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
  auto restricted = [&](int c) { return restrict && !restrict->FaceSelected(c); };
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
        if (restricted(item) || visited.Marked(item) || !join(f, item)) continue;
        queue.Add(item);
        visited.Mark(item);
        continue;
      }
      // The members in ascending order: those pending, and those not yet looked at (a
      // face of a group that no face of the region will take is passed over at once).
      GroupsMet::Group &group = met.Meet(graph, GroupedFaceAdjacency::GroupOf(item), pass);
      std::vector<int> &kept = met.Kept();
      kept.clear();
      size_t at = 0;
      while (!full())
      {
        size_t run = 0;
        const int fresh = group.Next(run);
        const bool fromPending = at < group.pending.size() && (fresh < 0 || group.pending[at] < fresh);
        if (!fromPending && fresh < 0) break;
        int c;
        if (fromPending) c = group.pending[at++];
        else
        {
          c = fresh;
          ++group.runs[run].first;
          if (restricted(c) || refuses(c)) continue;
        }
        if (visited.Marked(c)) continue;
        if (join(f, c))
        {
          queue.Add(c);
          visited.Mark(c);
        }
        else if (pass.fromFace)
          kept.push_back(c);
      }
      kept.insert(kept.end(), group.pending.begin() + ptrdiff_t(at), group.pending.end());
      group.pending.swap(kept);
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
