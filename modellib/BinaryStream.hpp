#pragma once
// Little-endian 32-bit values on the standard library's binary streams, the element
// type of every model file. Reads that the stream cannot deliver give 0 and leave the
// stream failed; callers test the stream where the format says so.

#include "El/QStream/LittleEndian.hpp"

#include <cstdint>
#include <cstring>
#include <istream>
#include <ostream>
#include <string>

namespace KorvaneLib::BinaryStream
{

inline int32_t ReadInt(std::istream &in)
{
  unsigned char b[4] = {};
  if (!in.read(reinterpret_cast<char *>(b), 4)) return 0;
  return int32_t(LoadLittleEndian32(b));
}

inline float ReadFloat(std::istream &in)
{
  uint32_t bits = uint32_t(ReadInt(in));
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

inline int32_t IntAt(const char *bytes)
{
  return int32_t(LoadLittleEndian32(reinterpret_cast<const unsigned char *>(bytes)));
}

inline float FloatAt(const char *bytes)
{
  uint32_t bits = LoadLittleEndian32(reinterpret_cast<const unsigned char *>(bytes));
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

inline void PutInt(char *bytes, int32_t v)
{
  StoreLittleEndian32(reinterpret_cast<unsigned char *>(bytes), uint32_t(v));
}

inline void PutFloat(char *bytes, float f)
{
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  StoreLittleEndian32(reinterpret_cast<unsigned char *>(bytes), bits);
}

inline void WriteInt(std::ostream &out, int32_t v)
{
  char b[4];
  PutInt(b, v);
  out.write(b, 4);
}

inline void WriteFloat(std::ostream &out, float f)
{
  char b[4];
  PutFloat(b, f);
  out.write(b, 4);
}

/// Bytes between the read position and the end of the stream; 0 for a failed stream or
/// one that cannot tell its positions.
inline int64_t Remaining(std::istream &in)
{
  if (!in) return 0;
  std::streambuf *buf = in.rdbuf();
  std::streamoff here = buf->pubseekoff(0, std::ios::cur, std::ios::in);
  std::streamoff end = buf->pubseekoff(0, std::ios::end, std::ios::in);
  buf->pubseekpos(here, std::ios::in);
  if (here < 0 || end < here) return 0;
  return int64_t(end - here);
}

/// Moves the read position forward by n bytes; the stream fails when n is negative or
/// more than what remains.
inline bool Skip(std::istream &in, int64_t n)
{
  if (n < 0 || n > Remaining(in))
  {
    in.setstate(std::ios::failbit);
    return false;
  }
  if (n > 0) in.seekg(std::streamoff(n), std::ios::cur);
  return bool(in);
}

/// Reads bytes up to and including a zero byte into text (without it). False, with the
/// stream failed, when more than maxLength bytes come before the zero byte; false, with
/// the stream at its end and failed, when the stream ends first.
inline bool ReadZeroTerminated(std::istream &in, std::string &text, int64_t maxLength)
{
  text.clear();
  if (!in) return false;
  std::streambuf *buf = in.rdbuf();
  for (;;)
  {
    int c = buf->sbumpc();
    if (c == std::char_traits<char>::eof())
    {
      in.setstate(std::ios::eofbit | std::ios::failbit);
      return false;
    }
    if (c == 0) return true;
    if (int64_t(text.size()) >= maxLength)
    {
      in.setstate(std::ios::failbit);
      return false;
    }
    text.push_back(char(c));
  }
}

inline void WriteZeroTerminated(std::ostream &out, const char *text)
{
  out.write(text, std::streamsize(std::strlen(text) + 1));
}

} // namespace KorvaneLib::BinaryStream
