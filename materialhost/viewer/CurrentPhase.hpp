#pragma once
// The text form of a level's current animation phase, as the host shows it after a name.

#include "modellib/ObjectData.hpp"
#include "support/base/RString.hpp"

namespace KorvaneLib
{

/// ", <index>:<time>" with the time to six decimals (", 2:0.500000"); the empty text
/// when the level has no current phase.
void FormatCurrentPhase(const ObjectData &level, RString &out);

} // namespace KorvaneLib
