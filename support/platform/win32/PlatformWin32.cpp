#include "support/platform/Platform.hpp"

#include <windows.h>

namespace Platform
{

void DebugOutput(const char *text)
{
  if (text) OutputDebugStringA(text);
}

uint32_t CurrentThreadId()
{
  return uint32_t(GetCurrentThreadId());
}

} // namespace Platform
