#pragma once
// Double polygons kept by their textures: of the pairs of planar regions that share
// their outline corners (the two sides of a wall modelled back to back), those whose
// textures on both sides contain a name fragment. The other polygon clean-ups
// (cleanDoublePoly, selectDoublePoly, simplifyPoly, UVInto01, UVFromPoly) are the model
// library's own (modellib/tools/PolygonRegions.hpp).

#include "modellib/ObjectData.hpp"

namespace KorvaneLib
{

/// Replaces the content of output by the faces (flag 1, no point weights) of the double
/// polygons among the faces of input (the level's current selection when null) whose
/// first faces' textures both contain the fragment (case-sensitive). Regions grow
/// without regard to mapping from the faces of input only, so a side that input does
/// not hold is never found. input may be output.
void selectDoublePolyWithTexture(ObjectData &level, const Selection *input, Selection &output, const char *fragment);

} // namespace KorvaneLib
