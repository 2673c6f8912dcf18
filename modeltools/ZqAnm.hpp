#pragma once
// ZQANM, the skeleton animation text: bones with their rest transform and animated
// channels, then frames of channel values.
//
//   ROOT: hip                             (or JOINT:)
//     TRANSLATE: XYZ 0 1 0                (ORIENT: degrees, SCALE: likewise; any order
//     CHANNELS: tx ry                      of one to three axes)
//   END
//   JOINT: knee PARENT: hip ... END
//   XSTEP: 0.1  ZSTEP: 0
//   FRAME: 0  hip: 0.5 0  END
//
// The importer orders the bones parents first, builds a marker shape per bone into a
// level (a named selection per bone), and writes each pose into an animation phase.

#include "modellib/ObjectData.hpp"
#include "modeltools/ModelToolsLimits.hpp"
#include "support/base/RString.hpp"

#include <cstddef>
#include <string>
#include <vector>

namespace KorvaneLib
{

/// The text of a result code; "Unspecified error" for an unknown one.
const char *ZqanmErrorText(int code);

/// Result codes.
enum ZqanmResult
{
  ZqanmOk = 0,
  ZqanmReadError = -1,
  ZqanmExpectBone = -2,
  ZqanmExpectBoneName = -3,
  ZqanmExpectEntry = -4,
  ZqanmExpectAxisOrder = -5,
  ZqanmExpectReal = -6,
  ZqanmUnknownChannel = -7,
  ZqanmTooManyBones = -8,
  ZqanmExpectInteger = -9,
  ZqanmUnknownBone = -10,
  ZqanmChannelMismatch = -11,
  ZqanmNoMoreFrames = -12,
  ZqanmExpectColon = -13,
  ZqanmExpectFrame = -14,
};

struct ZqanmBone
{
  RString name;
  Matrix4P local, bind, world; // every element unset until computed
  char orientOrder[3] = {0, 0, 0};
  char translateOrder[3] = {0, 0, 0};
  char scaleOrder[3] = {0, 0, 0};
  float translate[3] = {0, 0, 0};
  float orient[3] = {0, 0, 0}; // degrees
  float scale[3] = {1, 1, 1};
  int parent = -1;
  int channels[9] = {9, 9, 9, 9, 9, 9, 9, 9, 9}; // 0 tx .. 8 sz; 9 ends the list
};

/// The text the importer reads, with its read position.
struct ZqanmInput
{
  const char *text = nullptr;
  size_t size = 0;
  size_t pos = 0;
};

class CZQANMImport
{
public:
  CZQANMImport();
  virtual ~CZQANMImport();
  CZQANMImport(const CZQANMImport &) = delete;
  CZQANMImport &operator=(const CZQANMImport &) = delete;

  /// Reads the bones and the steps and computes the rest pose. 0, or an error code
  /// with the line of the error stored through line (when given).
  int LoadSkeleton(ZqanmInput &in, int *line);
  /// Reads one frame and computes its pose: 0, ZqanmNoMoreFrames at the end of the
  /// text, or an error code with its line stored through line.
  int LoadFrame(ZqanmInput &in, int *line);

  /// Counts the poses computed: a frame that moves no bone keeps the pose before it
  /// and leaves the count as it was.
  int PoseCount() const { return _poseCount; }

  int BoneCount() const { return _boneCount; }
  const ZqanmBone &Bone(int i) const { return _bones[i]; }
  double XStep() const { return _xStep; }
  double ZStep() const { return _zStep; }
  bool HasSteps() const { return _steps; }

private:
  bool Read(ZqanmInput &in);
  int LoadBone(ZqanmInput &in, int depth);
  bool OrderBones();
  void ComputePose(bool rest);
  static int LineOf(const ZqanmInput &in);

  ZqanmBone *_bones; // ZqanmMaxBones records
  int _boneCount = 0;
  std::string _token;
  int _tokenId = 9;
  double _xStep = 0, _zStep = 0;
  bool _steps = false;
  int _poseCount = 0;
  bool _framePosed = false; // a frame's pose has been computed
};

/// The marker shapes of the bones into the level, a named selection per bone, and
/// with steps the properties "step" and "Xstep".
void BuildSkeletonModel(const CZQANMImport &importer, ObjectData &level, float scale, bool invertX, bool invertZ);
/// The current pose into the phase: every point of a bone's named selection at
/// scale x (the bone's world matrix x the point), axes negated as asked.
void ApplyFrame(ObjectData &level, const CZQANMImport &importer, AnimationPhase &phase, float scale, bool invertX,
                bool invertY, bool invertZ);

/// The points of each bone's named selection (by the bone's name), bone by bone in
/// ascending order: ApplyFrame's lookups, made once for all frames of an import while
/// the level's points and selections stay as they are.
using ZqanmBonePoints = std::vector<std::vector<int>>;
ZqanmBonePoints FindBonePoints(const ObjectData &level, const CZQANMImport &importer);
/// ApplyFrame with the bones' points found beforehand.
void ApplyFrame(ObjectData &level, const CZQANMImport &importer, const ZqanmBonePoints &bones, AnimationPhase &phase,
                float scale, bool invertX, bool invertY, bool invertZ);

} // namespace KorvaneLib
