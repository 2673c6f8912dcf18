// The level's animation phases: lookup by time, adding, sorting, deleting and switching.
#include "modellib/ObjectData.hpp"

#include <algorithm>
#include <cmath>

namespace KorvaneLib
{

// The lookups go through the index of phase times (see PhaseTimeIndex.hpp), built here
// when the list changed wholesale since the last lookup. A phase of another owner in the
// list (put there through the raw list) would not report a change of its time to this
// level: with one, the index serves a single lookup.
bool ObjectData::IndexPhaseTimes() const
{
  if (_phaseTimes.IsValid()) return true;
  _phaseTimes.Start();
  bool lasting = true;
  for (int i = 0; i < _phases.Size(); ++i)
  {
    AnimationPhase &phase = *_phases[i];
    if (phase.GetOwner() == this) phase._listSlot = i;
    else lasting = false;
    _phaseTimes.Add(phase.GetTime(), i);
  }
  return lasting;
}

int ObjectData::NearestAnimation(float time, float &distance) const
{
  bool lasting = IndexPhaseTimes();
  int i = _phaseTimes.Nearest(time, distance);
  if (!lasting) _phaseTimes.Drop();
  return i;
}

int ObjectData::NearestAnimation(float time) const
{
  float distance;
  return NearestAnimation(time, distance);
}

int ObjectData::FindAnimation(float time) const
{
  float distance;
  int i = NearestAnimation(time, distance);
  return i >= 0 && distance < AnimationTimeTolerance ? i : -1;
}

void ObjectData::ListPhase(AnimationPhase *phase)
{
  int i = _phases.Add(Ref<AnimationPhase>(phase));
  phase->_listSlot = i;
  _phaseTimes.Add(phase->GetTime(), i);
}

void ObjectData::PhaseRetimed(const AnimationPhase &phase, float oldTime)
{
  if (!_phaseTimes.IsValid()) return;
  int i = phase._listSlot;
  if (i < 0 || i >= _phases.Size() || _phases[i].GetRef() != &phase)
  {
    _phaseTimes.Drop(); // a stale hint: rebuilt at the next lookup
    return;
  }
  _phaseTimes.Retime(oldTime, phase.GetTime(), i);
}

bool ObjectData::AddAnimation(const AnimationPhase &phase)
{
  if (FindAnimation(phase.GetTime()) >= 0) return false;
  AnimationPhase *copy = new AnimationPhase(phase, this);
  // Importers add frame after frame, often the same pose again (a bone that does not
  // move, a frame without records): equal positions share one array.
  if (_phases.Size() > 0 && _phases.Last()->SameValues(*copy)) copy->ShareValues(*_phases.Last());
  ListPhase(copy);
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
  _phaseTimes.Drop();
  return true;
}

bool ObjectData::DeleteAnimation(float time)
{
  return DeleteAnimationAt(FindAnimation(time));
}

bool ObjectData::DeleteAnimationAt(int i)
{
  if (i < 0 || i >= _phases.Size()) return false;
  float time = _phases[i]->GetTime();
  _phases[i]->_listSlot = -1;
  _phases.Delete(i);
  if (_phaseTimes.IsValid())
  {
    _phaseTimes.Remove(time, i);
    for (int j = i; j < _phases.Size(); ++j) _phases[j]->_listSlot = j;
  }
  if (_activePhase == i) _activePhase = -1;
  else if (_activePhase > i) --_activePhase;
  _dirty = true;
  return true;
}

void ObjectData::DeleteAllAnimations()
{
  UseAnimation(-1);
  ReleasePhases();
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
