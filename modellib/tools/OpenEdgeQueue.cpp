// The closing's open-edge list as groups of equal entries, with their corners in heaps
// (see OpenEdgeQueue.hpp).
#include "modellib/tools/OpenEdgeQueue.hpp"

#include "modellib/tools/GeometryHelpers.hpp"

#include <algorithm>
#include <cmath>

namespace KorvaneLib
{

FaceEdgeCounts::FaceEdgeCounts(const ObjectData &level)
{
  for (const ObjFace &face : level.Faces())
  {
    const int n = UsedVertices(face);
    SharpEdge edges[MaxFaceVertices];
    int distinct = 0;
    for (int k = 0; k < n; ++k)
    {
      const SharpEdge e{face.vs[k].point, face.vs[(k + 1) % n].point};
      if (std::find(edges, edges + distinct, e) == edges + distinct) edges[distinct++] = e;
    }
    _sorted.insert(_sorted.end(), edges, edges + distinct);
  }
  std::sort(_sorted.begin(), _sorted.end());
}

int FaceEdgeCounts::Count(int a, int b) const
{
  auto range = std::equal_range(_sorted.begin(), _sorted.end(), SharpEdge{a, b});
  return int(range.second - range.first);
}

bool ClosingCornerOf(const ObjectData &level, const SharpEdge &e, const SharpEdge &f, ClosingCorner &corner)
{
  int p = e.first, q = e.second, r = f.first, s = f.second;
  int x;
  if (q == r && p != s)
    x = s;
  else if (q != r && s == p)
    x = r;
  else
    return false;
  Vector3P px = PointPos(level, x);
  float cosine;
  if (CosineOf(PointPos(level, q) - px, PointPos(level, p) - px, cosine) && std::fabs(cosine) >= 0.999f) return false;
  corner = ClosingCorner{p, q, x, TriangleArea(PointPos(level, p), PointPos(level, q), px)};
  return true;
}

// The corners of the groups in one order: by a rank (the area, or 0 for the order of
// places alone), then by the places of their two entries. Each group keeps the corners
// it makes as the earlier group in a heap of its own, by rank and the later group's
// place; a group's key is its best corner's rank, its own first place and that corner's
// later place, and the groups wait in one heap by key, each once. Keys only grow while
// the groups change (first places move on, later places with them), so both heaps are
// put right when their top comes up; a corner that starts again, from an appended entry,
// is offered anew and may lower its group's key.
class CornerHeap
{
  struct Partner
  {
    int64_t j; // the later group's first place after the earlier group's front
    float rank;
    int group;
  };
  struct Key
  {
    float rank;
    int64_t i, j;
    bool operator<(const Key &o) const
    {
      if (rank != o.rank) return rank < o.rank;
      return i != o.i ? i < o.i : j < o.j;
    }
    bool operator==(const Key &o) const { return rank == o.rank && i == o.i && j == o.j; }
  };
  struct Waiting
  {
    Key key;
    int group;
    uint32_t version;
  };
  // a group's one valid entry in the heap of groups: its version and key
  struct Slot
  {
    Key key{};
    uint32_t version = 0;
    bool waiting = false;
  };
  static bool PartnerAfter(const Partner &a, const Partner &b)
  {
    return a.rank != b.rank ? b.rank < a.rank : a.j > b.j;
  }
  static bool WaitingAfter(const Waiting &a, const Waiting &b) { return b.key < a.key; }

public:
  /// What a heap ranks its corners by, and which it takes: those with an area by area,
  /// or by place alone, or those whose area is not a number by place.
  enum class Kind
  {
    Area,
    Place,
    NoAreaPlace
  };

private:
  const OpenEdgeQueue &_queue;
  std::pmr::memory_resource *_arena;
  int64_t &_work;
  const Kind _kind;
  int64_t &_reweighed;
  std::vector<ArenaList<Partner>> _partners; // by earlier group
  // Lean: each group keeps at most 2 LeanCorners of its corners, its best ones, and all
  // its other corners rank at or after its beyond (when it has one): those are weighed
  // again when the kept ones run out below it.
  size_t LeanCorners = 16;
  bool _lean = false;
  std::vector<Partner> _beyond;    // by earlier group
  std::vector<uint8_t> _hasBeyond; // by earlier group
  std::vector<Partner> _scratch;

