#pragma once
// The texture and material files that a material file names.

#include "Es/Containers/BTree.hpp"
#include "Es/Containers/MapStringToClass.hpp"
#include "support/base/RString.hpp"

/// Texts ordered and told apart without regard to case (A-Z).
struct CompareTextNoCase
{
  int operator()(const RString &a, const RString &b) const
  {
    return MapClassTraitsNoCase<RString>::CmpKey(a.Data(), b.Data());
  }
};
using MaterialNameSet = BTree<RString, CompareTextNoCase>;

/// Adds to `names` every double-quoted text in the file whose extension is ".vta",
/// ".vtc", ".tga", ".kgmat" or ".zqsurf" (any case) and that the set does not hold yet
/// (any case). A quoted text ends at the next double quote, line end or the end of the
/// file. A file that cannot be opened adds nothing.
void CollectMaterialReferences(const char *fileName, MaterialNameSet &names);
