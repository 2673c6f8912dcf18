#include "support/platform/Platform.hpp"

#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <sys/syscall.h>

namespace Platform
{

void DebugOutput(const char *text)
{
  if (!text) return;
  // write() is used directly so that the text arrives whole even without stdio buffering.
  size_t len = strlen(text);
  while (len > 0)
  {
    ssize_t done = write(2, text, len);
    if (done <= 0) break;
    text += done;
    len -= size_t(done);
  }
}

uint32_t CurrentThreadId()
{
  // Kernel thread ids are positive; the main thread's equals the process id.
  return uint32_t(syscall(SYS_gettid));
}

} // namespace Platform
