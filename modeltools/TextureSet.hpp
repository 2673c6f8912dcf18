#pragma once
// Texture sets: the texture and material renames that the proxy merge, the instance
// parameter files and the house tools apply to the faces of a level.

#include "Es/Containers/Array.hpp"
#include "modellib/ObjectData.hpp"
#include "support/base/RString.hpp"
#include "support/base/RefCount.hpp"
#include "support/base/Relocatable.hpp"

class ParamClass;

namespace KorvaneLib
{

struct TextureMaterialPair
{
  RString texture;
  RString material;
};

/// Texture and material renames: entry i of the to list replaces entry i of the from
/// list. The UV shifts (u, then v, per change) are kept with the set; nothing applies
/// them.
class TextureSet : public RefCount
{
public:
  AutoArray<TextureMaterialPair> from;
  AutoArray<TextureMaterialPair> to;
  AutoArray<float> uvShifts;
};

/// The texture set of an instance read from a parameter file.
class TextureSetLoadable : public TextureSet
{
public:
  /// Replaces the lists with the renames of the class's "materialChange" ("Mat" classes
  /// with from_texture, from_kgmat, to_texture, to_kgmat, u_shift, v_shift); names that
  /// are no class are passed over. Defined with the instance files (InstanceParams.hpp).
  void Load(const ParamClass &cls);
};

/// Renames, in each face (each face flagged in restriction, when given), a (texture,
/// material) pair equal byte for byte to from[i] (the first such i) into to[i].
void ApplyTextureSet(ObjectData &level, const AutoArray<TextureMaterialPair> &from,
                     const AutoArray<TextureMaterialPair> &to, const Selection *restriction);

} // namespace KorvaneLib

LIB_RELOCATABLE(KorvaneLib::TextureMaterialPair);
