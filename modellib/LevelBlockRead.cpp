// The level block reader: the header in its three forms, the point and normal tables
// and the face records; the tag section follows (LevelTagsRead.cpp).
#include "modellib/BinaryStream.hpp"
#include "modellib/FaceT.hpp"
#include "modellib/LevelBlock.hpp"
#include "modellib/ObjectData.hpp"

#include <cstring>
#include <string>

namespace KorvaneLib
{

using namespace BinaryStream;

namespace
{

enum class BlockForm
{
  Current, // "Q3MM"
  Fixed,   // any other magic: 104-byte face records
  Old,     // "SQ3M"
};

// Bytes that a record of each table takes at least, for the check of the counts.
constexpr int QFaceMinSize = 4 + 16 * MaxFaceVertices + 4 + 1 + 1;
constexpr int FixedFaceSize = 104;
constexpr int FixedNameSize = 32;
constexpr int OldFaceSize = 44;

// Takes a vertex into the face; false for a point index outside the points. A normal
// index outside the normals reads as 0.
bool TakeVertex(const ObjectData &level, FaceVertex &v, int32_t point, int32_t normal)
{
  if (point < 0 || point >= level.NPoints()) return false;
  v.point = point;
  v.normal = normal >= 0 && normal < level.NNormals() ? normal : 0;
  return true;
}

bool ValidVertexCount(int32_t n)
{
  return n >= 0 && n <= MaxFaceVertices;
}

// Face names come in runs of the same texture: the text read last is kept with its
// interned handle, so that a repeated name costs no lookup in the string bank.
class NameReader
{
  std::string _text, _lastText;
  RStringB _last;

public:
  ~NameReader() { _last.LockedRelease(); }

