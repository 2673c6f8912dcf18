// A stand-in for the system's DbgHelp.dll, placed beside a copy of KvScript.exe by the
// script cases that crash under wine. The system's writer copies the whole memory of the
// process for a full-memory dump: some 370 MB under wine, written through the wine server
// in tens of seconds alone and minutes on a busy machine. This one writes, in place of
// the dump, one line that says how it was called.
#include <windows.h>

#include <cstdio>

namespace
{
// The parts of MINIDUMP_EXCEPTION_INFORMATION that the line reports (the system's header
// would declare the function as imported).
#pragma pack(push, 4)
struct ExceptionInformation
{
  DWORD ThreadId;
  void *ExceptionPointers;
  BOOL ClientPointers;
};
#pragma pack(pop)
} // namespace

extern "C" __declspec(dllexport) BOOL WINAPI MiniDumpWriteDump(HANDLE process, DWORD processId, HANDLE file,
                                                              int type, const ExceptionInformation *exception,
                                                              const void *userStreams, const void *callback)
{
  char line[256];
  int length = snprintf(line, sizeof(line),
                        "MDMP stand-in: type %d, %s process, exception %s, client pointers %d, user streams %s, "
                        "callback %s\r\n",
                        type,
                        process == GetCurrentProcess() && processId == GetCurrentProcessId() ? "this" : "another",
                        !exception                                        ? "none"
                        : exception->ThreadId != GetCurrentThreadId()     ? "of another thread"
                        : exception->ExceptionPointers                    ? "of this thread"
                                                                          : "without pointers",
                        exception ? int(exception->ClientPointers) : -1, userStreams ? "given" : "none",
                        callback ? "given" : "none");
  DWORD written = 0;
  return length > 0 && WriteFile(file, line, DWORD(length), &written, nullptr) && written == DWORD(length);
}
