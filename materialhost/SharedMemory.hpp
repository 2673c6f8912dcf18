#pragma once
// The mappings behind shared-memory packages: paging-file mappings on Windows; in tests a
// checked stand-in whose views are exactly as large as their mappings.

#include <cstdint>

class ISharedMemory
{
public:
  virtual ~ISharedMemory() {}
  /// A new unnamed read/write mapping of size bytes; 0 on failure.
  virtual intptr_t Create(uint32_t size) = 0;
  /// A view of the whole mapping; null on failure. viewSize gets the bytes that may be
  /// read through it.
  virtual void *Map(intptr_t mapping, bool writable, uint32_t &viewSize) = 0;
  virtual void Unmap(void *view) = 0;
  virtual void Close(intptr_t mapping) = 0;
};
