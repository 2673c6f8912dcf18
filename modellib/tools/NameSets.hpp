#pragma once
// Name sets: the names met in a level (texture, material or proxy model names), each
// once, ordered without regard to case; a name is kept in the spelling met first.

#include "Es/Containers/BTree.hpp"
#include "modellib/ObjectData.hpp"
#include "modellib/TotalOrder.hpp"

namespace KorvaneLib
{

struct NameSetItem
{
  int32_t flag = 0; ///< 1 for every added name; items with 0 are not listed
  RString name;
};

struct CompareNameSetItem
{
  int operator()(const NameSetItem &a, const NameSetItem &b) const
  {
    return CompareNoCaseAscii(a.name.Data(), b.name.Data());
  }
};

/// A name set (minimum degree BTreeDefaultDegree).
using NameSet = BTree<NameSetItem, CompareNameSetItem>;

/// Adds the name when the set has no item of that name (any case).
void AddToNameSet(NameSet &set, const char *name);

/// Kinds of names of CollectTextureNames.
enum NameKind
{
  NameKindTexture = 0,
  NameKindMaterial = 1,
};
/// Adds the texture (NameKindTexture) or material (NameKindMaterial) name of every face
/// in order, the empty name for a face without one; any other kind adds nothing.
void CollectTextureNames(const ObjectData &level, NameSet &set, int kind);
/// Adds the model name (GetProxyModelName) of every proxy selection, in slot order.
void CollectProxyNames(const ObjectData &level, NameSet &set);
/// The flagged names of the set in its order. An empty set leaves the array as it was;
/// otherwise the array is emptied first.
void NameSetToArray(const NameSet &set, AutoArray<RString> &out);

} // namespace KorvaneLib
