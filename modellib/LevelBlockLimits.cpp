// What the level block reader reads back as it was written: the limits of ModelLimits.hpp
// checked before a level is written, so that a save never reports success for a file
// that loads differently.
#include "modellib/LevelBlock.hpp"
#include "modellib/ObjectData.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace KorvaneLib
{

bool SamePhaseTime(float a, float b)
{
  return std::fabs(a - b) < AnimationTimeTolerance;
}

bool FindMergedTimes(const std::vector<float> &phaseTimes, int &first, int &second)
{
  std::vector<std::pair<float, int>> times;
  times.reserve(phaseTimes.size());
  for (size_t i = 0; i < phaseTimes.size(); ++i)
    if (!std::isnan(phaseTimes[i])) times.emplace_back(phaseTimes[i], int(i));
  // Any two phases within the tolerance lie next to each other in time order or have a
  // third one between them that is within the tolerance of both.
  std::sort(times.begin(), times.end());
  for (size_t k = 1; k < times.size(); ++k)
    if (SamePhaseTime(times[k - 1].first, times[k].first))
    {
      first = std::min(times[k - 1].second, times[k].second);
      second = std::max(times[k - 1].second, times[k].second);
      return true;
    }
  return false;
}

bool FindMergedPhases(const ObjectData &level, int &first, int &second)
{
  std::vector<float> times;
  times.reserve(size_t(level.NAnimations()));
  for (int i = 0; i < level.NAnimations(); ++i) times.push_back(level.GetAnimation(i)->GetTime());
  return FindMergedTimes(times, first, second);
}

bool LevelBlockFits(const ObjectData &level, RString *why)
{
  auto refuse = [why](const RString &text) {
    if (why) *why = text;
    return false;
  };
  for (int i = 0; i < level.NFaces(); ++i)
  {
    const ObjFace &face = level.Face(i);
    const std::pair<const char *, int> names[] = {{"texture", face.texture.GetLength()},
                                                  {"material", face.material.GetLength()}};
    for (const auto &[kind, length] : names)
      if (length > MaxFaceNameLength)
        return refuse(RString::Format("the %s name of face %d has %d characters, more than the %d a model file holds",
                                      kind, i, length, MaxFaceNameLength));
  }
  int first, second;
  if (FindMergedPhases(level, first, second))
    return refuse(RString::Format("animation phases %d and %d have the times %g and %g, closer than the %g within "
                                  "which a model file takes two phases as one",
                                  first, second, double(level.GetAnimation(first)->GetTime()),
                                  double(level.GetAnimation(second)->GetTime()), double(AnimationTimeTolerance)));
  return true;
}

} // namespace KorvaneLib
