// The RTM writer: binary "RTM_0101" and the text dump.
#include "modellib/BinaryStream.hpp"
#include "modellib/LODObject.hpp"
#include "modellib/LevelBlock.hpp"
#include "modellib/TotalOrder.hpp"
#include "modellib/tools/RtmFile.hpp"
#include "modellib/tools/RtmFit.hpp"
#include "support/base/NumberText.hpp"
#include "support/base/ProgressBar.hpp"
#include "support/files/FileProblem.hpp"
#include "support/files/Pathname.hpp"
#include "support/files/PlatformFileBuf.hpp"
#include "support/platform/Files.hpp"

#include <cstring>
#include <ostream>
#include <vector>

namespace KorvaneLib
{

using namespace BinaryStream;

// Only the first character decides, so "-arm" is refused and "arm-" is accepted. A null or empty
// name leaves c at 0, which is none of the four marks, and counts as a bone name.
bool IsRtmBoneName(const char *name)
{
  char c = name ? name[0] : 0;
  return c != '*' && c != '-' && c != '.' && c != '!';
}

namespace
{

// A bone to write: a selection still owned by the level, and four entries that stay -1 until
// ChooseReferencePoints fills them.
struct Bone
{
  const NamedSelection *selection;
  int quad[4];
};

void WriteText(std::ostream &out, const char *text)
{
  out.write(text, std::streamsize(std::strlen(text)));
}

/// A number as the text dump writes it: "%g" of the Windows run-time.
void WriteNumber(std::ostream &out, float value)
{
  char buf[64];
  NumText::Format(buf, sizeof(buf), "%g", double(value));
  WriteText(out, buf);
}

void WriteLine(std::ostream &out, const char *label, float value)
{
  WriteText(out, label);
  WriteNumber(out, value);
  WriteText(out, "\r\n");
}

// The field is zeroed first, so a short name is padded with zeros. The copy has no length check of
// its own: the name must be shorter than RtmNameFieldSize, which WriteRTM ensures before it writes
// anything.
void WriteNameField(std::ostream &out, const RString &name)
{
  char field[RtmNameFieldSize] = {};
  std::memcpy(field, name.Data(), std::strlen(name.Data()));
  out.write(field, RtmNameFieldSize);
}

// Twelve numbers, column by column, with the position last. In the text dump a comma follows every
// number, the twelfth included.
void WriteMatrix(std::ostream &out, const Matrix4P &m, bool textDump)
{
  const Vector3P *columns[4] = {&m.Orientation().Aside(), &m.Orientation().Up(), &m.Orientation().Direction(),
                                &m.Position()};
  for (const Vector3P *column : columns)
    for (int i = 0; i < 3; ++i)
    {
      if (textDump)
      {
        WriteNumber(out, (*column)[i]);
        WriteText(out, ",");
      }
      else WriteFloat(out, (*column)[i]);
    }
}

} // namespace

// Every refusal comes before the first byte is written, and only a refusal sets why. A false
// result with why untouched therefore means that the stream failed.
bool WriteRTM(std::ostream &out, const ObjectData &level, float zStep, float xStep, bool textDump, RString *why)
{
  auto refuse = [why](const RString &text) {
    if (why) *why = text;
    return false;
  };
  if (level.NAnimations() < 2)
    return refuse(RString::Format("the level has %d animation phases; an RTM file needs the reference pose and a frame",
                                  level.NAnimations()));
  // Slot order fixes the order of the bones, both in the name list and within each frame.
  std::vector<Bone> bones;
  for (int slot = 0; slot < MaxNamedSelections; ++slot)
  {
    const NamedSelection *sel = level.GetNamedSelection(slot);
    if (!sel || !IsRtmBoneName(sel->Name())) continue;
    const RString name(sel->Name());
    // The limit leaves room for a terminating zero and holds for the text dump too, although that
    // writes no fixed-size fields.
    if (name.GetLength() >= RtmNameFieldSize)
      return refuse(RString::Format("the bone name \"%s\" has %d characters, more than the %d an RTM file holds",
                                    name.Data(), name.GetLength(), RtmNameFieldSize - 1));
    bones.push_back(Bone{sel, {-1, -1, -1, -1}});
  }
  if (!textDump)
  {
    // The import adds the reference pose at its own time, then frame after frame.
    std::vector<float> times{RtmReferenceTime};
    for (int i = 1; i < level.NAnimations(); ++i) times.push_back(level.GetAnimation(i)->GetTime());
    int first, second;
    if (FindMergedTimes(times, first, second))
      return refuse(RString::Format("animation phases %d and %d would import at the times %g and %g, closer than the "
                                    "%g within which two phases are one",
                                    first, second, double(times[size_t(first)]), double(times[size_t(second)]),
                                    double(AnimationTimeTolerance)));
  }

  if (textDump)
  {
    WriteLine(out, "XStep length=", xStep);
    WriteLine(out, "YStep length=", 0.0f);
    WriteLine(out, "ZStep length=", zStep);
  }
  else
  {
    out.write("RTM_0101", 8);
    WriteFloat(out, xStep);
    WriteFloat(out, 0.0f);
    WriteFloat(out, zStep);
  }

  const AnimationPhase &reference = *level.GetAnimation(0);
  // The points are chosen once, from the reference pose, and FitBoneMatrix then uses the same four
  // in every frame.
  for (Bone &bone : bones) ChooseReferencePoints(reference, level, bone.quad, *bone.selection);

  // Phase 0 is the reference pose and not a frame: a level with 5 phases gives 4 frames, phases 1
  // to 4.
  const int frames = level.NAnimations() - 1;
  if (!textDump)
  {
    WriteInt(out, frames);
    WriteInt(out, int32_t(bones.size()));
  }
  for (const Bone &bone : bones)
  {
    if (textDump)
    {
      WriteText(out, bone.selection->Name());
      WriteText(out, "\r\n");
    }
    else WriteNameField(out, bone.selection->Name());
  }

  ProgressBar<int> progress(level.NAnimations());
  // A failed stream ends the loop early, so no further matrices are fitted for output that is
  // already lost.
  for (int i = 1; i <= frames && out; ++i)
  {
    progress.SetPos(i);
    const AnimationPhase &phase = *level.GetAnimation(i);
    if (textDump) WriteLine(out, "Key ", phase.GetTime());
    else WriteFloat(out, phase.GetTime());
    for (const Bone &bone : bones)
    {
      Matrix4P m = FitBoneMatrix(bone.quad, phase, reference);
      if (textDump)
      {
        WriteText(out, bone.selection->Name());
        WriteText(out, "={");
        WriteMatrix(out, m, true);
        WriteText(out, "};\r\n");
      }
      else
      {
        WriteNameField(out, bone.selection->Name());
        WriteMatrix(out, m, false);
      }
    }
  }
  return bool(out);
}

// The output goes through OpenReplace and is kept only by Commit; a refusal or a failed write ends
// in Discard.
bool ExportRTM(const ObjectData &level, const char *fileName, float zStep, float xStep, RString *why)
{
  auto failed = [why](const char *text) {
    if (why) *why = text;
    return false;
  };
  if (!fileName || !*fileName) return failed("the file name is empty");
  bool textDump = CompareNoCaseAscii(GetFileExtension(fileName), ".txt") == 0;
  PlatformFileBuf file;
  if (!file.OpenReplace(fileName)) return failed(WriteProblem(fileName));
  std::ostream out(&file);
  RString refused;
  // The flush brings out a late write error before Commit. It is skipped when WriteRTM has already
  // returned false.
  if (!WriteRTM(out, level, zStep, xStep, textDump, &refused) || !out.flush())
  {
    // The error code is taken before Discard, whose own file operations could replace it.
    uint32_t error = Platform::LastFileError();
    file.Discard();
    // A refusal has its own text; an empty one means the stream failed, and the saved error code
    // explains it.
    if (!refused.IsEmpty()) return failed(refused);
    return failed(FileProblem(error, true));
  }
  if (!file.Commit()) return failed(FileProblem(Platform::LastFileError(), true));
  return true;
}

} // namespace KorvaneLib
