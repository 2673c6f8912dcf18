#pragma once
// Limits of the model content tools, in one place.

namespace KorvaneLib
{

/// Longest text SpecialLodName gives (characters, the terminator not counted).
constexpr int SpecialLodNameMaxLength = 255;
/// Deepest nesting of classes that MaterialsEqual compares; deeper files are reported
/// and count as unequal.
constexpr int MaterialCompareMaxDepth = 256;

} // namespace KorvaneLib
