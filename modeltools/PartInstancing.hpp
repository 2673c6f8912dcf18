#pragma once
// Part instancing: the pieces of a building made of instances (an instance parameter
// file, InstanceParams.hpp), joined into parts where they are glued together.
//
// Each instance's model marks its pieces as named selections of its level of
// resolution -1. Pieces of neighbouring instances that belong together meet through
// glue faces (texture GlueTextureName, compared without case): the glue face of one
// piece lies on the glue face of the other with the opposite vertex order. The parts
// are written into the parameter file as a class next to the instances:
//
//   PartInstancies { names[] = {"Part0", ...};
//     class Part0 { pieces[] = {"SubPart0", ...};
//       class SubPart0 { XRefInstance = "Inst3"; selection = "piece"; }; ... }; ... };
//
// Records refer to each other by index, so the lists may grow while they are linked.

#include "Es/Containers/Array.hpp"
#include "modellib/ObjectData.hpp"
#include "support/math/Math3D.hpp"
#include "support/base/RString.hpp"

class ParamFile;

namespace KorvaneLib
{

struct XRefInstanceRecord;

/// The texture of glue faces.
constexpr char GlueTextureName[] = "qzr2\\structures\\buildings\\data\\temp\\glue_a.tga";

/// One piece found while writing: its position in the record list, the instance name
/// (as listed in "names" of "XRefInstancies"), the piece's selection name and the
/// indices of the records it is glued to, each once.
struct SubPartRecord
{
  int index = 0;
  RString instance;
  RString selection;
  AutoArray<int> links;
};

/// One glue area of a piece: its record, the outline points placed by the instance
/// transform (the loops one after another) and their mean.
struct GluePolygon
{
  int record = 0;
  AutoArray<Vector3P> points;
  Vector3P centre;
};

/// One part read back: the index of its master piece (0 after reading), the offset of
/// its part model (unset until the model is built), its pieces and the path of the part
/// model that serves it (empty until then).
struct PartPiece
{
  /// Index into the instance list; -1 when no instance has the piece's instance name.
  int instance = -1;
  RString selection;
};
struct PartRecord
{
  int master = 0;
  Vector3P offset;
  AutoArray<PartPiece> pieces;
  RString model;
};

/// The glue areas of a piece: every region of glue faces flagged in sel (grown over
/// faces alike in texture and mapping, within the piece) as the positions of its
/// outline points, loop after loop. Regions are appended to out.
void CollectGluePolygons(const Selection &sel, ObjectData &level, AutoArray<AutoArray<Vector3P>> &out,
                         const char *glueName);
/// Links the records of two glue polygons when the polygons coincide point for point in
/// opposite order (within a squared distance of 0.0001). Polygons of one record, or of
/// records already linked, are left alone.
void LinkGluePolygons(const GluePolygon &a, const GluePolygon &b, AutoArray<SubPartRecord> &records);

/// Reads the instance parameter file and writes it again under the output name with
/// the part class added: the glued pieces of the instances' models (models resolved
/// against root) joined into parts, each part's pieces in the order they are reached
/// from its first one. Nothing is written when the input cannot be read or has no
/// class "XRefInstancies"; a save that fails is reported. False when nothing was
/// written.
bool instPartParamFile(const char *input, const char *output, const char *root);

/// The parts of a parsed parameter file, in the order of "names" of "PartInstancies",
/// each piece bound to the instance of that exact name in instances (-1 for none).
/// Without the class the list is empty.
void ReadPartInstancies(const ParamFile &file, AutoArray<PartRecord> &parts,
                        const AutoArray<XRefInstanceRecord> &instances);

} // namespace KorvaneLib

LIB_RELOCATABLE(KorvaneLib::SubPartRecord);
LIB_RELOCATABLE(KorvaneLib::GluePolygon);
LIB_RELOCATABLE(KorvaneLib::PartPiece);
LIB_RELOCATABLE(KorvaneLib::PartRecord);
