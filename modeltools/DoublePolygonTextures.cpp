// The double-polygon search filtered by the textures of both sides.
#include "modeltools/DoublePolygonTextures.hpp"

#include "modellib/tools/PolygonRegions.hpp"

#include <cstring>

namespace KorvaneLib
{

void selectDoublePolyWithTexture(ObjectData &level, const Selection *input, Selection &output, const char *fragment)
{
  if (!fragment) fragment = "";
  AutoArray<PolygonRegion> pairs;
  FindDoublePolygonPairs(level, input ? *input : level.GetSelection(), pairs);
  output.Clear();
  for (int k = 0; k + 1 < pairs.Size(); k += 2)
  {
    PolygonRegion &a = pairs[k], &b = pairs[k + 1];
    a.LoadMapping(level);
    b.LoadMapping(level);
    if (!std::strstr(a.texture.Data(), fragment) || !std::strstr(b.texture.Data(), fragment)) continue;
    for (int f : a.faces) output.SetFaceSelected(f, 1);
    for (int f : b.faces) output.SetFaceSelected(f, 1);
  }
}

} // namespace KorvaneLib
