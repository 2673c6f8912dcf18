#pragma once
// The breadth-first growth of a face region over the face graph, shared by the planar
// regions and the mapping regions, and the walk along a region's outline. The visited
// marks (RegionMarks.hpp) and the queue live on the heap, so a region may span any
// number of faces.

#include "Es/Containers/Array.hpp"
#include "modellib/FaceGraph.hpp"
#include "modellib/ObjectData.hpp"
#include "modellib/RegionMarks.hpp"

#include <type_traits>

namespace KorvaneLib
{

/// Processes the faces of the region of seed in queue order: visit(F) for each, then
/// each neighbour G of F that is not visited (and is flagged in restrict when given)
/// joins when join(F, G) holds. With limit >= 0 no face joins once the queue holds
/// limit faces. A visit that returns a bool ends the growth when it returns false. The
/// marks (a thread's own when not given) may be reused by every growth over the level.
template <class Visit, class Join>
void GrowRegion(const ObjectData &level, int seed, const FaceAdjacency &graph, const Selection *restrict, int limit,
                Visit visit, Join join, RegionMarks *marks = nullptr)
{
  thread_local RegionMarks threadMarks;
  RegionMarks &visited = marks ? *marks : threadMarks;
  visited.Start(level.NFaces());
  thread_local AutoArray<int> queue; // kept from one growth to the next
  queue.Resize(0);
  queue.Add(seed);
  visited.Mark(seed);
  for (int head = 0; head < queue.Size(); ++head)
  {
    int f = queue[head];
    if constexpr (std::is_same_v<decltype(visit(f)), bool>)
    {
      if (!visit(f)) return;
    }
    else
      visit(f);
    for (int e = graph.Begin(f); e < graph.End(f); ++e)
    {
      int g = graph.list[e];
      if (restrict && !restrict->FaceSelected(g)) continue;
      if (limit >= 0 && queue.Size() >= limit) break;
      if (visited.Marked(g)) continue;
      if (!join(f, g)) continue;
      queue.Add(g);
      visited.Mark(g);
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
