// Proxy models merged into one model: a placement per proxy, placed as the proxy stands
// or relative to the first proxy, and a proxy per model in the target's "Sub Parts"
// level.
#include "modellib/FaceT.hpp"
#include "modellib/tools/Proxies.hpp"
#include "modeltools/ProxyMerge.hpp"

namespace KorvaneLib
{

void createLODObject(ObjectData &level, LODObject &target, NamedSelection *const *proxies, int count,
                     Matrix4P &reference, const char *root, bool allowShift, bool makeSelections)
{
  reference = MIdentity;
  AutoArray<ModelPlacement> placements;
  Matrix4P inverse = MIdentity;
  for (int i = 0; i < count; ++i)
  {
    const NamedSelection *proxy = proxies[i];
    int face = FirstSelectedFace(level, proxy);
    if (face < 0) continue;
    ModelPlacement placement;
    placement.modelPath = ProxyModelPath(proxy->Name(), root);
    if (makeSelections) placement.mergeSelection = placement.modelPath.GetTitle();
    Matrix4P transform = GetProxyTransform(FaceT(level, face));
    if (placements.Size() == 0)
    {
      if (allowShift)
      {
        reference = transform;
        inverse.SetInverseGeneral(transform);
        transform = MIdentity;
      }
    }
    else
    {
      Matrix4P placed;
      placed.SetMultiply(inverse, transform);
      transform = placed;
    }
    placement.transform = transform;
    placements.Add(placement);

    int subParts = target.FindLevelExact(SubPartsResolution);
    if (subParts < 0) subParts = target.AddLevel(ObjectData(), SubPartsResolution);
    if (subParts >= 0) InsertProxyByMatrix(transform, *target.Level(subParts), AfterProxyPrefix(proxy->Name()));
  }
  MergeModelPlacements(placements, target, true);
  int empty = target.FindLevelExact(0);
  if (empty >= 0 && target.Level(empty)->NFaces() == 0 && target.Level(empty)->NPoints() == 0)
    target.DeleteLevel(empty);
}

} // namespace KorvaneLib
