/*
 * Builds the eight lookup tables and runs bytes through them into the running value. Add takes
 * groups of eight bytes and leaves the last 0 to 7 to AddBytewise, so a message may come in pieces
 * of varying length between Reset and Result.
 */
#include "setup/Crc32.hpp"

void Crc32::Init()
{
  for (uint32_t i = 0; i < 256; i++)
  {
    uint32_t v = i << 24;
    for (int bit = 0; bit < 8; bit++) v = (v & 0x80000000u) ? (v << 1) ^ 0x04C11DB7u : v << 1;
    _tables[0][i] = v;
  }
  // Each table is derived from the one before, so k has to rise.
  for (int k = 1; k < 8; k++)
    for (uint32_t i = 0; i < 256; i++)
    {
      uint32_t previous = _tables[k - 1][i];
      _tables[k][i] = (previous << 8) ^ _tables[0][previous >> 24];
    }
}

void Crc32::AddBytewise(const void *data, size_t length)
{
  const auto *p = static_cast<const unsigned char *>(data);
  uint32_t v = _value;
  for (size_t i = 0; i < length; i++) v = (v << 8) ^ _tables[0][(v >> 24) ^ p[i]];
  _value = v;
}

void Crc32::Add(const void *data, size_t length)
{
  const auto *p = static_cast<const unsigned char *>(data);
  uint32_t v = _value;
  for (; length >= 8; p += 8, length -= 8)
  {
    // The old value is 32 bits wide, so it meets only the first four bytes; p[0] has seven bytes
    // after it, hence table 7.
    uint32_t a = v ^ (uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]);
    v = _tables[7][a >> 24] ^ _tables[6][(a >> 16) & 0xFF] ^ _tables[5][(a >> 8) & 0xFF] ^ _tables[4][a & 0xFF] ^
        _tables[3][p[4]] ^ _tables[2][p[5]] ^ _tables[1][p[6]] ^ _tables[0][p[7]];
  }
  _value = v;
  AddBytewise(p, length);
}
