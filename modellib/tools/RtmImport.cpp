// The RTM reader: the file is read and checked whole before the level changes, then the
// frames become phases by weighted skinning of the base pose.
#include "El/QStream/LSError.hpp"
#include "Es/Containers/NameHash.hpp"
#include "modellib/BinaryStream.hpp"
#include "modellib/tools/RtmFile.hpp"
#include "support/base/NumberText.hpp"
#include "support/files/PlatformFileBuf.hpp"

#include <cstdint>
#include <cstring>
#include <istream>
#include <iterator>
#include <unordered_map>

namespace KorvaneLib
{

using namespace BinaryStream;

namespace
{

/// Bytes of one bone record of a frame: the name field and 12 floats.
constexpr size_t RtmRecordSize = RtmNameFieldSize + 12 * 4;

/// The name in a field; false when the field holds no terminator.
bool ReadNameField(const char *field, std::string &name)
{
  const void *end = std::memchr(field, 0, RtmNameFieldSize);
  if (!end) return false;
  name.assign(field, static_cast<const char *>(end));
  return true;
}

Matrix4P MatrixAt(const char *bytes)
{
  float m[12];
  for (int i = 0; i < 12; ++i) m[i] = FloatAt(bytes + 4 * i);
  // m0..m2 image of x, m3..m5 of y, m6..m8 of z, m9..m11 the translation.
  return Matrix4P(m[0], m[3], m[6], m[9], m[1], m[4], m[7], m[10], m[2], m[5], m[8], m[11]);
}

struct BoneWeight
{
  int32_t slot;
  float weight;
};

} // namespace

int ParseRTM(const char *bytes, size_t size, RtmAnimation &out)
{
  out = RtmAnimation();
  if (size < 8) return LSUnsupportedFormat;
  size_t pos = 8;
  if (std::memcmp(bytes, "RTM_0100", 8) == 0)
  {
    if (size < 20) return LSStructure;
    out.zStep = FloatAt(bytes + 8);
    pos = 12;
  }
  else if (std::memcmp(bytes, "RTM_0101", 8) == 0)
  {
    if (size < 28) return LSStructure;
    out.xStep = FloatAt(bytes + 8);
    out.yStep = FloatAt(bytes + 12);
    out.zStep = FloatAt(bytes + 16);
    pos = 20;
  }
  else return LSUnsupportedFormat;
  int32_t frames = IntAt(bytes + pos);
  int32_t bones = IntAt(bytes + pos + 4);
  pos += 8;
  if (frames < 0 || bones < 0) return LSStructure;
  // Every count is checked against the bytes there before anything is sized by it.
  if (uint64_t(bones) * RtmNameFieldSize > size - pos) return LSStructure;
  size_t framesAt = pos + size_t(bones) * RtmNameFieldSize;
  uint64_t frameSize = 4 + uint64_t(bones) * RtmRecordSize;
  if (uint64_t(frames) > (size - framesAt) / frameSize) return LSStructure;

  out.bones.resize(size_t(bones));
  for (std::string &name : out.bones)
  {
    if (!ReadNameField(bytes + pos, name)) return LSStructure;
    pos += RtmNameFieldSize;
  }
  out.frames.resize(size_t(frames));
  for (RtmAnimation::Frame &frame : out.frames)
  {
    frame.time = FloatAt(bytes + pos);
    pos += 4;
    frame.records.resize(size_t(bones));
    for (RtmAnimation::Record &record : frame.records)
    {
      if (!ReadNameField(bytes + pos, record.name)) return LSStructure;
      record.matrix = MatrixAt(bytes + pos + RtmNameFieldSize);
      pos += RtmRecordSize;
    }
  }
  return LSNoError;
}

void ApplyRTM(ObjectData &level, const RtmAnimation &animation)
{
  if (level.NAnimations() > 0)
  {
    if (level.CurrentAnimation() != 0) level.GetAnimation(0)->GivePositions(level);
    level.SetDirty();
    level.DeleteAllAnimations();
  }

  // Slots by name, looked up once per distinct name (bone names come from the file).
  std::unordered_map<std::string, int, NameHasher> slots;
  auto slotOf = [&](const std::string &name) {
    auto found = slots.find(name);
    if (found != slots.end()) return found->second;
    int slot = level.FindNamedSelection(name.c_str());
    slots.emplace(name, slot);
    return slot;
  };
  std::vector<bool> isBone(MaxNamedSelections, false);
  for (const std::string &name : animation.bones)
  {
    int slot = slotOf(name);
    if (slot >= 0) isBone[size_t(slot)] = true;
  }

  const int n = level.NPoints();
  std::vector<std::vector<BoneWeight>> weights(static_cast<size_t>(n));
  for (int slot = 0; slot < MaxNamedSelections; ++slot)
  {
    if (!isBone[size_t(slot)]) continue;
    const NamedSelection *sel = level.GetNamedSelection(slot);
    for (int p = 0; p < n; ++p)
      if (int w = sel->PointWeight(p)) weights[size_t(p)].push_back(BoneWeight{slot, float(w) / 255.0f});
  }
  for (std::vector<BoneWeight> &list : weights)
  {
    if (list.empty()) continue;
    float sum = 0;
    for (const BoneWeight &bw : list) sum += bw.weight;
    float scale = sum != 0 ? 1.0f / sum : 0;
    for (BoneWeight &bw : list) bw.weight = sum != 0 ? bw.weight * scale : 1.0f / float(list.size());
  }

  AnimationPhase base(&level);
  base.TakePositions(level);
  base.SetTime(RtmReferenceTime);
  level.AddAnimation(base);

  // Only the bones' matrices are read, and only the points they weigh move: a frame
  // costs its records, the bones and those points, whatever the level holds besides.
  std::vector<int> boneSlots, moving;
  for (int slot = 0; slot < MaxNamedSelections; ++slot)
    if (isBone[size_t(slot)]) boneSlots.push_back(slot);
  for (int p = 0; p < n; ++p)
    if (!weights[size_t(p)].empty()) moving.push_back(p);
  std::vector<Matrix4P> matrices(MaxNamedSelections, MZero);
  for (const RtmAnimation::Frame &frame : animation.frames)
  {
    AnimationPhase phase(base);
    phase.SetTime(frame.time);
    for (int slot : boneSlots) matrices[size_t(slot)].SetZero();
    for (const RtmAnimation::Record &record : frame.records)
    {
      int slot = slotOf(record.name);
      if (slot >= 0 && isBone[size_t(slot)]) matrices[size_t(slot)] = record.matrix;
    }
    for (int p : moving)
    {
      const std::vector<BoneWeight> &list = weights[size_t(p)];
      Vector3P sum(0, 0, 0);
      for (const BoneWeight &bw : list) sum += matrices[size_t(bw.slot)].TransformPoint(base[p]) * bw.weight;
      phase[p] = sum;
    }
    level.AddAnimation(phase);
  }

  char text[64];
  NumText::Format(text, sizeof(text), "%f", double(animation.zStep));
  level.SetNamedProperty("step", text);
  NumText::Format(text, sizeof(text), "%f", double(animation.xStep));
  level.SetNamedProperty("xStep", text);

  if (level.NAnimations() > 0) level.UseAnimation(0);
}

int ImportRTM(ObjectData &level, const char *fileName)
{
  PlatformFileBuf file;
  if (!fileName || !*fileName || !file.OpenRead(fileName)) return LSNoSuchFile;
  std::istream in(&file);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return LSDiskError;
  RtmAnimation animation;
  int result = ParseRTM(bytes.data(), bytes.size(), animation);
  if (result == LSNoError) ApplyRTM(level, animation);
  return result;
}

} // namespace KorvaneLib
