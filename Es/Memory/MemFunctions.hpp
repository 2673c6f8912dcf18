#pragma once
// The replaceable memory service. Every container of the library takes its storage
// through the current MemFunctions object; a program may install its own object by
// storing its address in CurrentMemFunctions (the usual convention of the library's
// services, see support/base/AppFrame.hpp).
//
// The library itself calls only Alloc, Free and ResizeInPlace; the other slots belong
// to the interface for programs that bring their own memory manager.
//
// The default object wraps the run-time heap. When the heap has no memory left it ends
// the program with a clear message (support/base/Fatal.hpp): no caller ever sees a null
// pointer for a non-zero request.

#include <cstddef>

class MemFunctions
{
public:
  constexpr MemFunctions() = default;

  // The table deliberately has no virtual destructor: the objects live for the whole
  // program and are never deleted through this type.

  virtual void *AllocAt(size_t size, const char *file, int line);
  virtual void *Alloc(size_t size);
  virtual void FreeAt(void *mem, const char *file, int line);
  virtual void Free(void *mem);
  virtual void *ReallocAt(void *mem, size_t size, const char *file, int line);
  virtual void *Realloc(void *mem, size_t size);
  /// Changes the size of a block without moving it; non-zero on success. The default
  /// never does, so containers always allocate, copy and free.
  virtual int ResizeInPlace(void *mem, size_t size) { return 0; }
  virtual void *AllocEx(size_t size, int extra);
  virtual void FreeEx(void *mem, int extra);
  virtual int GetPageSize() { return 4096; }
  virtual int QueryA() { return 0; }
  virtual int QueryB() { return 0; }
  /// The default answers what QueryB answers, through the table.
  virtual int QueryC() { return QueryB(); }
  virtual int QueryD() { return 0; }
  virtual int FlagA() { return 1; }
  virtual int FlagB() { return 1; }
  virtual void HookA() {}
  virtual bool FlagC() { return true; }
  virtual bool FlagD() { return false; }
  virtual void HookB() {}
  virtual void HookC() {}
  virtual void HookD() {}

protected:
  ~MemFunctions() = default;
};

/// The current memory object; points at the default object from the start and is never
/// reset by the library.
extern MemFunctions *CurrentMemFunctions;
MemFunctions &DefaultMemFunctions();

/// Storage through the current object that is never null: a null answer to a non-zero
/// request (from an installed object) ends the program with the out-of-memory message.
void *SafeMemAlloc(size_t size);
void SafeMemFree(void *mem);
