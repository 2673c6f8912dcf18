#pragma once
// The face accessor: reads and writes one face of a level with its texture coordinates
// in every UV set, and computes the face's geometry.
//
// An accessor is attached (face number `index` of its owner level) or detached: it then
// holds a copy of a face in a pooled TempFace block, with the coordinates of up to
// FaceUVCacheSlots UV sets, which can later be written into any face of any level.
// Copying an accessor always gives a detached one.
//
// Nothing is range-checked: callers pass vertex indices 0..3 and valid face indices.
// Vertex indices of the geometry queries wrap around (vertex -1 is vertex n-1).

#include "Es/Containers/Array.hpp"
#include "modellib/ModelLimits.hpp"
#include "modellib/ModelRecords.hpp"
#include "support/base/RString.hpp"

namespace KorvaneLib
{

class ObjectData;

/// A detached face: the record, a small cache of UV sets by id, and the id that the
/// accessor's coordinate operations use.
struct TempFace
{
  ObjFace face;
  UVPair uv[FaceUVCacheSlots][MaxFaceVertices];
  int slotId[FaceUVCacheSlots];
  bool slotUsed[FaceUVCacheSlots]; // a slot is free until a set is cached in it
  int activeId;
  TempFace *next;

  /// The slot caching the id; with create, a free slot in probe order is taken (or,
  /// when all are used by other ids, the id's home slot). -1 without create when absent.
  int Slot(int id, bool create);
  /// The home slot of an id, for every id (negative ones too).
  static int HomeSlot(int id);
};

/// The transferable content of one vertex: its indices and its coordinates in each UV set.
struct VertexUV
{
  int id;
  float u, v;
};
struct VertexData
{
  int point = 0;
  int normal = 0;
  AutoArray<VertexUV> uvs;
};

class FaceT
{
  TempFace *_temp = nullptr; // non-null exactly when detached
  ObjectData *_owner = nullptr;
  int _index = -1;

public:
  FaceT() = default;
  /// Attached to face `index` of the owner.
  FaceT(ObjectData *owner, int index) : _owner(owner), _index(index) {}
  FaceT(ObjectData &owner, int index) : _owner(&owner), _index(index) {}
  /// Always detached: a fresh block filled from the source.
  FaceT(const FaceT &src);
  /// A detached target takes a fresh block filled from the source (and the source's
  /// owner when it has none); an attached target receives the source (CopyTo).
  FaceT &operator=(const FaceT &src);
  ~FaceT();

  /// Makes this accessor detached on a fresh, empty block of the owner.
  FaceT &CreateTemp(ObjectData *owner);
  /// Appends a face to the owner and attaches to it.
  FaceT &CreateNew(ObjectData *owner);

  bool IsDetached() const { return _temp != nullptr; }
  ObjectData *GetOwner() const { return _owner; }
  int GetIndex() const { return _index; }

  /// Writes this face into the target accessor's face (record and coordinates).
  void CopyTo(FaceT &target) const;
  /// Writes this face, record and coordinates of every UV set, into face j of the owner.
  void CopyToFace(int j) const;

  // The record.
  ObjFace &Record() { return _temp ? _temp->face : OwnerFace(); }
  const ObjFace &Record() const { return _temp ? _temp->face : OwnerFace(); }
  int N() const { return Record().n; }
  void SetN(int n) { Record().n = n; }
  int GetPoint(int i) const { return Record().vs[i].point; }
  void SetPoint(int i, int point) { Record().vs[i].point = point; }
  int GetNormal(int i) const { return Record().vs[i].normal; }
  void SetNormal(int i, int normal) { Record().vs[i].normal = normal; }
  FaceFlags GetFlags() const { return Record().flags; }
  void SetFlags(FaceFlags flags) { Record().flags = flags; }
  /// flags = (flags AND NOT mask) XOR value.
  void SetFlagBits(FaceFlags mask, FaceFlags value) { Record().flags = (Record().flags & ~mask) ^ value; }
  const RStringB &GetTexture() const { return Record().texture; }
  const RStringB &GetMaterial() const { return Record().material; }
  void SetTexture(const RString &name) { Record().texture.LockedAssignRString(name); }
  void SetMaterial(const RString &name) { Record().material.LockedAssignRString(name); }
  void SetTexture(const char *name) { SetTexture(RString(name)); }
  void SetMaterial(const char *name) { SetMaterial(RString(name)); }

