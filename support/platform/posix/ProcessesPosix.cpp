/*
 * Starts child programs and waits for them, and supplies the pipes, detached threads and signal
 * setting that go with it. Each launch goes through Spawn, whose ProcessHandle is simply the
 * child's process id cast to a pointer, so there is nothing to free. The child still has to be
 * reaped once: by a wait for its exit code, or by ReleaseChildProcess, which waits on a detached
 * thread. After either, the handle must not be used again, as the system may reuse the id.
 */
#include "support/platform/Processes.hpp"
#include "support/platform/posix/PosixFiles.hpp"

#include <cerrno>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace Platform
{

using Posix::Fd;
using Posix::Handle;

bool CreatePipePair(FileHandle &readEnd, FileHandle &writeEnd)
{
  readEnd = writeEnd = InvalidFileHandle;
  int fds[2];
  // Close-on-exec is set as the pipe is made, so a child started by another thread at that moment
  // cannot inherit an end and hold the pipe open.
  if (pipe2(fds, O_CLOEXEC) != 0) return Posix::FailWithErrno();
  readEnd = Handle(fds[0]);
  writeEnd = Handle(fds[1]);
  return true;
}

namespace
{

// Starts a program with its words (the first names the program); with childInput and
// childOutput valid, they become the child's standard input and output. Every descriptor
// of the program is close-on-exec, so the child gets no other.
ProcessHandle Spawn(std::vector<std::string> words, FileHandle childInput, FileHandle childOutput)
{
  IgnoreBrokenPipeSignal();
  if (words.empty()) return nullptr;
  std::string program;
  if (!Posix::NativePath(words[0].c_str(), program)) return nullptr;
  words[0] = program;
  std::vector<char *> argv;
  // These pointers lead into the strings of words, which must not change until the program has
  // been started.
  for (std::string &word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return nullptr;
  // The copy made by dup2 does not carry close-on-exec, so it outlives the exec while the original
  // closes.
  if (IsValidFileHandle(childInput)) posix_spawn_file_actions_adddup2(&actions, Fd(childInput), 0);
  if (IsValidFileHandle(childOutput)) posix_spawn_file_actions_adddup2(&actions, Fd(childOutput), 1);
  // The program ignores SIGPIPE; the child starts with the default again.
  posix_spawnattr_t attributes;
  if (posix_spawnattr_init(&attributes) != 0)
  {
    posix_spawn_file_actions_destroy(&actions);
    return nullptr;
  }
  sigset_t defaults;
  // An ignored signal stays ignored across exec, so SIGPIPE is named in this set, which takes
  // effect through the SETSIGDEF flag.
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  // A bare name such as "tool" is searched for in PATH; one with a slash, such as "./tool", is
  // started as it stands. The error is the return value, not errno.
  int error = program.find('/') == std::string::npos
                ? posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ)
                : posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0 || pid <= 0) return nullptr;
  return reinterpret_cast<ProcessHandle>(intptr_t(pid));
}

// The thread body behind ReleaseChildProcess: it drops the exit code and waits only so that the
// child does not stay a zombie.
void ReapChild(void *process)
{
  uint32_t code;
  WaitChildExitCode(process, code);
}

} // namespace

ProcessHandle StartChildProcess(const char *commandLine, FileHandle childInput, FileHandle childOutput)
{
  return Spawn(SplitCommandLine(commandLine), childInput, childOutput);
}

ProcessHandle StartProgram(const char *commandLine)
{
  return Spawn(SplitCommandLine(commandLine), InvalidFileHandle, InvalidFileHandle);
}

bool WaitChildExitCode(ProcessHandle process, uint32_t &code)
{
  if (!process) return false;
  pid_t pid = pid_t(reinterpret_cast<intptr_t>(process));
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return false;
  // Exit status 3 gives 3; an end by signal 9 gives 128 + 9 = 137.
  code = WIFEXITED(status) ? uint32_t(WEXITSTATUS(status)) : WIFSIGNALED(status) ? 128u + uint32_t(WTERMSIG(status)) : 0u;
  return true;
}

int WaitChildProcess(ProcessHandle process)
{
  uint32_t code = 0;
  return WaitChildExitCode(process, code) ? int(code) : -1;
}

void ReleaseChildProcess(ProcessHandle process)
{
  if (process) StartDetachedThread(ReapChild, process);
}

bool OpenWithShell(const char *file, const char *verb)
{
  if (!file || !*file || (verb && *verb && strcmp(verb, "open") != 0)) return false;
  // The file is one argument, never an option.
  std::string argument;
  if (!Posix::NativePath(file, argument)) return false;
  // A file "-x" becomes "./-x".
  if (argument[0] == '-') argument = "./" + argument;
  ProcessHandle handler = Spawn({"xdg-open", argument}, InvalidFileHandle, InvalidFileHandle);
  if (!handler) return false;
  // Nobody waits for the handler, so true means that it was started, not that the file was shown.
  ReleaseChildProcess(handler);
  return true;
}

namespace
{
struct ThreadStart
{
  void (*function)(void *);
  void *argument;
};

void *RunThread(void *start)
{
  // Copied and freed before the call, so that nothing leaks if the function ends the thread
  // itself.
  ThreadStart copy = *static_cast<ThreadStart *>(start);
  delete static_cast<ThreadStart *>(start);
  copy.function(copy.argument);
  return nullptr;
}
} // namespace

bool StartDetachedThread(void (*function)(void *), void *argument)
{
  ThreadStart *start = new ThreadStart{function, argument};
  pthread_t thread;
  // The new thread owns start only when it was created; otherwise it is deleted here.
  if (pthread_create(&thread, nullptr, RunThread, start) != 0)
  {
    delete start;
    return false;
  }
  pthread_detach(thread);
  return true;
}

void IgnoreBrokenPipeSignal()
{
  // The static's initializer runs once, even with several threads calling, so later calls do not
  // override a handler set in between.
  static const bool ignored = [] {
    signal(SIGPIPE, SIG_IGN);
    return true;
  }();
  (void)ignored;
}

} // namespace Platform
