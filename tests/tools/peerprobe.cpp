// peerprobe: a test program that starts a peer the way the tests start theirs
// (common/PeerProcess.hpp) and then ends badly, and that peer (tests/peers/run.sh).
//
//   peerprobe test MODE TOKEN
//     makes a handle of its own that a child could inherit (Windows: the read end of a
//     pipe holding "secret"; POSIX: a copy of its standard output without close-on-exec),
//     starts "peerprobe peer TOKEN HANDLE" with its output into a pipe, prints the peer's
//     first line as "peer: LINE" and ends by MODE, its peer still running:
//       exit   returns from main at once
//       abort  std::abort
//       crash  an access violation (POSIX: a segmentation fault)
//       wait   waits to be killed from outside
//   peerprobe peer TOKEN HANDLE
//     prints "ready", followed by " holds ..." for every handle of the test that it has
//     (Windows: HANDLE, when it reads "secret" from it; POSIX: any descriptor above the
//     standard ones, and a standard error that is not the null device), then waits
//     without end. TOKEN marks its command line, so that the test can find it.

#include "common/PeerProcess.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <dirent.h>
#include <unistd.h>
#endif

namespace
{

int Usage()
{
  fprintf(stderr, "usage: peerprobe test exit|abort|crash|wait TOKEN | peerprobe peer TOKEN HANDLE\n");
  return 2;
}

[[noreturn]] void WaitForever()
{
  for (;;)
  {
#ifdef _WIN32
    Sleep(1000);
#else
    sleep(1);
#endif
  }
}

#ifdef _WIN32

std::string Self()
{
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  return std::string(path, n);
}

/// Ends the program as an unhandled fault does where no debugger is set up (wine would
/// start its own, which shows a window).
LONG WINAPI EndAtOnce(EXCEPTION_POINTERS *)
{
  return EXCEPTION_EXECUTE_HANDLER;
}

int Peer(const char *handle)
{
  std::string line = "ready";
  HANDLE test = reinterpret_cast<HANDLE>(uintptr_t(strtoull(handle, nullptr, 10)));
  char bytes[16] = {};
  DWORD n = 0;
  if (PeekNamedPipe(test, bytes, sizeof(bytes) - 1, &n, nullptr, nullptr) && std::string(bytes, n) == "secret")
    line += " holds handle";
  printf("%s\n", line.c_str());
  fflush(stdout);
  WaitForever();
}

int Test(const char *mode, const char *token)
{
  SECURITY_ATTRIBUTES inheritable = {sizeof(inheritable), nullptr, TRUE};
  HANDLE secretRead, secretWrite;
  DWORD n;
  if (!CreatePipe(&secretRead, &secretWrite, &inheritable, 0) || !WriteFile(secretWrite, "secret", 6, &n, nullptr))
    return 3;
  HANDLE fromPeer, peerOutput;
  if (!CreatePipe(&fromPeer, &peerOutput, nullptr, 0)) return 3;
  std::string command = "\"" + Self() + "\" peer " + token + " " +
                        std::to_string(static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(secretRead)));
  PROCESS_INFORMATION started;
  if (!StartPeer(command, "", peerOutput, started))
  {
    printf("the peer does not start: error %lu\n", GetLastError());
    return 3;
  }
  CloseHandle(peerOutput);
  std::string line;
  char c;
  while (ReadFile(fromPeer, &c, 1, &n, nullptr) && n == 1 && c != '\n')
    if (c != '\r') line += c;
  printf("peer: %s\n", line.c_str());
  fflush(stdout);
  if (!strcmp(mode, "abort")) abort();
  if (!strcmp(mode, "crash"))
  {
    SetUnhandledExceptionFilter(EndAtOnce);
    RaiseException(EXCEPTION_ACCESS_VIOLATION, EXCEPTION_NONCONTINUABLE, 0, nullptr);
  }
  if (!strcmp(mode, "wait")) WaitForever();
  return 0;
}

#else

int Peer(const char *)
{
  std::string line = "ready";
  if (DIR *fds = opendir("/proc/self/fd"))
  {
    int own = dirfd(fds);
    while (dirent *entry = readdir(fds))
    {
      if (entry->d_name[0] == '.') continue;
      int fd = atoi(entry->d_name);
      if (fd > 2 && fd != own) line += " holds fd " + std::to_string(fd);
    }
    closedir(fds);
  }
  char target[256];
  ssize_t length = readlink("/proc/self/fd/2", target, sizeof(target) - 1);
  if (length < 0 || std::string(target, size_t(length)) != "/dev/null") line += " holds error output";
  printf("%s\n", line.c_str());
  fflush(stdout);
  WaitForever();
}

int Test(const char *mode, const char *token)
{
  int copy = dup(1); // without close-on-exec
  int pipeEnds[2];
  if (copy < 0 || pipe(pipeEnds) != 0) return 3;
  char self[4096];
  ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
  if (length < 0) return 3;
  pid_t peer = StartPeer({std::string(self, size_t(length)), "peer", token, std::to_string(copy)}, pipeEnds[1]);
  if (peer < 0)
  {
    printf("the peer does not start: %s\n", strerror(errno));
    return 3;
  }
  close(pipeEnds[1]);
  std::string line;
  char c;
  while (read(pipeEnds[0], &c, 1) == 1 && c != '\n') line += c;
  printf("peer: %s\n", line.c_str());
  fflush(stdout);
  if (!strcmp(mode, "abort")) abort();
  if (!strcmp(mode, "crash")) raise(SIGSEGV);
  if (!strcmp(mode, "wait")) WaitForever();
  return 0;
}

#endif

} // namespace

int main(int argc, char **argv)
{
  if (argc == 4 && !strcmp(argv[1], "peer")) return Peer(argv[3]);
  if (argc == 4 && !strcmp(argv[1], "test") && strstr(" exit abort crash wait ", (" " + std::string(argv[2]) + " ").c_str()))
    return Test(argv[2], argv[3]);
  return Usage();
}
