#pragma once
// Quiet readers of the entries of instance parameter files. A missing entry, or one of
// another kind, reads as the empty value (no class, "", 0, an empty array) without a
// message: the instance tools drop what they cannot read and go on.

#include "El/ParamFile/ParamClass.hpp"
#include "support/math/Math3D.hpp"
#include "support/files/Pathname.hpp"
#include "support/base/RString.hpp"

namespace KorvaneLib
{

/// The member class of that name (bases searched), or null.
ParamClass *FindMemberClass(const ParamClass &cls, const char *name);
/// The text of a member value; "" when missing or not a value.
RString MemberString(const ParamClass &cls, const char *name);
/// The number of a member value; 0 when missing or not a value.
float MemberFloat(const ParamClass &cls, const char *name);
/// The number of items of a member array; 0 when missing or not an array.
int MemberArraySize(const ParamClass &cls, const char *name);
/// Item i of a member array as text or as a float; "" or 0 outside it.
RString MemberArrayString(const ParamClass &cls, const char *name, int i);
float MemberArrayFloat(const ParamClass &cls, const char *name, int i);

/// The transform of an instance class: "orientation" holds the 3 x 3 part row by row
/// (aside.x, up.x, direction.x, aside.y, ...) and "position" the position; missing
/// values read as 0.
Matrix4P ReadInstanceTransform(const ParamClass &cls);
/// Writes the transform as those two arrays.
void WriteInstanceTransform(ParamClass &cls, const Matrix4P &transform);

/// A model path of a parameter file made absolute against the project root.
Pathname ModelPathUnderRoot(const char *model, const char *root);
/// The path without its first strlen(root) characters: the root is the path's absolute
/// beginning. "" when the path is shorter than the root.
RString PathBelowRoot(const char *path, const char *root);

/// Formats the numbered entry name prefix + n ("Inst12"); any int fits.
RString NumberedName(const char *prefix, int n);

} // namespace KorvaneLib
