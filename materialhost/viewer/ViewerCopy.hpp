#pragma once
// The copy of a model that the viewer is sent: the source's active level cropped,
// retextured and marked as the configuration record asks, with the named selections,
// normals and animation phases the viewer needs, optional marker proxies and further
// levels, and one extra point that moves the bounding box so that the viewer centres
// the model on the chosen target.

#include "materialhost/viewer/ViewerConfig.hpp"
#include "modellib/LODObject.hpp"

namespace KorvaneLib
{

/// The texture of faces that have neither texture nor material, and of every face under
/// ViewerFlags::GreyTextures.
constexpr const char *ViewerGreyTexture = "#(rgb,8,8,3)color(0.5,0.5,0.5,1)";

/// Fills copy, a model of one empty active level, from the active level of source.
///
/// Where the source is not what the record expects, the copy stays sound: a face's point
/// index outside the source's points counts as point 0, and when the source has no
/// points at all such a vertex gets a new point at the origin; an animationPhase the
/// source does not have sends every phase, as -1 does; a target coordinate that is not
/// a number moves nothing on its axis, so the unset target of a new record adds the
/// point at the box's maximum.
void MakeViewerCopy(const ExternalViewerConfig &config, LODObject &source, LODObject &copy);

/// Whether the name's kind is one the viewer knows (ViewerFlags::KnownKindsOnly):
/// textures ".vta", ".tga", ".vtc" or a procedural name starting with "#"; materials
/// ".kgmat". Extensions compared without case.
bool IsKnownViewerTexture(const char *name);
bool IsKnownViewerMaterial(const char *name);

} // namespace KorvaneLib
