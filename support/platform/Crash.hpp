#pragma once
// The top-level crash handler of a program and the crash dump it writes.
//
// Windows: the handler is the process's unhandled-exception filter, and the dump is a
// full-memory minidump written by MiniDumpWriteDump of "DbgHelp.dll". POSIX: the handler
// runs on the fatal signals (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT) on a stack of its
// own, and the dump is a text report: the signal, the faulting address and a backtrace.

#include <cstdint>

namespace Platform
{

/// What the system tells about the crash (EXCEPTION_POINTERS on Windows; the signal and
/// its details on POSIX). Only the layer reads it.
struct CrashInfo;

/// The handler's answer that lets the system's default handling end the process.
constexpr long CrashContinueSearch = 0;
typedef long (*CrashHandler)(CrashInfo *info);

/// Installs the program's crash handler (null: none) and returns the one installed
/// before. The handler runs on the thread that crashed.
CrashHandler SetCrashHandler(CrashHandler handler);

/// Binds the dump writer (Windows: MiniDumpWriteDump of "DbgHelp.dll", from the program's
/// folder or the system folders); null when it is missing. The library stays loaded.
void *BindCrashDumpWriter();

/// Creates the dump file (no sharing, replacing an older one) and, when a writer is
/// given, writes the dump of the crash into it. False when nothing was written.
bool WriteCrashDump(const char *path, CrashInfo *info, void *writer);

/// Ends the process at once with the exit code, running no clean-up.
[[noreturn]] void EndProcessNow(int code);

/// Waits for one key from the console and echoes it (POSIX: one character from the
/// terminal; nothing happens without one).
void WaitForConsoleKey();

} // namespace Platform
