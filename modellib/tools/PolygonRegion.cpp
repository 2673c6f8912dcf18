// Planar regions: growth from a seed face over alike, coplanar neighbours, the region's
// outline from the edges that only one region face runs (kept in an open table, so a
// region costs time in proportion to its faces), and the region record.
#include "Es/Containers/OpenTable.hpp"
#include "modellib/FaceT.hpp"
#include "modellib/tools/GeometryHelpers.hpp"
#include "modellib/tools/PolygonRegions.hpp"
#include "modellib/tools/RegionGrowth.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace KorvaneLib
{

namespace
{

// The region's edges as its faces are visited: an edge that a second face runs moves
// from the boundary to the interior, and a third face's use changes nothing. The
// boundary keeps the order in which its edges were recorded. An edge is found by its
// points in an open table, or by a number the caller gives it (each edge of the level
// one of its own) in an array. Both are kept from one region to the next (their stamps
// forget their entries), so growing many regions of one level allocates nothing once
// it has reached the largest.
class RegionEdges
{
public:
  void Clear()
  {
    // a new stamp frees every slot of the last region without touching them
    EdgeTraits &traits = _edges.GetTraits();
    if (++traits.current == 0)
    {
      _edges.Clear();
      traits.current = 1;
    }
    _edges.Forget();
    _ids.Start(0);
    _boundary.clear();
    _alive.clear();
    _aliveCount = 0;
    _order.clear();
    _cursor.clear();
    _startAt = 0;
  }

  /// The edge from a to b, found by its points.
  void Add(int a, int b)
  {
    const uint64_t key = UndirectedEdgeKey(a, b);
    bool added;
    EdgeSlot &slot = _edges.FindOrAdd(key, added);
    if (added)
    {
      slot.key = key;
      slot.stamp = _edges.GetTraits().current;
    }
    Record(slot.value, !added, a, b);
  }
  /// The edge from a to b, numbered id.
  void Add(int a, int b, int id)
  {
    if (size_t(id) >= _idValues.size()) _idValues.resize(size_t(id) * 2 + 64);
    _ids.Reach(int(_idValues.size()));
    const bool present = _ids.Marked(id);
    _ids.Mark(id);
    Record(_idValues[size_t(id)], present, a, b);
  }

  /// Ready for the outline walk: the boundary edges by the point they leave, each
  /// point's in their recorded order.
  void Index()
  {
    for (size_t i = 0; i < _boundary.size(); ++i)
      if (_alive[i]) _order.push_back(int(i));
    std::stable_sort(_order.begin(), _order.end(),
                     [&](int x, int y) { return _boundary[size_t(x)].first < _boundary[size_t(y)].first; });
    _cursor.assign(_order.size(), 0);
  }
  /// The smallest first point of an edge still on the boundary, or -1.
  int Start()
  {
    if (_aliveCount == 0) return -1;
    while (!_alive[size_t(_order[_startAt])]) ++_startAt;
    return _boundary[size_t(_order[_startAt])].first;
  }
  /// Takes the first boundary edge (in recorded order) that leaves point; its other end,
  /// or -1 when none is left.
  int Take(int point)
  {
    auto first = std::lower_bound(_order.begin(), _order.end(), point,
                                  [&](int e, int p) { return _boundary[size_t(e)].first < p; });
    const size_t lo = size_t(first - _order.begin());
    if (lo >= _order.size()) return -1; // no edge leaves a point at or past this one
    const size_t at = lo + _cursor[lo];
    if (at >= _order.size() || _boundary[size_t(_order[at])].first != point) return -1;
    ++_cursor[lo];
    const size_t i = size_t(_order[at]);
    _alive[i] = 0;
    --_aliveCount;
    return _boundary[i].second;
  }

private:
  static constexpr int Interior = -1;

  /// One more use of the edge a-b whose entry is value (present: recorded before).
  void Record(int &value, bool present, int a, int b)
  {
    if (present)
    {
      if (value == Interior) return;
      _alive[size_t(value)] = 0;
      --_aliveCount;
      value = Interior;
      return;
    }
    value = int(_boundary.size());
    _boundary.emplace_back(a, b);
    _alive.push_back(1);
    ++_aliveCount;
  }
  /// An edge of this region by its points: a slot of another stamp is free.
  struct EdgeSlot
  {
    uint64_t key = 0;
    int value = 0;
    uint32_t stamp = 0;
  };
  struct EdgeTraits : NumberKeyTraits
  {
    uint32_t current = 1; // the stamp of this region's slots (never 0: a new slot is free)
    static uint64_t KeyOf(const EdgeSlot &slot) { return slot.key; }
    bool IsFree(const EdgeSlot &slot) const { return slot.stamp != current; }
    bool Holds(const EdgeSlot &slot, uint64_t key) const { return slot.stamp == current && slot.key == key; }
  };
  OpenTable<EdgeSlot, EdgeTraits> _edges{256};
  RegionMarks _ids;   // the numbered edges of this region, their entries in _idValues
  std::vector<int> _idValues;
  std::vector<std::pair<int, int>> _boundary;
  std::vector<uint8_t> _alive;
  int _aliveCount = 0;
  std::vector<int> _order;       // alive boundary edges at Index, by first point, stable
  std::vector<uint32_t> _cursor; // at a point's first entry of _order: how many it has taken
  size_t _startAt = 0;           // _order before this holds no edge still alive
};

/// What a finder that keeps them has taken of a face: its normal, its points and the
/// number of each edge (from the previous point to this one).
struct FaceRecord
{
  Vector3P normal;
  bool normalKnown = false, cornersKnown = false;
  int n = 0;
  int point[MaxFaceVertices];
  int edge[MaxFaceVertices];
};

} // namespace

void BuildPlainFaceGraph(const ObjectData &level, GroupedFaceAdjacency &graph, FaceGraphRoute route)
{
  BuildGroupedFaceAdjacency(level, graph, NoSharpEdge, nullptr, nullptr, route == FaceGraphRoute::Grouped);
}

float IntPow(float x, int n)
{
  unsigned e = n < 0 ? 0u - unsigned(n) : unsigned(n);
  float result = 1, base = x;
  for (; e; e >>= 1)
  {
    if (e & 1) result *= base;
    base *= base;
  }
  return n < 0 ? 1 / result : result;
}

float RegionSquareTolerance(int flags)
{
  const float tol = IntPow(0.1f, flags & RegionToleranceMask);
  return tol * tol;
}

bool RegionNormalClose(const Vector3P &normal, const Vector3P &reference, float tol2)
{
  return (normal - reference).SquareSize() < tol2;
}

struct PolygonRegionFinder::State
{
  RegionEdges edges;
  bool keep = false;
  std::vector<FaceRecord> faces;
  NumberTable edgeIds; // the number of every edge of the level, by its points

  /// Makes room for the level's faces in the kept records.
  void Reach(const ObjectData &level)
  {
    if (keep && faces.size() < size_t(level.NFaces())) faces.resize(size_t(level.NFaces()));
  }

  /// The normal of face f; with keep, face f must be within the records (Reach).
  Vector3P Normal(ObjectData &level, int f)
  {
    if (!keep) return FaceT(level, f).CalculateNormal();
    FaceRecord &record = faces[size_t(f)];
    if (!record.normalKnown)
    {
      record.normal = FaceT(level, f).CalculateNormal();
      record.normalKnown = true;
    }
    return record.normal;
  }

  /// The edges of face f entered into the region's table.
  void AddEdges(const ObjectData &level, int f)
  {
    if (!keep)
    {
      const ObjFace &face = level.Face(f);
      const int n = UsedVertices(face);
      for (int k = 0; k < n; ++k) edges.Add(face.vs[(k + n - 1) % n].point, face.vs[k].point);
      return;
    }
    FaceRecord &c = faces[size_t(f)];
    if (!c.cornersKnown)
    {
      const ObjFace &face = level.Face(f);
      c.n = UsedVertices(face);
      for (int k = 0; k < c.n; ++k) c.point[k] = face.vs[k].point;
      for (int k = 0; k < c.n; ++k)
      {
        const uint64_t key = UndirectedEdgeKey(c.point[(k + c.n - 1) % c.n], c.point[k]);
        bool added;
        NumberSlot &slot = edgeIds.FindOrAdd(key, added);
        if (added) slot = NumberSlot{key, int32_t(edgeIds.Count()) - 1};
        c.edge[k] = slot.value;
      }
      c.cornersKnown = true;
    }
    for (int k = 0, previous = c.n - 1; k < c.n; previous = k++) edges.Add(c.point[previous], c.point[k], c.edge[k]);
  }
};

PolygonRegionFinder::PolygonRegionFinder(bool keep) : _state(std::make_unique<State>())
{
  _state->keep = keep;
}

PolygonRegionFinder::~PolygonRegionFinder() = default;

Vector3P PolygonRegionFinder::Normal(ObjectData &level, int f)
{
  _state->Reach(level);
  return _state->Normal(level, f);
}

void PolygonRegionFinder::PointsChanged(int f)
{
  if (size_t(f) < _state->faces.size()) _state->faces[size_t(f)].cornersKnown = false;
}

int PolygonRegionFinder::Find(ObjectData &level, int seed, const GroupedFaceAdjacency &graph, int *outline, int flags,
                              Selection *out, const Selection *restrict, AutoArray<int> *outFaces,
                              RegionStop *stop)
{
  State &state = *_state;
  state.Reach(level);
  const float tol2 = RegionSquareTolerance(flags);
  const Vector3P reference = state.Normal(level, seed);
  RegionEdges &edges = state.edges;
  edges.Clear();
  bool stopped = false;
  auto visit = [&](int f) {
    state.AddEdges(level, f);
    if (out) out->SetFaceSelected(f);
    if (outFaces) outFaces->Add(f);
    stopped = stop && stop->Stop(f);
    return !stopped;
  };
  auto alike = [&](int f, int g) {
    const ObjFace &ff = level.Face(f), &fg = level.Face(g);
    if ((flags & RegionSameFlags) && fg.flags != ff.flags) return false;
    if ((flags & RegionSameMaterial) && !EqualNoCaseAscii(fg.material.Data(), ff.material.Data())) return false;
    if ((flags & RegionSameTexture) && !EqualNoCaseAscii(fg.texture.Data(), ff.texture.Data())) return false;
    return RegionNormalClose(state.Normal(level, g), reference, tol2);
  };
  auto join = [&](int f, int g) {
    return alike(f, g) && (!(flags & RegionSameMapping) || FaceT(level, f).HasSameMappingAcross(FaceT(level, g)));
  };
  // Every face of the region is alike the seed (the names compared without case are
  // alike as a whole), so a face unlike the seed joins from none of them; only the
  // mapping depends on the face joined from.
  GroupPass pass;
  if (graph.NGroups() > 0)
    pass = GroupPass{.fromFace = (flags & RegionSameMapping) != 0,
                     .distance = std::sqrt(double(tol2)),
                     .reference = reference,
                     .normal = [&](int c) { return state.Normal(level, c); }};
  GrowRegion(level, seed, graph, restrict, RegionMaxFaces, visit, join, [&](int g) { return !alike(seed, g); }, pass);
  if (stopped) return -1;

  edges.Index();
  int count = 0;
  for (;;)
  {
    const int start = edges.Start();
    if (start < 0) return count;
    if (count != 0)
    {
      outline[count++] = -1;
      if (count == RegionOutlineSize) return count;
    }
    for (int point = start;;)
    {
      outline[count++] = point;
      if (count == RegionOutlineSize) return count;
      const int next = edges.Take(point);
      if (next < 0 || next == start) break;
      point = next;
    }
  }
}

int FindPolygonRegion(ObjectData &level, int seed, const GroupedFaceAdjacency &graph, int *outline, int flags, Selection *out,
                      const Selection *restrict, AutoArray<int> *outFaces)
{
  thread_local PolygonRegionFinder finder(false);
  return finder.Find(level, seed, graph, outline, flags, out, restrict, outFaces);
}

void PolygonRegion::Build(const int *outline, int length, const AutoArray<int> &regionFaces, const ObjectData &level)
{
  int kept = 0;
  WalkOutline(
    level, outline, length, [&](int) { kept = 0; },
    [&](int k, float straightness, int remaining) {
      if (!(straightness < 0.95f) && kept + remaining != 3) return;
      points.Add(outline[k]);
      ++kept;
    });
  for (int f : regionFaces) faces.Add(f);
}

void PolygonRegion::LoadMapping(const ObjectData &level)
{
  if (faces.Size() > 0)
  {
    texture = RString(level.Face(faces[0]).texture.Data());
    material = RString(level.Face(faces[0]).material.Data());
  }
  mapping.Resize(2 * points.Size());
  for (float &m : mapping) m = 0;
  ObjectData &mutableLevel = const_cast<ObjectData &>(level); // the accessor only reads here
  for (int f : faces)
  {
    FaceT face(mutableLevel, f);
    for (int k = 0; k < face.N() && k < MaxFaceVertices; ++k)
    {
      int at = points.Find(face.GetPoint(k));
      if (at < 0) continue;
      UVPair uv = face.GetUV(k);
      mapping[2 * at] = uv.u;
      mapping[2 * at + 1] = uv.v;
    }
  }
}

} // namespace KorvaneLib
