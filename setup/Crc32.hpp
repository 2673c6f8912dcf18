#pragma once
// CRC-32/BZIP2 of installed files: polynomial 0x04C11DB7 taken most significant bit
// first, initial value 0xFFFFFFFF, result complemented. "123456789" gives 0xFC891918;
// no bytes give 0. (zlib's crc32 is the bit-reversed CRC of gzip members, another one.)
//
// The table method, eight bytes at a step ("slicing by eight": table k holds the CRC of
// a byte followed by k zero bytes), so one step needs eight lookups and no shifts per
// bit.

#include <cstddef>
#include <cstdint>

class Crc32
{
public:
  Crc32() { Init(); }

  /// Builds the tables (the constructor already has).
  void Init();
  void Reset() { _value = 0xFFFFFFFF; }
  void Add(const void *data, size_t length);
  uint32_t Result() const { return ~_value; }
  uint32_t Compute(const void *data, size_t length)
  {
    Reset();
    Add(data, length);
    return Result();
  }
  /// One byte at a time with the first table only (the plain table method).
  void AddBytewise(const void *data, size_t length);

private:
  uint32_t _tables[8][256];
  uint32_t _value = 0xFFFFFFFF;
};
