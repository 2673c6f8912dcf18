// The level block writer: header, points, normals, face records and the tag section.
#include "modellib/BinaryStream.hpp"
#include "modellib/LevelBlock.hpp"
#include "modellib/ObjectData.hpp"

#include <cstring>
#include <ostream>

namespace KorvaneLib
{

using namespace BinaryStream;

namespace
{

// Writes everything of a tag that comes before its payload. The length goes out first and is not
// corrected later, so the caller must follow with exactly that many bytes. A mismatch would leave
// a reader looking for the next tag in the wrong place.
void WriteTagHeader(std::ostream &out, const char *name, int64_t length)
{
  out.put(char(1));
  WriteZeroTerminated(out, name);
  WriteInt(out, int32_t(length));
}

// The length announced for a selection body, one byte per point and one per face: 8 points and 6
// faces make 14.
int64_t SelectionBodySize(const ObjectData &level)
{
  return int64_t(level.NPoints()) + level.NFaces();
}

void WriteSelectionTag(std::ostream &out, const char *name, Selection &sel)
{
  WriteTagHeader(out, name, SelectionBodySize(*sel.GetOwner()));
  sel.Save(out);
}

// Each face is a 72-byte record (4 for the count, 4 slots of 16, 4 for the flags) followed by two
// names of varying length. All four slots are written for a triangle too, because the reader takes
// the record whole.
void WriteFaces(const ObjectData &level, std::ostream &out)
{
  const ObjUVSet *uv = level.GetUVSet(0);
  char record[72];
  for (int i = 0; i < level.NFaces(); ++i)
  {
    const ObjFace &face = level.Face(i);
    PutInt(record, face.n);
    for (int k = 0; k < MaxFaceVertices; ++k)
    {
      // Without the UV set the slots still get a default pair, so the record keeps its size.
      UVPair pair = uv ? uv->Get(k, i) : UVPair();
      char *slot = record + 4 + 16 * k;
      PutInt(slot, face.vs[k].point);
      PutInt(slot + 4, face.vs[k].normal);
      PutFloat(slot + 8, pair.u);
      PutFloat(slot + 12, pair.v);
    }
    PutInt(record + 68, int32_t(face.flags));
    out.write(record, sizeof(record));
    WriteZeroTerminated(out, face.texture);
    WriteZeroTerminated(out, face.material);
  }
}

// A named selection that the reader would take for a tag goes into a tag of its own.
void WriteNamedSelection(std::ostream &out, NamedSelection &sel)
{
  const char *name = sel.Name();
  if (name[0] != '#')
  {
    WriteSelectionTag(out, name, sel);
    return;
  }
  // The stored name counts toward the payload, with its zero byte: "#roof" takes 6 bytes, so with
  // 8 points and 6 faces the payload is 20.
  int64_t nameBytes = int64_t(std::strlen(name)) + 1;
  WriteTagHeader(out, LevelTags::NamedSelection, nameBytes + SelectionBodySize(*sel.GetOwner()));
  out.write(name, std::streamsize(nameBytes));
  sel.Save(out);
}

void WriteUVSets(const ObjectData &level, std::ostream &out)
{
  // Both the announced length and the loop below go by UsedVertexCount, and they must stay in
  // step. Two triangles and a quad give 10 pairs, so each set has a payload of 4 + 80 = 84 bytes.
  int64_t pairs = 0;
  for (int i = 0; i < level.NFaces(); ++i) pairs += UsedVertexCount(level.Face(i));
  for (int s = 0; s < level.NUVSets(); ++s)
  {
    const ObjUVSet *set = level.GetUVSetAt(s);
    WriteTagHeader(out, LevelTags::UVSet, 4 + 8 * pairs);
    WriteInt(out, set->GetId());
    for (int i = 0; i < level.NFaces(); ++i)
      for (int j = 0; j < UsedVertexCount(level.Face(i)); ++j)
      {
        UVPair pair = set->Get(j, i);
        WriteFloat(out, pair.u);
        WriteFloat(out, pair.v);
      }
  }
}

} // namespace

int SaveLevelBlock(ObjectData &level, std::ostream &out, int flags)
{
  // Has to come before the phases are written below, or the active phase would go out with
  // positions older than the points. A negative index means that no phase is active.
  if (level.CurrentAnimation() >= 0) level.RedefineAnimation(level.CurrentAnimation());
  const int np = level.NPoints(), nn = level.NNormals(), nf = level.NFaces();

  char header[LevelHeaderSize];
  std::memcpy(header, "Q3MM", 4);
  PutInt(header + 4, LevelHeaderSize);
  PutInt(header + 8, 256);
  PutInt(header + 12, np);
  PutInt(header + 16, nn);
  PutInt(header + 20, nf);
  PutInt(header + 24, 0);
  out.write(header, sizeof(header));
  for (int i = 0; i < np; ++i)
  {
    const ObjPoint &p = level.Point(i);
    char record[16];
    PutFloat(record, p.x);
    PutFloat(record + 4, p.y);
    PutFloat(record + 8, p.z);
    PutInt(record + 12, p.flags);
    out.write(record, sizeof(record));
  }
  for (int i = 0; i < nn; ++i)
  {
    const Vector3P &n = level.Normal(i);
    char record[12];
    PutFloat(record, n.X());
    PutFloat(record + 4, n.Y());
    PutFloat(record + 8, n.Z());
    out.write(record, sizeof(record));
  }
  WriteFaces(level, out);
  // A failed stream stays failed, so one test here covers every write above it.
  if (!out) return -1;

  out.write("TAGG", 4);
  if (level.NSharpEdges() > 0)
  {
    WriteTagHeader(out, LevelTags::SharpEdges, 8 * int64_t(level.NSharpEdges()));
    for (const SharpEdge &e : level.SharpEdges())
    {
      WriteInt(out, e.first);
      WriteInt(out, e.second);
    }
  }
  if (!level.GetSelection().IsEmpty()) WriteSelectionTag(out, LevelTags::Selected, level.GetSelection());
  for (int slot = 0; slot < MaxNamedSelections; ++slot)
  {
    NamedSelection *sel = level.GetNamedSelection(slot);
    // Empty selections and those whose names begin with "!" are left out, so they do not come back
    // on loading.
    if (sel && sel->Name()[0] != '!' && !sel->IsEmpty()) WriteNamedSelection(out, *sel);
  }
  for (int slot = 0; slot < MaxNamedProperties; ++slot)
  {
    const NamedProperty *prop = level.GetNamedPropertyRecord(slot);
    if (!prop || prop->name[0] == '!') continue;
    // The record goes out as its raw bytes, so the memory layout of NamedProperty is part of the
    // file format.
    WriteTagHeader(out, LevelTags::Property, sizeof(NamedProperty));
    out.write(reinterpret_cast<const char *>(prop), sizeof(NamedProperty));
  }
  if (!out) return -1;

  if (!level.GetLocked().IsEmpty()) WriteSelectionTag(out, LevelTags::Lock, level.GetLocked());
  if (!level.GetHidden().IsEmpty()) WriteSelectionTag(out, LevelTags::Hide, level.GetHidden());
  if (flags & LevelBlockWriteMass)
  {
    // The loop below reads one mass per point, so a shorter array must grow first.
    level.Mass().ResizeToOwner();
    WriteTagHeader(out, LevelTags::Mass, 4 * int64_t(np));
    for (int i = 0; i < np; ++i) WriteFloat(out, level.Mass()[i]);
  }
  for (int a = 0; a < level.NAnimations(); ++a)
  {
    AnimationPhase *phase = level.GetAnimation(a);
    phase->ResizeToOwner();
    // The time plus three floats per point: 8 points make 100 bytes.
    WriteTagHeader(out, LevelTags::Animation, 12 * int64_t(np) + 4);
    WriteFloat(out, phase->GetTime());
    for (int i = 0; i < np; ++i)
    {
      const Vector3P &p = (*phase)[i];
      WriteFloat(out, p.X());
      WriteFloat(out, p.Y());
      WriteFloat(out, p.Z());
    }
  }
  WriteUVSets(level, out);
  WriteTagHeader(out, LevelTags::EndOfFile, 0);
  return out ? 0 : -1;
}

} // namespace KorvaneLib
