/*
 * Keeps a flat array of texture coordinates in step with the owner's face list. Reads and writes
 * share one index calculation; a write may resize the array, a read never does. Both removals
 * first size the array to the owner's face count, so they must run while the owner still has the
 * faces being removed.
 */
#include "modellib/UVSet.hpp"

#include "modellib/ObjectData.hpp"

#include <climits>
#include <cstdint>

namespace KorvaneLib
{

// Place of vertex j of face i, or -1 when it cannot be one.
static int64_t PlaceOf(int j, int i)
{
  // Without the limit on j, vertex 4 of face 0 would land on vertex 0 of face 1.
  if (i < 0 || j < 0 || j >= MaxFaceVertices) return -1;
  return int64_t(i) * MaxFaceVertices + j;
}

void ObjUVSet::Resize()
{
  int n = _owner ? _owner->NFaces() * MaxFaceVertices : 0;
  int old = _coords.Size();
  _coords.Resize(n);
  for (int i = old; i < n; ++i) _coords[i] = UVPair();
}

void ObjUVSet::ReserveFaceRoom(int n)
{
  const int64_t pairs = int64_t(n) * MaxFaceVertices;
  if (pairs > _coords.MaxSize() && pairs <= INT_MAX) _coords.Realloc(int(pairs));
}

UVPair ObjUVSet::Get(int j, int i) const
{
  int64_t at = PlaceOf(j, i);
  if (at < 0 || at >= _coords.Size()) return UVPair();
  return _coords[int(at)];
}

void ObjUVSet::Set(int j, int i, const UVPair &uv)
{
  int64_t at = PlaceOf(j, i);
  if (at < 0) return;
  if (at >= _coords.Size()) Resize();
  if (at >= _coords.Size()) return;
  _coords[int(at)] = uv;
}

void ObjUVSet::RemoveFaces(const Selection &sel)
{
  Resize();
  int faces = _coords.Size() / MaxFaceVertices;
  int kept = 0;
  for (int i = 0; i < faces; ++i)
  {
    if (sel.FaceSelected(i)) continue;
    // kept never passes i, so no unread pair is overwritten: with face 1 of 3 selected, pairs 8 to
    // 11 move to 4 to 7.
    if (kept != i)
      for (int j = 0; j < MaxFaceVertices; ++j) _coords[kept * MaxFaceVertices + j] = _coords[i * MaxFaceVertices + j];
    ++kept;
  }
  _coords.Resize(kept * MaxFaceVertices);
}

void ObjUVSet::DeleteFace(int i)
{
  Resize();
  int faces = _coords.Size() / MaxFaceVertices;
  if (i < 0 || i >= faces)
  {
    _coords.Delete(-1); // the array's own out-of-range report; nothing changes
    return;
  }
  _coords.Delete(i * MaxFaceVertices, MaxFaceVertices);
}

} // namespace KorvaneLib
