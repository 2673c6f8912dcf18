#pragma once
// 32-bit integers in the little-endian byte order of the library's binary files,
// independent of the machine's own order.

#include <cstdint>

inline uint32_t LoadLittleEndian32(const unsigned char *b)
{
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

inline void StoreLittleEndian32(unsigned char *b, uint32_t v)
{
  b[0] = static_cast<unsigned char>(v);
  b[1] = static_cast<unsigned char>(v >> 8);
  b[2] = static_cast<unsigned char>(v >> 16);
  b[3] = static_cast<unsigned char>(v >> 24);
}
