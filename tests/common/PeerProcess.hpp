#pragma once
// Starting a program that a test runs beside it: a stand-in, a peer it talks to, the
// program under test. Such a program ends with the test program, whatever way that ends
// (its own end, a crash, an abort, a kill by ctest's limit), and it holds none of the
// test's handles but the ones given here: a peer left running with the test's output
// would keep ctest waiting for that output to close until the test's limit.
//
// Windows: the peer is started suspended, put into a job of the test program that kills
//   its processes when its last handle closes (JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE; only
//   the test program holds that handle, so the system closes it as the test ends), and
//   resumed. What the peer starts belongs to the job too. It inherits exactly the
//   handles listed for it (PROC_THREAD_ATTRIBUTE_HANDLE_LIST). Under wine every program
//   keeps the Unix standard error of the program that started it, whatever its handles
//   say: the job is what ends that hold there.
// POSIX: the peer is asked to be killed when the thread that started it ends
//   (PR_SET_PDEATHSIG follows the starting thread, not the process: start peers from the
//   test's own thread), and it keeps no descriptor but its three standard ones.
//
// The peer's standard input and error are the null device; its standard output the
// handle given, or the null device.

#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>

/// Starts a command line (the program in quotes where its path holds blanks) in folder
/// ("": the test's). False when it does not start; GetLastError tells why.
bool StartPeer(const std::wstring &commandLine, const std::wstring &folder, HANDLE output,
               PROCESS_INFORMATION &started);
bool StartPeer(const std::string &commandLine, const std::string &folder, HANDLE output,
               PROCESS_INFORMATION &started);
#else
#include <sys/types.h>

/// Starts the program words[0] (a path) with the other words as its arguments; output is
/// a descriptor or -1. The peer's process id, or -1 when it does not start (errno tells
/// why).
pid_t StartPeer(const std::vector<std::string> &words, int output);
#endif
