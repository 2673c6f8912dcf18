#pragma once
// Instance parameter files: the proxies of a level written as instances (which model
// each places, where, and the texture renames that turn the model's own texturing into
// the texturing wanted in place), and read back as instance records. A config text:
//
//   class XRefInstancies { names[] = {"Inst0", ...};
//     class Inst0 {
//       orientation[] = {aside.x, up.x, direction.x, aside.y, ..., direction.z};
//       position[] = {x, y, z};
//       model = "ca\house.q3m";                    // relative to the project root
//       materialChange[] = {"Mat0", ...};
//       class Mat0 { from_texture = ...; from_kgmat = ...; to_texture = ...;
//                    to_kgmat = ...; u_shift = 0; v_shift = 0; }; ... }; ... };
//
// An instance whose proxy has no face is a name and an empty class.

#include "modeltools/TextureSet.hpp"

class ParamFile;

namespace KorvaneLib
{

/// One instance read back: the class name, the "model" text as written, the placement
/// (aside, up, direction, position) and the renames, owned by the record.
struct XRefInstanceRecord
{
  RString name;
  RString model;
  Matrix4P transform;
  Ref<TextureSetLoadable> textures;

  void Load(const ParamClass &cls);
};

/// The texture level of an instance model, which materialChanges compares.
constexpr float InstanceTextureLevel = 2000.0f;

/// The first face of the level with n vertices that runs through the n points in the
/// same cyclic order (each vertex within a squared distance of 0.0001 of its point,
/// vertex sums within 0.0001), or -1. A reversed face does not match.
int FindMatchingFace(const ObjectData &level, const Vector3P *points, int n);

/// Appends to the two lists the renames that turn A's texturing into B's where their
/// faces coincide: each (texture, material) pair of A not yet in from, at the first
/// of its faces that has a counterpart in B, with that face's pair in to.
void materialChanges(const ObjectData &a, AutoArray<TextureMaterialPair> &from, AutoArray<TextureMaterialPair> &to,
                     const ObjectData &b);

/// Writes the instance parameter file of the proxies (named selections of level, null
/// for a name that names none) under root: their placements, model paths relative to
/// root and, against the reference level, the renames of each model's level 2000. A
/// save that fails is reported; false then.
bool instParamFile(const char *output, const ObjectData &reference, ObjectData &level,
                   NamedSelection *const *proxies, int count, const char *root);

/// The instances of a parsed parameter file in the order of "names"; names that are no
/// class of "XRefInstancies" are passed over. Without the class the list is empty.
void ReadXRefInstancies(const ParamFile &file, AutoArray<XRefInstanceRecord> &records);

} // namespace KorvaneLib

LIB_RELOCATABLE(KorvaneLib::XRefInstanceRecord);
