#pragma once
// Checks and repairs of a level, and the tools that reorganise it for export.
//
// A check reports its findings as the current selection: the faulty faces are selected,
// the points of selected faces get weight 255, points used only by good faces 0, and
// points used by no face keep their weight. Checks change nothing else.

#include "Es/Containers/Array.hpp"
#include "Es/Containers/BTree.hpp"
#include "modellib/ObjectData.hpp"

#include <vector>

namespace KorvaneLib
{

/// "chkfaces": faces with fewer than 3 vertices, and quads whose two halves meet at a
/// cosine below 0.996 (a quad whose halves have no normal counts as good).
void CheckFaces(ObjectData &level);
/// "chkstvects", on the active UV set: triangles, and quads with a corner triangle,
/// whose tangent vectors cannot be formed (ComputeTangentVectors).
void CheckTangentVectors(ObjectData &level);
/// Whether the triangle P, Q, R with these coordinates has tangent vectors that do not
/// vanish beside the normal n: false when the mapping determinant is below 1e-8.
bool ComputeTangentVectors(const Vector3P &p, const Vector3P &q, const Vector3P &r, UVPair tp, UVPair tq, UVPair tr,
                           const Vector3P &n);
/// "isolatedpts": exactly the points that no face uses, no face selected.
void SelectIsolatedPoints(ObjectData &level);
/// "chkmapping", on the active UV set: quads whose u or v is not one affine function of
/// the position over the whole quad.
void CheckMapping(ObjectData &level);
/// "degfaces": faces that are not valid (FaceT::CheckRepeatedVertices with 0.0001).
void SelectDegeneratedFaces(ObjectData &level);
/// "repairfaces": quads with two neighbouring vertices at one place lose the later one;
/// faces that stay invalid are deleted (points stay).
void RepairFaces(ObjectData &level);
/// "optimize": normals rebuilt, collapsed faces repaired, points sorted by descending
/// y, x, z, every face started at its lowest point index, faces with fewer than three
/// vertices and repeated faces (same points in the same order) deleted, sharp edges
/// cleaned, broken normals and texture coordinates zeroed.
void Optimize(ObjectData &level);
/// "cropsel": keeps only the part of the level that sel (null: the current selection)
/// selects: its faces and its points; rebuilds the normals and deletes the named
/// selections left empty.
void CropSelection(ObjectData &level, const Selection *sel = nullptr);
/// The face sort of the text-model import: by texture name, names of 7 or more
/// characters first by their last six characters descending, then the whole names
/// ascending, all without case. Named selections follow; the current, hidden and
/// locked selections do not. Does not set dirty.
void SortFacesByTexture(ObjectData &level);
/// The same sort applied to the first `count` faces only; the others keep their places.
void SortFacesByTexture(ObjectData &level, int count);
/// The text-model import's sort after each of several groups of faces appended in turn
/// (ends: the face count after each group, ascending): the first ends[0] faces sorted,
/// then the first ends[1], and so on. When the names of the level sort consistently
/// (the order above is a strict weak order over them, as it is unless short and long
/// names cross), that is one sort of them all, which is what runs then.
void SortFaceGroupsByTexture(ObjectData &level, const std::vector<int> &ends);

/// One render section: faces that share texture, material and flags (bits 12 to 15
/// ignored); faces whose texture has the order flag form one section per run of
/// consecutive faces. The texts are the level's shared names, valid while its faces
/// keep them.
struct SectionItem
{
  const char *texture = nullptr;
  const char *material = nullptr;
  uint8_t orderFlag = 0;
  int runStart = 0;
  FaceFlags flags = 0;
  int count = 0;
};
/// Section order: flagged sections first, those by run start; then by material, by
/// texture (both in byte order of the names) and by the masked flags.
struct SectionCompare
{
  int operator()(const SectionItem &a, const SectionItem &b) const;
};
using SectionTree = BTree<SectionItem, SectionCompare>;

/// The flags bits that render sections ignore.
constexpr FaceFlags SectionIgnoredFlags = 0xF000;
/// 1 when the file name of the texture has "_ca" 7 characters before its end (with
/// case) or ends in ".vta" (without case).
int TextureOrderFlag(const char *texture);
/// Fills the empty tree with the sections of the level ("countsections" gives its count).
void CountSections(const ObjectData &level, SectionTree &tree);
/// The items of the tree in section order; returns their number.
int GetSections(const SectionTree &tree, AutoArray<const SectionItem *> &items);

} // namespace KorvaneLib
