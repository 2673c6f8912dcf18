// The model's level list: insertion in resolution order, removal, lookups by
// resolution, merging and centring.
#include "modellib/LODObject.hpp"

#include <cmath>

namespace KorvaneLib
{

LODObject::LODObject(float resolution)
{
  // The arrays have no initialisers in the class, so the unused slots are set here to a known null
  // and 0.
  for (ObjectData *&level : _levels) level = nullptr;
  for (float &r : _resolutions) r = 0;
  _levels[0] = new ObjectData;
  _resolutions[0] = resolution;
  _count = 1;
}

LODObject::LODObject(const LODObject &src)
{
  // A deep copy: each level is duplicated, so the two models never share ownership. The dirty flag
  // is not taken over and starts false, and a source without levels gives a copy without levels.
  for (ObjectData *&level : _levels) level = nullptr;
  for (float &r : _resolutions) r = 0;
  for (int i = 0; i < src._count; ++i)
  {
    _levels[i] = new ObjectData(*src._levels[i]);
    _resolutions[i] = src._resolutions[i];
  }
  _count = src._count;
  _active = src._active;
}

LODObject::~LODObject()
{
  DeleteAllLevels();
}

void LODObject::DeleteAllLevels()
{
  for (int i = 0; i < _count; ++i)
  {
    delete _levels[i];
    _levels[i] = nullptr;
  }
  _count = 0;
}

// Levels still held must be deleted first: the destructor walks only the first _count slots, so it
// would no longer reach them.
void LODObject::ClearFields()
{
  _active = 0;
  _count = 0;
  _dirty = false;
}

int LODObject::InsertLevel(ObjectData *level, float resolution)
{
  if (_count >= MaxLevels || !IsLevelResolution(resolution)) return -1;
  // The scan passes equal resolutions too: inserting 1 into 0, 1, 2 stops at index 2, behind the
  // existing 1.
  int i = 0;
  while (i < _count && !(_resolutions[i] > resolution)) ++i;
  // Shifting runs from the end down, so each slot is copied before it is overwritten.
  for (int k = _count; k > i; --k)
  {
    _levels[k] = _levels[k - 1];
    _resolutions[k] = _resolutions[k - 1];
  }
  _levels[i] = level;
  _resolutions[i] = resolution;
  ++_count;
  _dirty = true;
  if (i < _active) ++_active;
  return i;
}

bool LODObject::RemoveSlot(int i)
{
  if (_count <= 1 || i < 0 || i >= _count || _levels[i]) return false;
  for (int k = i; k + 1 < _count; ++k)
  {
    _levels[k] = _levels[k + 1];
    _resolutions[k] = _resolutions[k + 1];
  }
  --_count;
  // After the shift the last slot repeats the pointer now held one place lower; clearing it leaves
  // each level with one owner.
  _levels[_count] = nullptr;
  _dirty = true;
  return true;
}

int LODObject::AddLevel(const ObjectData &level, float resolution)
{
  // Checked before allocating, because InsertLevel does not take a level it refuses and the copy
  // would leak.
  if (_count >= MaxLevels || !IsLevelResolution(resolution)) return -1;
  return InsertLevel(new ObjectData(level), resolution);
}

int LODObject::AddLevel(ObjectData &&level, float resolution)
{
  // Checked before MoveFrom, so a refused level keeps its content.
  if (_count >= MaxLevels || !IsLevelResolution(resolution)) return -1;
  ObjectData *taken = new ObjectData;
  taken->MoveFrom(level);
  return InsertLevel(taken, resolution);
}

bool LODObject::DeleteLevel(int i)
{
  if (_count <= 1 || i < 0 || i >= _count) return false;
  delete _levels[i];
  _levels[i] = nullptr;
  // The active index steps down with the levels above i; when level i itself was active, the one
  // before it takes over, or the new first level when i is 0. With 2 active, deleting 1 or 2 gives
  // 1.
  if (_active >= i && _active > 0) --_active;
  return RemoveSlot(i);
}

int LODObject::FindLevel(float resolution) const
{
  // The strict comparison below keeps the first of equally near levels. A level 1e20 or more away
  // does not match.
  float best = 1e20f;
  int found = -1;
  for (int i = 0; i < _count; ++i)
  {
    float d = std::fabs(resolution - _resolutions[i]);
    if (d < best)
    {
      best = d;
      found = i;
    }
  }
  return found;
}

int LODObject::FindLevelExact(float resolution) const
{
  // For 1000 the tolerance is about 0.01; for 0 it is 0, so only a resolution of 0 matches. It
  // shrinks to each match's distance, and a later level equally near replaces the earlier one.
  float tolerance = std::fabs(resolution) * 0.00001f;
  int found = -1;
  for (int i = 0; i < _count; ++i)
  {
    float d = std::fabs(resolution - _resolutions[i]);
    if (d <= tolerance)
    {
      tolerance = d;
      found = i;
    }
  }
  return found;
}

bool LODObject::ChangeResolution(int i, float resolution)
{
  if (i < 0 || i >= _count || !IsLevelResolution(resolution)) return false;
  _dirty = true;
  // RemoveSlot refuses to take out the only level, so its resolution is changed in place.
  if (_count < 2)
  {
    _resolutions[i] = resolution;
    return true;
  }
  ObjectData *level = _levels[i];
  // RemoveSlot accepts only an emptied slot; the local pointer keeps the level meanwhile.
  _levels[i] = nullptr;
  RemoveSlot(i);
  bool wasActive = i == _active;
  // The slot just freed takes the level back: the insertion cannot fail.
  int j = InsertLevel(level, resolution);
  if (wasActive) _active = j;
  return true;
}

void LODObject::ClearDirty()
{
  for (int i = 0; i < _count; ++i) _levels[i]->SetDirty(false);
  _dirty = false;
}

bool LODObject::Merge(const LODObject &src, bool addMissing, const char *selectionName, bool copyNearest)
{
  if (addMissing)
    for (int s = 0; s < src._count; ++s)
    {
      float r = src._resolutions[s];
      if (FindLevelExact(r) >= 0) continue;
      int nearest = FindLevel(r);
      if (copyNearest && nearest >= 0 && _resolutions[nearest] < VisualLevelLimit) AddLevel(*_levels[nearest], r);
      else
      {
        ObjectData *empty = new ObjectData;
        // A full model refuses the level, which then still belongs to this function.
        if (InsertLevel(empty, r) < 0) delete empty;
      }
    }
  for (int i = 0; i < _count; ++i)
  {
    float r = _resolutions[i];
    int k = r < VisualLevelLimit ? src.FindLevel(r) : src.FindLevelExact(r);
    if (k < 0) continue;
    // Nothing is rolled back on failure: levels added or merged before this one stay changed.
    if (!_levels[i]->Merge(*src._levels[k], selectionName)) return false;
  }
  return true;
}

Vector3P LODObject::CenterAll()
{
  Vector3P lo(1e10f, 1e10f, 1e10f), hi(-1e10f, -1e10f, -1e10f);
  bool any = false;
  for (int i = 0; i < _count; ++i)
    for (const ObjPoint &p : _levels[i]->Points())
    {
      lo = Vector3P(std::fmin(lo.X(), p.x), std::fmin(lo.Y(), p.y), std::fmin(lo.Z(), p.z));
      hi = Vector3P(std::fmax(hi.X(), p.x), std::fmax(hi.Y(), p.y), std::fmax(hi.Z(), p.z));
      any = true;
    }
  if (!any) return Vector3P(0, 0, 0);
  Vector3P c((lo.X() + hi.X()) * 0.5f, (lo.Y() + hi.Y()) * 0.5f, (lo.Z() + hi.Z()) * 0.5f);
  for (int i = 0; i < _count; ++i)
  {
    ObjectData &level = *_levels[i];
    for (ObjPoint &p : level.Points()) p.SetPosition(p.Position() - c);
    // Phases hold positions of their own, so they move by the same offset as the points. They do
    // not count towards the box: points from x = 2 to 6 give a centre of 4, whatever the phases
    // reach.
    for (int a = 0; a < level.NAnimations(); ++a)
    {
      AnimationPhase &phase = *level.GetAnimation(a);
      for (Vector3P &v : phase.Values()) v = v - c;
    }
  }
  return c;
}

} // namespace KorvaneLib
