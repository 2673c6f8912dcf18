// Rebuilding the normals of a level from its geometry.
//
// Every ordinary face vertex gets the normal of its point shared with every face that
// can be reached from it through smooth neighbours that all hold the point; the
// normal is the sum of the corner vectors of those vertices, normalised. Midpoint,
// radial and flat faces get normals of their own, and a point with the fixed-normal flag
// keeps the vector it had. The spread over the neighbours runs on a heap stack, so no
// model is too large for it.
//
// The spread only asks which faces a face's neighbours are, never in what order: every
// face it reaches gets the same index, so the faces it reaches do not depend on the order
// of the lists. That lets copies of one face share one node of the graph: copies lie
// across the same faces and never across each other, so a face that lies across one lies
// across all, and n copies run one way and n the other cost 2n entries instead of n^2.
// Finding the copies costs as much as a fifth of the rebuild, so it is done only where
// the graph with a node for every face would outgrow the level.
#include "Es/Containers/NumberHash.hpp"
#include "modellib/CEdges.hpp"
#include "modellib/FaceGraph.hpp"
#include "modellib/FaceT.hpp"
#include "modellib/ObjectData.hpp"
#include "support/base/ProgressBar.hpp"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstdint>
#include <vector>

namespace KorvaneLib
{

namespace
{

// Squared length below which a corner vector cancels the sum gathered so far.
constexpr float CancelledNormal2 = 1e-12f;

// A face with a point outside the level (the readers and setVertices refuse one, but a
// level built in code may hold it: its vertex normals would read past the points) or a
// triangle with a repeated point has no normal.
bool IsFaceValidForNormals(const ObjectData &level, const ObjFace &face)
{
  for (int k = 0; k < UsedVertexCount(face); ++k)
    if (face.vs[k].point < 0 || face.vs[k].point >= level.NPoints()) return false;
  if (face.n != 3) return true;
  int a = face.vs[0].point, b = face.vs[1].point, c = face.vs[2].point;
  return a != b && b != c && a != c;
}

int FirstVertexOf(const ObjFace &face, int point)
{
  for (int k = 0; k < UsedVertexCount(face); ++k)
    if (face.vs[k].point == point) return k;
  return -1;
}

bool SharpInSortedList(const void *context, int a, int b)
{
  const AutoArray<SharpEdge> &edges = *static_cast<const AutoArray<SharpEdge> *>(context);
  SharpEdge e{a < b ? a : b, a < b ? b : a};
  return std::binary_search(edges.begin(), edges.end(), e);
}

// Copies of one face: faces that the graph's filter passes, with three or four
// different points within the level, that run the same cycle of points from whichever
// vertex. Each set of copies is led by its first face; a face without copies leads
// itself.
class FaceCopies
{
  std::vector<int> _leader, _next; // _next: the next copy, ascending (-1 after the last)

