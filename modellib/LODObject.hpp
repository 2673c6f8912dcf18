#pragma once
// A model: up to MaxLevels levels, each with a resolution, kept in ascending order of
// resolution (equal ones in insertion order), with one active level. Resolutions below
// VisualLevelLimit are visual levels of detail; larger values mark special levels (the
// resolutions below; modeltools/SpecialLods.hpp gives every special level its name).
//
// The container file ("MLOD", version 257, written and read; "NLOD" read; binarized
// "ODOL" files read as a placeholder box) holds the level count and, per level, its
// level block (LevelBlock.hpp) followed by its resolution as a float.
//
// A model built by the constructor has at least one level. A read that fails on a file
// in no known form leaves it without levels; one that fails in its first level leaves
// one empty level of resolution 0; no read succeeds without leaving a level.

#include "modellib/ModelLimits.hpp"
#include "modellib/ObjectData.hpp"

#include <cmath>
#include <iosfwd>

class Pathname;

namespace KorvaneLib
{

/// Resolutions below this are visual levels of detail, matched by the nearest level.
constexpr float VisualLevelLimit = 999.0f;
/// The view levels.
constexpr float ViewGunnerResolution = 1000.0f;
constexpr float ViewPilotResolution = 1100.0f;
constexpr float ViewCargoResolution = 1200.0f;
/// The numbered levels: shadow volume x is ShadowVolumeBase + x, edit level x is
/// EditBase + x, for 0 <= x < NumberedLevelRange.
constexpr float ShadowVolumeBase = 10000.0f;
constexpr float EditBase = 20000.0f;
constexpr float NumberedLevelRange = 10000.0f;
/// The geometry level, which carries the masses (its negative too).
constexpr float GeometryResolution = 1e13f;
/// The memory level and the land-contact level.
constexpr float MemoryResolution = 1e15f;
constexpr float LandContactResolution = 2e15f;
/// The "Sub Parts" level: one proxy for every model merged into one.
constexpr float SubPartsResolution = 1.7e16f;

/// Whether a resolution lies within a factor of ten of the geometry level's, of either
/// sign: text model files take such a level for the geometry level.
constexpr bool InGeometryBand(float r)
{
  return (r > 1e12f && r < 1e14f) || (r > -1e14f && r < -1e12f);
}

/// Whether a value can be a level's resolution: any finite number. Levels are kept in
/// order of their resolutions and found by distance to them, which a NaN or an infinity
/// has to none: every command and reader that takes a resolution in refuses those.
inline bool IsLevelResolution(float r)
{
  return std::isfinite(r);
}

class LODObject
{
  ObjectData *_levels[MaxLevels]; // owned; slots 0..count-1 used
  float _resolutions[MaxLevels];
  int _active = 0;
  int _count = 0;
  bool _dirty = false;

public:
  // LODObject.cpp: lifetime and the level list.
  /// One empty level of that resolution, active.
  explicit LODObject(float resolution = 0);
  LODObject(const LODObject &src);
  LODObject &operator=(const LODObject &) = delete;
  ~LODObject();

  /// Deletes every level; the model then has none.
  void DeleteAllLevels();
  /// Active 0, count 0, dirty false (the level slots are not freed).
  void ClearFields();

  int NLevels() const { return _count; }
  ObjectData *Level(int i) { return _levels[i]; }
  const ObjectData *Level(int i) const { return _levels[i]; }
  float Resolution(int i) const { return _resolutions[i]; }
  int ActiveLevel() const { return _active; }
  /// Sets the active index; false (nothing changed) for an index that names no level.
  bool SetActiveLevel(int i)
  {
    if (i < 0 || i >= _count) return false;
    _active = i;
    return true;
  }
  /// The active level, or null when the model has none.
  ObjectData *Active() { return _count > 0 ? _levels[_active] : nullptr; }
  const ObjectData *Active() const { return _count > 0 ? _levels[_active] : nullptr; }
  bool IsDirty() const { return _dirty; }
  void SetDirty(bool dirty = true) { _dirty = dirty; }

