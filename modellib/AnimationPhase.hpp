#pragma once
// An animation phase: a full set of point positions of one level at a time. Counted:
// the level's phase list holds references.

#include "modellib/PointAttrib.hpp"

namespace KorvaneLib
{

class AnimationPhase : public PointAttrib<Vector3P>
{
  float _time = 0;
  /// Where the owner's phase list holds this phase, as the owner last noted it; -1 when
  /// it is not listed. A hint only: the owner checks it against its list.
  int _listSlot = -1;
  friend class ObjectData;

public:
  /// Empty positions, time 0.
  explicit AnimationPhase(ObjectData *owner) : PointAttrib<Vector3P>(owner) {}
  /// Same owner; positions sized to the owner's point count and filled from the source
  /// as far as both have them; same time.
  AnimationPhase(const AnimationPhase &src);
  /// For another owner, the same rule against that owner's point count.
  AnimationPhase(const AnimationPhase &src, ObjectData *owner);

  float GetTime() const { return _time; }
  /// A listed phase tells its owner, whose lookups by time follow.
  void SetTime(float time);

  /// Sized to the level's point count, then position i = point i.
  void TakePositions(const ObjectData &level);
  /// Sized to the level's point count; copies the points only when the counts then match.
  void TakePositionsIfMatching(const ObjectData &level);
  /// Every point whose position differs from its entry takes the entry (flags stay);
  /// when that happens while the level has no active phase, the level becomes dirty.
  void GivePositions(ObjectData &level) const;
};

/// The order of phases by time for sorting: -1, 0 or 1; NaN times after all others.
int CompareAnimationPhaseTime(const AnimationPhase &a, const AnimationPhase &b);

} // namespace KorvaneLib
