// Planar regions: growth from a seed face over alike, coplanar neighbours, the region's
// outline from the edges that only one region face runs (kept in hash tables, so a
// region costs time in proportion to its faces), and the region record.
#include "modellib/FaceT.hpp"
#include "modellib/tools/GeometryHelpers.hpp"
#include "modellib/tools/PolygonRegions.hpp"
#include "modellib/tools/RegionGrowth.hpp"

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace KorvaneLib
{

namespace
{

bool NoSharpEdge(const void *, int, int)
{
  return false;
}

// The region's edges as its faces are visited: an edge that a second face runs moves
// from the boundary to the interior, and a third face's use changes nothing. The
// boundary keeps the order in which its edges were recorded.
class RegionEdges
{
public:
  void Add(int a, int b)
  {
    const uint64_t key = Key(a, b);
    if (_interior.count(key)) return;
    auto at = _open.find(key);
    if (at != _open.end())
    {
      _alive[at->second] = 0;
      --_aliveCount;
      _open.erase(at);
      _interior.insert(key);
      return;
    }
    _open.emplace(key, int(_boundary.size()));
    _boundary.emplace_back(a, b);
    _alive.push_back(1);
    ++_aliveCount;
  }

  /// Ready for the outline walk: for each point, the boundary edges that leave it, in
  /// their recorded order.
  void Index()
  {
    for (size_t i = 0; i < _boundary.size(); ++i)
      if (_alive[i]) _leaving[_boundary[i].first].push_back(int(i));
  }
  /// The smallest first point of an edge still on the boundary, or -1.
  int Start() const
  {
    if (_aliveCount == 0) return -1;
    int start = -1;
    for (size_t i = 0; i < _boundary.size(); ++i)
      if (_alive[i] && (start < 0 || _boundary[i].first < start)) start = _boundary[i].first;
    return start;
  }
  /// Takes the first boundary edge (in recorded order) that leaves point; its other end,
  /// or -1 when none is left.
  int Take(int point)
  {
    auto at = _leaving.find(point);
    if (at == _leaving.end()) return -1;
    size_t &next = _taken[point];
    if (next >= at->second.size()) return -1;
    int i = at->second[next++];
    _alive[size_t(i)] = 0;
    --_aliveCount;
    return _boundary[size_t(i)].second;
  }

private:
  static uint64_t Key(int a, int b)
  {
    uint32_t lo = uint32_t(a < b ? a : b), hi = uint32_t(a < b ? b : a);
    return uint64_t(lo) << 32 | hi;
  }

  std::vector<std::pair<int, int>> _boundary;
  std::vector<uint8_t> _alive;
  int _aliveCount = 0;
  std::unordered_map<uint64_t, int> _open;
  std::unordered_set<uint64_t> _interior;
  std::unordered_map<int, std::vector<int>> _leaving;
  std::unordered_map<int, size_t> _taken;
};

} // namespace

void BuildPlainFaceGraph(const ObjectData &level, FaceAdjacency &graph)
{
  BuildFaceAdjacency(level, graph, NoSharpEdge, nullptr, nullptr);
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

int FindPolygonRegion(ObjectData &level, int seed, const FaceAdjacency &graph, int *outline, int flags, Selection *out,
                      const Selection *restrict, AutoArray<int> *outFaces)
{
  const float tol = IntPow(0.1f, flags & RegionToleranceMask);
  const float tol2 = tol * tol;
  const Vector3P reference = FaceT(level, seed).CalculateNormal();
  RegionEdges edges;
  auto visit = [&](int f) {
    const ObjFace &face = level.Face(f);
    int n = UsedVertices(face);
    for (int k = 0; k < n; ++k) edges.Add(face.vs[(k + n - 1) % n].point, face.vs[k].point);
    if (out) out->SetFaceSelected(f);
    if (outFaces) outFaces->Add(f);
  };
  auto join = [&](int f, int g) {
    const ObjFace &ff = level.Face(f), &fg = level.Face(g);
    if ((flags & RegionSameFlags) && fg.flags != ff.flags) return false;
    if ((flags & RegionSameMaterial) && !EqualNoCaseAscii(fg.material.Data(), ff.material.Data())) return false;
    if ((flags & RegionSameTexture) && !EqualNoCaseAscii(fg.texture.Data(), ff.texture.Data())) return false;
    if (!((FaceT(level, g).CalculateNormal() - reference).SquareSize() < tol2)) return false;
    return !(flags & RegionSameMapping) || FaceT(level, f).HasSameMappingAcross(FaceT(level, g));
  };
  GrowRegion(level, seed, graph, restrict, RegionMaxFaces, visit, join);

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
