#pragma once
// Two level tools: centring the models that proxies stand for (each model's bounding box
// centred on its origin and saved back, its proxies moved so that it shows where it was),
// and preparing a shadow level (planar components split off where asked, every edge
// sharp, the points of open edges merged between faces that face the same way, then
// between faces that face the same or the opposite way).

#include "modellib/ObjectData.hpp"
#include "modellib/tools/Welding.hpp"

namespace KorvaneLib
{

/// Name of the named selection that holds the points of open edges while shadowLod runs.
constexpr const char *ShadowLodPointsName = "temp_shadowLod_points";
/// Normals of two faces closer than this count as equal (or opposite) in shadowLod.
constexpr float ShadowLodNormalTolerance = 0.01f;
/// Open-edge points closer than this are merged by shadowLod.
constexpr float ShadowLodMergeDistance = 0.01f;
/// Two faces on an outline edge of SplitPlanarComponents face opposite ways when the dot
/// product of their normals is at most this.
constexpr float OppositeNormalLimit = -0.999f;

/// For each proxy in order (null entries and proxies that flag no face are skipped): the
/// model of its name under the root (ProxyModelPath) is loaded, centred
/// (LODObject::CenterAll) and saved back once per call, the centre c kept for the
/// model's later proxies; then every point of the proxy's first face moves by c turned
/// into the proxy's axes (aside * c.x + up * c.y + direction * c.z). A model that cannot
/// be loaded or saved is left alone and its proxies do not move. Nothing is reported.
void centerProxies(ObjectData &level, const NamedSelection *const *proxies, int count, const char *projectRoot);

/// Prepares a shadow level from everything in it: SplitPlanarComponents when split is
/// true; every edge sharp (MakeSharp); then the points of open edges (CheckClosed) that
/// lie closer than ShadowLodMergeDistance are merged among each face and the later faces
/// with the same first-vertex normal, and after a second CheckClosed among each face and
/// the later faces with the same or the opposite one. Leaves the current selection as
/// the last CheckClosed made it and no ShadowLodPointsName selection.
void shadowLod(ObjectData &level, bool split);

/// The routes the open-point merges of shadowLod may take. Each leaves the same level;
/// the tests compare them.
struct ShadowLodOptions
{
  /// Once a merge has left the faces settled, each later merge works at the cost of its
  /// group (the group's open points welded in place, faces found through lists per
  /// point). Without it every merge is one of the whole level, as the merges were first
  /// written.
  bool groupMerges = true;
  /// How the merges weld.
  WeldOptions weld;
};

/// shadowLod by the routes of options.
void ShadowLodMerging(ObjectData &level, bool split, const ShadowLodOptions &options);

/// The routes SplitPlanarComponents may take. Each detaches the same regions and leaves
/// the same level; the tests compare them.
struct SplitPlanarOptions
{
  /// Seeds whose region is sure to be refused are passed over (or their growth ends as
  /// soon as it is sure), and the outline edges, the detaches and the selection work
  /// through indexes of the level. Without it every seed's region is grown and checked
  /// as the steps are written: each outline edge by a walk over every face.
  bool pruning = true;
};

/// Detaches every planar region (normals within 0.1, grown from the faces of the current
/// selection in ascending order) whose outline edges each belong to at most two faces,
/// two only when they face opposite ways (OutlineEdgeAllowed): the region's faces get
/// their own copies of the outline points they share with other faces. Stops at the
/// first region without an outline. The current selection is left as the last detached
/// region's faces and points.
void SplitPlanarComponents(ObjectData &level, const SplitPlanarOptions &options = {});

/// Whether the edge a-b (either direction) lies on at most one face, or on two faces
/// whose normals face opposite ways (dot product at most OppositeNormalLimit).
bool OutlineEdgeAllowed(ObjectData &level, int a, int b);

} // namespace KorvaneLib
