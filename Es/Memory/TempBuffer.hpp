#pragma once
// A plain owned byte block for short-lived work buffers.

#include "Es/Memory/MemFunctions.hpp"

class TempBuffer
{
  char *_data;
  int _size; ///< in bytes

public:
  /// Allocates size bytes (none for size <= 0) through the memory functions.
  explicit TempBuffer(int size)
    : _data(size > 0 ? static_cast<char *>(SafeMemAlloc(size_t(size))) : nullptr), _size(size > 0 ? size : 0)
  {
  }
  TempBuffer(const TempBuffer &) = delete;
  TempBuffer &operator=(const TempBuffer &) = delete;
  ~TempBuffer() { SafeMemFree(_data); }

  char *Data() { return _data; }
  const char *Data() const { return _data; }
  int Size() const { return _size; }
};
