#pragma once
// Pipes, child processes and the threads that wait for them.
//
// Children are started without a shell: the command line is split into the program and
// its arguments by the Windows rules (SplitCommandLine) on both sides, and on Windows the
// program goes to the system in quotes (QuoteProgram), so a path with blanks names that
// one file and never a shorter one. A child inherits only the standard handles it is
// given and the program's standard error, never another handle of the program (so one
// child cannot hold another child's pipe open). On POSIX the program's path goes through
// the file layer's paths: "\" separates and a drive letter is mapped (Files.hpp); a
// bare name is looked for along the PATH.

#include "support/platform/Files.hpp"

#include <cstdint>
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
/// Starts a program from a command line that shares the program's console and its three
/// standard handles. Null when the program cannot be started.
ProcessHandle StartProgram(const char *commandLine);
/// Waits without limit for a child to end and frees its handle; the exit code, or -1.
int WaitChildProcess(ProcessHandle process);
/// The same, with the exit code as the system gives it: 32 bits on Windows (0xC0000005
/// for an access violation); on POSIX the exit status, or 128 + the signal's number when
/// a signal ended the child, as POSIX shells report it. False when there is no child to
/// wait for.
bool WaitChildExitCode(ProcessHandle process, uint32_t &code);
/// Lets a child run on without waiting for it; its handle is freed (POSIX: a thread
/// reaps it when it ends).
void ReleaseChildProcess(ProcessHandle process);

/// Hands a file or URL to the desktop's handler for it: ShellExecuteA with the verb on
/// Windows (an empty verb: the default one); on POSIX "xdg-open" with the file as its one
/// argument, for the verbs "" and "open" only. True when the handler was started; the
/// handler runs on its own.
bool OpenWithShell(const char *file, const char *verb);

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
/// The command line with its program (the first word of SplitCommandLine, its quotes
/// removed) in double quotes, and the rest of the line as it stands.
std::string QuoteProgram(const char *commandLine);

} // namespace Platform
