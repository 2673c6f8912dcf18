/*
 * Turns a level's current animation into a short text, empty when the index is out of range.
 */
#include "materialhost/viewer/CurrentPhase.hpp"

#include "support/base/NumberText.hpp"

namespace KorvaneLib
{

void FormatCurrentPhase(const ObjectData &level, RString &out)
{
  int current = level.CurrentAnimation();
  if (current < 0 || current >= level.NAnimations())
  {
    out = RString();
    return;
  }
  char text[200];
  // A negative result still leaves a terminated text.
  if (NumText::Format(text, sizeof(text), ", %d:%.6f", current, double(level.GetAnimation(current)->GetTime())) < 0)
    text[sizeof(text) - 1] = 0;
  out = RString(text);
}

} // namespace KorvaneLib
