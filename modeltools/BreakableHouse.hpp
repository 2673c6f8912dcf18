#pragma once
// Breakable and unbreakable houses, from one parameter file that holds the instances
// (InstanceParams.hpp) and their parts (PartInstancing.hpp).
//
// The breakable form writes one part model per distinct part: the negative levels of
// the pieces' instance models with their resolutions negated (-1 becomes 1), in the
// coordinate system of the part's master piece's instance, centred on the bounding box,
// each piece's content in a selection "SubPart<k>". Parts made of the same pieces (same
// selections of the same models with equal texture sets, placed alike relative to each
// other) share one model file. Every part gets a proxy of its model in the level.
//
// The unbreakable form merges every instance's whole model into one model.

#include "modellib/LODObject.hpp"
#include "modeltools/InstanceParams.hpp"
#include "modeltools/PartInstancing.hpp"

namespace KorvaneLib
{

/// Writes the part models "<partFolder>\part<n>\part<n>.q3m" (n counting the distinct
/// parts from 1), appends their paths to written and inserts a proxy per part into the
/// level, named by the model path relative to root. A part whose path would be longer
/// than PartPathMaxLength is skipped and reported; so is one whose model cannot be
/// saved (its path is not in written, and no proxy stands for it).
void breakableHouse(ObjectData &level, AutoArray<RString> &written, const char *fileName, const char *partFolder,
                    const char *root);
/// Merges every instance's model with its renames into the target, keeps its positive
/// levels (one at least) and drops the level 2000.
void unbreakableHouse(LODObject &target, const char *fileName, const char *root);

/// Builds and saves the part model of the part at path; the part takes the path as its
/// model and the centre removed from the model as its offset. A save that fails is
/// reported and leaves the part without a model: false.
bool BuildPartModel(const char *root, PartRecord &part, const AutoArray<XRefInstanceRecord> &instances,
                    const char *path);

/// Whether the new part a is made of the same pieces as the distinct part b; a then
/// takes b's model and offset, and as its master the piece that matches b's master.
bool PartsEqual(PartRecord &a, const PartRecord &b, const AutoArray<XRefInstanceRecord> &instances);
/// Same selection of the same model text with equal texture sets; relative is then y's
/// instance transform after the inverse of x's.
bool PiecesCompatible(const PartPiece &x, const PartPiece &y, const AutoArray<XRefInstanceRecord> &instances,
                      Matrix4P &relative);
/// Permutes ap[perm[depth..]] so that each matches bp at the same place with the
/// relative transform R; true when the whole rest matches. A deeper match that fails
/// leaves its exchange in place. Parts deeper than PartMatchMaxPieces do not match.
bool MatchPieces(const AutoArray<PartPiece> &bp, const AutoArray<PartPiece> &ap, int depth, const Matrix4P &r,
                 AutoArray<int> &perm, const AutoArray<XRefInstanceRecord> &instances);
/// Whether R2 after the inverse of R is the identity: every column of the difference
/// within a squared length of 0.0001.
bool TransformsEqual(const Matrix4P &r, const Matrix4P &r2);
/// Same number of renames, and each rename of t found in s (the first equal from pair)
/// with the same target. A missing set counts as one without renames.
bool TextureSetsEqual(const TextureSet *s, const TextureSet *t);

} // namespace KorvaneLib
