#include "support/platform/Processes.hpp"
#include "support/platform/posix/PosixFiles.hpp"

#include <cerrno>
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
  if (pipe2(fds, O_CLOEXEC) != 0) return Posix::FailWithErrno();
  readEnd = Handle(fds[0]);
  writeEnd = Handle(fds[1]);
  return true;
}

ProcessHandle StartChildProcess(const char *commandLine, FileHandle childInput, FileHandle childOutput)
{
  IgnoreBrokenPipeSignal();
  std::vector<std::string> words = SplitCommandLine(commandLine);
  if (words.empty()) return nullptr;
  for (char &c : words[0])
    if (c == '\\') c = '/';
  std::vector<char *> argv;
  for (std::string &word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  // Every descriptor of the program is close-on-exec, so the child gets only these.
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return nullptr;
  posix_spawn_file_actions_adddup2(&actions, Fd(childInput), 0);
  posix_spawn_file_actions_adddup2(&actions, Fd(childOutput), 1);
  // The program ignores SIGPIPE; the child starts with the default again.
  posix_spawnattr_t attributes;
  if (posix_spawnattr_init(&attributes) != 0)
  {
    posix_spawn_file_actions_destroy(&actions);
    return nullptr;
  }
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  int error = words[0].find('/') == std::string::npos
                ? posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ)
                : posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0 || pid <= 0) return nullptr;
  return reinterpret_cast<ProcessHandle>(intptr_t(pid));
}

int WaitChildProcess(ProcessHandle process)
{
  if (!process) return -1;
  pid_t pid = pid_t(reinterpret_cast<intptr_t>(process));
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
  static const bool ignored = [] {
    signal(SIGPIPE, SIG_IGN);
    return true;
  }();
  (void)ignored;
}

} // namespace Platform
