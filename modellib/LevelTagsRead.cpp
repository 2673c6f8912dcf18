// The tag section of a level block: "TAGG" with its tags, or the old "SS3D" section.
#include "modellib/AnimationPhase.hpp"
#include "modellib/BinaryStream.hpp"
#include "modellib/LevelBlock.hpp"
#include "modellib/ObjectData.hpp"

#include <cstring>
#include <string>

namespace KorvaneLib
{

using namespace BinaryStream;

namespace
{

bool EqualName(const std::string &name, const char *tag)
{
  return EqualNoCaseAscii(name.c_str(), tag);
}

// A name in a fixed field of OldTagNameSize bytes, ending at the first zero byte or
// filling the field.
std::string FieldName(const char *field)
{
  size_t n = 0;
  while (n < size_t(OldTagNameSize) && field[n] != 0) ++n;
  return std::string(field, n);
}

// Either tag-header form. False at the end of the stream or on a failure.
bool ReadTagHeader(std::istream &in, std::string &name, int32_t &length)
{
  int c = in.rdbuf()->sgetc();
  if (c == std::char_traits<char>::eof())
  {
    in.setstate(std::ios::eofbit | std::ios::failbit);
    return false;
  }
  if (c == 1)
  {
    in.rdbuf()->sbumpc();
    if (!ReadZeroTerminated(in, name, Remaining(in))) return false;
  }
  else
  {
    char field[OldTagNameSize];
    if (!in.read(field, sizeof(field))) return false;
    name = FieldName(field);
  }
  length = ReadInt(in);
  return bool(in);
}

// Loads a selection body of the level's counts, after checking that its bytes are there.
bool LoadSelection(Selection &sel, std::istream &in, int np, int nf, int skip = 0)
{
  if (int64_t(np) + nf + skip > Remaining(in))
  {
    in.setstate(std::ios::failbit);
    return false;
  }
  sel.Load(np, in, nf, skip);
  return bool(in);
}

bool ReadSharpEdges(ObjectData &level, std::istream &in, int32_t length)
{
  if (length > Remaining(in)) return false;
  int count = length / 8;
  AutoArray<SharpEdge> &edges = level.SharpEdges();
  edges.Resize(count);
  for (int i = 0; i < count; ++i)
  {
    SharpEdge &e = edges[i];
    e.first = ReadInt(in);
    e.second = ReadInt(in);
    if (e.second < e.first) std::swap(e.first, e.second);
  }
  if (!Skip(in, length - 8 * int64_t(count))) return false;
  level.SortSharpEdges();
  return bool(in);
}

bool ReadMass(ObjectData &level, std::istream &in)
{
  int np = level.NPoints();
  if (4 * int64_t(np) > Remaining(in)) return false;
  level.Mass().Resize(np);
  for (int i = 0; i < np; ++i) level.Mass()[i] = ReadFloat(in);
  return bool(in);
}

bool ReadProperty(ObjectData &level, std::istream &in)
{
  char record[sizeof(NamedProperty)] = {};
  if (!in.read(record, sizeof(record))) return false;
  // Fields without a zero byte are cut to the room a field has for text.
  char name[NamedPropertyFieldSize + 1] = {}, value[NamedPropertyFieldSize + 1] = {};
  std::memcpy(name, record, NamedPropertyFieldSize);
  std::memcpy(value, record + NamedPropertyFieldSize, NamedPropertyFieldSize);
  level.SetNamedProperty(name, value);
  return true;
}

bool ReadAnimation(ObjectData &level, std::istream &in)
{
  int np = level.NPoints();
  if (4 + 12 * int64_t(np) > Remaining(in)) return false;
  Ref<AnimationPhase> phase(new AnimationPhase(&level));
  phase->SetTime(ReadFloat(in));
  phase->Resize(np);
  for (int i = 0; i < np; ++i)
  {
    float x = ReadFloat(in), y = ReadFloat(in), z = ReadFloat(in);
    (*phase)[i] = Vector3P(x, y, z);
  }
  if (!in) return false;
  level.AddAnimation(*phase);
  return true;
}

// The pairs are read as far as the tag's payload holds them, and the set's array covers
// the faces up to the last one that got a pair: a tag of a few bytes never sizes four
// pairs for every face of the level (reads beyond the array give (0, 0) all the same).
bool ReadUVSet(ObjectData &level, std::istream &in, int32_t length, bool &first)
{
  if (length < 4 || length > Remaining(in)) return false;
  int64_t held = (int64_t(length) - 4) / 8;
  int covered = 0; // faces up to the last one with a pair in the payload
  int64_t pairs = 0;
  for (int i = 0; i < level.NFaces() && pairs < held; ++i)
  {
    int n = level.Face(i).n;
    if (n <= 0) continue;
    pairs += n < held - pairs ? n : held - pairs;
    covered = i + 1;
  }
  if (first)
  {
    level.ClearUVSets();
    first = false;
  }
  // The set may take any id, the placeholder's too: appended whatever ids exist.
  ObjUVSet *set = level.AppendUVSet(PlaceholderUVSetId);
  set->SetId(ReadInt(in));
  AutoArray<UVPair> &coords = set->Coords();
  coords.Resize(4 * covered);
  for (UVPair &uv : coords) uv = UVPair{0, 0};
  int64_t left = pairs;
  for (int i = 0; i < covered; ++i)
    for (int j = 0; j < level.Face(i).n && left > 0; ++j, --left)
    {
      float u = ReadFloat(in), v = ReadFloat(in);
      coords[4 * i + j] = UVPair{u, v};
    }
  if (!Skip(in, int64_t(length) - 4 - 8 * pairs)) return false;
  if (!level.GetActiveUVSet()) level.ActivateUVSet(set);
  return bool(in);
}

void ActivateRestPhase(ObjectData &level)
{
  if (level.NAnimations() == 0) return;
  int phase = level.FindAnimation(0);
  level.UseAnimation(phase >= 0 ? phase : 0);
}

// A named selection in the next free slot of this block; passed over by its length
// once every slot is taken.
bool ReadNamedSelection(ObjectData &level, std::istream &in, const std::string &name, int32_t length, int &slots)
{
  if (slots >= MaxNamedSelections) return Skip(in, length);
  NamedSelection *sel = level.CreateNamedSelection(slots++, name.c_str());
  return LoadSelection(*sel, in, level.NPoints(), level.NFaces());
}

// The tag that keeps a named selection whose name begins with "#": the name with its
// zero byte, then the selection body.
bool ReadWrappedSelection(ObjectData &level, std::istream &in, int32_t length, int &slots)
{
  std::string name;
  if (!ReadZeroTerminated(in, name, length - 1)) return false;
  int64_t rest = int64_t(length) - int64_t(name.size()) - 1;
  int64_t body = int64_t(level.NPoints()) + level.NFaces();
  if (rest < body) return Skip(in, rest);
  if (!ReadNamedSelection(level, in, name, int32_t(body), slots)) return false;
  return Skip(in, rest - body);
}

int ReadOldSection(ObjectData &level, std::istream &in)
{
  char header[20];
  if (!in.read(header, sizeof(header)) || std::memcmp(header, "SS3D", 4) != 0) return -1;
  int32_t p = IntAt(header + 4), f = IntAt(header + 8), s = IntAt(header + 12), e = IntAt(header + 16);
  if (p < 0 || f < 0 || s < 0 || e < 0) return -1;
  if (int64_t(p) + f + s + e > Remaining(in)) return -1;
  LoadSelection(level.GetSelection(), in, p, f, s);
  int count = e / 8;
  level.SharpEdges().Resize(count);
  for (int i = 0; i < count; ++i)
  {
    level.SharpEdges()[i].first = ReadInt(in);
    level.SharpEdges()[i].second = ReadInt(in);
  }
  Skip(in, e - 8 * int64_t(count));

  // Entries until "$EndOfFile$", the end of the stream or a failure, all of which end
  // the section well.
  int slots = 0;
  char field[OldTagNameSize];
  while (in && in.read(field, sizeof(field)))
  {
    std::string name = FieldName(field);
    if (name == "$EndOfFile$") break;
    if (name == "$Lock$") LoadSelection(level.GetLocked(), in, p, f, s);
    else if (name == "$Hide$") LoadSelection(level.GetHidden(), in, p, f, s);
    else if (name == "$Mass$")
    {
      if (!ReadMass(level, in)) break;
    }
    else if (name[0] == '$')
      continue;
    else if (slots < MaxNamedSelections)
      LoadSelection(*level.CreateNamedSelection(slots++, name.c_str()), in, p, f, s);
    else
      Skip(in, int64_t(p) + f + s);
  }
  return 0;
}

} // namespace

int LoadLevelTags(ObjectData &level, std::istream &in)
{
  char magic[4];
  if (!in.read(magic, 4) || std::memcmp(magic, "TAGG", 4) != 0)
  {
    if (in.fail() || in.eof()) return 0; // no section
    in.seekg(-4, std::ios::cur);
    return ReadOldSection(level, in);
  }

  const int np = level.NPoints(), nf = level.NFaces();
  int slots = 0;
  bool firstUVSet = true;
  std::string name;
  int32_t length = 0;
  if (!ReadTagHeader(in, name, length)) return -1;
  while (in)
  {
    bool ok;
    if (length < 0)
      ok = false;
    else if (EqualName(name, LevelTags::Selected))
      ok = LoadSelection(level.GetSelection(), in, np, nf);
    else if (EqualName(name, LevelTags::SharpEdges))
      ok = length < 8 ? Skip(in, length) : ReadSharpEdges(level, in, length);
    else if (EqualName(name, LevelTags::Lock))
      ok = LoadSelection(level.GetLocked(), in, np, nf);
    else if (EqualName(name, LevelTags::Hide))
      ok = LoadSelection(level.GetHidden(), in, np, nf);
    else if (EqualName(name, LevelTags::Mass))
      ok = ReadMass(level, in);
    else if (EqualName(name, LevelTags::Property))
      ok = ReadProperty(level, in);
    else if (EqualName(name, LevelTags::Animation))
      ok = ReadAnimation(level, in);
    else if (EqualName(name, LevelTags::UVSet))
      ok = ReadUVSet(level, in, length, firstUVSet);
    else if (EqualName(name, LevelTags::NamedSelection))
      ok = ReadWrappedSelection(level, in, length, slots);
    else if (EqualName(name, LevelTags::EndOfFile))
    {
      if (!Skip(in, length)) return -1;
      ActivateRestPhase(level);
      return 0;
    }
    else if (name[0] == '#')
      ok = Skip(in, length);
    else
      ok = ReadNamedSelection(level, in, name, length, slots);
    if (!ok || !in) return -1;
    if (!ReadTagHeader(in, name, length)) return -1;
  }
  return -1;
}

} // namespace KorvaneLib
