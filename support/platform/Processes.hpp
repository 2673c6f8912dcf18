#pragma once
// Pipes, child processes and the threads that wait for them.
//
// Children are started without a shell: the command line is split into the program and
// its arguments by the Windows rules (SplitCommandLine) on both sides. A child inherits
// only the standard handles it is given and the program's standard error, never another
// handle of the program (so one child cannot hold another child's pipe open).

#include "support/platform/Files.hpp"

#include <string>
#include <vector>

namespace Platform
{

/// An anonymous pipe: bytes written to writeEnd are read from readEnd. Neither end is
/// inherited by children unless passed to StartChildProcess. False when the system cannot
/// make one (both ends are then InvalidFileHandle).
bool CreatePipePair(FileHandle &readEnd, FileHandle &writeEnd);

using ProcessHandle = void *;

/// Starts a program from a command line. The child's standard input and output are the
/// given handles (which stay open here), its standard error the program's. Null when the
/// program cannot be started.
ProcessHandle StartChildProcess(const char *commandLine, FileHandle childInput, FileHandle childOutput);
/// Waits without limit for a child to end and frees its handle; the exit code, or -1.
int WaitChildProcess(ProcessHandle process);

/// Runs function(argument) on a new thread that nobody joins. False when no thread can
/// be started.
bool StartDetachedThread(void (*function)(void *), void *argument);

/// POSIX: writes to a pipe or socket whose reader has gone fail with an error instead of
/// ending the program (SIGPIPE ignored). Nothing on Windows.
void IgnoreBrokenPipeSignal();

/// Splits a command line into its words as Windows programs do: words are separated by
/// blanks and tabs; double quotes group blanks into a word; in every word but the first,
/// 2n backslashes before a double quote stand for n backslashes and the quote opens or
/// closes a quoted part, 2n+1 backslashes before it for n backslashes and a literal
/// quote, and two double quotes inside a quoted part for one literal quote. The first
/// word (the program) ends at the first blank or tab outside quotes and takes no
/// backslash escapes.
std::vector<std::string> SplitCommandLine(const char *commandLine);

} // namespace Platform
