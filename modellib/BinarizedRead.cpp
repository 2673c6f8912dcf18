// Binarized model files ("ODOL") cannot be imported: the reader builds a placeholder box
// from the bounding box in their header, one copy per resolution of the file, so that
// tools can still measure the model. Such a model is refused by LODObject::Save.
#include "modellib/BinaryStream.hpp"
#include "modellib/FaceT.hpp"
#include "modellib/LODObject.hpp"
#include "support/base/NumberText.hpp"

#include <istream>

namespace KorvaneLib
{

using namespace BinaryStream;

namespace
{

// Corner numbers are bit sets: bit 0 picks high X, bit 1 high Y, bit 2 high Z. The first face, 0 1
// 3 2, lacks bit 2 throughout and is therefore the low Z side.
const int BoxFaces[6][4] = {{0, 1, 3, 2}, {0, 2, 6, 4}, {3, 1, 5, 7}, {7, 5, 4, 6}, {1, 0, 4, 5}, {2, 3, 7, 6}};

// The order is that of the header bytes from 144 on; BuildBox pairs them by index.
const char *const FlagProperties[5] = {"autocenter", "-lockAutoCenter", "-canOcclude", "-canBeOccluded",
                                       "-allowAnimation"};

void BuildBox(ObjectData &level, const char *header)
{
  Vector3P lo(FloatAt(header + 48), FloatAt(header + 52), FloatAt(header + 56));
  Vector3P hi(FloatAt(header + 60), FloatAt(header + 64), FloatAt(header + 68));
  Vector3P offset(FloatAt(header + 72), FloatAt(header + 76), FloatAt(header + 80));
  level.ReservePoints(8);
  for (int k = 0; k < 8; ++k)
  {
    // Corner 5 is binary 101, which gives high X, low Y and high Z. BoxFaces relies on this
    // numbering.
    Vector3P corner(k & 1 ? hi.X() : lo.X(), k & 2 ? hi.Y() : lo.Y(), k & 4 ? hi.Z() : lo.Z());
    level.Point(k).SetPosition(corner + offset);
  }
  for (const int(&points)[4] : BoxFaces)
  {
    FaceT face;
    face.CreateNew(&level);
    face.SetN(4);
    for (int k = 0; k < 4; ++k)
    {
      face.SetPoint(k, points[k]);
      // A placeholder index; RecalcNormals runs at the end, when all six faces exist.
      face.SetNormal(k, 0);
    }
  }
  Selection all(&level);
  all.SelectAll();
  level.SaveNamedSelection("Binarized model, cannot import - loaded fake for some calculations", &all);

  for (int i = 0; i < 5; ++i) level.SetNamedProperty(FlagProperties[i], header[144 + i] ? "1" : "0");
  char text[64];
  NumText::Format(text, sizeof(text), "%g", double(FloatAt(header + 4)));
  level.SetNamedProperty("-spehere", text);
  NumText::Format(text, sizeof(text), "%g", double(FloatAt(header + 44)));
  level.SetNamedProperty("-viewDensity", text);
  level.SetNamedProperty("-binarized", "1");
  level.RecalcNormals();
}

} // namespace

int LoadBinarizedFake(LODObject &model, std::istream &in)
{
  ReadInt(in); // version
  int32_t n = ReadInt(in);
  // Checked before the array is sized, so a damaged count cannot ask for more than the file holds.
  // The product is 64-bit: 600,000,000 levels would need 2,400,000,000 bytes, too many for an int.
  if (!in || n <= 0 || 4 * int64_t(n) + BinarizedHeaderSize > Remaining(in)) return -1;
  AutoArray<float> resolutions;
  resolutions.Resize(n);
  for (int i = 0; i < n; ++i)
    if (!IsLevelResolution(resolutions[i] = ReadFloat(in))) return -1;
  char header[BinarizedHeaderSize];
  if (!in.read(header, sizeof(header))) return -1;

  ObjectData box;
  BuildBox(box, header);
  // Levels are added only after every read has succeeded, so a return of -1 leaves the model as it
  // was.
  for (int i = 0; i < n; ++i) model.AddLevel(box, resolutions[i]);
  return 0;
}

} // namespace KorvaneLib
