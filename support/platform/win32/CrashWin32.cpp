/*
 * Routes unhandled exceptions to a handler of the program and writes memory dumps. SetCrashHandler
 * hooks the system's filter, OnUnhandledException passes the exception on as a CrashInfo, and
 * WriteCrashDump accepts that together with the writer from BindCrashDumpWriter. The writer can be
 * bound ahead of time, so that no library has to be loaded during a crash.
 */
#include "support/platform/Crash.hpp"
#include "support/platform/Files.hpp"

#include <windows.h>

#include <conio.h>
#include <dbghelp.h>

namespace Platform
{

struct CrashInfo
{
  // Has to stay the first member, as OnUnhandledException casts the system's pointer to this
  // struct.
  EXCEPTION_POINTERS pointers;
};

namespace
{

// The function is called through an untyped address, so this signature must match
// MiniDumpWriteDump exactly.
typedef BOOL(WINAPI *MiniDumpWriteDumpFunction)(HANDLE process, DWORD processId, HANDLE file, MINIDUMP_TYPE type,
                                                PMINIDUMP_EXCEPTION_INFORMATION exception,
                                                PMINIDUMP_USER_STREAM_INFORMATION userStreams,
                                                PMINIDUMP_CALLBACK_INFORMATION callback);

CrashHandler TheHandler = nullptr;
LPTOP_LEVEL_EXCEPTION_FILTER ThePreviousFilter = nullptr;
bool TheInstalled = false;

LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS *pointers)
{
  CrashHandler handler = TheHandler;
  // The layout of CrashInfo is that of EXCEPTION_POINTERS.
  return handler ? LONG(handler(reinterpret_cast<CrashInfo *>(pointers))) : EXCEPTION_CONTINUE_SEARCH;
}

} // namespace

CrashHandler SetCrashHandler(CrashHandler handler)
{
  CrashHandler previous = TheHandler;
  TheHandler = handler;
  // The filter is hooked only on the change from no handler to one. Hooking it again for a
  // replacement would store our own filter as the previous one, and a later null could not restore
  // the system's.
  if (handler && !TheInstalled)
  {
    ThePreviousFilter = SetUnhandledExceptionFilter(OnUnhandledException);
    TheInstalled = true;
  }
  else if (!handler && TheInstalled)
  {
    SetUnhandledExceptionFilter(ThePreviousFilter);
    TheInstalled = false;
  }
  return previous;
}

void *BindCrashDumpWriter()
{
  void *library = LoadSharedLibrary("DbgHelp.dll");
  // The library stays loaded, since the address is valid only as long as it is.
  return library ? SharedLibrarySymbol(library, "MiniDumpWriteDump") : nullptr;
}

bool WriteCrashDump(const char *path, CrashInfo *info, void *writer)
{
  if (!path || !*path) return false;
  HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool written = false;
  if (writer)
  {
    MINIDUMP_EXCEPTION_INFORMATION exception;
    exception.ThreadId = GetCurrentThreadId();
    exception.ExceptionPointers = info ? &info->pointers : nullptr;
    // FALSE because the exception pointers lie in this process's own memory.
    exception.ClientPointers = FALSE;
    MiniDumpWriteDumpFunction write = reinterpret_cast<MiniDumpWriteDumpFunction>(writer);
    // Without info the dump is written with no exception record.
    written = write(GetCurrentProcess(), GetCurrentProcessId(), file, MiniDumpWithFullMemory,
                    info ? &exception : nullptr, nullptr, nullptr) != FALSE;
  }
  CloseHandle(file);
  return written;
}

void EndProcessNow(int code)
{
  TerminateProcess(GetCurrentProcess(), UINT(code));
  // Reached only if TerminateProcess fails; that call ends the process without running exit
  // handlers or library detach code.
  ExitProcess(UINT(code));
}

void WaitForConsoleKey() { _getche(); }

} // namespace Platform
