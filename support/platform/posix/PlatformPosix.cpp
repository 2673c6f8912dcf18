#include "support/platform/Platform.hpp"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace Platform
{

namespace
{
void WriteAll(int fd, const char *text, size_t len)
{
  while (len > 0)
  {
    ssize_t done = write(fd, text, len);
    if (done <= 0) break;
    text += done;
    len -= size_t(done);
  }
}
} // namespace

void DebugOutput(const char *text)
{
  if (!text || !*text) return;
  // write() is used directly so that the text arrives whole even without stdio buffering.
  size_t len = strlen(text);
  WriteAll(2, text, len);
  if (text[len - 1] != '\n') WriteAll(2, "\n", 1);
}

uint32_t CurrentThreadId()
{
  // Kernel thread ids are positive; the main thread's equals the process id.
  return uint32_t(syscall(SYS_gettid));
}

int64_t PerfTicks()
{
  timespec now;
  if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) return 0;
  return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

int64_t PerfTicksPerSecond()
{
  timespec res;
  return clock_getres(CLOCK_MONOTONIC, &res) == 0 ? 1000000000 : 0;
}

bool LoadWorkingSetQuery()
{
  return true; // /proc/self/statm is read on each query
}

uint64_t WorkingSetSize()
{
  // "/proc/self/statm": total and resident size in pages, then further counts.
  int fd = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char text[128];
  ssize_t got = read(fd, text, sizeof(text) - 1);
  close(fd);
  if (got <= 0) return 0;
  text[got] = 0;
  const char *p = text;
  while (*p >= '0' && *p <= '9') p++; // total size
  if (*p != ' ') return 0;
  p++;
  uint64_t resident = 0;
  for (; *p >= '0' && *p <= '9'; p++) resident = resident * 10 + uint64_t(*p - '0');
  long page = sysconf(_SC_PAGESIZE);
  return page > 0 ? resident * uint64_t(page) : 0;
}

void CurrentUserName(char *buf, int size)
{
  if (!buf || size <= 0) return;
  buf[0] = 0;
  struct passwd pw, *found = nullptr;
  char scratch[4096];
  if (getpwuid_r(geteuid(), &pw, scratch, sizeof(scratch), &found) == 0 && found && found->pw_name)
  {
    strncpy(buf, found->pw_name, size_t(size) - 1);
    buf[size - 1] = 0;
  }
}

} // namespace Platform
