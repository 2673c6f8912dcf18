#pragma once
// ZqFXT, the proxy placement list: one record per placed model, 17 fields separated by
// blank space (line ends too):
//
//   word  path  x z y  m11 m12 m13  m21 m22 m23  m31 m32 m33  n n n
//
// The first word and the last three numbers are not used. The proxy's model name is the
// path from its third character on ("p:\data\tree.q3m" names "\data\tree.q3m"). The
// position is in millimetres and the 3 x 3 matrix is given row by row, both in the axis
// order x, z, y; the model keeps metres in x, y, z.

#include "modellib/LODObject.hpp"
#include "modeltools/ModelToolsLimits.hpp"

#include <cstddef>

namespace KorvaneLib
{

/// Inserts a proxy per record into the model's active level. False only when the file
/// cannot be opened (or the model has no level); reading stops at the first record
/// that does not give its 17 fields or holds a word longer than ZqFXTWordMaxLength, and
/// the records before it stay.
bool ReadZqFXTFile(const char *fileName, LODObject &model);
/// The same over a text held in memory, into a level.
void ReadZqFXTText(const char *text, size_t size, ObjectData &level);

} // namespace KorvaneLib
