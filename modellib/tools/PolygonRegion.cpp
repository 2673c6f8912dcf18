// Planar regions: growth from a seed face over alike, coplanar neighbours, the region's
// outline from the edges that only one region face runs, and the region record.
#include "modellib/FaceT.hpp"
#include "modellib/tools/GeometryHelpers.hpp"
#include "modellib/tools/PolygonRegions.hpp"
#include "modellib/tools/RegionGrowth.hpp"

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

using Edge = std::pair<int, int>;

int FindEitherWay(const std::vector<Edge> &edges, int a, int b)
{
  for (size_t i = 0; i < edges.size(); ++i)
    if ((edges[i].first == a && edges[i].second == b) || (edges[i].first == b && edges[i].second == a)) return int(i);
  return -1;
}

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
                      const Selection *restrict)
{
  const float tol = IntPow(0.1f, flags & RegionToleranceMask);
  const float tol2 = tol * tol;
  const Vector3P reference = FaceT(level, seed).CalculateNormal();
  // Boundary edges in the order they were recorded, and interior edges.
  std::vector<Edge> boundary, interior;
  auto visit = [&](int f) {
    const ObjFace &face = level.Face(f);
    int n = UsedVertices(face);
    for (int k = 0; k < n; ++k)
    {
      int a = face.vs[(k + n - 1) % n].point, b = face.vs[k].point;
      if (FindEitherWay(interior, a, b) >= 0) continue;
      int at = FindEitherWay(boundary, a, b);
      if (at >= 0)
      {
        boundary.erase(boundary.begin() + at);
        interior.push_back(Edge(a, b));
      }
      else
        boundary.push_back(Edge(a, b));
    }
    if (out) out->SetFaceSelected(f);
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

  int count = 0;
  for (;;)
  {
    int start = -1;
    for (const Edge &e : boundary)
      if (start < 0 || e.first < start) start = e.first;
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
      int next = -1;
      for (size_t i = 0; i < boundary.size(); ++i)
        if (boundary[i].first == point)
        {
          next = boundary[i].second;
          boundary.erase(boundary.begin() + long(i));
          break;
        }
      if (next < 0 || next == start) break;
      point = next;
    }
  }
}

void PolygonRegion::Build(const int *outline, int length, const Selection &regionFaces, const ObjectData &level)
{
  int kept = 0;
  WalkOutline(
    level, outline, length, [&](int) { kept = 0; },
    [&](int k, float straightness, int remaining) {
      if (!(straightness < 0.95f) && kept + remaining != 3) return;
      points.Add(outline[k]);
      ++kept;
    });
  for (int f = 0; f < level.NFaces(); ++f)
    if (regionFaces.FaceSelected(f)) faces.Add(f);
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
