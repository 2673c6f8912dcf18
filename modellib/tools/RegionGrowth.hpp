#pragma once
// The breadth-first growth of a face region over the face graph, shared by the planar
// regions and the mapping regions. The visited bits and the queue live on the heap, so
// a region may span any number of faces.

#include "Es/Containers/Array.hpp"
#include "modellib/FaceGraph.hpp"
#include "modellib/ObjectData.hpp"

namespace KorvaneLib
{

/// Processes the faces of the region of seed in queue order: visit(F) for each, then
/// each neighbour G of F that is not visited (and is flagged in restrict when given)
/// joins when join(F, G) holds. With limit >= 0 no face joins once the queue holds
/// limit faces.
template <class Visit, class Join>
void GrowRegion(const ObjectData &level, int seed, const FaceAdjacency &graph, const Selection *restrict, int limit,
                Visit visit, Join join)
{
  const int nf = level.NFaces();
  AutoArray<uint8_t> visited;
  visited.Resize(nf / 8 + 1);
  for (uint8_t &b : visited) b = 0;
  auto mark = [&](int f) { visited[f >> 3] = uint8_t(visited[f >> 3] | (1 << (f & 7))); };
  auto seen = [&](int f) { return (visited[f >> 3] >> (f & 7)) & 1; };
  AutoArray<int> queue;
  queue.Add(seed);
  mark(seed);
  for (int head = 0; head < queue.Size(); ++head)
  {
    int f = queue[head];
    visit(f);
    for (int e = graph.Begin(f); e < graph.End(f); ++e)
    {
      int g = graph.list[e];
      if (restrict && !restrict->FaceSelected(g)) continue;
      if (limit >= 0 && queue.Size() >= limit) break;
      if (seen(g)) continue;
      if (!join(f, g)) continue;
      queue.Add(g);
      mark(g);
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
