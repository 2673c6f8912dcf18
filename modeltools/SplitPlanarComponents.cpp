// Planar regions split off as components of their own where every outline edge is open
// or shared only with a face that faces the opposite way (the back of a double-sided
// plane).
#include "modellib/FaceT.hpp"
#include "modellib/tools/PolygonRegions.hpp"
#include "modeltools/CentringAndShadow.hpp"

namespace KorvaneLib
{

namespace
{

/// Region flags of the split: normals within 0.1 of the seed's, nothing else compared.
constexpr int SplitRegionFlags = 1;

} // namespace

bool OutlineEdgeAllowed(ObjectData &level, int a, int b)
{
  int first = -1, found = 0;
  for (int f = 0; f < level.NFaces(); ++f)
  {
    FaceT face(level, f);
    if (!face.ContainsEdge(a, b) && !face.ContainsEdge(b, a)) continue;
    if (++found == 1)
    {
      first = f;
      continue;
    }
    if (found > 2) return false;
    if (!(face.CalculateNormal().DotProduct(FaceT(level, first).CalculateNormal()) <= OppositeNormalLimit))
      return false;
  }
  return true;
}

void SplitPlanarComponents(ObjectData &level)
{
  FaceAdjacency graph;
  BuildPlainFaceGraph(level, graph);
  Selection work(level.GetSelection());
  AutoArray<int> outline;
  outline.Resize(RegionOutlineSize);
  for (int i = 0; i < level.NFaces(); ++i)
  {
    if (!work.FaceSelected(i)) continue;
    Selection region(&level);
    int length = FindPolygonRegion(level, i, graph, outline.Data(), SplitRegionFlags, &region, nullptr);
    if (length <= 0) return;
    // Every edge of every loop, the one that closes the loop included.
    bool allowed = true;
    for (int k = 0, loop = 0; k < length && allowed; ++k)
    {
      if (outline[k] < 0)
      {
        loop = k + 1;
        continue;
      }
      region.SetPointWeightByte(outline[k], 255);
      if (k > loop) allowed = OutlineEdgeAllowed(level, outline[k - 1], outline[k]);
      if (allowed && k > loop && (k + 1 == length || outline[k + 1] < 0))
        allowed = OutlineEdgeAllowed(level, outline[k], outline[loop]);
    }
    if (!allowed) continue;
    level.UseSelection(0, region);
    level.DetachSelectedFaces();
    work -= region;
  }
}

} // namespace KorvaneLib
