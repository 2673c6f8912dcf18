#pragma once
// The CPU time of the calling thread, for tests that bound the work of a call. A machine
// busy with other builds and tests stretches wall time many times over (a step of 0.5 s
// took 12 s at a load of 35), but hardly the time the thread itself computes: a bound on
// that catches work that grows out of hand without failing on a crowded machine.

#ifdef _WIN32
#include <windows.h>
#else
#include <time.h>
#endif

#include <cstdint>

inline double ThreadCpuSeconds()
{
#ifdef _WIN32
  FILETIME created, exited, kernel, user;
  if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user)) return 0;
  auto ticks = [](FILETIME t) { return (uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
  return double(ticks(kernel) + ticks(user)) / 1e7; // 100 ns ticks
#else
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
#endif
}
