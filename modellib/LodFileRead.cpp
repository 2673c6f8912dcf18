// The model container reader: "MLOD" and "NLOD" files level by level, the move of the
// masses of old files to the geometry level, and loading a model from a file.
#include "modellib/BinaryStream.hpp"
#include "modellib/LODObject.hpp"
#include "modellib/LevelBlock.hpp"
#include "support/files/Pathname.hpp"
#include "support/files/PlatformFileBuf.hpp"
#include "support/base/NumberText.hpp"
#include "support/base/ProgressBar.hpp"
#include "support/platform/Files.hpp"

#include <cstring>
#include <istream>

namespace KorvaneLib
{

using namespace BinaryStream;

namespace
{

constexpr float SamePointDistance2 = 0.001f;

float Distance2(const Vector3P &a, const Vector3P &b)
{
  return (a - b).SquareSize();
}

// Old files keep the masses in the first level: they move to the geometry level g,
// spread over its points by inverse squared distance unless a point lies on the mass.
void TransferMasses(LODObject &model, int g)
{
  ObjectData &geometry = *model.Level(g);
  ObjectData &first = *model.Level(0);
  geometry.Mass().Resize(geometry.NPoints());
  bool any = false;
  for (int i = 0; i < first.NPoints(); ++i)
    if (first.Mass().Get(i) > 0) any = true;
  if (!any) return;

  PointAttrib<float> &mass = geometry.Mass();
  for (int q = 0; q < geometry.NPoints(); ++q) mass[q] = 0;
  for (int p = 0; p < first.NPoints(); ++p)
  {
    float m = first.Mass().Get(p);
    Vector3P at = first.Point(p).Position();
    int near = -1;
    for (int q = 0; q < geometry.NPoints() && near < 0; ++q)
      if (Distance2(at, geometry.Point(q).Position()) < SamePointDistance2) near = q;
    if (near >= 0)
      mass[near] += m;
    else
    {
      float sum = 0;
      for (int q = 0; q < geometry.NPoints(); ++q) sum += 1 / Distance2(at, geometry.Point(q).Position());
      for (int q = 0; q < geometry.NPoints(); ++q)
        mass[q] += m * (1 / Distance2(at, geometry.Point(q).Position())) / sum;
    }
    first.Mass().SetDefault(p);
  }
  for (int i = 0; i < model.NLevels(); ++i)
  {
    if (i == 0 || i == g) continue;
    PointAttrib<float> &other = model.Level(i)->Mass();
    for (int k = 0; k < other.Size(); ++k) other[k] = 0;
  }
}

} // namespace

int LoadLodFile(std::istream &in, LODObject &model, RString *why)
{
  auto failed = [why](const char *reason) {
    if (why) *why = reason;
    return -1;
  };
  model.DeleteAllLevels();
  model.ClearFields();
  char magic[4];
  if (!in.read(magic, 4)) return failed("the file is shorter than a model's header");

  int version;
  int32_t count;
  if (std::memcmp(magic, "NLOD", 4) == 0)
  {
    version = 0;
    count = ReadInt(in);
  }
  else if (std::memcmp(magic, "MLOD", 4) == 0)
  {
    version = ReadInt(in);
    if (version == 9999) version = 1;
    count = ReadInt(in);
  }
  else if (std::memcmp(magic, "ODOL", 4) == 0)
  {
    if (LoadBinarizedFake(model, in) != 0)
      return failed("the binarized file has no resolution or its header is cut short");
    return 0;
  }
  else
    return failed("it is no model file (it begins with no known magic)");
  // A file without levels is no model.
  if (!in) return failed("its header is cut short");
  if (count <= 0) return failed("it has no level");

  ProgressBar<int> progress(count);
  for (int i = 0; i < count; ++i)
  {
    progress.SetPos(i + 1);
    ObjectData *level = new ObjectData;
    std::streampos start = in.tellg();
    if (LoadLevelBlock(*level, in) != 0)
    {
      // Any level that cannot be read fails the read: the levels before it are not the
      // model the file holds.
      delete level;
      model.DeleteAllLevels();
      model.ClearFields();
      model.InsertLevel(new ObjectData, 0);
      model.ClearDirty();
      if (why)
      {
        char reason[96];
        NumText::Format(reason, sizeof(reason), "level %d of %d, from byte %lld, is damaged", i + 1, int(count),
                        static_cast<long long>(start));
        *why = reason;
      }
      return -1;
    }
    float resolution = ReadFloat(in);
    // A level beyond the last slot is dropped.
    if (model.InsertLevel(level, resolution) < 0) delete level;
    if (!in || in.peek() == std::char_traits<char>::eof()) break;
  }

  if (version == 0)
  {
    int g = model.FindLevelExact(GeometryResolution);
    if (g >= 1) TransferMasses(model, g);
  }
  model.ClearDirty();
  model.SetActiveLevel(0);
  return 0;
}

int LODObject::Load(const Pathname &path, RString *why)
{
  const char *name = path.GetFullPath();
  if (!name || !*name)
  {
    if (why) *why = "no file name";
    return -1;
  }
  PlatformFileBuf file;
  if (!file.OpenRead(name))
  {
    if (why) *why = ModelFileProblem(Platform::LastFileError(), false);
    return -1;
  }
  std::istream in(&file);
  return LoadLodFile(in, *this, why);
}

const char *ModelFileProblem(uint32_t error, bool writing)
{
  switch (error)
  {
  case Platform::ErrorFileNotFound: return writing ? "its folder does not exist" : "there is no such file";
  case Platform::ErrorPathNotFound: return writing ? "its folder does not exist" : "there is no such folder";
  case Platform::ErrorAccessDenied: return writing ? "the file is read-only, or access is denied" : "access is denied";
  case Platform::ErrorSharingViolation: return "another program holds the file";
  case Platform::ErrorDiskFull: return "the disk is full";
  default: return writing ? "it cannot be written" : "it cannot be opened";
  }
}

} // namespace KorvaneLib
