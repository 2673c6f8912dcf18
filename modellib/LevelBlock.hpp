#pragma once
// The level block: the stored form of one level, as the model container writes one per
// level. All integers are 32-bit signed little-endian, all floats IEEE single precision.
//
//   header    28 bytes: "Q3MM", header size (28), version (256), point count, normal
//             count, face count, reserved (0)
//   points    16 bytes each: x, y, z, flags
//   normals   12 bytes each: x, y, z
//   faces     n; four vertex slots {point, normal, u, v}; flags; texture and material
//             names, each up to and including a zero byte
//   tags      "TAGG", then tags: the byte 1, the name, the byte 0, the payload length,
//             the payload; "#EndOfFile#" is last
//
// The reader also takes the older forms: the "SQ3M" block (16-byte header, 12-byte
// points, 44-byte faces), the fixed 104-byte face record of any other magic, tag names in
// a 64-byte field, and the "SS3D" section in place of "TAGG".
//
// Damaged blocks fail cleanly: every count is checked against the bytes that remain
// before anything is sized by it, a face vertex count outside 0..4 and a point index
// outside the points fail the block, and a normal index outside the normals reads as 0
// (files without normals hold index 0).
//
// Named selections whose names begin with "#" would read back as tags; the writer
// stores each of them in a "#NamedSelection#" tag (the name with its zero byte, then the
// selection body), which the reader turns back into the named selection in its slot
// order and which readers that do not know it pass over.

#include "support/base/RString.hpp"

#include <iosfwd>
#include <vector>

namespace KorvaneLib
{

class ObjectData;

/// Flag of SaveLevelBlock: write the "#Mass#" tag.
constexpr int LevelBlockWriteMass = 1;

/// Writes the level as a current-form block; 0, or -1 when the stream has failed. The
/// active animation phase first takes the current point positions, and the mass array
/// and every phase are brought to the point count.
int SaveLevelBlock(ObjectData &level, std::ostream &out, int flags);

/// Whether two animation phase times are one phase to the reader: their distance (in
/// single precision) is below AnimationTimeTolerance. Times that are not numbers never are.
bool SamePhaseTime(float a, float b);
/// Two of the times (indices, the smaller first) that a reader adding phases one by one
/// would take as one phase, so that one of them would be lost; false when there are none.
bool FindMergedTimes(const std::vector<float> &times, int &first, int &second);
/// FindMergedTimes over the times of the level's phases, in list order.
bool FindMergedPhases(const ObjectData &level, int &first, int &second);
/// Whether the reader gives the level back as it is written: every texture and material
/// name within MaxFaceNameLength characters, no two phases as one (FindMergedPhases).
/// False, with *why (when given) naming the value and the limit.
bool LevelBlockFits(const ObjectData &level, RString *why);

/// Replaces the content of the level by the block read; 0 with the level clean, or -1
/// with the level partly filled.
int LoadLevelBlock(ObjectData &level, std::istream &in);

/// The tag section alone (after the faces): "TAGG" or the old "SS3D" form; an absent
/// section at the end of the stream reads as empty. 0 or -1.
int LoadLevelTags(ObjectData &level, std::istream &in);

/// Tag names of the tag section.
namespace LevelTags
{
constexpr const char *SharpEdges = "#SharpEdges#";
constexpr const char *Selected = "#Selected#";
constexpr const char *Property = "#Property#";
constexpr const char *Lock = "#Lock#";
constexpr const char *Hide = "#Hide#";
constexpr const char *Mass = "#Mass#";
constexpr const char *Animation = "#Animation#";
constexpr const char *UVSet = "#UVSet#";
constexpr const char *NamedSelection = "#NamedSelection#";
constexpr const char *EndOfFile = "#EndOfFile#";
} // namespace LevelTags

} // namespace KorvaneLib
