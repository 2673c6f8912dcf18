#pragma once
// The open-edge list of the closing (CloseTopology) kept for levels of any crowding.
//
// The closing repeatedly takes, over every pair of list entries e before f that make a
// corner (f starts where e ends, or ends where e starts), the triangle of least area,
// the first pair in list order among equal ones; then the triangle's edges take their
// first entries off the list or append their reverses. An edge that d faces run the same
// way enters the list d times for each of them, so the list of d copies of a triangle
// holds 3 d^2 entries and its pairs 3 d^4 / 2: weighing every pair, or keeping every pair
// in a heap, explodes.
//
// Here equal entries form one group, the entries of one directed pair of points, kept as
// runs of consecutive places: taking an edge's first entry takes a group's first place,
// an appended entry takes the next place at the end. A corner depends only on the two
// groups, so it is weighed once per pair of groups that meet at a point; its place in the
// list order is the first place of the earlier group and the first place after it of the
// later one. Each group keeps its corners in a heap by area and place, and one heap holds
// each group's best: what a step changes is found again lazily, as the keys only grow
// (places move on; an appended entry that revives a corner enters it anew). A step then
// costs a few heap operations and one look at the groups that meet where an appended
// entry runs, however many entries the groups hold. Where the corners are too many to
// hold (ClosingOptions::heapedCorners), each group keeps only its best few, and all its
// others rank at or after a bound it keeps: when the kept ones run out below the bound,
// the group weighs its corners again. Groups are found through ordered
// lists of each point's groups, not a hash of point numbers (which crafted faces could
// make collide).

#include "modellib/ModelLimits.hpp"
#include "modellib/ModelRecords.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <vector>

namespace KorvaneLib
{

class ObjectData;

/// The faces that run each directed edge, from one sorted list of the edges of all faces
/// (each face counts once for an edge it runs more than once).
class FaceEdgeCounts
{
  std::vector<SharpEdge> _sorted;

public:
  explicit FaceEdgeCounts(const ObjectData &level);
  /// Faces that run a -> b.
  int Count(int a, int b) const;
  /// Faces that run b -> a less those that run a -> b.
  int Balance(int a, int b) const { return Count(b, a) - Count(a, b); }
  /// Faces that run the edge either way.
  int OnEdge(int a, int b) const { return Count(a, b) + Count(b, a); }
};

/// A closing triangle p, q, x from the open edge p -> q and an edge that meets it at x.
struct ClosingCorner
{
  int p = 0, q = 0, x = 0;
  float area = 0;
};

/// The corner of the open edges e and f, e before f in the list: when f starts where e
/// ends (and does not go back to e's start), or f ends where e starts, the triangle e.first,
/// e.second, x of f's far end x, unless its corner at x is nearly straight. False when
/// there is none.
bool ClosingCornerOf(const ObjectData &level, const SharpEdge &e, const SharpEdge &f, ClosingCorner &corner);

/// Entries of the open-edge list: count entries of the pair a -> b (points of the level),
/// an edge that faces faces of the level run either way.
struct OpenEdgeRun
{
  int a, b;
  int64_t count;
  int faces;
};

/// A list of plain items in a monotonic arena: 16 bytes beside the 32 of a vector, for the
/// lists that every open edge and every point of one has, most of which hold one item. It
/// grows by doubling from one; what it leaves behind stays the arena's until the arena
/// goes.
template <class T>
struct ArenaList
{
  T *items = nullptr;
  uint32_t size = 0, capacity = 0;

  T *begin() const { return items; }
  T *end() const { return items + size; }
  T &operator[](size_t k) const { return items[k]; }
  T &front() const { return items[0]; }
  T &back() const { return items[size - 1]; }
  bool empty() const { return size == 0; }
  void clear() { size = 0; }
  void pop_back() { --size; }
  void Reserve(std::pmr::memory_resource &arena, size_t n)
  {
    if (n <= capacity) return;
    T *grown = static_cast<T *>(arena.allocate(n * sizeof(T), alignof(T)));
    std::copy(items, items + size, grown);
    items = grown;
    capacity = uint32_t(n);
  }
  void Insert(std::pmr::memory_resource &arena, T *at, const T &item)
  {
    const size_t k = size_t(at - items);
    if (size == capacity) Reserve(arena, capacity ? 2 * size_t(capacity) : 1);
    std::copy_backward(items + k, items + size, items + size + 1);
    items[k] = item;
    ++size;
  }
  void PushBack(std::pmr::memory_resource &arena, const T &item) { Insert(arena, end(), item); }
  /// Drops the first n items.
  void EraseFront(size_t n)
  {
    std::copy(items + n, items + size, items);
    size -= uint32_t(n);
  }
};

class CornerHeap;

class OpenEdgeQueue
{
public:
  /// The list of the level whose faces counts counts (both outlive the queue).
  OpenEdgeQueue(const ObjectData &level, const FaceEdgeCounts &counts);
  ~OpenEdgeQueue();
  OpenEdgeQueue(const OpenEdgeQueue &) = delete;
  OpenEdgeQueue &operator=(const OpenEdgeQueue &) = delete;

