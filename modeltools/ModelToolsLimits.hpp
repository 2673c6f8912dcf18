#pragma once
// Limits of the model content tools, in one place.

namespace KorvaneLib
{

/// Longest text SpecialLodName gives (characters, the terminator not counted).
constexpr int SpecialLodNameMaxLength = 255;
/// Deepest nesting of classes that MaterialsEqual compares; deeper files are reported
/// and count as unequal.
constexpr int MaterialCompareMaxDepth = 256;

// Text model files.
/// Characters of one ZqTXT token (number, string or word); a longer number or word
/// ends there and the rest is the next token, a longer string is "Missing quotes".
constexpr int ZqTXTTokenMaxLength = 1023;
/// Points of one polygon of a ZqTXT face; one more is "Too many vertices".
constexpr int ZqTXTMaxPolygonPoints = 256;
/// Bytes of an error text of the ZqTXT reader, its terminator included.
constexpr int ZqTXTErrorTextSize = 1024;
/// Characters of one ZqFXT word; a longer word ends the reading.
constexpr int ZqFXTWordMaxLength = 255;
/// Bones of one ZQANM skeleton; the next one is error -8.
constexpr int ZqanmMaxBones = 256;
/// Characters of one ZQANM word; a longer one is cut there, the rest is the next word.
constexpr int ZqanmWordMaxLength = 255;


// Breakable houses.
/// Characters of a part model path; a part whose path would be longer is skipped and
/// reported, since a shortened path would name another file.
constexpr int PartPathMaxLength = 255;
/// Pieces of a part that the part comparison matches one by one (the depth of its
/// search); parts with more pieces are never taken as equal and get a model each.
constexpr int PartMatchMaxPieces = 1024;

} // namespace KorvaneLib
