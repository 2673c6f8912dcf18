#pragma once
// Special level names: a level's resolution read as the name of a special level (the
// geometry level, the memory level, views, shadow volumes, edit levels ...) and back.
//
//   1e13 "Geometry"            1e15 "Memory"             2e15 "LandContact"
//   3e15 "RoadWay"             4e15 "Paths"              5e15 "Hit-points"
//   6e15 "View Geometry"       7e15 "Fire Geometry"      8e15 "View - Cargo - Geometry"
//   9e15 "View - Cargo - Fire Geometry"                  1e16 "View - Commander"
//   1.1e16 "View - Commander -Geometry"   1.2e16 "View - Commander -Fire Geometry"
//   1.3e16 "View - Pilot - Geometry"      1.4e16 "View - Pilot - Fire Geometry"
//   1.5e16 "View - Gunner - Geometry"     1.6e16 "View - Gunner - Fire Geometry"
//   1.7e16 "Sub Parts"
//   1.8e16 "View - Cargo - ShadowVolume", "ShadowVolume - View - Cargo"
//   1.9e16 "View - Pilot - ShadowVolume", "ShadowVolume - View - Pilot"
//   2e16   "View - Gunner - ShadowVolume", "ShadowVolume - View - Gunner"
//   2.1e16 "Wreck"
//   1000 "View - Gunner"   1100 "View - Pilot"   1200 "View - Cargo"
//   10000 + x "ShadowVolume" x, 20000 + x "Edit" x (0 <= x < 10000)
//
// Names are read with every name of a row; the first name is written, but for the rows
// 1.9e16 and 2e16, which are written as numbers.

#include "support/base/RString.hpp"

namespace KorvaneLib
{

/// 0 when the given name matches the known one: letters compared without case (a-z
/// folded to A-Z), blanks, underscores and hyphens passed over while both texts still
/// have characters ('ViewCargoGeometry' and 'view_cargo_geometry' match "View - Cargo -
/// Geometry"; 'A_' matches 'A-' but not 'A'). Non-zero otherwise.
int CompareLodNames(const char *given, const char *known);

/// The resolution a name stands for: a special name, "ShadowVolume" or "Edit" followed
/// by a number (exact case, no separators passed over), else the text's decimal value
/// (0 when it does not begin with a number). Never fails.
float SpecialLodResolution(const char *name);

/// The name of a resolution: a special name, 'ShadowVolume 2.000', 'Edit 12.000', a
/// number of the millions ('1.9e+016 Spec'), else the number as "%7.3f" ('  1.000').
/// Every text but the special names reads back through SpecialLodResolution to the
/// resolution, to the printed precision. At most SpecialLodNameMaxLength characters.
RString SpecialLodName(float resolution);

/// The resolution of a level name in a text model file: a leading hyphen negates the
/// resolution of the rest ('-Geometry' gives -1e13, '-5' gives -5), else
/// SpecialLodResolution of the whole text.
float ResolutionFromLodName(const char *name);

} // namespace KorvaneLib
