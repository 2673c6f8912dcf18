#pragma once
// Texture and material merge. A texture-merge definition (a ".qtx" config file) lists
// atlases: class "InfTexMerge" holds one class per atlas with its size "w" x "h" in
// pixels, its texture "file" and a class "Items", each item placing one source texture
// "name" of "w" x "h" pixels at "x", "y", scaled by 2 to the power "scale" and turned by
// "angle" quarter turns:
//
//   class InfTexMerge {
//     class Set1 {
//       w = 512; h = 512; file = "atlas\set1_co.vta";
//       class Items { class Rock { name = "tex\rock_co.vta"; x = 256; y = 0; w = 256; h = 256; scale = 0; angle = 0; }; };
//     };
//   };
//
// The texture merge gives every face whose texture is an item's source the atlas and
// moves its coordinates into the item's rectangle. The material merge rewrites the
// material files of the faces so that their texture stages name the atlases, writing
// converted copies beside the atlases (or reusing an equal file there).

#include "El/ParamFile/ParamFile.hpp"
#include "Es/Containers/BTree.hpp"
#include "modellib/LODObject.hpp"
#include "modellib/TotalOrder.hpp"
#include "support/math/Math3D.hpp"

namespace KorvaneLib
{

/// One source texture placed in an atlas.
struct TexMergeItem
{
  RString name;  ///< the source texture, as the definition writes it (the key)
  RString atlas; ///< the atlas texture that replaces it
  /// Rows (a, b, c), (d, e, f), (0, 0, 0): (u, v) becomes (a u + b v + c, d u + e v + f).
  Matrix3P transform;

  /// The pair moved into the item's rectangle of the atlas.
  void Map(float u, float v, float &outU, float &outV) const;
};

/// A material file known under the root folder: its name relative to the root and its
/// parsed content, which the set that holds the item owns.
struct NamedOwnedPtr
{
  RString name;
  ParamFile *file = nullptr;
};

/// Orders items by their names without case (A-Z folded to lower case).
template <class Item>
struct CompareByName
{
  int operator()(const Item &a, const Item &b) const { return CompareNoCaseAscii(a.name.Data(), b.name.Data()); }
};

using TexMergeItemSet = BTree<TexMergeItem, CompareByName<TexMergeItem>>;
using KnownMaterialSet = BTree<NamedOwnedPtr, CompareByName<NamedOwnedPtr>>;

/// A loaded texture-merge definition: the parsed file, its items (the first item of a
/// name wins) and the material files met by the material merge while it lives.
class TexMergeInfo : public ParamFile
{
  TexMergeItemSet _items{BTreeDefaultDegree};
  KnownMaterialSet _materials{BTreeDefaultDegree};

public:
  TexMergeInfo() = default;
  ~TexMergeInfo() override;

  /// Parses the definition and reads its items. The parser's code when the file does
  /// not parse; 3 when there is no class "InfTexMerge", no atlas class in it, or an
  /// atlas class without an integer "w" and "h" above 0, a text "file" and a class
  /// "Items" (the walk stops there); 0 otherwise. A missing file gives 3.
  int Load(const char *fileName);

  const TexMergeItemSet &Items() const { return _items; }
  /// The item of a source texture (any case), or null.
  const TexMergeItem *FindItem(const char *name) const;
  KnownMaterialSet &KnownMaterials() { return _materials; }
  /// Adds a known material, which the set owns from here on (deleted at once when the
  /// name is known already).
  void AddKnownMaterial(const RString &name, ParamFile *file);
};

/// Moves the textures of the level's faces into the atlases of the definition; true
/// when at least one face changed. Faces of other textures stay as they are.
bool MergeTextures(ObjectData &level, const TexMergeInfo &info);
/// MergeTextures on every level; true when any changed.
bool MergeTexturesAllLevels(LODObject &model, const TexMergeInfo &info);

/// The parts of a texture name: its stripped base (without the extension of the file
/// name and without a final '_' followed by letters alone: 'tex\rock' for
/// 'tex\rock_nohq.vta') and its suffix ('_nohq', or empty).
void SplitTextureName(const char *name, RString &strippedBase, RString &suffix);

/// Results of ConvertMaterialFile besides the parser's codes.
enum
{
  MaterialConverted = 0,
  MaterialNotConverted = 10,
};

/// Parses root + material into file and points every texture stage ("Stage..." classes
/// with a "texture" text that is not empty and does not begin with '#') whose texture
/// belongs to an item at the item's atlas, keeping the stage texture's suffix. 0 when a
/// stage changed (newName is then the atlas folder of the last changed stage, "Me_"
/// and the material's file name), MaterialNotConverted when none did, else the
/// parser's code.
int ConvertMaterialFile(ParamFile &file, const TexMergeInfo &info, const char *root, const char *material,
                        RString &newName);

/// Whether two config entries are equal as materials: classes with the same entries
/// (by name) equal in turn, arrays item by item, numbers within 1e-6, texts without
/// case; an entry a named "uvTransform" equals anything. Nesting deeper than
/// MaterialCompareMaxDepth is reported and unequal.
bool MaterialsEqual(const ParamEntry &a, const ParamEntry &b);

/// The name (relative to the root) of a known material equal to the file, first
/// reading the not yet known files of the folder of root + proposed; empty when none.
RString FindEquivalentMaterial(TexMergeInfo &info, const ParamFile &file, const char *root, const char *proposed);

/// proposed when root + proposed does not exist, else proposed with "_0", "_1" ...
/// before its extension, the first that does not.
RString FirstFreeMaterialName(const char *root, const char *proposed);

/// Rewrites the materials of the level's faces whose stages use merged textures (see
/// ConvertMaterialFile): each converted material is saved under root + its new name,
/// unless an equal file is known there, and its faces take the new name. A copy that
/// cannot be written is reported and its faces keep their material. True when the
/// material of at least one face changed.
bool MergeMaterials(ObjectData &level, TexMergeInfo &info, const char *root);
/// MergeMaterials on every level; true when any changed.
bool MergeMaterialsAllLevels(LODObject &model, TexMergeInfo &info, const char *root);

} // namespace KorvaneLib
