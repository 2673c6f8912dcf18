#pragma once
// RTM animation files: per frame, one affine matrix per bone that carries the bone from
// the reference pose (phase 0) to that frame.
//
// Binary form "RTM_0101" (written and read), little-endian:
//   "RTM_0101", float x step, float y step (written 0), float z step, int32 frame count
//   F, int32 bone count B, B name fields of RtmNameFieldSize bytes (a zero-terminated
//   name, zeros after it), then F frames of {float time, B records of {name field,
//   12 floats: the images of the x, y and z axes, then the translation}}.
// "RTM_0100" (read only) has one float step (the z step) in place of the three.
// Text dump (written for a file name whose extension is ".txt", any case): the lines
//   "XStep length=<x>", "YStep length=0", "ZStep length=<z>", each bone name, then per
//   frame "Key <time>" and per bone "<name>={m0,m1,...,m11,};", numbers as "%g",
//   every line ended by "\r\n"; it holds no counts.
//
// A bone is a named selection whose name does not begin with '*', '-', '.' or '!',
// taken in slot order; a point belongs to it with its weight there.

#include "modellib/ObjectData.hpp"

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

namespace KorvaneLib
{

/// Whether the named selection of that name is a bone of the animation.
bool IsRtmBoneName(const char *name);

/// Writes the level's animation: phase 0 is the reference, phases 1 .. n-1 are the
/// frames. False, with nothing written, when the level has fewer than two phases, a
/// bone's name does not fit a name field, or (binary form) two frames, or a frame and
/// the reference pose that the import places at -0.5, would import as one phase
/// (SamePhaseTime); *why (when given) then names the value and the limit. False when
/// the stream fails.
bool WriteRTM(std::ostream &out, const ObjectData &level, float zStep, float xStep, bool textDump,
              RString *why = nullptr);

/// WriteRTM into the file (the text dump for a ".txt" extension), which is replaced only
/// when everything was written: false leaves an existing file as it was and creates none,
/// with *why (when given) telling why.
bool ExportRTM(const ObjectData &level, const char *fileName, float zStep, float xStep, RString *why = nullptr);

/// The content of an RTM file as read.
struct RtmAnimation
{
  struct Record
  {
    std::string name;
    Matrix4P matrix;
  };
  struct Frame
  {
    float time = 0;
    std::vector<Record> records;
  };
  float xStep = 0, yStep = 0, zStep = 0;
  std::vector<std::string> bones;
  std::vector<Frame> frames;
};

/// Reads an RTM file held in memory. LSNoError; LSUnsupportedFormat for another magic;
/// LSStructure when the counts are negative or ask for more bytes than there are, or a
/// name field has no terminator. Bytes after the last frame are not read.
int ParseRTM(const char *bytes, size_t size, RtmAnimation &out);

/// Replaces the level's phases by the animation: the present points (phase 0 shown
/// first when another phase is active) become a base phase at time -0.5, and each frame
/// adds a phase in which every point weighted by bones of the file is placed by the
/// weighted sum of their matrices (weights normalised per point); points of no such bone
/// keep the base position. Phase 0 is active afterwards; the named properties "step" and
/// "xStep" hold the z and x steps ("%f").
void ApplyRTM(ObjectData &level, const RtmAnimation &animation);

/// Reads the file and applies it; a file that cannot be opened (LSNoSuchFile) or read
/// (the result of ParseRTM) leaves the level as it was.
int ImportRTM(ObjectData &level, const char *fileName);

} // namespace KorvaneLib