  // A cycle from its smallest point, its four slots packed two to a word (-1 in the
  // fourth slot of a triangle); empty (all bits set) for a face that cannot have copies.
  struct Cycle
  {
    uint64_t high = ~uint64_t(0), low = ~uint64_t(0);
    bool Empty() const { return high == ~uint64_t(0); }
    bool operator==(const Cycle &o) const { return high == o.high && low == o.low; }
    bool operator<(const Cycle &o) const { return high != o.high ? high < o.high : low < o.low; }
  };
  static bool CycleOf(const ObjectData &level, const ObjFace &face, Cycle &cycle)
  {
    if (face.n < 3 || face.n > MaxFaceVertices || !NormalGraphFilter(face)) return false;
    int first = 0;
    for (int k = 0; k < face.n; ++k)
    {
      const int p = face.vs[k].point;
      if (p < 0 || p >= level.NPoints()) return false;
      for (int e = 0; e < k; ++e)
        if (face.vs[e].point == p) return false;
      if (p < face.vs[first].point) first = k;
    }
    uint32_t slot[MaxFaceVertices] = {~0u, ~0u, ~0u, ~0u};
    for (int k = 0; k < face.n; ++k) slot[k] = uint32_t(face.vs[(first + k) % face.n].point);
    cycle.high = uint64_t(slot[0]) << 32 | slot[1];
    cycle.low = uint64_t(slot[2]) << 32 | slot[3];
    return true;
  }

public:
  void Build(const ObjectData &level)
  {
    const int nf = level.NFaces();
    _leader.resize(size_t(nf));
    _next.assign(size_t(nf), -1);
    for (int f = 0; f < nf; ++f) _leader[size_t(f)] = f;
    // The faces by a keyed hash of their cycle (counted, then placed, in face order), each
    // bucket sorted by cycle: most buckets hold a face or two, and however the cycles
    // fall the sorts cost no more than one sort of every face.
    std::vector<Cycle> cycles(static_cast<size_t>(nf));
    size_t buckets = 16;
    while (buckets < size_t(nf)) buckets *= 2;
    std::vector<uint32_t> bucket(static_cast<size_t>(nf));
    std::vector<int> start(buckets + 1, 0), order;
    const KeyedMix mix;
    for (int f = 0; f < nf; ++f)
      if (CycleOf(level, level.Face(f), cycles[size_t(f)]))
      {
        const Cycle &c = cycles[size_t(f)];
        bucket[size_t(f)] = uint32_t(mix(c.high ^ mix(c.low)) >> 32) & uint32_t(buckets - 1);
        ++start[bucket[size_t(f)] + 1];
      }
    for (size_t b = 0; b < buckets; ++b) start[b + 1] += start[b];
    order.resize(size_t(start[buckets]));
    std::vector<int> at(start.begin(), start.end() - 1);
    for (int f = 0; f < nf; ++f)
      if (!cycles[size_t(f)].Empty()) order[size_t(at[bucket[size_t(f)]]++)] = f;
    auto before = [&](int a, int b) {
      const Cycle &x = cycles[size_t(a)], &y = cycles[size_t(b)];
      return x != y ? x < y : a < b;
    };
    for (size_t b = 0; b < buckets; ++b)
    {
      const auto first = order.begin() + start[b], end = order.begin() + start[b + 1];
      if (end - first < 2) continue;
      std::sort(first, end, before);
      for (auto c = first + 1; c != end; ++c)
        if (cycles[size_t(*c)] == cycles[size_t(*(c - 1))])
        {
          _leader[size_t(*c)] = _leader[size_t(*(c - 1))];
          _next[size_t(*(c - 1))] = *c;
        }
    }
  }

  static constexpr bool Shared = true;
  int Leader(int f) const { return _leader[size_t(f)]; }
  bool Leads(int f) const { return _leader[size_t(f)] == f; }
  /// Calls visit(c) for the copies that leader leads, ascending (leader first).
  template <class Visit>
  void ForEachCopy(int leader, Visit visit) const
  {
    for (int c = leader; c >= 0; c = _next[size_t(c)]) visit(c);
  }
};

// The graph with a node for every face: each face is its own set of copies.
struct EveryFaceApart
{
  static constexpr bool Shared = false;
  static int Leader(int f) { return f; }
  template <class Visit>
  static void ForEachCopy(int leader, Visit visit)
  {
    visit(leader);
  }
};

// Index assignment over a prepared graph, whose lists name the leaders of copies.
// handled holds, per face, a bit per vertex slot: the point of that slot (its first
// slot in the face) has been spread from there.
template <class Copies>
class IndexAssigner
{
  ObjectData &_level;
  const FaceAdjacency &_graph;
  const Copies &_copies;
  AutoArray<uint8_t> _handled;
  AutoArray<int> _stack;
  std::vector<uint32_t> _spreadIn; // per leader: the spread that went round its copies' neighbours
  uint32_t _spread = 0;

public:
  IndexAssigner(ObjectData &level, const FaceAdjacency &graph, const Copies &copies)
    : _level(level), _graph(graph), _copies(copies)
  {
    _handled.Resize(level.NFaces());
    for (uint8_t &h : _handled) h = 0;
    if constexpr (Copies::Shared) _spreadIn.assign(size_t(level.NFaces()), 0);
  }

