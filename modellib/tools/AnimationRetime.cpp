// Halving, mirroring and normalising the times of a level's animation phases.
#include "modellib/LevelBlock.hpp"
#include "modellib/tools/AnimationTools.hpp"

namespace KorvaneLib
{

namespace
{

/// A phase is a frame when its time is at least the limit (a NaN time is not).
bool IsFrame(const AnimationPhase &phase)
{
  return phase.GetTime() >= AnimationFrameMinTime;
}

int CountFrames(const ObjectData &level)
{
  int n = 0;
  for (int i = 0; i < level.NAnimations(); ++i)
    if (IsFrame(*level.GetAnimation(i))) ++n;
  return n;
}

} // namespace

bool halfrateanim(ObjectData &level)
{
  // Each deletion shortens the list, so stepping i by one deletes every other phase of
  // the original list from position 2 on.
  for (int i = 1; i < level.NAnimations() - 1;)
  {
    ++i;
    level.DeleteAnimationAt(i);
  }
  return level.SortAnimations();
}

bool mirroranim(ObjectData &level)
{
  int n = CountFrames(level);
  if (n > 0)
  {
    float a = 1.0f / float(n);
    int j = 0;
    for (int i = 0; i < level.NAnimations(); ++i)
    {
      AnimationPhase *phase = level.GetAnimation(i);
      if (!IsFrame(*phase)) continue;
      phase->SetTime((1.0f - a) - a * float(j));
      ++j;
    }
  }
  return level.SortAnimations();
}

bool NormalizeAnimation(ObjectData &level, int *frames, float *gap)
{
  int n = CountFrames(level);
  // One frame would get 0 x (1 / 0), which is not a number: it starts the animation.
  float step = n > 1 ? 1.0f / float(n - 1) : 0.0f;
  // Frames closer than the phase tolerance would be one phase in a model file: with
  // more than about 10,000 frames nothing is retimed.
  for (int k = 1; k < n; ++k)
    if (SamePhaseTime(float(k - 1) * step, float(k) * step))
    {
      if (frames) *frames = n;
      if (gap) *gap = float(k) * step - float(k - 1) * step;
      return false;
    }
  int k = 0;
  for (int i = 0; i < level.NAnimations(); ++i)
  {
    AnimationPhase *phase = level.GetAnimation(i);
    if (!IsFrame(*phase)) continue;
    phase->SetTime(float(k) * step);
    ++k;
  }
  return true;
}

} // namespace KorvaneLib