  /// Takes the level in after every level of smaller or equal resolution; the index,
  /// or -1 (the level not taken) when the model is full or the resolution is none
  /// (IsLevelResolution). The active index follows its level, except that an insertion
  /// at the active index makes the new level active.
  int InsertLevel(ObjectData *level, float resolution);
  /// Closes the gap of slot i once its level was taken out; false with one level or
  /// less or when the slot still holds a level.
  bool RemoveSlot(int i);
  /// Inserts a copy of the level; -1 when the model is full or the resolution is none.
  int AddLevel(const ObjectData &level, float resolution);
  /// AddLevel that takes the level's content (ObjectData::MoveFrom) instead of copying
  /// it; the level is left empty when taken, untouched when the model is full.
  int AddLevel(ObjectData &&level, float resolution);
  /// Deletes level i; false for the only level.
  bool DeleteLevel(int i);
  /// The level of the nearest resolution (the first of equally near ones), or -1.
  int FindLevel(float resolution) const;
  /// The level within |resolution| x 0.00001 (the last of equally near ones), or -1.
  int FindLevelExact(float resolution) const;
  /// Gives level i a new resolution and moves it to its place; when it was the active
  /// level it stays active. False, and nothing changed, for an index that names no level
  /// or a resolution that is none (IsLevelResolution).
  bool ChangeResolution(int i, float resolution);
  /// Clears the dirty flag of the model and of every level.
  void ClearDirty();
  /// Merges the levels of src into the levels of matching resolution (nearest for
  /// visual levels, exact for special ones), first adding the missing ones when asked
  /// (a copy of the nearest visual level when copyNearest, else an empty level); the
  /// merged parts are saved under selectionName when one is given. False at the first
  /// level merge that fails.
  bool Merge(const LODObject &src, bool addMissing, const char *selectionName, bool copyNearest);
  /// Moves every point and phase position of every level so that the centre of their
  /// common bounding box is the origin; returns that centre.
  Vector3P CenterAll();

  // The model file: Save in LodFileWrite.cpp, Load in LodFileRead.cpp.
  /// Writes the model as "MLOD" to a temporary file beside the target and renames it
  /// over the target; 0, or -1 (the old file untouched) when the active level's
  /// property "-binarized" is "1", the model has no level, a level would not read back
  /// as it is (LevelBlockFits), or writing fails. On -1,
  /// *why (when given) tells why in words.
  int Save(const Pathname &path, RString *why = nullptr);
  /// Reads the file, replacing every level; 0 or -1. For an empty path or a file that
  /// does not open, the model is unchanged; for a damaged file, see LoadLodFile. On -1,
  /// *why (when given) tells why in words (for a damaged file: what is damaged, where).
  int Load(const Pathname &path, RString *why = nullptr);
};

// The container: SaveLodFile in LodFileWrite.cpp, LoadLodFile in LodFileRead.cpp,
// LoadBinarizedFake in BinarizedRead.cpp.
/// The container writer: "MLOD", 257, the level count, then per level its block (with
/// the mass tag for GeometryResolution or its negative) and its resolution. 0 or -1.
int SaveLodFile(std::ostream &out, LODObject &model);
/// The container reader; 0 or -1. A file of no known form, or without levels, leaves the
/// model without levels; a file one of whose level blocks cannot be read (the first or
/// any later one), or whose resolution is no finite number, leaves it with one empty
/// level of resolution 0. A count that promises
/// more levels than follow is no damage: the reading ends with the file. On -1, *why
/// (when given) tells what is wrong.
int LoadLodFile(std::istream &in, LODObject &model, RString *why = nullptr);
/// The binarized form after its magic: a placeholder box per resolution of the file,
/// with the file's box, flags and the property "-binarized" = "1". 0, or -1 when the
/// file has no resolution, one that is no finite number, or its header is cut short.
int LoadBinarizedFake(LODObject &model, std::istream &in);

} // namespace KorvaneLib
