/*
 * Default implementation of the memory service on the C heap, plus the SafeMem wrappers that go
 * through whichever object is current.
 */
#include "Es/Memory/MemFunctions.hpp"

#include "support/base/EarlyInit.hpp"
#include "support/base/Fatal.hpp"

#include <cstdlib>

namespace
{

/// The default object; the base class is the default, this only makes it constructible.
class DefaultMem final : public MemFunctions
{
};

// Constant initialisation makes the object usable from constructors of other globals, whatever
// order they run in.
constinit NeverDestroyed<DefaultMem> TheDefaultMem;

void *Checked(void *mem, size_t size)
{
  // The C heap may answer a zero-size request with null, so only a non-zero size counts as out of
  // memory.
  if (!mem && size > 0) FatalOutOfMemory(size);
  return mem;
}

} // namespace

constinit MemFunctions *CurrentMemFunctions = &TheDefaultMem.value;

MemFunctions &DefaultMemFunctions()
{
  return TheDefaultMem.value;
}

void *MemFunctions::AllocAt(size_t size, const char *, int)
{
  return Checked(malloc(size), size);
}

void *MemFunctions::Alloc(size_t size)
{
  return Checked(malloc(size), size);
}

void MemFunctions::FreeAt(void *mem, const char *, int)
{
  free(mem);
}

void MemFunctions::Free(void *mem)
{
  free(mem);
}

void *MemFunctions::ReallocAt(void *mem, size_t size, const char *, int)
{
  return Checked(realloc(mem, size), size);
}

void *MemFunctions::Realloc(void *mem, size_t size)
{
  return Checked(realloc(mem, size), size);
}

void *MemFunctions::AllocEx(size_t size, int)
{
  return Checked(malloc(size), size);
}

void MemFunctions::FreeEx(void *mem, int)
{
  free(mem);
}

void *SafeMemAlloc(size_t size)
{
  // Zero-size requests never reach the current object; the null returned here is accepted by
  // SafeMemFree, which skips it.
  if (size == 0) return nullptr;
  return Checked(CurrentMemFunctions->Alloc(size), size);
}

void SafeMemFree(void *mem)
{
  if (mem) CurrentMemFunctions->Free(mem);
}
