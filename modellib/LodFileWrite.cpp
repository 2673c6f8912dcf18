// The model container writer and saving a model to a file.
#include "modellib/BinaryStream.hpp"
#include "modellib/LODObject.hpp"
#include "modellib/LevelBlock.hpp"
#include "support/files/Pathname.hpp"
#include "support/files/PlatformFileBuf.hpp"

#include <ostream>

namespace KorvaneLib
{

using namespace BinaryStream;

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

int LODObject::Save(const Pathname &path)
{
  const ObjectData *active = Active();
  if (!active) return -1;
  const char *binarized = active->GetNamedProperty("-binarized");
  if (binarized && EqualNoCaseAscii(binarized, "1")) return -1;

  PlatformFileBuf file;
  if (!file.OpenReplace(path.GetFullPath())) return -1;
  std::ostream out(&file);
  if (SaveLodFile(out, *this) != 0 || !out.flush())
  {
    file.Discard();
    return -1;
  }
  return file.Commit() ? 0 : -1;
}

} // namespace KorvaneLib
