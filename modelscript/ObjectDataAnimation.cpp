// Handlers of the ObjectData group on a level's animation phases ("frames": positions
// in the phase list, from 0) and on RTM files.
#include "modelscript/ObjectDataLibrary.hpp"

#include "El/Evaluator/CoreTypes.hpp"
#include "El/Evaluator/GameState.hpp"
#include "El/QStream/LSError.hpp"
#include "modellib/LevelBlock.hpp"
#include "modellib/tools/AnimationTools.hpp"
#include "modellib/tools/RtmFile.hpp"
#include "modelscript/ModelOperands.hpp"
#include "modelscript/ScriptIndex.hpp"
#include "support/base/AppFrame.hpp"
#include "support/base/NumberText.hpp"
#include "support/files/FileProblem.hpp"
#include "support/platform/Files.hpp"

#include <cmath>

using namespace KorvaneLib;

namespace ObjectDataHandlers
{
namespace
{
const char FrameOutOfRangeError[] = "frame is out of range";
const char PointOrFrameOutOfRangeError[] = "Index or frame is out of range";

/// The frame of a number when the level has that phase, else -1.
int FrameOf(const ObjectData &level, float number)
{
  return ScriptIndexBelow(number, level.NAnimations());
}

/// The frame of a frame operand; -1 after FOREIGN "frame is out of range".
int FrameOperand(GameState *state, const ObjectData &level, const GameValue &frame)
{
  return IndexOperand(state, frame.GetScalar(), level.NAnimations(), FrameOutOfRangeError);
}

bool AreNumbers(const GameArrayType &items, int count)
{
  if (items.Size() != count) return false;
  for (int i = 0; i < count; ++i)
    if (!IsNumber(items[i])) return false;
  return true;
}

/// The frame and point of [frame, index, ...]; false after FOREIGN when either lies
/// outside.
bool PhasePoint(GameState *state, const ObjectData &level, const GameArrayType &items, int &frame, int &point)
{
  frame = FrameOf(level, items[0].GetScalar());
  point = ScriptIndexBelow(items[1].GetScalar(), level.NPoints());
  if (frame >= 0 && point >= 0) return true;
  state->SetEvalError(EvalForeign, PointOrFrameOutOfRangeError);
  return false;
}

/// The number a step property holds, 0 without the property.
float StepProperty(const ObjectData &level, const char *name)
{
  const char *value = level.GetNamedProperty(name);
  return value ? float(NumText::Atof(value)) : 0.0f;
}
} // namespace

GameValue CountAnimations(GameState *, const GameValue &, ObjectData &level)
{
  return GameValue(float(level.NAnimations()));
}

GameValue GetAnimPoint(GameState *state, const GameValue &, ObjectData &level, const GameValue &array)
{
  const GameArrayType &items = array.GetArray();
  if (!AreNumbers(items, 2))
  {
    state->SetEvalError(EvalType);
    return GameValue();
  }
  int frame, point;
  if (!PhasePoint(state, level, items, frame, point)) return GameValue();
  return PointValue(level.GetAnimation(frame)->Get(point));
}

// Writes the phase only: while the phase is active the points keep their positions, and
// the next switch of the active phase writes them back over this change.
GameValue SetAnimPoint(GameState *state, const GameValue &object, ObjectData &level, const GameValue &array)
{
  const GameArrayType &items = array.GetArray();
  if (items.Size() != 3 || !IsNumber(items[0]) || !IsNumber(items[1]) || items[2].GetType() != GameArray ||
      items[2].GetArray().Size() < 3)
  {
    state->SetEvalError(EvalType);
    return GameValue();
  }
  int frame, point;
  if (!PhasePoint(state, level, items, frame, point)) return GameValue();
  AnimationPhase &phase = *level.GetAnimation(frame);
  phase.ResizeToOwner();
  phase[point] = PointOf(items[2].GetArray());
  return object;
}

GameValue FrameFromTime(GameState *, const GameValue &, ObjectData &level, const GameValue &time)
{
  int frame = level.NearestAnimation(time.GetScalar());
  if (frame < 0) return GameValue();
  return GameValue(float(frame));
}

GameValue TimeFromFrame(GameState *state, const GameValue &, ObjectData &level, const GameValue &frame)
{
  int i = FrameOperand(state, level, frame);
  if (i < 0) return GameValue();
  return GameValue(level.GetAnimation(i)->GetTime());
}

GameValue SetFrameTime(GameState *state, const GameValue &object, ObjectData &level, const GameValue &array)
{
  const GameArrayType &items = array.GetArray();
  if (!AreNumbers(items, 2))
  {
    state->SetEvalError(EvalType);
    return GameValue();
  }
  int i = FrameOperand(state, level, items[0]);
  if (i < 0) return GameValue();
  float time = items[1].GetScalar();
  // Two frames of one time would be one frame in a model file.
  for (int j = 0; j < level.NAnimations(); ++j)
    if (j != i && SamePhaseTime(level.GetAnimation(j)->GetTime(), time))
    {
      state->SetEvalError(EvalForeign,
                          RString::Format("The time %g lies within %g of the time of frame %d (%g)", double(time),
                                          double(AnimationTimeTolerance), j,
                                          double(level.GetAnimation(j)->GetTime())));
      return GameValue();
    }
  level.GetAnimation(i)->SetTime(time);
  level.SortAnimations();
  return object;
}

// A phase of the present positions at the time; nil when one of that time exists.
GameValue AddAnimFrame(GameState *, const GameValue &, ObjectData &level, const GameValue &time)
{
  float t = time.GetScalar();
  AnimationPhase phase(&level);
  phase.SetTime(t);
  phase.TakePositions(level);
  if (!level.AddAnimation(phase)) return GameValue();
  level.SortAnimations();
  int frame = level.FindAnimation(t);
  if (frame < 0) return GameValue(); // a time that is not a number finds no phase
  return GameValue(float(frame));
}

// Registered as giving a number, but gives whether the phase was deleted.
GameValue DeleteAnimFrame(GameState *state, const GameValue &, ObjectData &level, const GameValue &frame)
{
  int i = FrameOperand(state, level, frame);
  if (i < 0) return GameValue();
  return GameValue(level.DeleteAnimation(level.GetAnimation(i)->GetTime()));
}

// -1 leaves no phase active.
GameValue SetActiveFrame(GameState *state, const GameValue &object, ObjectData &level, const GameValue &frame)
{
  float number = frame.GetScalar();
  int i = std::isnan(number) ? -2 : ScriptIndex(number);
  if (i < -1 || i >= level.NAnimations())
  {
    state->SetEvalError(EvalForeign, FrameOutOfRangeError);
    return GameValue();
  }
  level.UseAnimation(i);
  return object;
}

GameValue DeleteAllFrames(GameState *, const GameValue &object, ObjectData &level)
{
  level.DeleteAllAnimations();
  return object;
}

GameValue UpdateActiveFrame(GameState *state, const GameValue &object, ObjectData &level)
{
  int active = level.CurrentAnimation();
  if (active < 0 || active >= level.NAnimations())
  {
    state->SetEvalError(EvalForeign, "No active frame");
    return GameValue();
  }
  level.RedefineAnimation(active);
  return object;
}

GameValue GetActiveFrame(GameState *, const GameValue &, ObjectData &level)
{
  int active = level.CurrentAnimation();
  if (active < 0) return GameValue();
  return GameValue(float(active));
}

// The target takes the source's positions and time; the list is not sorted again.
GameValue CopyFrame(GameState *state, const GameValue &object, ObjectData &level, const GameValue &array)
{
  const GameArrayType &items = array.GetArray();
  if (!AreNumbers(items, 2))
  {
    state->SetEvalError(EvalType);
    return GameValue();
  }
  int target = FrameOf(level, items[0].GetScalar());
  int source = FrameOf(level, items[1].GetScalar());
  if (target < 0 || source < 0)
  {
    state->SetEvalError(EvalForeign, "One of indices is out of range");
    return GameValue();
  }
  AnimationPhase &to = *level.GetAnimation(target);
  const AnimationPhase &from = *level.GetAnimation(source);
  to.Values() = from.Values();
  to.SetTime(from.GetTime());
  return object;
}

GameValue NormAnimation(GameState *state, const GameValue &object, ObjectData &level)
{
  int frames;
  float gap;
  if (!NormalizeAnimation(level, &frames, &gap))
  {
    state->SetEvalError(EvalForeign,
                        RString::Format("Spread over 0 to 1, two of %d frames would lie %g apart, closer than the %g "
                                        "within which two frames are one",
                                        frames, double(gap), double(AnimationTimeTolerance)));
    return GameValue();
  }
  return object;
}

// True when the file was written completely. A read-only file is refused; any other
// existing file is replaced only by a complete new one.
GameValue ExportRTMFile(GameState *, const GameValue &, ObjectData &level, const GameValue &name)
{
  RString fileName = name.GetString();
  uint32_t attributes = Platform::FileAttributes(fileName);
  RString why = "the file is read-only";
  if (attributes == Platform::InvalidAttributes || !(attributes & Platform::AttributeReadOnly))
  {
    float zStep = level.GetNamedProperty("Step") ? StepProperty(level, "Step") : StepProperty(level, "ZStep");
    float xStep = StepProperty(level, "XStep");
    if (ExportRTM(level, fileName, zStep, xStep, &why)) return GameValue(true);
  }
  ErrorMessage("exportRTM: cannot write \"%s\": %s", fileName.Data(), why.Data());
  return GameValue(false);
}

// True when the level has more than one phase afterwards; a file that cannot be read
// leaves the phases as they were, gives false and is reported.
GameValue ImportRTMFile(GameState *, const GameValue &, ObjectData &level, const GameValue &name)
{
  RString fileName = name.GetString();
  const int result = ImportRTM(level, fileName);
  if (result == LSNoError) return GameValue(level.NAnimations() > 1);
  const char *why = fileName.IsEmpty()            ? "the file name is empty"
                    : result == LSNoSuchFile      ? FileProblem(Platform::LastFileError(), false)
                                                  : "it is damaged, or no RTM file";
  ErrorMessage("importRTM: cannot read \"%s\": %s; the phases stay as they were", fileName.Data(), why);
  return GameValue(false);
}

} // namespace ObjectDataHandlers
