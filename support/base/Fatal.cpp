#include "support/base/Fatal.hpp"

#include "support/base/NumberText.hpp"
#include "support/platform/Platform.hpp"

#include <cstdio>
#include <cstdlib>

void FatalOutOfMemory(size_t bytes)
{
  char text[128];
  NumText::Format(text, sizeof(text) - 1, "Out of memory (%zu bytes)\n", bytes);
  text[sizeof(text) - 1] = 0;
  Platform::DebugOutput(text);
#if defined(_WIN32)
  fputs(text, stderr);
#endif
  fflush(stderr);
  _Exit(3);
}
