// The face accessor: attached and detached faces, the pool of detached blocks, the UV
// cache, coordinates and vertex data.
#include "modellib/FaceT.hpp"

#include "modellib/ObjectData.hpp"

namespace KorvaneLib
{

// The pool ------------------------------------------------------------------------
// Blocks given back go onto a free list, except that the first one and every eleventh
// one after it are freed, so an idle pool shrinks. Used on one thread.

namespace
{
TempFace *PoolFree = nullptr;
// How many more blocks GiveBlock keeps before it frees one. It starts at zero, so the first block
// given back is freed and sets the count to FacePoolKeepCount.
int PoolCountdown = 0;

void InitBlock(TempFace &t)
{
  t.face = ObjFace();
  for (int s = 0; s < FaceUVCacheSlots; ++s)
  {
    for (UVPair &uv : t.uv[s]) uv = UVPair();
    t.slotId[s] = -1;
    t.slotUsed[s] = false;
  }
  t.activeId = 0;
  t.next = nullptr;
}

TempFace *TakeBlock()
{
  TempFace *t = PoolFree;
  // The link has to be read before InitBlock, which sets next to null; otherwise the rest of the
  // free list would be lost.
  if (t) PoolFree = t->next;
  else t = new TempFace;
  InitBlock(*t);
  return t;
}

void GiveBlock(TempFace *t)
{
  t->face.texture.LockedRelease();
  t->face.material.LockedRelease();
  if (PoolCountdown != 0)
  {
    --PoolCountdown;
    t->next = PoolFree;
    PoolFree = t;
  }
  else
  {
    delete t;
    PoolCountdown = FacePoolKeepCount;
  }
}

// Copies a block's content (not its link).
void CopyBlock(TempFace &dst, const TempFace &src)
{
  TempFace *next = dst.next;
  dst.face = src.face;
  for (int s = 0; s < FaceUVCacheSlots; ++s)
  {
    for (int j = 0; j < MaxFaceVertices; ++j) dst.uv[s][j] = src.uv[s][j];
    dst.slotId[s] = src.slotId[s];
    dst.slotUsed[s] = src.slotUsed[s];
  }
  dst.activeId = src.activeId;
  dst.next = next;
}
} // namespace

// Counts by walking the free list, so blocks held by accessors are not included.
int FacePoolFreeCount()
{
  int n = 0;
  for (TempFace *t = PoolFree; t; t = t->next) ++n;
  return n;
}

// The remainder takes the sign of id, so a negative id is moved up into range: id -1 gives the
// last slot.
int TempFace::HomeSlot(int id)
{
  int h = id % FaceUVCacheSlots;
  return h < 0 ? h + FaceUVCacheSlots : h;
}

// Probes from the home slot around the whole ring. A slot already holding id wins; otherwise the
// first free one met is claimed. The result is -1 only when create is false and id has no slot.
int TempFace::Slot(int id, bool create)
{
  int h = HomeSlot(id);
  int firstFree = -1;
  for (int k = 0; k < FaceUVCacheSlots; ++k)
  {
    int s = (h + k) % FaceUVCacheSlots;
    if (slotUsed[s] && slotId[s] == id) return s;
    if (!slotUsed[s] && firstFree < 0) firstFree = s;
  }
  if (!create) return -1;
  int s = firstFree >= 0 ? firstFree : h; // all used by other ids: the home slot is taken over
  slotId[s] = id;
  slotUsed[s] = true;
  return s;
}

// Lifetime ------------------------------------------------------------------------

FaceT::FaceT(const FaceT &src) : _owner(src._owner)
{
  // A copy is always detached, even when src is attached: changes to it stay in its own block
  // until it is copied to a face.
  _temp = TakeBlock();
  FillFrom(src);
}

FaceT &FaceT::operator=(const FaceT &src)
{
  if (&src == this) return *this;
  // A detached target gets a new block, while an attached one stays attached and has its face in
  // the level overwritten.
  if (_temp)
  {
    // the source may be attached to a face whose names this block holds: fill first
    TempFace *old = _temp;
    if (!_owner) _owner = src._owner;
    _temp = TakeBlock();
    FillFrom(src);
    GiveBlock(old);
  }
  else src.CopyTo(*this);
  return *this;
}

FaceT::~FaceT()
{
  Release();
}

// Ends either state. An attached face stays in its level, since only the index is forgotten, and
// _owner is kept.
void FaceT::Release()
{
  if (_temp) GiveBlock(_temp);
  _temp = nullptr;
  _index = -1;
}

FaceT &FaceT::CreateTemp(ObjectData *owner)
{
  Release();
  _owner = owner;
  _temp = TakeBlock();
  return *this;
}

FaceT &FaceT::CreateNew(ObjectData *owner)
{
  Release();
  _owner = owner;
  _index = owner->NewFace();
  return *this;
}

ObjFace &FaceT::OwnerFace() const
{
  return _owner->Face(_index);
}

// Clamps the count to 0..MaxFaceVertices, so loops bounded by it stay inside the fixed arrays of a
// block.
int FaceT::UsedN() const
{
  int n = N();
  return n < 0 ? 0 : n > MaxFaceVertices ? MaxFaceVertices : n;
}

// Brings an index from either side into the face: with 4 vertices, -1 gives 3 and 5 gives 1. An
// empty face gives 0, which avoids a division by zero.
int FaceT::Wrap(int k) const
{
  int n = UsedN();
  if (n == 0) return 0;
  k %= n;
  return k < 0 ? k + n : k;
}

// Filling and copying ---------------------------------------------------------------

void FaceT::FillFrom(const FaceT &src)
{
  if (src._temp)
  {
    CopyBlock(*_temp, *src._temp);
    return;
  }
  if (!src._owner || src._index < 0) return; // an accessor on nothing copies as an empty face
  _temp->face = src.OwnerFace();
  int n = src.UsedN();
  // Each UV set of the level is cached under its id. With more sets than slots, a later set takes
  // over its home slot, and the coordinates held there for the earlier id are replaced.
  for (int k = 0; k < src._owner->NUVSets(); ++k)
  {
    const ObjUVSet *set = src._owner->GetUVSetAt(k);
    int s = _temp->Slot(set->GetId(), true);
    for (int j = 0; j < n; ++j) _temp->uv[s][j] = set->Get(j, src._index);
  }
}

// UV set of the id in level, created with that id when missing.
static ObjUVSet *SetOfId(ObjectData &level, int id)
{
  ObjUVSet *set = level.GetUVSet(id);
  return set ? set : level.AppendUVSet(id);
}

void FaceT::CopyTo(FaceT &target) const
{
  if (&target == this) return;
  if (target._temp)
  {
    if (_temp) CopyBlock(*target._temp, *_temp);
    else target.FillFrom(*this);
    return;
  }
  // Within one level CopyToFace does the work. Past this point the levels differ, so UV sets are
  // matched by id, not by position.
  if (target._owner == _owner)
  {
    CopyToFace(target._index);
    return;
  }
  ObjectData &dst = *target._owner;
  dst.Face(target._index) = Record();
  int n = UsedN();
  if (_temp)
  {
    for (int s = 0; s < FaceUVCacheSlots; ++s)
    {
      if (!_temp->slotUsed[s]) continue;
      ObjUVSet *set = SetOfId(dst, _temp->slotId[s]);
      for (int j = 0; j < n; ++j) set->Set(j, target._index, _temp->uv[s][j]);
    }
  }
  else
  {
    // SetOfId may append sets to dst during this loop; the count is taken from the source level,
    // so it does not change.
    for (int k = 0; k < _owner->NUVSets(); ++k)
    {
      const ObjUVSet *from = _owner->GetUVSetAt(k);
      ObjUVSet *set = SetOfId(dst, from->GetId());
      for (int j = 0; j < n; ++j) set->Set(j, target._index, from->Get(j, _index));
    }
  }
}

void FaceT::CopyToFace(int j) const
{
  int n = UsedN();
  if (_temp)
  {
    _owner->Face(j) = _temp->face;
    for (int s = 0; s < FaceUVCacheSlots; ++s)
    {
      if (!_temp->slotUsed[s]) continue;
      ObjUVSet *set = SetOfId(*_owner, _temp->slotId[s]);
      for (int v = 0; v < n; ++v) set->Set(v, j, _temp->uv[s][v]);
    }
    return;
  }
  // Copying an attached face onto itself changes nothing.
  if (j == _index) return;
  _owner->Face(j) = OwnerFace();
  for (int k = 0; k < _owner->NUVSets(); ++k)
  {
    ObjUVSet *set = _owner->GetUVSetAt(k);
    for (int v = 0; v < n; ++v) set->Set(v, j, set->Get(v, _index));
  }
}

// Coordinates -----------------------------------------------------------------------

UVPair FaceT::GetUV(int i) const
{
  // Even a read may claim a slot for the active id. That slot then counts as used, so CopyTo and
  // GetVertexData include it.
  if (_temp) return _temp->uv[_temp->Slot(_temp->activeId, true)][i];
  const ObjUVSet *set = _owner->GetActiveUVSet();
  return set ? set->Get(i, _index) : UVPair();
}

void FaceT::SetUV(int i, float u, float v)
{
  UVPair uv{u, v};
  if (_temp)
  {
    _temp->uv[_temp->Slot(_temp->activeId, true)][i] = uv;
    return;
  }
  ObjUVSet *set = _owner->GetActiveUVSet();
  // Writing creates a UV set when none is active, whereas GetUV just returns a default pair.
  if (!set) set = _owner->AddUVSet(-1);
  set->Set(i, _index, uv);
}

void FaceT::StoreUV(int id, int i, const UVPair &uv)
{
  if (_temp) _temp->uv[_temp->Slot(id, true)][i] = uv;
  else SetOfId(*_owner, id)->Set(i, _index, uv);
}

// Vertex data -------------------------------------------------------------------------

void FaceT::GetVertexData(int i, VertexData &data) const
{
  data.point = GetPoint(i);
  data.normal = GetNormal(i);
  // Emptied first, so a VertexData can be reused without keeping entries of an earlier vertex.
  data.uvs.Resize(0);
  if (_temp)
  {
    for (int s = 0; s < FaceUVCacheSlots; ++s)
      if (_temp->slotUsed[s]) data.uvs.Add(VertexUV{_temp->slotId[s], _temp->uv[s][i].u, _temp->uv[s][i].v});
    return;
  }
  for (int k = 0; k < _owner->NUVSets(); ++k)
  {
    const ObjUVSet *set = _owner->GetUVSetAt(k);
    UVPair uv = set->Get(i, _index);
    data.uvs.Add(VertexUV{set->GetId(), uv.u, uv.v});
  }
}

void FaceT::SetVertexData(int i, const VertexData &data)
{
  SetPoint(i, data.point);
  SetNormal(i, data.normal);
  // Entries are stored by id, so their order does not matter. UV sets that data does not mention
  // keep their coordinates.
  for (const VertexUV &e : data.uvs) StoreUV(e.id, i, UVPair{e.u, e.v});
}

void FaceT::SwapVertices(int i, int j)
{
  VertexData a, b;
  // Both vertices are read before either is written, or the second would receive its own data
  // back.
  GetVertexData(i, a);
  GetVertexData(j, b);
  SetVertexData(i, b);
  SetVertexData(j, a);
}

void FaceT::CopyVertex(int i, int j)
{
  VertexData d;
  GetVertexData(j, d);
  SetVertexData(i, d);
}

// Vertex j of this face goes to vertex i of other. The point index is copied unchanged, even when
// other belongs to another level.
void FaceT::CopyVertexTo(FaceT &other, int i, int j) const
{
  VertexData d;
  GetVertexData(j, d);
  other.SetVertexData(i, d);
}

// Vertices a, b, c become b, a, c after the first swap and b, c, a after the second. A fourth
// vertex is not moved.
void FaceT::ShiftVertices()
{
  SwapVertices(0, 1);
  SwapVertices(1, 2);
}

} // namespace KorvaneLib
