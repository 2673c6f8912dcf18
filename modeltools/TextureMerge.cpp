// The texture merge: faces of merged source textures take the atlas and their
// coordinates move into the item's rectangle of it.
#include "modellib/FaceT.hpp"
#include "modellib/ObjectData.hpp"
#include "modeltools/TexMerge.hpp"

namespace KorvaneLib
{

bool MergeTextures(ObjectData &level, const TexMergeInfo &info)
{
  bool changed = false;
  for (int i = 0; i < level.NFaces(); ++i)
  {
    FaceT face(level, i);
    const TexMergeItem *item = info.FindItem(face.GetTexture().Data());
    if (!item) continue;
    face.SetTexture(item->atlas);
    int n = face.N();
    if (n > MaxFaceVertices) n = MaxFaceVertices;
    for (int k = 0; k < n; ++k)
    {
      UVPair uv = face.GetUV(k);
      float u, v;
      item->Map(uv.u, uv.v, u, v);
      face.SetUV(k, u, v);
    }
    changed = true;
  }
  return changed;
}

bool MergeTexturesAllLevels(LODObject &model, const TexMergeInfo &info)
{
  bool changed = false;
  for (int i = 0; i < model.NLevels(); ++i)
    if (MergeTextures(*model.Level(i), info)) changed = true;
  return changed;
}

} // namespace KorvaneLib