  /// The rank of a corner in this heap; false when the heap does not take it.
  bool RankOf(const ClosingCorner &corner, float &rank) const
  {
    const bool none = std::isnan(corner.area);
    if (_kind == Kind::NoAreaPlace ? !none : none) return false;
    rank = _kind == Kind::Area ? corner.area : 0;
    return true;
  }
  static bool Better(const Partner &a, const Partner &b) { return PartnerAfter(b, a); }
  /// Lean: the corner joins group e's kept ones unless it ranks after its beyond; where
  /// they are full, the better half stays and the first of the others becomes the beyond
  /// (unless that was lower).
  void Keep(int e, const Partner &p)
  {
    Partner &beyond = _beyond[size_t(e)];
    uint8_t &has = _hasBeyond[size_t(e)];
    if (has && PartnerAfter(p, beyond)) return;
    ArenaList<Partner> &kept = _partners[size_t(e)];
    if (kept.capacity == 0) kept.Reserve(*_arena, 2 * LeanCorners);
    if (kept.size == 2 * LeanCorners)
    {
      std::sort(kept.begin(), kept.end(), Better);
      if (!has || Better(kept[LeanCorners], beyond)) beyond = kept[LeanCorners];
      has = 1;
      kept.size = uint32_t(LeanCorners);
      std::make_heap(kept.begin(), kept.end(), PartnerAfter);
      if (PartnerAfter(p, beyond)) return;
    }
    kept.PushBack(*_arena, p);
    std::push_heap(kept.begin(), kept.end(), PartnerAfter);
  }
  /// Group e's best corner weighed again from all its corners; null when none.
  const Partner *Reweigh(int e);
  std::vector<Slot> _slots;                         // by group
  std::vector<Waiting> _waiting;
  bool _gathering = false; // the groups' entries are gathered, to be made a heap at once

  void Enqueue(int g, const Key &key)
  {
    Slot &slot = _slots[size_t(g)];
    slot.key = key;
    slot.waiting = true;
    _waiting.push_back(Waiting{key, g, slot.version});
    if (!_gathering) std::push_heap(_waiting.begin(), _waiting.end(), WaitingAfter);
    ++_work;
  }

  void PopWaiting()
  {
    std::pop_heap(_waiting.begin(), _waiting.end(), WaitingAfter);
    _waiting.pop_back();
  }

  // The top entry, its group's own, takes the group's new key and sinks to its place (a
  // pop and a push in one).
  void RequeueTop(const Key &key)
  {
    Waiting moving = _waiting.front();
    moving.key = key;
    _slots[size_t(moving.group)].key = key;
    const size_t n = _waiting.size();
    size_t at = 0;
    for (;;)
    {
      size_t child = 2 * at + 1;
      if (child >= n) break;
      if (child + 1 < n && WaitingAfter(_waiting[child], _waiting[child + 1])) ++child;
      if (!WaitingAfter(moving, _waiting[child])) break;
      _waiting[at] = _waiting[child];
      at = child;
    }
    _waiting[at] = moving;
    ++_work;
  }

  // The best corner of group e as it stands now, its heap put right; null when none.
  const Partner *Best(int e)
  {
    ArenaList<Partner> &heap = _partners[size_t(e)];
    if (_queue.Count(e) == 0)
    {
      heap.clear();
      if (_lean) _hasBeyond[size_t(e)] = 0;
      return nullptr;
    }
    const Partner *top = KeptBest(e);
    if (!_lean) return top;
    // the corners not kept rank at or after the beyond (their places only move on)
    const bool has = _hasBeyond[size_t(e)];
    if (top ? !(has && PartnerAfter(*top, _beyond[size_t(e)])) : !has) return top;
    return Reweigh(e);
  }

