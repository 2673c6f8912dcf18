/*
 * Loads string resources from the loader's module, or from the running executable when none is
 * set.
 */
#include "materialhost/StringRes.hpp"

#include <windows.h>

int ModuleStringLoader::Load(int id, char *buffer, int size)
{
  HINSTANCE module = _module ? static_cast<HINSTANCE>(_module) : GetModuleHandleA(nullptr);
  return LoadStringA(module, UINT(id), buffer, size);
}