  /// Takes the list, its runs in order (and lets go of it), and weighs its corners; false
  /// when that takes more than limit steps of Work (it stops soon after). At most
  /// heapedCorners corners are held in heaps; past that each group keeps its best
  /// leanCorners to twice that many and weighs its corners again when those run out
  /// (memory of the groups alone; ClosingReweighsPerStep corners weighed again a step).
  bool Start(std::vector<OpenEdgeRun> &&list, int64_t limit, int64_t heapedCorners, int leanCorners);
  /// The corner that a scan of every pair of entries in list order takes: the least area,
  /// the first pair of equal ones; where areas are not numbers, the first pair when its
  /// area is none, else the least of those that are. False when no pair makes a corner.
  bool Smallest(ClosingCorner &best);
  /// Closes the corner's triangle on the list: each of its edges p -> q, q -> x, x -> p
  /// takes its first entry off the list, or when there is none appends its reverse.
  /// Returns the faces that the triangle meets along those edges: the level's, and the
  /// triangles closed before it on them, counted twice (each meets the other).
  int64_t Close(const ClosingCorner &corner);
  /// What the queue has done so far: corners weighed, groups looked at for an appended
  /// entry and heap entries made, and the corners that groups keeping their best alone
  /// weighed again, ClosingReweighsPerStep to a step.
  int64_t Work() const { return _work + _reweighed / ClosingReweighsPerStep; }

  /// The entries group g holds.
  int64_t Count(int g) const { return _groups[size_t(g)].count; }
  /// The first place of group g (which holds an entry).
  int64_t Front(int g) const { return _groups[size_t(g)].runs[_groups[size_t(g)].head].start; }
  /// The first place of group g after place i; -1 when it has none.
  int64_t FirstAfter(int g, int64_t i) const;
  /// Calls visit(f, j, corner) for each corner of group e (which holds an entry) as the
  /// earlier group: f the later group, j its first place after e's first. Returns the
  /// groups looked at.
  template <class Visit>
  int64_t CornersOf(int e, Visit visit) const;

private:
  /// The entries of one pair: runs [start, end) of places, ascending, the first live
  /// from head on.
  struct Run
  {
    int64_t start, end;
  };
  struct Group
  {
    int a, b;
    ArenaList<Run> runs;
    uint32_t head = 0;
    int64_t count = 0;
    int64_t closing = 0; // closing triangles on the pair
    int faces = 0;       // faces of the level on the edge, either way
  };
  /// A group among those of a point: the other point of its pair, and the group.
  struct Link
  {
    int other, group;
  };
  /// The group of the pair a -> b, -1 when there is none.
  int GroupOf(int a, int b) const;
  int NewGroup(int a, int b);
  void MakeGroups(const std::vector<OpenEdgeRun> &list);
  void PopFront(int g);
  void PushBack(int g);
  /// Calls visit(f) for each group f that makes corners with g as the earlier group.
  template <class Visit>
  void ForEachLater(int g, Visit visit) const;
  /// Calls visit(e) for each group e that makes corners with g as the later group.
  template <class Visit>
  void ForEachEarlier(int g, Visit visit) const;
  /// Weighs the corner of e and f, f's first place after e's front being j, into the heaps.
  void Weigh(int e, int f, int64_t j);
  /// Enters every corner of the list into the heaps of places (areas that are not
  /// numbers need them).
  void StartPlaces();
  bool Winner(int &e, int &f);

  const ObjectData &_level;
  const FaceEdgeCounts &_counts;
  std::byte _firstBlock[2048]; // the arena's first block: a small level takes nothing more
  std::pmr::monotonic_buffer_resource _arena{_firstBlock, sizeof(_firstBlock)};
  std::vector<Group> _groups;
  // the groups of a point as the first and as the second point of their pair, ordered by
  // the other point; only the points of open edges have them
  struct PointLinks
  {
    ArenaList<Link> from, to;
  };
  std::vector<int> _linksOf; // by point: its links, or -1
  std::vector<PointLinks> _links;
  const ArenaList<Link> &From(int p) const;
  const ArenaList<Link> &To(int p) const;
  PointLinks &LinksOf(int p);
  bool _lean = false;            // each group keeps its best corners alone (Start)
  size_t _leanCorners = 16;
  int64_t _next = 0;             // the place of the next appended entry
  int64_t _work = 0;
  int64_t _reweighed = 0; // corners weighed again by groups that keep their best alone
  std::unique_ptr<CornerHeap> _byArea;        // corners with an area, by area and place
  std::unique_ptr<CornerHeap> _byPlace;       // the same by place alone
  std::unique_ptr<CornerHeap> _noAreaByPlace; // corners whose area is not a number
};

} // namespace KorvaneLib