  // The best of the corners group e keeps, their heap put right; null when none.
  const Partner *KeptBest(int e)
  {
    ArenaList<Partner> &heap = _partners[size_t(e)];
    const int64_t front = _queue.Front(e);
    while (!heap.empty())
    {
      Partner top = heap.front();
      const int64_t j = _queue.FirstAfter(top.group, front);
      if (j == top.j) return &heap.front();
      std::pop_heap(heap.begin(), heap.end(), PartnerAfter);
      heap.pop_back();
      if (j < 0) continue;
      top.j = j;
      heap.PushBack(*_arena, top);
      std::push_heap(heap.begin(), heap.end(), PartnerAfter);
      ++_work;
    }
    return nullptr;
  }

public:
  CornerHeap(const OpenEdgeQueue &queue, std::pmr::memory_resource *arena, int64_t &work, int64_t &reweighed,
             Kind kind)
      : _queue(queue), _arena(arena), _work(work), _kind(kind), _reweighed(reweighed)
  {
  }

  /// Keeps at most 2 x corners of each group's from now on (before any is offered); false:
  /// every one.
  void SetLean(bool lean, size_t corners)
  {
    _lean = lean;
    LeanCorners = std::max<size_t>(corners, 1);
  }

  /// While gathering, the groups' entries wait unordered, for one heap to be made of them
  /// when it ends.
  void Gather(bool on)
  {
    _gathering = on;
    if (!on) std::make_heap(_waiting.begin(), _waiting.end(), WaitingAfter);
  }

  /// Makes room for the groups up to g.
  void Grow(int g)
  {
    if (g < 0 || size_t(g) < _slots.size()) return;
    _slots.resize(size_t(g) + 1);
    _partners.resize(size_t(g) + 1);
    if (_lean)
    {
      _beyond.resize(size_t(g) + 1);
      _hasBeyond.resize(size_t(g) + 1, 0);
    }
  }

  /// The corner of e and f at this rank, f's first place after e's front being j.
  void Offer(int e, int f, float rank, int64_t j)
  {
    Grow(e);
    if (_lean)
      Keep(e, Partner{j, rank, f});
    else
    {
      ArenaList<Partner> &heap = _partners[size_t(e)];
      heap.PushBack(*_arena, Partner{j, rank, f});
      std::push_heap(heap.begin(), heap.end(), PartnerAfter);
    }
    ++_work;
    const Key key{rank, _queue.Front(e), j};
    Slot &slot = _slots[size_t(e)];
    if (slot.waiting && !(key < slot.key)) return; // the group waits at a key no greater
    ++slot.version;
    Enqueue(e, key);
  }

  /// The least corner: its groups.
  bool Top(int &e, int &f, int64_t &i, int64_t &j)
  {
    while (!_waiting.empty())
    {
      const Waiting w = _waiting.front();
      Slot &slot = _slots[size_t(w.group)];
      if (w.version != slot.version)
      {
        PopWaiting(); // a lower key of the group came later
        continue;
      }
      const Partner *best = Best(w.group);
      if (!best)
      {
        PopWaiting();
        slot.waiting = false;
        ++slot.version;
        continue;
      }
      const Key now{best->rank, _queue.Front(w.group), best->j};
      if (now == w.key)
      {
        e = w.group;
        f = best->group;
        i = now.i;
        j = now.j;
        return true;
      }
      RequeueTop(now);
    }
    return false;
  }

  /// Room for n corners of group e, so that its heap does not grow in steps that the
  /// arena keeps.
  void Reserve(int e, size_t n)
  {
    Grow(e);
    if (!_lean) _partners[size_t(e)].Reserve(*_arena, n);
  }

