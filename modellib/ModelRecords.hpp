#pragma once
// The records a level stores in its tables: points, faces, texture coordinates, sharp
// edges and named properties. Plain data, moved bytewise by the level's arrays.

#include "modellib/ModelLimits.hpp"
#include "support/math/Math3D.hpp"
#include "support/text/StringBank.hpp"

#include <cstdint>

namespace KorvaneLib
{

/// A point of a level: its position and its 32-bit flag word; new points are all zero.
struct ObjPoint
{
  float x = 0, y = 0, z = 0;
  int32_t flags = 0;

  Vector3P Position() const { return Vector3P(x, y, z); }
  void SetPosition(const Vector3P &p)
  {
    x = p.X();
    y = p.Y();
    z = p.Z();
  }
};

/// Point flag bits that several operations read.
constexpr int32_t PointFlagFixedNormal = 0x2000000;
constexpr int32_t PointFlagAngleWeightedNormal = 0x4000000;

/// One vertex slot of a face: an index into the points and one into the normals.
struct FaceVertex
{
  int32_t point = 0;
  int32_t normal = 0;
};

using FaceFlags = uint32_t;

/// The bits of the face flags that give a face's normal kind, and the kinds.
constexpr FaceFlags FaceKindMask = 0x3000A7;
constexpr FaceFlags FaceKindMidpointNormals = 32;
constexpr FaceFlags FaceKindRadialNormals = 128;
constexpr FaceFlags FaceKindFlat = 0x200000;
constexpr FaceFlags FaceKindReversed = 0x100000;

/// A face of up to four vertices. Vertices 0..n-1 are used, in face order; the other
/// slots keep whatever was last stored there. Names are interned texts, taken and
/// released under the string-bank lock (a level may be copied on another thread).
struct ObjFace
{
  RStringB texture;
  RStringB material;
  int32_t n = 0;
  FaceVertex vs[MaxFaceVertices];
  FaceFlags flags = 0;

  ObjFace() = default;
  ObjFace(const ObjFace &src)
    : texture(RStringB::LockedCopy(src.texture)), material(RStringB::LockedCopy(src.material)), n(src.n),
      flags(src.flags)
  {
    for (int i = 0; i < MaxFaceVertices; ++i) vs[i] = src.vs[i];
  }
  ObjFace &operator=(const ObjFace &src)
  {
    texture.LockedAssign(src.texture);
    material.LockedAssign(src.material);
    n = src.n;
    for (int i = 0; i < MaxFaceVertices; ++i) vs[i] = src.vs[i];
    flags = src.flags;
    return *this;
  }
  ~ObjFace()
  {
    texture.LockedRelease();
    material.LockedRelease();
  }
};

/// The used vertices of a face, its vertex count limited to the four slots.
inline int UsedVertexCount(const ObjFace &face)
{
  return face.n < 0 ? 0 : face.n > MaxFaceVertices ? MaxFaceVertices : face.n;
}

/// One texture coordinate.
struct UVPair
{
  float u = 0, v = 0;
};

/// An edge that must not be smoothed: two point indices, the smaller one first once the
/// level's list is in order.
struct SharpEdge
{
  int32_t first = 0;
  int32_t second = 0;

  bool operator==(const SharpEdge &o) const { return first == o.first && second == o.second; }
  /// Lexicographic: first index, then second.
  bool operator<(const SharpEdge &o) const
  {
    return first < o.first || (first == o.first && second < o.second);
  }
};

/// A named property: two zero-terminated texts in fixed fields. The record is stored in
/// files byte for byte.
struct NamedProperty
{
  char name[NamedPropertyFieldSize] = {};
  char value[NamedPropertyFieldSize] = {};
};
static_assert(sizeof(NamedProperty) == 128);

/// Copies text into a fixed field as a bounded copy that pads with zeros; a text longer
/// than the field's room is cut so that the field always ends with a terminator.
void CopyPropertyField(char (&field)[NamedPropertyFieldSize], const char *text);

/// Equality of two texts without regard to the case of the ASCII letters.
bool EqualNoCaseAscii(const char *a, const char *b);

} // namespace KorvaneLib

template <>
struct TriviallyRelocatable<KorvaneLib::ObjFace> : std::true_type
{
};
