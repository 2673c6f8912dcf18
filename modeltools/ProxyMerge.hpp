#pragma once
// Proxy models merged into one LOD object. A proxy is a named selection whose name
// begins with "proxy:" and whose first flagged face is the marker triangle of another
// model file; the model's path is the name after the prefix, resolved against a
// project root, with its extension replaced by ".q3m" (the trailing number goes with
// it: "proxy:\model.01" under "P:\" is P:\model.q3m).

#include "modellib/LODObject.hpp"
#include "modellib/ObjectData.hpp"

namespace KorvaneLib
{

/// Counts the proxies that the faces flagged in sel belong to: for each flagged face in
/// ascending order, the first proxy selection (in slot order) that flags it too, once
/// per face. When out is given it receives each. A face of no proxy adds nothing.
int getProxies(ObjectData &level, const Selection &sel, AutoArray<NamedSelection *> *out);

} // namespace KorvaneLib
