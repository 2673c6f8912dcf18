#pragma once
// Proxy models merged into one LOD object.
//
// A proxy is a named selection whose name begins with "proxy:" and whose first flagged
// face is the marker triangle of another model file. The model's path is the name after
// the prefix, resolved against a project root, with its extension replaced by ".q3m"
// (the trailing number goes with it: "proxy:\model.01" under "P:\" is P:\model.q3m).
//
// The merge engine: a list of model placements, each a model file with the transform
// that places it in the target, an optional part of it to keep, an optional selection
// name for what it adds and an optional texture set. The target gets every resolution
// that some placed model has (in the order first met), and each placement feeds each
// target level from its own best matching level (MatchSourceLevel), prepared once:
// cut to the keep-selection, retextured, moved by the transform, normals recomputed.

#include "Es/Containers/Array.hpp"
#include "modellib/LODObject.hpp"
#include "modellib/ObjectData.hpp"
#include "modeltools/ProxyModels.hpp"
#include "modeltools/TextureSet.hpp"
#include "support/math/Math3D.hpp"
#include "support/files/Pathname.hpp"
#include "support/base/RString.hpp"
#include "support/base/RefCount.hpp"

namespace KorvaneLib
{

/// Resolutions at or beyond plus or minus this are special levels, matched exactly.
constexpr float SpecialLevelResolution = 10000.0f;

/// One model to merge.
struct ModelPlacement
{
  Pathname modelPath{""};
  /// Places the model in the target's coordinate system.
  Matrix4P transform = MZero;
  /// When set, only what the source level holds in the named selection of this name is
  /// merged (a level without such a selection is merged whole).
  RString keepSelection;
  /// When set, what this placement adds to a target level is also stored there under
  /// this name.
  RString mergeSelection;
  /// Renames applied to the merged faces, or none.
  Ref<TextureSet> textureSet;
};

} // namespace KorvaneLib

LIB_RELOCATABLE(KorvaneLib::ModelPlacement);

namespace KorvaneLib
{

/// The name without its first ProxyPrefixLength characters (all of a shorter name):
/// the model name with its number.
const char *AfterProxyPrefix(const char *proxyName);

/// Counts the proxies that the faces flagged in sel belong to: for each flagged face in
/// ascending order, the first proxy selection (in slot order) that flags it too, once
/// per face. When out is given it receives each. A face of no proxy adds nothing.
int getProxies(ObjectData &level, const Selection &sel, AutoArray<NamedSelection *> *out);

/// Merges the models of the proxy selections (null entries and selections that flag no
/// face are skipped) into the target, placed as the proxies stand in the level, or, with
/// allowShift, relative to the first usable proxy, whose transform is then the
/// reference; otherwise the reference is the identity. Every model also gets a proxy in
/// the target's "Sub Parts" level; with makeSelections its content is stored under the
/// file title of its model. An empty level of resolution 0 is deleted at the end, unless
/// it is the target's only level. Model files are only read.
void createLODObject(ObjectData &level, LODObject &target, NamedSelection *const *proxies, int count,
                     Matrix4P &reference, const char *root, bool allowShift, bool makeSelections);

/// Merges every placement into the target: the levels of positive resolution
/// (positiveLevels) or of negative resolution; 0 is never merged. A model that does not
/// load contributes nothing; a resolution the full target cannot take is skipped.
void MergeModelPlacements(const AutoArray<ModelPlacement> &placements, LODObject &target, bool positiveLevels);

/// The level of the model that feeds a target level of resolution r, or -1. Special r
/// (|r| >= 10000): the first level of exactly r. Negative r: the level nearest below 0
/// not below r; other r: the largest positive resolution not above r. The first of
/// equal resolutions.
int MatchSourceLevel(const LODObject &model, float r);

} // namespace KorvaneLib
