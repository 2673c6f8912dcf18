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
static void GrowMappingRegion(ObjectData &level, int seed, const FaceAdjacency &graph, AutoArray<int> &out,
                              const Selection *restrict)
{
  const Vector3P reference = FaceT(level, seed).CalculateNormal();
  auto visit = [&](int f) { out.Add(f); };
  auto join = [&](int f, int g) {
    const ObjFace &ff = level.Face(f), &fg = level.Face(g);
    if (fg.flags != ff.flags) return false;
    if (!EqualNoCaseAscii(fg.material.Data(), ff.material.Data())) return false;
    if (!EqualNoCaseAscii(fg.texture.Data(), ff.texture.Data())) return false;
    FaceT other(level, g);
    if (!((other.CalculateNormal() - reference).SquareSize() < 0.0001f)) return false;
    return FaceT(level, f).AlignMappingAcross(other);
  };
  GrowRegion(level, seed, graph, restrict, -1, visit, join);
}

void ShiftUVFromPolygons(ObjectData &level)
{
  // A region grows over pending faces only, and its faces leave them.
  Selection pending(level.GetSelection());
  FaceAdjacency graph;
  BuildPlainFaceGraph(level, graph);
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