  bool Handled(int face, int slot) const { return (_handled[face] >> slot) & 1; }

  // Every face reachable from f through neighbours that hold point p takes the index
  // at its first vertex of p. The neighbours of one copy are those of every copy: they
  // are gone round once.
  void Flood(int f, int slot, int point, int index)
  {
    ++_spread;
    _handled[f] |= uint8_t(1 << slot);
    _stack.Clear();
    _stack.Add(f);
    while (_stack.Size() > 0)
    {
      int g = _stack[_stack.Size() - 1];
      _stack.Resize(_stack.Size() - 1);
      if constexpr (Copies::Shared)
      {
        uint32_t &spreadIn = _spreadIn[size_t(_copies.Leader(g))];
        if (spreadIn == _spread) continue;
        spreadIn = _spread;
      }
      for (int e = _graph.Begin(g); e < _graph.End(g); ++e)
        _copies.ForEachCopy(_graph.list[e], [&](int c) {
          ObjFace &face = _level.Face(c);
          int k = FirstVertexOf(face, point);
          if (k < 0) return;
          if (!Handled(c, k))
          {
            _handled[c] |= uint8_t(1 << k);
            _stack.Add(c);
          }
          face.vs[k].normal = index;
        });
    }
  }

  void Run()
  {
    ObjectData &level = _level;
    AutoArray<int> fixedIndex;
    fixedIndex.Resize(level.NPoints());
    for (int &i : fixedIndex) i = -1;
    ProgressBar<int> progress(level.NFaces());
    for (int f = 0; f < level.NFaces(); ++f)
    {
      progress.SetPos(f);
      ObjFace &face = level.Face(f);
      if (!IsFaceValidForNormals(level, face)) continue;
      const int n = UsedVertexCount(face);
      FaceFlags kind = face.flags & FaceKindMask;
      FaceT accessor(level, f);
      if (kind == FaceKindMidpointNormals)
        for (int i = 0; i < n; ++i)
        {
          Vector3P a = accessor.Position(i - 1), b = accessor.Position(i + 1), p = accessor.Position(i);
          face.vs[i].normal = level.AddNormal((a + b) * 0.5f - p);
        }
      else if (kind == FaceKindRadialNormals)
        for (int i = 0; i < n; ++i) face.vs[i].normal = level.AddNormal(accessor.Position(i).Normalized());
      else if (kind == FaceKindFlat)
      {
        int index = level.AddNormal(accessor.CalculateNormal());
        for (int i = 0; i < n; ++i) face.vs[i].normal = index;
      }
      else
        for (int i = 0; i < n; ++i)
        {
          int p = face.vs[i].point;
          if (p < 0 || p >= level.NPoints()) continue;
          if (level.Point(p).flags & PointFlagFixedNormal)
          {
            if (fixedIndex[p] < 0) fixedIndex[p] = level.AddNormal(Vector3P(0, 0, 0));
            face.vs[i].normal = fixedIndex[p];
            continue;
          }
          int slot = FirstVertexOf(face, p);
          if (Handled(f, slot)) continue;
          int index = level.NNormals();
          Flood(f, slot, p, index);
          face.vs[i].normal = index;
          level.AddNormal(Vector3P(0, 0, 0));
        }
    }
  }
};

// The graph with a node for every face holds, in a level without faces that run one
// edge the same way, an entry per edge of each face at most; twice as many mean copies
// (or faces crowding an edge) and the copies route.
constexpr int64_t ApartEntriesPerFace = 2 * MaxFaceVertices;

void AssignIndices(ObjectData &level, SharpEdgeTest sharp, const void *context, FaceCopiesRoute route)
{
  FaceAdjacency graph;
  if (route != FaceCopiesRoute::Together)
  {
    const int bound = route == FaceCopiesRoute::Apart
                        ? INT_MAX
                        : int(std::min<int64_t>(INT_MAX, 64 + ApartEntriesPerFace * level.NFaces()));
    if (BuildFaceAdjacencyWithin(level, graph, sharp, context, NormalGraphFilter, bound))
    {
      IndexAssigner<EveryFaceApart>(level, graph, EveryFaceApart()).Run();
      return;
    }
  }
  FaceCopies copies;
  copies.Build(level);
  BuildFaceAdjacencyAmong(level, graph, sharp, context,
                          [&](int f) { return copies.Leads(f) && NormalGraphFilter(level.Face(f)); });
  IndexAssigner<FaceCopies>(level, graph, copies).Run();
}

} // namespace

void ObjectData::SaveFixedNormals(AutoArray<Vector3P> &normals) const
{
  normals.Resize(NPoints());
  for (Vector3P &n : normals) n = Vector3P(0, 0, 0);
  for (const ObjFace &face : _faces)
    for (int k = 0; k < UsedVertexCount(face); ++k)
    {
      int p = face.vs[k].point, i = face.vs[k].normal;
      if (p < 0 || p >= NPoints() || !(Point(p).flags & PointFlagFixedNormal)) continue;
      if (i >= 0 && i < NNormals()) normals[p] = Normal(i);
    }
}

void ObjectData::ResetNormalIndices()
{
  for (ObjFace &face : _faces)
    for (FaceVertex &v : face.vs) v.normal = 0;
}

void ObjectData::AssignNormalIndices(const CEdges &sharp)
{
  AssignIndices(*this, SharpEdgeInTable, &sharp, FaceCopiesRoute::Chosen);
}

void ObjectData::AccumulateNormals(const AutoArray<Vector3P> &fixedNormals)
{
  for (int f = 0; f < NFaces(); ++f)
  {
    ObjFace &face = _faces[f];
    FaceFlags kind = face.flags & FaceKindMask;
    if (kind == FaceKindMidpointNormals || kind == FaceKindRadialNormals || kind == FaceKindFlat) continue;
    if (!IsFaceValidForNormals(*this, face)) continue;
    FaceT accessor(*this, f);
    int separate = -1;
    for (int j = 0; j < UsedVertexCount(face); ++j)
    {
      int p = face.vs[j].point, index = face.vs[j].normal;
      if (index < 0 || index >= NNormals()) continue;
      if (Point(p).flags & PointFlagFixedNormal)
      {
        _normals[index] = p < fixedNormals.Size() ? fixedNormals[p] : Vector3P(0, 0, 0);
        continue;
      }
      Vector3P c = accessor.VertexNormal(j);
      c = Vector3P(c.X() == FLT_MAX ? 0 : c.X(), c.Y() == FLT_MAX ? 0 : c.Y(), c.Z() == FLT_MAX ? 0 : c.Z());
      if (kind == FaceKindReversed) c = -c;
      Vector3P sum = _normals[index] + c;
      const Vector3P &gathered = _normals[index];
      bool zero = gathered.X() == 0 && gathered.Y() == 0 && gathered.Z() == 0;
      if (sum.SquareSize() < CancelledNormal2 && !zero)
      {
        if (separate < 0) separate = AddNormal(c);
        face.vs[j].normal = separate;
      }
      else
        _normals[index] = sum;
    }
  }
  for (Vector3P &n : _normals) n.Normalize();
}

void ObjectData::RecalcNormals(FaceCopiesRoute route)
{
  AutoArray<Vector3P> fixedNormals;
  SaveFixedNormals(fixedNormals);
  _normals.Clear();
  ResetNormalIndices();
  // The list is ordered by the editing operations; a copy in order serves every list.
  AutoArray<SharpEdge> sharp;
  sharp.Resize(_sharpEdges.Size());
  for (int i = 0; i < sharp.Size(); ++i)
  {
    const SharpEdge &e = _sharpEdges[i];
    sharp[i] = SharpEdge{std::min(e.first, e.second), std::max(e.first, e.second)};
  }
  std::sort(sharp.begin(), sharp.end());
  AssignIndices(*this, SharpInSortedList, &sharp, route);
  AccumulateNormals(fixedNormals);
}

} // namespace KorvaneLib
