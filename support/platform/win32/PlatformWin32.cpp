/*
 * Small system services: debug text, thread id, performance counter, memory use and user name. The
 * working set needs two steps: LoadWorkingSetQuery finds the system function at run time and keeps
 * it in a file-level pointer, and WorkingSetSize gives 0 until that has succeeded.
 */
#include "support/platform/Platform.hpp"

#include <windows.h>

#include <cstring>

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

int64_t PerfTicks()
{
  LARGE_INTEGER now;
  return QueryPerformanceCounter(&now) ? int64_t(now.QuadPart) : 0;
}

int64_t PerfTicksPerSecond()
{
  LARGE_INTEGER frequency;
  return QueryPerformanceFrequency(&frequency) ? int64_t(frequency.QuadPart) : 0;
}

namespace
{
// The layout GetProcessMemoryInfo fills (40 bytes in the 32-bit build).
struct ProcessMemoryCounters
{
  DWORD cb;
  DWORD pageFaultCount;
  SIZE_T peakWorkingSetSize;
  SIZE_T workingSetSize;
  SIZE_T quotaPeakPagedPoolUsage;
  SIZE_T quotaPagedPoolUsage;
  SIZE_T quotaPeakNonPagedPoolUsage;
  SIZE_T quotaNonPagedPoolUsage;
  SIZE_T pagefileUsage;
  SIZE_T peakPagefileUsage;
};
// One cb and one count of 4 bytes plus eight 4-byte sizes make 40.
static_assert(sizeof(void *) != 4 || sizeof(ProcessMemoryCounters) == 40);

using GetProcessMemoryInfoFunction = BOOL(WINAPI *)(HANDLE, ProcessMemoryCounters *, DWORD);
GetProcessMemoryInfoFunction TheGetProcessMemoryInfo = nullptr;
bool TheWorkingSetQueryLooked = false;
} // namespace

bool LoadWorkingSetQuery()
{
  if (TheWorkingSetQueryLooked) return TheGetProcessMemoryInfo != nullptr;
  // Set before the attempt, so a failure is remembered too and later calls return false without
  // trying again.
  TheWorkingSetQueryLooked = true;
  // Only the system folder's copy: never a "psapi.dll" that lies in the current or the
  // program's folder.
  char path[MAX_PATH + 16];
  UINT len = GetSystemDirectoryA(path, MAX_PATH);
  // On success the length leaves out the terminator; a larger value is the size needed. At most
  // 259 characters plus the 11 bytes of "\psapi.dll" with its terminator fit the 276-byte buffer.
  if (len == 0 || len >= MAX_PATH) return false;
  strcpy(path + len, "\\psapi.dll");
  HMODULE psapi = LoadLibraryA(path);
  if (!psapi) return false;
  TheGetProcessMemoryInfo =
      reinterpret_cast<GetProcessMemoryInfoFunction>(reinterpret_cast<void *>(GetProcAddress(psapi, "GetProcessMemoryInfo")));
  return TheGetProcessMemoryInfo != nullptr;
}

uint64_t WorkingSetSize()
{
  if (!TheGetProcessMemoryInfo) return 0;
  ProcessMemoryCounters counters;
  memset(&counters, 0, sizeof(counters));
  counters.cb = sizeof(counters);
  if (!TheGetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters))) return 0;
  return counters.workingSetSize;
}

void PrepareHeapForLargeWork() {}

void CurrentUserName(char *buf, int size)
{
  if (!buf || size <= 0) return;
  DWORD len = DWORD(size);
  // A name too long for the buffer makes the call fail, which yields an empty string rather than a
  // cut name.
  if (!GetUserNameA(buf, &len)) buf[0] = 0;
  buf[size - 1] = 0;
}

} // namespace Platform