  bool Read(std::istream &in, RStringB &name)
  {
    if (!ReadZeroTerminated(in, _text, MaxFaceNameLength)) return false;
    for (char &c : _text)
      if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (_text != _lastText || _last.IsEmpty() != _text.empty())
    {
      _last.LockedAssignText(_text.c_str());
      _lastText = _text;
    }
    // The kept handle holds the text, so taking another reference needs no lock.
    name = _last;
    return true;
  }
};

bool ReadCurrentFaces(ObjectData &level, std::istream &in, ObjUVSet &uv)
{
  char record[72];
  NameReader textures, materials;
  for (int i = 0; i < level.NFaces(); ++i)
  {
    if (!in.read(record, sizeof(record))) return false;
    ObjFace &face = level.Face(i);
    face.n = IntAt(record);
    if (!ValidVertexCount(face.n)) return false;
    for (int k = 0; k < MaxFaceVertices; ++k)
    {
      const char *slot = record + 4 + 16 * k;
      int32_t point = IntAt(slot), normal = IntAt(slot + 4);
      if (k < face.n)
      {
        if (!TakeVertex(level, face.vs[k], point, normal)) return false;
      }
      else
      {
        // Unused slots keep what was stored, as in memory.
        face.vs[k].point = point;
        face.vs[k].normal = normal;
      }
      uv.Coords()[4 * i + k] = UVPair{FloatAt(slot + 8), FloatAt(slot + 12)};
    }
    face.flags = FaceFlags(IntAt(record + 68));
    if (!textures.Read(in, face.texture) || !materials.Read(in, face.material)) return false;
  }
  return true;
}

bool ReadFixedFaces(ObjectData &level, std::istream &in)
{
  char record[FixedFaceSize];
  for (int i = 0; i < level.NFaces(); ++i)
  {
    if (!in.read(record, sizeof(record))) return true; // the block fails on the stream
    if (std::memchr(record, 0, FixedNameSize) == nullptr) return false;
    int32_t n = IntAt(record + 32);
    if (!ValidVertexCount(n)) return false;
    FaceT face(level, i);
    face.SetTexture(record);
    face.SetN(n);
    face.SetFlags(FaceFlags(IntAt(record + 100)));
    for (int k = 0; k < n; ++k)
    {
      const char *slot = record + 36 + 16 * k;
      if (!TakeVertex(level, face.Record().vs[k], IntAt(slot), IntAt(slot + 4))) return false;
      face.SetUV(k, FloatAt(slot + 8), FloatAt(slot + 12));
    }
  }
  return true;
}

bool ReadOldFaces(ObjectData &level, std::istream &in)
{
  char record[OldFaceSize];
  for (int i = 0; i < level.NFaces(); ++i)
  {
    if (!in.read(record, sizeof(record))) return true; // the block fails on the stream
    ObjFace &face = level.Face(i);
    face.n = IntAt(record + 8);
    if (!ValidVertexCount(face.n)) return false;
    for (int k = 0; k < MaxFaceVertices; ++k)
    {
      int32_t point = IntAt(record + 12 + 8 * k), normal = IntAt(record + 16 + 8 * k);
      if (k < face.n)
      {
        if (!TakeVertex(level, face.vs[k], point, normal)) return false;
      }
      else
      {
        face.vs[k].point = point;
        face.vs[k].normal = normal;
      }
    }
  }
  return true;
}

} // namespace

int LoadLevelBlock(ObjectData &level, std::istream &in)
{
  level.ClearNamedSelectionsAndProperties();
  level.InitContent();
  if (!in) return -1;

  const std::streampos start = in.tellg();
  char header[LevelHeaderSize];
  if (!in.read(header, sizeof(header)))
  {
    // A short old-form header may still be whole.
    if (in.gcount() < 16 || std::memcmp(header, "SQ3M", 4) != 0) return -1;
  }
  BlockForm form = BlockForm::Fixed;
  int32_t np, nn, nf;
  if (std::memcmp(header, "SQ3M", 4) == 0)
  {
    form = BlockForm::Old;
    in.clear();
    in.seekg(start + std::streamoff(16));
    np = IntAt(header + 4);
    nn = IntAt(header + 8);
    nf = IntAt(header + 12);
  }
  else
  {
    if (std::memcmp(header, "Q3MM", 4) == 0) form = BlockForm::Current;
    int32_t headerSize = IntAt(header + 4);
    np = IntAt(header + 12);
    nn = IntAt(header + 16);
    nf = IntAt(header + 20);
    if (headerSize < LevelHeaderSize || !Skip(in, int64_t(headerSize) - LevelHeaderSize)) return -1;
  }

  // Every count against the bytes there before any table is sized by it.
  if (np < 0 || nn < 0 || nf < 0) return -1;
  const int pointSize = form == BlockForm::Old ? 12 : 16;
  const int faceSize = form == BlockForm::Current ? QFaceMinSize : form == BlockForm::Fixed ? FixedFaceSize : OldFaceSize;
  if (int64_t(np) * pointSize + int64_t(nn) * 12 + int64_t(nf) * faceSize > Remaining(in)) return -1;

  level.Points().Resize(np);
  level.Normals().Resize(nn);
  level.ReserveFaces(nf);
  for (int i = 0; i < np; ++i)
  {
    char record[16] = {};
    if (!in.read(record, pointSize)) break;
    ObjPoint &p = level.Point(i);
    p.x = FloatAt(record);
    p.y = FloatAt(record + 4);
    p.z = FloatAt(record + 8);
    p.flags = IntAt(record + 12);
  }
  for (int i = 0; in && i < nn; ++i)
  {
    char record[12];
    if (!in.read(record, sizeof(record))) break;
    level.Normal(i) = Vector3P(FloatAt(record), FloatAt(record + 4), FloatAt(record + 8));
  }

  ObjUVSet *uv = level.GetUVSet(0);
  level.ActivateUVSet(uv);
  bool facesOk;
  if (form == BlockForm::Current)
  {
    uv->Resize();
    facesOk = ReadCurrentFaces(level, in, *uv);
  }
  else if (form == BlockForm::Fixed)
    facesOk = ReadFixedFaces(level, in);
  else
    facesOk = ReadOldFaces(level, in);
  if (!facesOk || !in) return -1;

  if (LoadLevelTags(level, in) != 0) return -1;
  // The current, hidden and locked selections have the level's counts, as in a level
  // built in memory, also where the file holds no tag of theirs.
  for (Selection *sel : {&level.GetSelection(), &level.GetHidden(), &level.GetLocked()}) sel->Validate();
  level.SetDirty(false);
  return 0;
}

} // namespace KorvaneLib
