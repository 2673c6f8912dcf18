// Fuzz harness of the RTM reader: any bytes are read without a crash or a read outside
// the input (the builds run under the sanitizers); what reads is applied to a small
// level, which then holds the base phase and at most one phase per frame, phase 0
// active, and exports again.
#include "modellib/tools/RtmFile.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>

using namespace KorvaneLib;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  RtmAnimation animation;
  if (ParseRTM(reinterpret_cast<const char *>(data), size, animation) != 0) return 0;
  ObjectData level;
  int first = level.ReservePoints(5);
  for (int i = 0; i < 5; ++i) level.Point(first + i).SetPosition(Vector3P(float(i), float(i * i % 3), float(i % 2)));
  Selection a(&level), b(&level);
  for (int i = 0; i < 5; ++i)
  {
    a.SetPointWeightByte(i, 255);
    b.SetPointWeightByte(i, 40 * i);
  }
  level.SaveNamedSelection("a", &a);
  level.SaveNamedSelection("b", &b);
  ApplyRTM(level, animation);
  if (level.NAnimations() < 1 || size_t(level.NAnimations()) > animation.frames.size() + 1) std::abort();
  if (level.CurrentAnimation() != 0) std::abort();
  std::ostringstream out(std::ios::binary);
  if (WriteRTM(out, level, animation.zStep, animation.xStep, false) != (level.NAnimations() > 1)) std::abort();
  return 0;
}
