// The level's animation phases: lookup by time, adding, sorting, deleting and switching.
#include "modellib/ObjectData.hpp"

#include <algorithm>
#include <cmath>

namespace KorvaneLib
{

int ObjectData::NearestAnimation(float time) const
{
  int result = -1;
  float best = 1e10f;
  for (int i = 0; i < _phases.Size(); ++i)
  {
    float d = std::fabs(_phases[i]->GetTime() - time);
    if (d < best)
    {
      best = d;
      result = i;
    }
  }
  return result;
}

int ObjectData::FindAnimation(float time) const
{
  int i = NearestAnimation(time);
  if (i < 0) return -1;
  return std::fabs(_phases[i]->GetTime() - time) < AnimationTimeTolerance ? i : -1;
}

bool ObjectData::AddAnimation(const AnimationPhase &phase)
{
  if (FindAnimation(phase.GetTime()) >= 0) return false;
  _phases.Add(Ref<AnimationPhase>(new AnimationPhase(phase, this)));
  _dirty = true;
  return true;
}

bool ObjectData::SortAnimations()
{
  int n = _phases.Size();
  if (n < 2) return false;
  bool unordered = false;
  for (int i = 1; i < n && !unordered; ++i)
    unordered = CompareAnimationPhaseTime(*_phases[i], *_phases[i - 1]) < 0;
  if (!unordered) return false;
  // The active index follows its phase object, so phases of equal (or NaN) times cannot
  // swap the active phase for another one.
  AnimationPhase *active = _activePhase >= 0 && _activePhase < n ? _phases[_activePhase].GetRef() : nullptr;
  std::stable_sort(_phases.begin(), _phases.end(), [](const Ref<AnimationPhase> &a, const Ref<AnimationPhase> &b) {
    return CompareAnimationPhaseTime(*a, *b) < 0;
  });
  if (active)
    for (int i = 0; i < n; ++i)
      if (_phases[i].GetRef() == active) _activePhase = i;
  return true;
}

bool ObjectData::DeleteAnimation(float time)
{
  return DeleteAnimationAt(FindAnimation(time));
}

bool ObjectData::DeleteAnimationAt(int i)
{
  if (i < 0 || i >= _phases.Size()) return false;
  _phases.Delete(i);
  if (_activePhase == i) _activePhase = -1;
  else if (_activePhase > i) --_activePhase;
  _dirty = true;
  return true;
}

void ObjectData::DeleteAllAnimations()
{
  UseAnimation(-1);
  _phases.Clear();
}

void ObjectData::RedefineAnimation(int i)
{
  _dirty = true;
  if (i < 0 || i >= _phases.Size()) return;
  _phases[i]->TakePositions(*this);
  _activePhase = i;
}

void ObjectData::UseAnimation(int i)
{
  if (_activePhase >= 0 && _activePhase < _phases.Size()) _phases[_activePhase]->TakePositions(*this);
  if (i >= 0 && i < _phases.Size()) _phases[i]->GivePositions(*this);
  else i = -1;
  _activePhase = i;
}

} // namespace KorvaneLib
