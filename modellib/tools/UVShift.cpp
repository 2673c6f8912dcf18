// Texture-coordinate shifts by whole units: into [0, 1) per face, and continuous across
// regions of alike, coplanar faces.
#include "modellib/FaceT.hpp"
#include "modellib/tools/PolygonRegions.hpp"
#include "modellib/tools/RegionGrowth.hpp"

#include <cmath>

namespace KorvaneLib
{

void ShiftUVInto01(ObjectData &level)
{
  for (int f = 0; f < level.NFaces(); ++f)
  {
    if (!level.GetSelection().FaceSelected(f)) continue;
    FaceT face(level, f);
    int n = face.N() < 0 ? 0 : face.N() > MaxFaceVertices ? MaxFaceVertices : face.N();
    float umin = 3.4028235e38f, vmin = 3.4028235e38f;
    for (int k = 0; k < n; ++k)
    {
      UVPair uv = face.GetUV(k);
      if (uv.u < umin) umin = uv.u;
      if (uv.v < vmin) vmin = uv.v;
    }
    if (!(umin < 0 || umin >= 1 || vmin < 0 || vmin >= 1)) continue;
    float du = std::floor(umin), dv = std::floor(vmin);
    for (int k = 0; k < n; ++k)
    {
      UVPair uv = face.GetUV(k);
      face.SetUV(k, uv.u - du, uv.v - dv);
    }
  }
}

// Grows the mapping region of seed: alike, coplanar faces whose coordinates continue
// across the shared edge after a shift by whole units, which is applied to them.
static void GrowMappingRegion(ObjectData &level, int seed, const GroupedFaceAdjacency &graph, AutoArray<int> &out,
                              const Selection *restrict)
{
  const Vector3P reference = FaceT(level, seed).CalculateNormal();
  auto visit = [&](int f) { out.Add(f); };
  auto alike = [&](int f, int g) {
    const ObjFace &ff = level.Face(f), &fg = level.Face(g);
    if (fg.flags != ff.flags) return false;
    if (!EqualNoCaseAscii(fg.material.Data(), ff.material.Data())) return false;
    if (!EqualNoCaseAscii(fg.texture.Data(), ff.texture.Data())) return false;
    return (FaceT(level, g).CalculateNormal() - reference).SquareSize() < 0.0001f;
  };
  auto join = [&](int f, int g) {
    if (!alike(f, g)) return false;
    FaceT other(level, g);
    return FaceT(level, f).AlignMappingAcross(other);
  };
  // A face unlike the seed joins from no face of the region (they are all alike it).
  GroupPass pass;
  if (graph.NGroups() > 0)
    pass = GroupPass{.distance = std::sqrt(0.0001),
                     .reference = reference,
                     .normal = [&](int c) { return FaceT(level, c).CalculateNormal(); }};
  GrowRegion(level, seed, graph, restrict, -1, visit, join, [&](int g) { return !alike(seed, g); }, pass);
}

void ShiftUVFromPolygons(ObjectData &level, FaceGraphRoute route)
{
  // A region grows over pending faces only, and its faces leave them.
  Selection pending(level.GetSelection());
  GroupedFaceAdjacency graph;
  BuildPlainFaceGraph(level, graph, route);
  AutoArray<int> region;
  for (int i = 0; i < level.NFaces(); ++i)
  {
    if (!pending.FaceSelected(i)) continue;
    region.Resize(0);
    GrowMappingRegion(level, i, graph, region, &pending);
    for (int f : region) pending.FaceFlagArray()[f] = 0;
  }
}

} // namespace KorvaneLib
