/*
 * Reports a fatal signal to an installed handler and writes a text crash report. SetCrashHandler
 * puts OnCrashSignal in place for the listed signals; that function passes a CrashInfo to the
 * handler, which can give it to WriteCrashDump together with the pointer from BindCrashDumpWriter.
 * When the handler returns, the earlier signal actions are put back so that the signal takes its
 * former course.
 */
#include "support/platform/Crash.hpp"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace Platform
{

// Built on the stack of OnCrashSignal, so a pointer to it must not be kept after the handler
// returns.
struct CrashInfo
{
  int signal;
  siginfo_t *details;
};

namespace
{

constexpr int CrashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int CrashSignalCount = int(sizeof(CrashSignals) / sizeof(CrashSignals[0]));

CrashHandler TheHandler = nullptr;
// Parallel to CrashSignals by index; the contents count only while TheInstalled is true.
struct sigaction ThePrevious[CrashSignalCount];
bool TheInstalled = false;
// Room for the handler when the stack itself overflowed.
alignas(16) char TheSignalStack[64 * 1024];

void RestorePrevious()
{
  if (!TheInstalled) return;
  for (int i = 0; i < CrashSignalCount; i++) sigaction(CrashSignals[i], &ThePrevious[i], nullptr);
  TheInstalled = false;
}

void OnCrashSignal(int signal, siginfo_t *details, void *)
{
  CrashInfo info{signal, details};
  CrashHandler handler = TheHandler;
  if (handler) handler(&info);
  // Not handled: the action installed before ours (the default one: the process ends)
  // takes the signal when the faulting instruction runs again or the signal is raised.
  RestorePrevious();
  // A fault raised by an instruction has a positive si_code and comes back by itself when that
  // instruction runs again. A signal sent by a process (si_code 0 or below) or by abort would not,
  // so it is raised again; being blocked while this function runs, it is delivered on return.
  if (signal == SIGABRT || !details || details->si_code <= 0) raise(signal);
}

void WriteText(int fd, const char *text)
{
  size_t length = strlen(text);
  while (length > 0)
  {
    ssize_t done = write(fd, text, length);
    if (done <= 0) return;
    text += done;
    length -= size_t(done);
  }
}

/// Digits without the C library: this runs inside a signal handler.
void WriteNumber(int fd, uint64_t value, unsigned base)
{
  // A 64-bit value needs at most 20 decimal or 16 hexadecimal digits. They are stored lowest first
  // and reversed below: 26 in base 16 gives 'a', '1' and becomes "0x1a". The do loop makes 0 print
  // one digit.
  char digits[24];
  int n = 0;
  do
  {
    digits[n++] = "0123456789abcdef"[value % base];
    value /= base;
  } while (value && n < int(sizeof(digits)));
  char text[26];
  int k = 0;
  if (base == 16)
  {
    text[k++] = '0';
    text[k++] = 'x';
  }
  while (n > 0) text[k++] = digits[--n];
  text[k] = 0;
  WriteText(fd, text);
}

} // namespace

CrashHandler SetCrashHandler(CrashHandler handler)
{
  CrashHandler previous = TheHandler;
  TheHandler = handler;
  // Only the first handler installs the actions. A later one just replaces the pointer, as
  // installing again would store OnCrashSignal itself in ThePrevious.
  if (handler && !TheInstalled)
  {
    stack_t stack{};
    stack.ss_sp = TheSignalStack;
    stack.ss_size = sizeof(TheSignalStack);
    sigaltstack(&stack, nullptr);
    struct sigaction action{};
    action.sa_sigaction = OnCrashSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < CrashSignalCount; i++) sigaction(CrashSignals[i], &action, &ThePrevious[i]);
    TheInstalled = true;
  }
  else if (!handler)
    RestorePrevious();
  return previous;
}

void *BindCrashDumpWriter()
{
  // The first backtrace loads what it needs; do that now, not inside a signal handler.
  void *frames[4];
  backtrace(frames, 4);
  return reinterpret_cast<void *>(&WriteCrashDump);
}

bool WriteCrashDump(const char *path, CrashInfo *info, void *writer)
{
  if (!path || !*path) return false;
  std::string native = path;
  for (char &c : native)
    if (c == '\\') c = '/';
  int fd = open(native.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  // The pointer is only tested for null, not called. Without it or without info the file is still
  // created or emptied, and the result is false.
  if (writer && info)
  {
    WriteText(fd, "Crash report\nSignal: ");
    WriteNumber(fd, uint64_t(info->signal), 10);
    WriteText(fd, " (");
    WriteText(fd, sigabbrev_np(info->signal) ? sigabbrev_np(info->signal) : "?");
    WriteText(fd, ")\nAddress: ");
    WriteNumber(fd, info->details ? uint64_t(reinterpret_cast<uintptr_t>(info->details->si_addr)) : 0, 16);
    WriteText(fd, "\nBacktrace:\n");
    void *frames[64];
    int count = backtrace(frames, 64);
    backtrace_symbols_fd(frames, count, fd);
  }
  close(fd);
  return writer && info;
}

void EndProcessNow(int code) { _exit(code); }

void WaitForConsoleKey()
{
  int fd = open("/dev/tty", O_RDWR | O_CLOEXEC);
  if (fd < 0) return;
  termios saved;
  bool raw = tcgetattr(fd, &saved) == 0;
  if (raw)
  {
    termios once = saved;
    // Without canonical mode a read returns after one byte instead of waiting for Enter.
    once.c_lflag &= tcflag_t(~ICANON);
    once.c_lflag |= ECHO;
    once.c_cc[VMIN] = 1;
    once.c_cc[VTIME] = 0;
    tcsetattr(fd, TCSANOW, &once);
  }
  char key;
  while (read(fd, &key, 1) < 0 && errno == EINTR)
  {
  }
  if (raw) tcsetattr(fd, TCSANOW, &saved);
  close(fd);
}

} // namespace Platform
