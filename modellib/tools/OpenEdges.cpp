// Open edges: an edge is balanced when as many faces run it one way as the other. The
// counts come from one sorted list of the directed edges of all faces, so a check costs
// n log n instead of comparing every edge with every face.
#include "modellib/tools/GeometryHelpers.hpp"
#include "modellib/tools/SplitJoin.hpp"
#include "modellib/tools/Topology.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <queue>
#include <unordered_map>
#include <vector>

namespace KorvaneLib
{

namespace
{

using Edge = SharpEdge; // a directed pair of points

// The directed edges of face f, each once, in face order (the last to the first last).
std::vector<Edge> FaceEdges(const ObjFace &face)
{
  std::vector<Edge> edges;
  int n = UsedVertices(face);
  for (int k = 0; k < n; ++k)
  {
    Edge e{face.vs[k].point, face.vs[(k + 1) % n].point};
    if (std::find(edges.begin(), edges.end(), e) == edges.end()) edges.push_back(e);
  }
  return edges;
}

class EdgeCounts
{
  std::vector<Edge> _sorted;

public:
  explicit EdgeCounts(const ObjectData &level)
  {
    for (const ObjFace &face : level.Faces())
      for (const Edge &e : FaceEdges(face)) _sorted.push_back(e);
    std::sort(_sorted.begin(), _sorted.end());
  }
  // Faces that run a -> b.
  int Count(int a, int b) const
  {
    auto range = std::equal_range(_sorted.begin(), _sorted.end(), Edge{a, b});
    return int(range.second - range.first);
  }
  // Faces that run b -> a less those that run a -> b.
  int Balance(int a, int b) const { return Count(b, a) - Count(a, b); }
};

// Every directed edge of every face in order, with its balance.
template <class F>
void ForEachFaceEdge(const ObjectData &level, F visit)
{
  EdgeCounts counts(level);
  for (const ObjFace &face : level.Faces())
  {
    int n = UsedVertices(face);
    for (int k = 0; k < n; ++k)
    {
      int a = face.vs[k].point, b = face.vs[(k + 1) % n].point;
      visit(a, b, counts.Balance(a, b));
    }
  }
}

// The first position of the pair in the list, or -1.
int FindPair(const AutoArray<Edge> &list, const Edge &e)
{
  for (int i = 0; i < list.Size(); ++i)
    if (list[i] == e) return i;
  return -1;
}

// The triangle that closes the corner of two open edges e and f, e before f in the list:
// when f starts where e ends (and does not go back to e's start), or f ends where e
// starts, the corner's far point x and the triangle p q x, unless its corner at x is
// straight.
struct Corner
{
  int p = 0, q = 0, x = 0;
  float area = 0;
};

bool CornerOf(const ObjectData &level, const Edge &e, const Edge &f, Corner &corner)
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
  corner = Corner{p, q, x, TriangleArea(PointPos(level, p), PointPos(level, q), px)};
  return true;
}

// The corner of least area over every pair of the list in order, the first of equal
// ones (a first corner without a number for area stays); false when there is none.
bool SmallestByScan(const ObjectData &level, const AutoArray<Edge> &open, Corner &best)
{
  bool found = false;
  for (int i = 0; i < open.Size(); ++i)
    for (int j = i + 1; j < open.Size(); ++j)
    {
      Corner corner;
      if (!CornerOf(level, open[i], open[j], corner)) continue;
      if (!found || corner.area < best.area)
      {
        found = true;
        best = corner;
      }
    }
  return found;
}

// The triangle's edges close those of the list they run along (the first such entry
// goes) and open their reverses at the end. Every added triangle removes at least one
// more entry than it appends, so closing ends.
void Close(AutoArray<Edge> &open, const Corner &c)
{
  for (Edge e : {Edge{c.p, c.q}, Edge{c.q, c.x}, Edge{c.x, c.p}})
  {
    int at = FindPair(open, e);
    if (at >= 0)
      open.Delete(at);
    else
      open.Add(Edge{e.second, e.first});
  }
}

// The list of open edges that SmallestByScan and Close work on, with what makes each
// step cost a logarithm instead of a scan of all pairs: an entry keeps its place by the
// stamp it got when added (deletions keep the order of the rest, additions go to the
// end), the entries are indexed by the points they start and end at, and every corner of
// two entries waits in a heap ordered by area and then by the places of its two entries,
// the scan's order. A corner whose entry has gone is dropped when it comes up.
class OpenEdgeList
{
  struct Entry
  {
    Edge edge;
    bool alive;
  };
  struct Waiting
  {
    Corner corner;
    int first, second; // the stamps of its entries
    bool operator>(const Waiting &o) const
    {
      if (corner.area != o.corner.area) return o.corner.area < corner.area;
      return first != o.first ? first > o.first : second > o.second;
    }
  };
  const ObjectData &_level;
  std::vector<Entry> _entries;
  std::unordered_map<int, std::vector<int>> _from, _to; // stamps by first and by second point
  std::priority_queue<Waiting, std::vector<Waiting>, std::greater<Waiting>> _corners;
  bool _unordered = false; // a corner's area was not a number

