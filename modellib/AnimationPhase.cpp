/*
 * Copies point positions between a phase and a level, up to the smaller of the two counts, and
 * reports time changes to the owner of a listed phase.
 */
#include "modellib/AnimationPhase.hpp"

#include "modellib/ObjectData.hpp"
#include "modellib/TotalOrder.hpp"

namespace KorvaneLib
{

AnimationPhase::AnimationPhase(const AnimationPhase &src) : AnimationPhase(src, src._owner)
{
}

// _listSlot is not copied: the copy starts unlisted at -1, so its SetTime notifies nobody.
AnimationPhase::AnimationPhase(const AnimationPhase &src, ObjectData *owner)
  : PointAttrib<Vector3P>(src, owner), _time(src._time)
{
}

void AnimationPhase::SetTime(float time)
{
  float old = _time;
  _time = time;
  // Told after the change, with the old time passed along, so the owner can know both.
  if (_listSlot >= 0 && _owner) _owner->PhaseRetimed(*this, old);
}

void AnimationPhase::TakePositions(const ObjectData &level)
{
  ResizeToOwner(-1);
  int n = Size() < level.NPoints() ? Size() : level.NPoints();
  AutoArray<Vector3P> &values = Own();
  for (int i = 0; i < n; ++i) values[i] = level.Point(i).Position();
}

void AnimationPhase::TakePositionsIfMatching(const ObjectData &level)
{
  ResizeToOwner(-1);
  if (Size() == level.NPoints()) TakePositions(level);
}

void AnimationPhase::GivePositions(ObjectData &level) const
{
  int n = Size() < level.NPoints() ? Size() : level.NPoints();
  for (int i = 0; i < n; ++i)
  {
    ObjPoint &p = level.Point(i);
    const Vector3P &v = Read()[i];
    // Compared exactly, so giving back identical positions leaves the level clean.
    if (p.x != v.X() || p.y != v.Y() || p.z != v.Z())
    {
      p.SetPosition(v);
      if (level.CurrentAnimation() < 0) level.SetDirty();
    }
  }
}

int CompareAnimationPhaseTime(const AnimationPhase &a, const AnimationPhase &b)
{
  return CompareTotal(a.GetTime(), b.GetTime());
}

} // namespace KorvaneLib
