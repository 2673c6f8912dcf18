#include "common/PeerProcess.hpp"

#ifdef _WIN32

namespace
{

/// The test program's job: never inherited, never closed before the program ends, so
/// the system closes it as the program ends, and its peers end with it.
HANDLE TheJob()
{
  static HANDLE job = [] {
    HANDLE made = CreateJobObjectW(nullptr, nullptr);
    if (!made) return HANDLE(nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(made, JobObjectExtendedLimitInformation, &limits, sizeof(limits)))
    {
      CloseHandle(made);
      return HANDLE(nullptr);
    }
    return made;
  }();
  return job;
}

} // namespace

bool StartPeer(const std::wstring &commandLine, const std::wstring &folder, HANDLE output,
               PROCESS_INFORMATION &started)
{
  started = {};
  HANDLE job = TheJob();
  if (!job) return false;
  // Under wine the first program that needs the desktop starts the process that keeps
  // it, which then serves every program of the prefix: the test starts it itself, so that
  // it belongs to no peer's job and does not end with this test.
  GetDesktopWindow();

  HANDLE self = GetCurrentProcess();
  SECURITY_ATTRIBUTES inheritable = {sizeof(inheritable), nullptr, TRUE};
  HANDLE none = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                            OPEN_EXISTING, 0, nullptr);
  if (none == INVALID_HANDLE_VALUE) return false;
  HANDLE out = none;
  if (output && output != INVALID_HANDLE_VALUE &&
      !DuplicateHandle(self, output, self, &out, 0, TRUE, DUPLICATE_SAME_ACCESS))
  {
    DWORD error = GetLastError();
    CloseHandle(none);
    SetLastError(error);
    return false;
  }
  HANDLE handles[2] = {none, out};
  DWORD count = out == none ? 1 : 2;

  SIZE_T listSize = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &listSize);
  std::vector<char> listMemory(listSize);
  auto list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(listMemory.data());
  bool haveList = InitializeProcThreadAttributeList(list, 1, 0, &listSize) &&
                  UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles,
                                            sizeof(HANDLE) * count, nullptr, nullptr);
  BOOL ok = FALSE;
  DWORD error = ERROR_INVALID_PARAMETER;
  if (haveList)
  {
    STARTUPINFOEXW info = {};
    info.StartupInfo.cb = sizeof(info);
    info.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    info.StartupInfo.hStdInput = none;
    info.StartupInfo.hStdOutput = out;
    info.StartupInfo.hStdError = none;
    info.lpAttributeList = list;
    std::wstring line = commandLine; // CreateProcessW may write into it
    ok = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED | EXTENDED_STARTUPINFO_PRESENT,
                        nullptr, folder.empty() ? nullptr : folder.c_str(), &info.StartupInfo, &started);
    error = GetLastError();
    DeleteProcThreadAttributeList(list);
  }
  for (DWORD i = 0; i < count; i++) CloseHandle(handles[i]);
  if (ok && !AssignProcessToJobObject(job, started.hProcess))
  {
    error = GetLastError();
    TerminateProcess(started.hProcess, 1);
    WaitForSingleObject(started.hProcess, INFINITE);
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    started = {};
    ok = FALSE;
  }
  if (!ok)
  {
    SetLastError(error);
    return false;
  }
  ResumeThread(started.hThread);
  return true;
}

bool StartPeer(const std::string &commandLine, const std::string &folder, HANDLE output,
               PROCESS_INFORMATION &started)
{
  auto wide = [](const std::string &text) {
    int n = MultiByteToWideChar(CP_ACP, 0, text.c_str(), int(text.size()), nullptr, 0);
    std::wstring result(size_t(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.c_str(), int(text.size()), result.data(), n);
    return result;
  };
  return StartPeer(wide(commandLine), wide(folder), output, started);
}

#else

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

pid_t StartPeer(const std::vector<std::string> &words, int output)
{
  if (words.empty())
  {
    errno = EINVAL;
    return -1;
  }
  std::vector<std::string> copies = words;
  std::vector<char *> argv;
  for (std::string &word : copies) argv.push_back(word.data());
  argv.push_back(nullptr);
  int none = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (none < 0) return -1;
  // The child tells through this pipe why its exec failed; a successful exec closes it.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0)
  {
    int error = errno;
    close(none);
    errno = error;
    return -1;
  }
  long maxFd = sysconf(_SC_OPEN_MAX);
  pid_t parent = getpid();
  pid_t pid = fork();
  if (pid == 0)
  {
    // Only calls that are safe after a fork from here on.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127); // the test ended before the request was made
    struct sigaction plain = {};
    plain.sa_handler = SIG_DFL;
    sigaction(SIGPIPE, &plain, nullptr); // the test may ignore it
    int out = output >= 0 ? output : none;
    if (dup2(none, 0) < 0 || dup2(out, 1) < 0 || dup2(none, 2) < 0) _exit(127);
    // No descriptor above the standard ones passes the exec (the loop where the system
    // lacks close_range's flag).
    if (close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0)
      for (int fd = 3; fd < maxFd; fd++) fcntl(fd, F_SETFD, FD_CLOEXEC);
    execv(argv[0], argv.data());
    int error = errno;
    ssize_t written = write(report[1], &error, sizeof(error));
    (void)written;
    _exit(127);
  }
  int forkError = errno;
  close(report[1]);
  close(none);
  if (pid < 0)
  {
    close(report[0]);
    errno = forkError;
    return -1;
  }
  int error = 0;
  ssize_t n;
  while ((n = read(report[0], &error, sizeof(error))) < 0 && errno == EINTR)
  {
  }
  close(report[0]);
  if (n == sizeof(error))
  {
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR)
    {
    }
    errno = error;
    return -1;
  }
  return pid;
}

#endif
