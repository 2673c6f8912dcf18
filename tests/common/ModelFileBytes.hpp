#pragma once
// Model files written byte by byte from the format's layout, for the tests: the pieces
// of level blocks (current "Q3MM" form, old "SQ3M" form, fixed 104-byte faces), tags in
// both header forms, the old "SS3D" section and the containers. Independent of the
// library's own writer, so that each side checks the other.

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace ModelFileBytes
{

/// A growing byte string with little-endian writers.
struct Bytes
{
  std::string b;

  Bytes &Raw(const std::string &s)
  {
    b += s;
    return *this;
  }
  Bytes &Add(const Bytes &other) { return Raw(other.b); }
  Bytes &Byte(int v)
  {
    b.push_back(char(v));
    return *this;
  }
  Bytes &I32(int32_t v)
  {
    for (int i = 0; i < 4; ++i) b.push_back(char(uint32_t(v) >> (8 * i)));
    return *this;
  }
  Bytes &F32(float f)
  {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return I32(int32_t(bits));
  }
  /// A text with its zero byte.
  Bytes &Z(const std::string &s)
  {
    b += s;
    b.push_back(0);
    return *this;
  }
  /// A text in a zero-padded field (cut to the field).
  Bytes &Field(const std::string &s, size_t size)
  {
    std::string f = s.substr(0, size);
    f.resize(size, '\0');
    b += f;
    return *this;
  }
  size_t Size() const { return b.size(); }
};

struct Vertex
{
  int32_t point = 0, normal = 0;
  float u = 0, v = 0;
};

/// The 28-byte header of a current block.
inline Bytes Q3MMHeader(int32_t np, int32_t nn, int32_t nf, int32_t headerSize = 28, const char *magic = "Q3MM")
{
  Bytes h;
  h.Raw(std::string(magic, 4)).I32(headerSize).I32(256).I32(np).I32(nn).I32(nf).I32(0);
  return h;
}

inline Bytes Point(float x, float y, float z, int32_t flags = 0)
{
  return Bytes().F32(x).F32(y).F32(z).I32(flags);
}

inline Bytes Normal(float x, float y, float z)
{
  return Bytes().F32(x).F32(y).F32(z);
}

/// A current face record; all four vertex slots are written.
inline Bytes QFace(int32_t n, const std::vector<Vertex> &vs, uint32_t flags, const std::string &texture,
                   const std::string &material)
{
  Bytes f;
  f.I32(n);
  for (size_t k = 0; k < 4; ++k)
  {
    Vertex v = k < vs.size() ? vs[k] : Vertex();
    f.I32(v.point).I32(v.normal).F32(v.u).F32(v.v);
  }
  return f.I32(int32_t(flags)).Z(texture).Z(material);
}

/// A fixed 104-byte face record of the oldest blocks.
inline Bytes FixedFace(int32_t n, const std::vector<Vertex> &vs, uint32_t flags, const std::string &texture)
{
  Bytes f;
  f.Field(texture, 32).I32(n);
  for (size_t k = 0; k < 4; ++k)
  {
    Vertex v = k < vs.size() ? vs[k] : Vertex();
    f.I32(v.point).I32(v.normal).F32(v.u).F32(v.v);
  }
  return f.I32(int32_t(flags));
}

/// The 16-byte header and the 12-byte points and 44-byte faces of an "SQ3M" block.
inline Bytes SQ3MHeader(int32_t np, int32_t nn, int32_t nf)
{
  return Bytes().Raw("SQ3M").I32(np).I32(nn).I32(nf);
}
inline Bytes OldPoint(float x, float y, float z)
{
  return Bytes().F32(x).F32(y).F32(z);
}
inline Bytes OldFace(int32_t n, const std::vector<Vertex> &vs)
{
  Bytes f;
  f.Field("", 8).I32(n);
  for (size_t k = 0; k < 4; ++k)
  {
    Vertex v = k < vs.size() ? vs[k] : Vertex();
    f.I32(v.point).I32(v.normal);
  }
  return f;
}

/// A tag of the current form: 1, name, 0, length, payload.
inline Bytes Tag(const std::string &name, const Bytes &payload)
{
  return Bytes().Byte(1).Z(name).I32(int32_t(payload.Size())).Add(payload);
}
inline Bytes Tag(const std::string &name, int32_t length, const Bytes &payload)
{
  return Bytes().Byte(1).Z(name).I32(length).Add(payload);
}
/// A tag with its name in a 64-byte field.
inline Bytes OldTag(const std::string &name, const Bytes &payload)
{
  return Bytes().Field(name, 64).I32(int32_t(payload.Size())).Add(payload);
}
inline Bytes EndTag()
{
  return Tag("#EndOfFile#", Bytes());
}

/// A selection body: (256 - w) mod 256 per point, then the face bytes.
inline Bytes SelectionBody(const std::vector<int> &weights, const std::vector<int> &faces)
{
  Bytes s;
  for (int w : weights) s.Byte((256 - w) & 255);
  for (int f : faces) s.Byte(f);
  return s;
}

/// A named-property record: two 64-byte fields.
inline Bytes PropertyRecord(const std::string &name, const std::string &value)
{
  return Bytes().Field(name, 64).Field(value, 64);
}

/// A container of levels, each a block followed by its resolution.
inline Bytes Container(const std::string &magic, int32_t version, const std::vector<std::pair<Bytes, float>> &levels)
{
  Bytes c;
  c.Raw(magic);
  if (magic != "NLOD") c.I32(version);
  c.I32(int32_t(levels.size()));
  for (const auto &level : levels) c.Add(level.first).F32(level.second);
  return c;
}

} // namespace ModelFileBytes