  // The living entries of an index, the dead ones dropped as it is read.
  std::vector<int> &Living(std::vector<int> &stamps)
  {
    stamps.erase(std::remove_if(stamps.begin(), stamps.end(), [&](int k) { return !_entries[size_t(k)].alive; }),
                 stamps.end());
    return stamps;
  }

  void Pair(int earlier, int stamp)
  {
    Corner corner;
    if (!CornerOf(_level, _entries[size_t(earlier)].edge, _entries[size_t(stamp)].edge, corner)) return;
    if (std::isnan(corner.area)) _unordered = true;
    else _corners.push(Waiting{corner, earlier, stamp});
  }

public:
  explicit OpenEdgeList(const ObjectData &level) : _level(level) {}

  void Add(const Edge &e)
  {
    const int stamp = int(_entries.size());
    _entries.push_back(Entry{e, true});
    // the corners with every entry before it: those that end where it starts, and
    // those that start where it ends (unless counted among the first already)
    if (auto at = _to.find(e.first); at != _to.end())
      for (int k : Living(at->second)) Pair(k, stamp);
    if (auto at = _from.find(e.second); at != _from.end())
      for (int k : Living(at->second))
        if (_entries[size_t(k)].edge.second != e.first) Pair(k, stamp);
    _from[e.first].push_back(stamp);
    _to[e.second].push_back(stamp);
  }

  /// The corner SmallestByScan would take; false when there is none, or when an area
  /// without a number leaves the choice to the scan (Unordered).
  bool Smallest(Corner &best)
  {
    if (_unordered) return false;
    while (!_corners.empty())
    {
      const Waiting &top = _corners.top();
      if (_entries[size_t(top.first)].alive && _entries[size_t(top.second)].alive)
      {
        best = top.corner;
        return true;
      }
      _corners.pop();
    }
    return false;
  }

  /// Close on the list.
  void Close(const Corner &c)
  {
    for (Edge e : {Edge{c.p, c.q}, Edge{c.q, c.x}, Edge{c.x, c.p}})
    {
      int found = -1;
      if (auto at = _from.find(e.first); at != _from.end())
        for (int k : Living(at->second))
          if (_entries[size_t(k)].edge.second == e.second)
          {
            found = k;
            break;
          }
      if (found >= 0)
        _entries[size_t(found)].alive = false;
      else
        Add(Edge{e.second, e.first});
    }
  }

  bool Unordered() const { return _unordered; }

  /// The living entries in order.
  AutoArray<Edge> Remaining() const
  {
    AutoArray<Edge> rest;
    for (const Entry &entry : _entries)
      if (entry.alive) rest.Add(entry.edge);
    return rest;
  }
};

} // namespace

void CheckClosed(ObjectData &level)
{
  level.ClearSelection();
  Selection &sel = level.GetSelection();
  ForEachFaceEdge(level, [&](int a, int b, int m) {
    if (m == 0) return;
    sel.SetPointWeightByte(a, 255);
    sel.SetPointWeightByte(b, 255);
  });
}

int64_t OpenEdgeEntries(const ObjectData &level)
{
  int64_t entries = 0;
  ForEachFaceEdge(level, [&](int, int, int m) { entries += m < 0 ? -m : m; });
  return entries;
}

void CloseTopology(ObjectData &level)
{
  level.ClearSelection();
  Selection &sel = level.GetSelection();
  OpenEdgeList open(level);
  ForEachFaceEdge(level, [&](int a, int b, int m) {
    if (m == 0) return;
    sel.SetPointWeightByte(a, 255);
    sel.SetPointWeightByte(b, 255);
    for (int i = 0; i < m; ++i) open.Add(Edge{a, b});
    for (int i = 0; i < -m; ++i) open.Add(Edge{b, a});
  });
  Corner best;
  while (open.Smallest(best))
  {
    AddSelectedTriangle(level, best.p, best.q, best.x);
    open.Close(best);
  }
  if (open.Unordered())
  {
    // An area that is not a number: the scan decides, as it treats such areas its own way.
    AutoArray<Edge> rest = open.Remaining();
    while (SmallestByScan(level, rest, best))
    {
      AddSelectedTriangle(level, best.p, best.q, best.x);
      Close(rest, best);
    }
  }
  SquarizeSelection(level);
  level.RecalcNormals();
}

} // namespace KorvaneLib