  /// Group g has no entry left: its corners go.
  void Forget(int g)
  {
    if (size_t(g) >= _slots.size()) return;
    _partners[size_t(g)].clear();
    if (_lean) _hasBeyond[size_t(g)] = 0;
    _slots[size_t(g)].waiting = false;
    ++_slots[size_t(g)].version;
  }
};

namespace
{

// The link to other in a list ordered by it, or where it goes.
template <class Links>
auto LowerLink(Links &links, int other)
{
  return std::lower_bound(links.begin(), links.end(), other, [](const auto &l, int o) { return l.other < o; });
}

} // namespace

OpenEdgeQueue::OpenEdgeQueue(const ObjectData &level, const FaceEdgeCounts &counts) : _level(level), _counts(counts)
{
  _linksOf.assign(size_t(level.NPoints()), -1);
  _byArea = std::make_unique<CornerHeap>(*this, &_arena, _work, _reweighed, CornerHeap::Kind::Area);
}

OpenEdgeQueue::~OpenEdgeQueue() = default;

const ArenaList<OpenEdgeQueue::Link> &OpenEdgeQueue::From(int p) const
{
  static const ArenaList<Link> none;
  const int at = _linksOf[size_t(p)];
  return at < 0 ? none : _links[size_t(at)].from;
}

const ArenaList<OpenEdgeQueue::Link> &OpenEdgeQueue::To(int p) const
{
  static const ArenaList<Link> none;
  const int at = _linksOf[size_t(p)];
  return at < 0 ? none : _links[size_t(at)].to;
}

OpenEdgeQueue::PointLinks &OpenEdgeQueue::LinksOf(int p)
{
  int &at = _linksOf[size_t(p)];
  if (at < 0)
  {
    at = int(_links.size());
    _links.emplace_back();
  }
  return _links[size_t(at)];
}

int OpenEdgeQueue::GroupOf(int a, int b) const
{
  const ArenaList<Link> &links = From(a);
  auto at = LowerLink(links, b);
  return at != links.end() && at->other == b ? at->group : -1;
}

int OpenEdgeQueue::NewGroup(int a, int b)
{
  const int g = int(_groups.size());
  _groups.push_back(Group{a, b, {}, 0, 0, 0, _counts.OnEdge(a, b)});
  LinksOf(a); // both made before either is held: making one may move the other
  LinksOf(b);
  ArenaList<Link> &from = LinksOf(a).from, &to = LinksOf(b).to;
  from.Insert(_arena, LowerLink(from, b), Link{b, g});
  to.Insert(_arena, LowerLink(to, a), Link{a, g});
  return g;
}

int64_t OpenEdgeQueue::FirstAfter(int g, int64_t i) const
{
  const Group &group = _groups[size_t(g)];
  if (group.count == 0 || group.runs.back().end - 1 <= i) return -1;
  const Run &first = group.runs[group.head];
  if (first.start > i) return first.start;
  auto at = std::upper_bound(group.runs.begin() + ptrdiff_t(group.head), group.runs.end(), i,
                             [](int64_t place, const Run &run) { return place < run.end - 1; });
  return std::max(at->start, i + 1);
}

void OpenEdgeQueue::PopFront(int g)
{
  Group &group = _groups[size_t(g)];
  Run &first = group.runs[group.head];
  if (++first.start == first.end) ++group.head;
  if (--group.count == 0)
  {
    group.runs.clear();
    group.head = 0;
    _byArea->Forget(g);
    if (_byPlace) _byPlace->Forget(g);
    if (_noAreaByPlace) _noAreaByPlace->Forget(g);
  }
  else if (group.head >= 16 && 2 * group.head >= group.runs.size)
  {
    group.runs.EraseFront(group.head);
    group.head = 0;
  }
}

void OpenEdgeQueue::PushBack(int g)
{
  Group &group = _groups[size_t(g)];
  const int64_t place = _next++;
  if (group.count > 0 && group.runs.back().end == place)
    ++group.runs.back().end;
  else
    group.runs.PushBack(_arena, Run{place, place + 1});
  ++group.count;
}

// The groups of the list's entries, numbered in the order of their pairs, so that each
// point's lists come out ordered; then their runs in list order.
void OpenEdgeQueue::MakeGroups(const std::vector<OpenEdgeRun> &list)
{
  std::vector<uint32_t> order(list.size());
  for (size_t k = 0; k < order.size(); ++k) order[k] = uint32_t(k);
  auto pair = [&](uint32_t k) { return DirectedEdgeKey(list[k].a, list[k].b); };
  std::sort(order.begin(), order.end(), [&](uint32_t x, uint32_t y) { return pair(x) < pair(y); });
  size_t pairs = 0;
  for (size_t k = 0; k < order.size(); ++k) pairs += k == 0 || pair(order[k]) != pair(order[k - 1]);
  _groups.reserve(pairs + pairs / 4); // and room for some appended pairs
  std::vector<int> groupOf(list.size());
  for (size_t k = 0; k < order.size(); ++k)
  {
    const OpenEdgeRun &entry = list[order[k]];
    if (k == 0 || pair(order[k]) != pair(order[k - 1]))
    {
      _groups.push_back(Group{entry.a, entry.b, {}, 0, 0, 0, entry.faces});
      LinksOf(entry.a).from.PushBack(_arena, Link{entry.b, int(_groups.size()) - 1});
    }
    groupOf[order[k]] = int(_groups.size()) - 1;
  }
  for (int g = 0; g < int(_groups.size()); ++g)
  {
    const Group &group = _groups[size_t(g)];
    LinksOf(group.b).to.PushBack(_arena, Link{group.a, g});
  }
  for (size_t k = 0; k < list.size(); ++k)
  {
    Group &group = _groups[size_t(groupOf[k])];
    const int64_t count = list[k].count;
    if (group.count > 0 && group.runs.back().end == _next)
      group.runs.back().end += count;
    else
      group.runs.PushBack(_arena, Run{_next, _next + count});
    group.count += count;
    _next += count;
  }
}

// Corners of e and f, e = (p, q) the earlier: f = (q, s) with s != p, or f = (r, p) with
// r != q.
template <class Visit>
void OpenEdgeQueue::ForEachLater(int g, Visit visit) const
{
  const int p = _groups[size_t(g)].a, q = _groups[size_t(g)].b;
  for (const Link &f : From(q))
    if (f.other != p) visit(f.group);
  for (const Link &f : To(p))
    if (f.other != q) visit(f.group);
}

template <class Visit>
void OpenEdgeQueue::ForEachEarlier(int g, Visit visit) const
{
  const int r = _groups[size_t(g)].a, s = _groups[size_t(g)].b;
  for (const Link &e : To(r))
    if (e.other != s) visit(e.group);
  for (const Link &e : From(s))
    if (e.other != r) visit(e.group);
}

template <class Visit>
int64_t OpenEdgeQueue::CornersOf(int e, Visit visit) const
{
  int64_t looked = 0;
  const int64_t front = Front(e);
  const Group &ge = _groups[size_t(e)];
  ForEachLater(e, [&](int f) {
    ++looked;
    const int64_t j = FirstAfter(f, front);
    ClosingCorner corner;
    const Group &gf = _groups[size_t(f)];
    if (j >= 0 && ClosingCornerOf(_level, SharpEdge{ge.a, ge.b}, SharpEdge{gf.a, gf.b}, corner)) visit(f, j, corner);
  });
  return looked;
}

const CornerHeap::Partner *CornerHeap::Reweigh(int e)
{
  // the LeanCorners best in a heap whose top is the worst of them; every corner left out
  // ranks at or after the worst kept
  _scratch.clear();
  bool over = false;
  _reweighed += _queue.CornersOf(e, [&](int f, int64_t j, const ClosingCorner &corner) {
    float rank;
    if (!RankOf(corner, rank)) return;
    const Partner p{j, rank, f};
    if (_scratch.size() == LeanCorners)
    {
      over = true;
      if (!Better(p, _scratch.front())) return;
      std::pop_heap(_scratch.begin(), _scratch.end(), Better);
      _scratch.pop_back();
    }
    _scratch.push_back(p);
    std::push_heap(_scratch.begin(), _scratch.end(), Better);
  });
  _hasBeyond[size_t(e)] = over;
  if (over) _beyond[size_t(e)] = _scratch.front();
  ArenaList<Partner> &kept = _partners[size_t(e)];
  if (kept.capacity == 0) kept.Reserve(*_arena, 2 * LeanCorners);
  kept.clear();
  for (const Partner &p : _scratch) kept.PushBack(*_arena, p);
  std::make_heap(kept.begin(), kept.end(), PartnerAfter);
  return kept.empty() ? nullptr : &kept.front();
}

void OpenEdgeQueue::Weigh(int e, int f, int64_t j)
{
  ++_work;
  ClosingCorner corner;
  const Group &ge = _groups[size_t(e)], &gf = _groups[size_t(f)];
  if (!ClosingCornerOf(_level, SharpEdge{ge.a, ge.b}, SharpEdge{gf.a, gf.b}, corner)) return;
  if (std::isnan(corner.area))
  {
    if (!_noAreaByPlace)
      StartPlaces(); // which enters this corner too
    else
      _noAreaByPlace->Offer(e, f, 0, j);
    return;
  }
  _byArea->Offer(e, f, corner.area, j);
  if (_byPlace) _byPlace->Offer(e, f, 0, j);
}

void OpenEdgeQueue::StartPlaces()
{
  _byPlace = std::make_unique<CornerHeap>(*this, &_arena, _work, _reweighed, CornerHeap::Kind::Place);
  _noAreaByPlace = std::make_unique<CornerHeap>(*this, &_arena, _work, _reweighed, CornerHeap::Kind::NoAreaPlace);
  _byPlace->SetLean(_lean, _leanCorners);
  _noAreaByPlace->SetLean(_lean, _leanCorners);
  _byPlace->Gather(true);
  _noAreaByPlace->Gather(true);
  for (int e = 0; e < int(_groups.size()); ++e)
  {
    if (_groups[size_t(e)].count == 0) continue;
    const int64_t front = Front(e);
    ForEachLater(e, [&](int f) {
      ++_work;
      const int64_t j = FirstAfter(f, front);
      ClosingCorner corner;
      const Group &ge = _groups[size_t(e)], &gf = _groups[size_t(f)];
      if (j < 0 || !ClosingCornerOf(_level, SharpEdge{ge.a, ge.b}, SharpEdge{gf.a, gf.b}, corner)) return;
      (std::isnan(corner.area) ? *_noAreaByPlace : *_byPlace).Offer(e, f, 0, j);
    });
  }
  _byPlace->Gather(false);
  _noAreaByPlace->Gather(false);
}

bool OpenEdgeQueue::Start(std::vector<OpenEdgeRun> &&list, int64_t limit, int64_t heapedCorners, int leanCorners)
{
  _leanCorners = size_t(std::max(leanCorners, 1));
  MakeGroups(list);
  std::vector<OpenEdgeRun>().swap(list);
  // each pair of groups that meet at a point (ForEachLater) costs a step at least: a list
  // whose pairs are too many stops before it weighs any
  int64_t pairs = 0;
  for (const Group &group : _groups)
    pairs += int64_t(From(group.b).size) + int64_t(To(group.a).size) - (GroupOf(group.b, group.a) >= 0 ? 2 : 0);
  if (_work + pairs > limit) return false;
  // and each corner that a pair makes costs one more and is held in a heap: they are
  // counted before any is weighed, so that a list with too many stops without the memory
  // they would take
  std::vector<size_t> corners(_groups.size());
  int64_t weighed = 0;
  for (int e = 0; e < int(_groups.size()); ++e)
  {
    if (_groups[size_t(e)].count == 0) continue;
    const int64_t front = Front(e);
    ForEachLater(e, [&](int f) { corners[size_t(e)] += FirstAfter(f, front) >= 0; });
    weighed += int64_t(corners[size_t(e)]);
  }
  if (_work + pairs + weighed > limit) return false;
  _lean = weighed > heapedCorners;
  _byArea->SetLean(_lean, _leanCorners);
  _byArea->Grow(int(_groups.size()) - 1);
  _byArea->Gather(true);
  for (int e = 0; e < int(_groups.size()); ++e)
  {
    if (_work > limit) return false;
    if (_groups[size_t(e)].count == 0) continue;
    const int64_t front = Front(e);
    _byArea->Reserve(e, corners[size_t(e)]);
    ForEachLater(e, [&](int f) {
      const int64_t j = FirstAfter(f, front);
      if (j >= 0)
        Weigh(e, f, j);
      else
        ++_work;
    });
  }
  _byArea->Gather(false);
  return _work <= limit;
}

bool OpenEdgeQueue::Winner(int &e, int &f)
{
  int64_t i, j;
  if (!_noAreaByPlace) return _byArea->Top(e, f, i, j);
  // A scan keeps the first corner it meets when that has no area, and otherwise never
  // takes one without: the first corner of all decides which kind wins.
  int ne, nf, re, rf;
  int64_t ni, nj, ri, rj;
  const bool noArea = _noAreaByPlace->Top(ne, nf, ni, nj);
  const bool area = _byPlace->Top(re, rf, ri, rj);
  if (noArea && (!area || ni < ri || (ni == ri && nj < rj)))
  {
    e = ne;
    f = nf;
    return true;
  }
  return _byArea->Top(e, f, i, j);
}

bool OpenEdgeQueue::Smallest(ClosingCorner &best)
{
  int e, f;
  if (!Winner(e, f)) return false;
  const Group &ge = _groups[size_t(e)], &gf = _groups[size_t(f)];
  return ClosingCornerOf(_level, SharpEdge{ge.a, ge.b}, SharpEdge{gf.a, gf.b}, best);
}

int64_t OpenEdgeQueue::Close(const ClosingCorner &c)
{
  int64_t met = 0;
  for (SharpEdge edge : {SharpEdge{c.p, c.q}, SharpEdge{c.q, c.x}, SharpEdge{c.x, c.p}})
  {
    const int g = GroupOf(edge.first, edge.second);
    int r = GroupOf(edge.second, edge.first);
    const Group *either = g >= 0 ? &_groups[size_t(g)] : r >= 0 ? &_groups[size_t(r)] : nullptr;
    met += either ? either->faces : _counts.OnEdge(edge.first, edge.second);
    met += 2 * ((g >= 0 ? _groups[size_t(g)].closing : 0) + (r >= 0 ? _groups[size_t(r)].closing : 0));
    if (g >= 0 && _groups[size_t(g)].count > 0)
    {
      ++_groups[size_t(g)].closing;
      PopFront(g);
      continue;
    }
    if (r < 0) r = NewGroup(edge.second, edge.first);
    ++_groups[size_t(r)].closing;
    const bool had = _groups[size_t(r)].count > 0;
    const int64_t last = had ? _groups[size_t(r)].runs.back().end - 1 : -1;
    PushBack(r);
    const int64_t place = _next - 1;
    // the corners that the new entry starts: those of the earlier groups that had no
    // entry of r after their first
    ForEachEarlier(r, [&](int e) {
      ++_work;
      if (_groups[size_t(e)].count == 0 || (had && last > Front(e))) return;
      Weigh(e, r, place);
    });
  }
  return met;
}

} // namespace KorvaneLib
