#pragma once
// Retiming a level's animation phases. Phase 0 of the list is the reference pose; phases
// whose time is below AnimationFrameMinTime are not frames for mirroring and
// normalising and keep their times.

#include "modellib/ObjectData.hpp"

namespace KorvaneLib
{

/// Phases with a time below this are not frames (the reference pose lies at -0.5).
constexpr float AnimationFrameMinTime = -0.001f;

/// Halves the frame rate: of the list as it was, the phases at positions 2, 4, 6, ...
/// are deleted (0, 1, 3, 5, ... stay, and so does the last of an even list); the active
/// index follows its phase (-1 when it was deleted). Then the list is sorted by time;
/// returns what ObjectData::SortAnimations returns.
bool halfrateanim(ObjectData &level);

/// Reverses the frames: with n frames and a = 1/n, the j-th frame in list order gets the
/// time (1 - a) - a j, so the times run 1 - 1/n, ..., 0. Then the list is sorted by
/// time; returns what ObjectData::SortAnimations returns.
bool mirroranim(ObjectData &level);

/// Spreads the frames evenly over 0 to 1 in list order: the k-th of n gets k / (n - 1).
/// A single frame gets the time 0. The list is not re-sorted. False, with no time
/// changed, when two neighbouring frames would be one phase (SamePhaseTime: more than
/// about 10,000 frames); *frames and *gap (when given) then take the number of frames
/// and the gap between them.
bool NormalizeAnimation(ObjectData &level, int *frames = nullptr, float *gap = nullptr);

} // namespace KorvaneLib
