// The double-polygon search filtered by the textures of both sides.
#include "modeltools/DoublePolygonTextures.hpp"

#include "modellib/tools/PolygonRegions.hpp"

#include <cstring>

namespace KorvaneLib
{

void selectDoublePolyWithTexture(ObjectData &level, const Selection *input, Selection &output, const char *fragment)
{
  if (!fragment) fragment = "";
  AutoArray<PolygonRegion> regions, named;
  DoublePolygonRegions(level, input ? *input : level.GetSelection(), regions);
  // A pair is kept when both regions' textures hold the fragment: the pairs among those
  // regions alone.
  for (PolygonRegion &region : regions)
  {
    region.LoadMapping(level);
    if (std::strstr(region.texture.Data(), fragment)) named.Add(region);
  }
  const std::vector<uint8_t> paired = RegionsInPairs(named);
  output.Clear();
  for (int r = 0; r < named.Size(); ++r)
    if (paired[size_t(r)])
      for (int f : named[r].faces) output.SetFaceSelected(f, 1);
}

} // namespace KorvaneLib
