// The handlers of the command group "KvScripts::ImportZQAnim": a skeleton animation
// read into a level as bone markers and one animation phase per pose.
#include "modelscript/ImportZQAnimLibrary.hpp"

#include "El/Evaluator/CoreTypes.hpp"
#include "El/Evaluator/GameState.hpp"
#include "modelscript/ModelOperands.hpp"
#include "modelscript/ScriptIndex.hpp"
#include "modeltools/TextScan.hpp"
#include "modeltools/ZqAnm.hpp"
#include "support/base/NumberText.hpp"

#include <string>

using namespace KorvaneLib;

namespace
{

/// Characters of the error text that ImportZQAnim returns.
constexpr int ImportZQAnimTextMaxLength = 5000;

} // namespace

namespace ImportZQAnimHandlers
{

// Reads the skeleton first, then frames until the importer reports an end or an error. The result
// is an empty text on success and otherwise a message. Phases added before a bad frame stay in the
// level.
GameValue ImportZQAnim(GameState *, const GameValue &, ObjectData &level, const GameValue &args)
{
  const GameArrayType &items = args.GetArray();
  if (items.Size() < 3) return GameValue(RString("Less parameters"));
  RString file = items[0].GetString();
  float scale = items[1].GetScalar();
  // The number is a set of bits: 1 for X, 2 for Y, 4 for Z. So 5 inverts X and Z and leaves Y.
  int invert = ScriptIndex(items[2].GetScalar());
  bool invertX = (invert & 1) != 0, invertY = (invert & 2) != 0, invertZ = (invert & 4) != 0;

  std::string text;
  if (!ReadTextFile(file.Data(), text, false)) return GameValue(RString("Load Unsuccessful"));
  ZqanmInput in;
  // The input only points into the string, so text must stay alive and unchanged until the last
  // LoadFrame.
  in.text = text.data();
  in.size = text.size();
  CZQANMImport importer;
  int line = 0;
  int result = importer.LoadSkeleton(in, &line);
  if (result == ZqanmOk)
  {
    BuildSkeletonModel(importer, level, scale, invertX, invertZ);
    ZqanmBonePoints bones = FindBonePoints(level, importer);
    // Made after BuildSkeletonModel, so that ResizeToOwner sizes the phase for the level with its
    // bone markers. The skeleton's own pose gets time -0.5, ahead of the frames at 0, 1, 2 and so
    // on.
    AnimationPhase phase(&level);
    phase.ResizeToOwner();
    phase.SetTime(-0.5f);
    ApplyFrame(level, importer, bones, phase, scale, invertX, invertY, invertZ);
    level.AddAnimation(phase);
    int applied = importer.PoseCount();
    for (float t = 0; (result = importer.LoadFrame(in, &line)) == ZqanmOk; t += 1)
    {
      phase.SetTime(t);
      // the phase already holds a pose that has not changed
      if (importer.PoseCount() != applied)
        ApplyFrame(level, importer, bones, phase, scale, invertX, invertY, invertZ);
      applied = importer.PoseCount();
      level.AddAnimation(phase);
    }
    // Running out of frames is the normal way out of the loop; another code stays an error.
    if (result == ZqanmNoMoreFrames) result = ZqanmOk;
    if (level.NAnimations() > 0) level.UseAnimation(0);
  }
  if (result == ZqanmOk) return GameValue(RString(""));
  char message[ImportZQAnimTextMaxLength + 1];
  // A negative result means the text was not completed, so the last byte is set to end it inside
  // the buffer.
  if (NumText::Format(message, sizeof(message), "%s(%d): %s", file.Data(), line, ZqanmErrorText(result)) < 0)
    message[ImportZQAnimTextMaxLength] = 0;
  return GameValue(RString(message));
}

} // namespace ImportZQAnimHandlers
