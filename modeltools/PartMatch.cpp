// Telling whether two parts of a house are made of the same pieces placed alike, so
// that they can share one part model.
#include "modeltools/BreakableHouse.hpp"
#include "modeltools/ModelToolsLimits.hpp"

#include <cstring>
#include <utility>

namespace KorvaneLib
{

namespace
{

/// Squared column length within which two relative transforms are equal.
constexpr float TransformTolerance2 = 0.0001f;

bool SamePair(const TextureMaterialPair &a, const TextureMaterialPair &b)
{
  return strcmp(a.texture.Data(), b.texture.Data()) == 0 && strcmp(a.material.Data(), b.material.Data()) == 0;
}

} // namespace

// A null set counts as an empty one, and the order of the renames does not matter: each source
// pair of t is looked up in s and the targets at the two places are compared. This relies on a
// source pair occurring once per set.
bool TextureSetsEqual(const TextureSet *s, const TextureSet *t)
{
  const TextureSet none;
  if (!s) s = &none;
  if (!t) t = &none;
  if (s->from.Size() != t->from.Size()) return false;
  for (int i = 0; i < t->from.Size(); ++i)
  {
    int a = 0;
    while (a < s->from.Size() && !SamePair(s->from[a], t->from[i])) ++a;
    if (a == s->from.Size() || !SamePair(s->to[a], t->to[i])) return false;
  }
  return true;
}

// Multiplies r2 by the inverse of r, which gives the identity when the two are equal, and measures
// what is left in each column. With equal rotations, a shift of 0.02 leaves 0.0004 in the last
// column and fails. The negated test makes a NaN count as unequal.
bool TransformsEqual(const Matrix4P &r, const Matrix4P &r2)
{
  Matrix4P inverse, d;
  inverse.SetInverseRotation(r);
  d.SetMultiply(r2, inverse);
  d -= MIdentity;
  for (int j = 0; j < 4; ++j)
  {
    const Vector3P column(d.Get(0, j), d.Get(1, j), d.Get(2, j));
    if (!(column.SquareSize() < TransformTolerance2)) return false;
  }
  return true;
}

// On success relative is the transform that carries x's placement onto y's; on failure it is left
// untouched. Both pieces must have a valid instance index.
bool PiecesCompatible(const PartPiece &x, const PartPiece &y, const AutoArray<XRefInstanceRecord> &instances,
                      Matrix4P &relative)
{
  const XRefInstanceRecord &ix = instances[x.instance], &iy = instances[y.instance];
  if (strcmp(x.selection.Data(), y.selection.Data()) != 0 || strcmp(ix.model.Data(), iy.model.Data()) != 0 ||
      !TextureSetsEqual(ix.textures.GetRef(), iy.textures.GetRef()))
    return false;
  Matrix4P inverse;
  inverse.SetInverseRotation(ix.transform);
  relative.SetMultiply(iy.transform, inverse);
  return true;
}

// The first depth entries of perm are settled: piece perm[k] of ap stands for piece k of bp. A
// further piece fits only if the same transform r carries it onto its partner. Both lists must
// have the same size.
bool MatchPieces(const AutoArray<PartPiece> &bp, const AutoArray<PartPiece> &ap, int depth, const Matrix4P &r,
                 AutoArray<int> &perm, const AutoArray<XRefInstanceRecord> &instances)
{
  const int count = ap.Size();
  if (depth == count) return true;
  if (depth >= PartMatchMaxPieces) return false;
  for (int i = depth; i < count; ++i)
  {
    Matrix4P r2;
    if (!PiecesCompatible(ap[perm[i]], bp[depth], instances, r2) || !TransformsEqual(r, r2)) continue;
    std::swap(perm[i], perm[depth]);
    if (MatchPieces(bp, ap, depth + 1, r, perm, instances)) return true;
  }
  return false;
}

bool PartsEqual(PartRecord &a, const PartRecord &b, const AutoArray<XRefInstanceRecord> &instances)
{
  const int count = a.pieces.Size();
  if (count != b.pieces.Size() || count == 0) return false;
  Matrix4P r;
  // A single piece has no neighbours to be placed against, so its relative transform is ignored
  // and the master index stays as it is.
  if (count == 1)
  {
    if (!PiecesCompatible(b.pieces[0], a.pieces[0], instances, r)) return false;
    a.model = b.model;
    a.offset = b.offset;
    return true;
  }
  if (count > PartMatchMaxPieces) return false;
  AutoArray<int> perm;
  for (int i = 0; i < count; ++i)
  {
    // Each piece of a that could be b's first piece proposes a transform r, and all the other
    // pieces must then agree with it.
    if (!PiecesCompatible(a.pieces[i], b.pieces[0], instances, r)) continue;
    perm.Resize(count);
    // Started afresh for each candidate, since a failed search leaves perm reordered.
    for (int k = 0; k < count; ++k) perm[k] = k;
    std::swap(perm[0], perm[i]);
    if (!MatchPieces(b.pieces, a.pieces, 1, r, perm, instances)) continue;
    a.model = b.model;
    a.offset = b.offset;
    // Translates b's master into a's numbering: with perm = {1, 2, 0} and b.master = 2, a's master
    // is piece 0.
    a.master = perm[b.master];
    return true;
  }
  return false;
}

} // namespace KorvaneLib
