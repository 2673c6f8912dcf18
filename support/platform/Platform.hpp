#pragma once
// The platform layer: the few operating-system services the libraries use, with one
// implementation for Win32 and one for POSIX behind the same declarations.
//
// Contracts that hold on both sides:
// - thread ids are never 0;
// - the debugger output is OutputDebugStringA on Windows and standard error on POSIX.

#include <atomic>
#include <cstdint>

namespace Platform
{

/// Writes a zero-terminated text to the debugger output as one record. On Windows that
/// is the debugger's record, unchanged. On POSIX it is the error output, a stream: a
/// text that does not end with a line end gets one, so that a record (a message cut at
/// its buffer's size, say) never runs into what follows; an empty text writes nothing.
void DebugOutput(const char *text);

/// The id of the calling thread; never 0.
uint32_t CurrentThreadId();

/// The high-resolution tick counter (QueryPerformanceCounter; POSIX: the monotonic
/// clock in nanoseconds), and its ticks per second, 0 when there is no such counter.
int64_t PerfTicks();
int64_t PerfTicksPerSecond();

/// Looks the working-set query up once (Win32: GetProcessMemoryInfo of "psapi.dll",
/// loaded by name from the system folder only); returns whether it is there.
bool LoadWorkingSetQuery();
/// The working-set (resident) size of this process in bytes; 0 when the query is
/// missing, was not loaded, or fails.
uint64_t WorkingSetSize();

/// Readies the heap for the work arrays of large models; called once, early, by programs
/// that load them. With glibc on Linux, a first stretch of the heap, 512 MB, is made at
/// once and asked for huge pages, which the system gives where it does so on request
/// (one fault for 2 MB), and what is freed stays with the process up to about that
/// much, so that the next arrays reuse pages already there: a page that comes fresh
/// from the system costs a fault, and a model of 80,000 faces faults in some 80 MB
/// between its load and its hull. Past the stretch the heap grows as by default. Left
/// as it is wherever something bounds the process's memory (a limit on the address
/// space or the data of any size, a memory limit of its control group, strict
/// accounting of committed memory), since what is kept could then make an allocation
/// fail that the default heap would give; and under another allocator (sanitizers,
/// valgrind), in a 32-bit process and on Windows.
void PrepareHeapForLargeWork();

/// The name of the logged-on user, cut to size - 1 characters; "" when unknown.
void CurrentUserName(char *buf, int size);

/// Interlocked operations over plain 32-bit fields, so that object layouts stay plain
/// integers while the counts change atomically. Each returns the new value.
inline int32_t InterlockedIncrement(int32_t &value)
{
  return std::atomic_ref<int32_t>(value).fetch_add(1) + 1;
}
inline int32_t InterlockedDecrement(int32_t &value)
{
  return std::atomic_ref<int32_t>(value).fetch_sub(1) - 1;
}
inline int32_t InterlockedAdd(int32_t &value, int32_t add)
{
  return std::atomic_ref<int32_t>(value).fetch_add(add) + add;
}
inline int32_t InterlockedExchange(int32_t &value, int32_t newValue)
{
  return std::atomic_ref<int32_t>(value).exchange(newValue);
}
/// Stores newValue when the field holds comparand; returns the value held before.
inline int32_t InterlockedCompareExchange(int32_t &value, int32_t newValue, int32_t comparand)
{
  std::atomic_ref<int32_t>(value).compare_exchange_strong(comparand, newValue);
  return comparand;
}

} // namespace Platform
