// Fuzz harness of the ZQANM importer: any bytes are read without a crash, a hang or a
// read outside the input; what reads builds its markers and one phase per pose, as the
// import command does.
#include "modeltools/ZqAnm.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace KorvaneLib;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  ZqanmInput in;
  in.text = reinterpret_cast<const char *>(data);
  in.size = size;
  CZQANMImport importer;
  int line = 0;
  if (importer.LoadSkeleton(in, &line) != 0)
  {
    if (line < 1) std::abort();
    return 0;
  }
  ObjectData level;
  BuildSkeletonModel(importer, level, 1.0f, false, true);
  if (level.NPoints() != level.NFaces() || level.NPoints() > 5 * importer.BoneCount()) std::abort();
  AnimationPhase phase(&level);
  phase.SetTime(-0.5f);
  ApplyFrame(level, importer, phase, 1.0f, true, false, false);
  level.AddAnimation(phase);
  int frames = 0, r;
  while ((r = importer.LoadFrame(in, &line)) == 0)
  {
    phase.SetTime(float(frames++));
    ApplyFrame(level, importer, phase, 1.0f, false, true, false);
    level.AddAnimation(phase);
  }
  if (level.NAnimations() != frames + 1) std::abort();
  return 0;
}
