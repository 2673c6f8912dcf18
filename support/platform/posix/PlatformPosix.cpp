#include "support/platform/Platform.hpp"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <pwd.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

namespace Platform
{

void DebugOutput(const char *text)
{
  if (!text || !*text) return;
  // One writev for the text and its line end, so that a record arrives whole even
  // without stdio buffering and another thread's record cannot come between the two.
  size_t len = strlen(text);
  char newline = '\n';
  iovec parts[2] = {{const_cast<char *>(text), len}, {&newline, text[len - 1] == '\n' ? 0u : 1u}};
  int count = 2;
  iovec *next = parts;
  while (count > 0)
  {
    ssize_t done = writev(2, next, count);
    if (done <= 0) break;
    // Past what was written; a short write goes on inside the part where it stopped.
    size_t rest = size_t(done);
    while (count > 0 && rest >= next->iov_len)
    {
      rest -= next->iov_len;
      next++;
      count--;
    }
    if (count > 0)
    {
      next->iov_base = static_cast<char *>(next->iov_base) + rest;
      next->iov_len -= rest;
    }
  }
}

namespace
{
// The calling thread's id, 0 until first asked: locks check their owner on every enter
// and leave, and a system call each time would cost more than the lock itself.
thread_local uint32_t CachedThreadId = 0;
} // namespace

uint32_t CurrentThreadId()
{
  if (CachedThreadId == 0)
  {
    // A forked child's only thread is new to the kernel: it asks again.
    static const int atFork = pthread_atfork(nullptr, nullptr, [] { CachedThreadId = 0; });
    (void)atFork;
    // Kernel thread ids are positive; the main thread's equals the process id.
    CachedThreadId = uint32_t(syscall(SYS_gettid));
  }
  return CachedThreadId;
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
