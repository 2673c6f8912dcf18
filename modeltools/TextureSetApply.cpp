// Texture and material renames of a texture set applied to the faces of a level.
#include "modellib/FaceT.hpp"
#include "modeltools/TextureSet.hpp"

#include <cstring>

namespace KorvaneLib
{

void ApplyTextureSet(ObjectData &level, const AutoArray<TextureMaterialPair> &from,
                     const AutoArray<TextureMaterialPair> &to, const Selection *restriction)
{
  int pairs = from.Size() < to.Size() ? from.Size() : to.Size();
  for (int face = 0; face < level.NFaces(); ++face)
  {
    if (restriction && !restriction->FaceSelected(face)) continue;
    FaceT accessor(level, face);
    for (int i = 0; i < pairs; ++i)
    {
      if (std::strcmp(accessor.GetTexture().Data(), from[i].texture.Data()) != 0) continue;
      if (std::strcmp(accessor.GetMaterial().Data(), from[i].material.Data()) != 0) continue;
      accessor.SetTexture(to[i].texture);
      accessor.SetMaterial(to[i].material);
      break;
    }
  }
}

} // namespace KorvaneLib