  // Texture coordinates of vertex i in the active set: for a detached face the cache
  // slot of its active id (created when missing), for an attached one the owner's
  // active UV set. An attached face whose owner has no active set reads 0 and writes
  // into a new set with the lowest free id (which does not become active).
  UVPair GetUV(int i) const;
  float GetU(int i) const { return GetUV(i).u; }
  float GetV(int i) const { return GetUV(i).v; }
  void SetUV(int i, float u, float v);
  void SetU(int i, float u) { SetUV(i, u, GetV(i)); }
  void SetV(int i, float v) { SetUV(i, GetU(i), v); }
  /// The id the coordinate operations of a detached face use.
  int GetActiveId() const { return _temp ? _temp->activeId : 0; }
  void SetActiveId(int id)
  {
    if (_temp) _temp->activeId = id;
  }

  // Whole vertices: indices and the coordinates in every UV set.
  void GetVertexData(int i, VertexData &data) const;
  /// Setting creates a missing UV set (attached: in the owner, with that id) or cache
  /// slot (detached).
  void SetVertexData(int i, const VertexData &data);
  void SwapVertices(int i, int j);
  /// Vertex i takes the vertex data of vertex j.
  void CopyVertex(int i, int j);
  /// Vertex i of the other face takes the vertex data of vertex j of this one.
  void CopyVertexTo(FaceT &other, int i, int j) const;
  /// (a, b, c) becomes (b, c, a); a quad (a, b, c, d) becomes (b, c, a, d).
  void ShiftVertices();

  // Queries and geometry.
  bool ContainsPoint(int point) const { return FindPoint(point) >= 0; }
  /// First vertex (0..n-1) using the point, or -1.
  int FindPoint(int point) const;
  /// The directed edge a to b between consecutive vertices (wrapping).
  bool ContainsEdge(int a, int b) const;
  /// The first edge d to c of this face (d at vertex k-1, c at vertex k) whose reverse
  /// c to d the other face contains.
  bool FindReversedEdge(const FaceT &other, int &d, int &c) const;
  /// An edge shared in opposite directions: this face's vertices i and a = i-1, the
  /// other's c = j-1 and j, where other[c] = this[i] and other[j] = this[a].
  bool SharedEdge(const FaceT &other, int &i, int &a, int &c, int &j) const;
  /// Position of the point of vertex k (wrapping).
  Vector3P Position(int k) const;
  float Perimeter() const;
  Vector3P NormalSum() const;
  Vector3P CalculateNormal() const;
  Vector3P VertexNormal(int k) const;
  /// One sixth of the sum of |cross(P[k]-P[k-1], P[k+1]-P[k-1])|: a triangle's area.
  float Area() const;
  bool IsConvexPlanar() const;
  bool CheckRepeatedVertices(bool repair, float x);
  bool RemoveRepeatedPoints();
  bool HasSameMappingAcross(const FaceT &other) const;
  bool AlignMappingAcross(FaceT &other) const;

private:
  ObjFace &OwnerFace() const;
  /// Vertex count limited to the four slots.
  int UsedN() const;
  int Wrap(int k) const;
  void Detach(ObjectData *owner);
  void Release();
  void FillFrom(const FaceT &src);
  /// Coordinates of vertex i in the UV set with the id (attached) or cache slot of the
  /// id (detached), created when missing.
  void StoreUV(int id, int i, const UVPair &uv);
};

/// True when n . p + o >= 0, or when p lies within 0.001 x |n| of the plane.
bool PointNotBelowPlane(const Vector3P &p, const Vector3P &n, float o);

/// Blocks on the detached-face pool's free list (for tests and for leak checks).
int FacePoolFreeCount();

} // namespace KorvaneLib
