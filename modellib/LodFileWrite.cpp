// The model container writer and saving a model to a file.
#include "modellib/BinaryStream.hpp"
#include "modellib/LODObject.hpp"
#include "modellib/LevelBlock.hpp"
#include "support/files/FileProblem.hpp"
#include "support/files/Pathname.hpp"
#include "support/files/PlatformFileBuf.hpp"
#include "support/platform/Files.hpp"

#include <ostream>

namespace KorvaneLib
{

using namespace BinaryStream;

// Writes the tag, the number 257 and the level count, then for each level its block followed by
// its resolution. The first failure returns -1 with the levels before it already in the stream, so
// the caller has to throw that output away, as Save does.
int SaveLodFile(std::ostream &out, LODObject &model)
{
  out.write("MLOD", 4);
  WriteInt(out, 257);
  WriteInt(out, model.NLevels());
  for (int i = 0; i < model.NLevels(); ++i)
  {
    float r = model.Resolution(i);
    int flags = r == GeometryResolution || r == -GeometryResolution ? LevelBlockWriteMass : 0;
    if (SaveLevelBlock(*model.Level(i), out, flags) != 0) return -1;
    WriteFloat(out, r);
    if (!out) return -1;
  }
  return 0;
}

int LODObject::Save(const Pathname &path, RString *why)
{
  auto failed = [why](const char *reason) {
    if (why) *why = reason;
    return -1;
  };
  const ObjectData *active = Active();
  if (!active) return failed("the model has no level");
  const char *binarized = active->GetNamedProperty("-binarized");
  if (binarized && EqualNoCaseAscii(binarized, "1"))
    return failed("it is the placeholder of a binarized model, which cannot be saved");

  // Each level is checked before the file is opened, so a model refused here leaves the target
  // path untouched.
  for (int i = 0; i < NLevels(); ++i)
  {
    RString problem;
    if (!LevelBlockFits(*Level(i), &problem))
    {
      if (why) *why = RString::Format("level %d (resolution %g): %s", i, double(Resolution(i)), problem.Data());
      return -1;
    }
  }

  PlatformFileBuf file;
  if (!file.OpenReplace(path.GetFullPath())) return failed(WriteProblem(path.GetFullPath()));
  std::ostream out(&file);
  // The flush pushes buffered bytes out now, so a late write error is met here and not after the
  // commit.
  if (SaveLodFile(out, *this) != 0 || !out.flush())
  {
    // The error code is read before Discard, whose own file operations could replace it.
    uint32_t error = Platform::LastFileError();
    file.Discard();
    return failed(FileProblem(error, true));
  }
  if (!file.Commit()) return failed(FileProblem(Platform::LastFileError(), true));
  return 0;
}

} // namespace KorvaneLib
