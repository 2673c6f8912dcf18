/*
 * Starts child programs, waits for them, opens files through the shell and runs detached threads.
 * Both ways of starting a program go through Spawn, which hands over the standard handles and
 * returns a process handle that the caller owns. That handle is given up once, either by waiting
 * for the exit code or by releasing it.
 */
#include "support/platform/Processes.hpp"

#include <windows.h>
#include <shellapi.h>

#include <new>
#include <string>

namespace Platform
{

namespace
{
HANDLE Win(FileHandle h) { return LongToHandle(h); }
FileHandle Handle(HANDLE h) { return FileHandle(HandleToLong(h)); }
} // namespace

bool CreatePipePair(FileHandle &readEnd, FileHandle &writeEnd)
{
  // Both ends read as invalid if the pipe can't be made.
  readEnd = writeEnd = InvalidFileHandle;
  HANDLE r = nullptr, w = nullptr;
  // Without security attributes neither end is inheritable; Spawn makes the inheritable copies a
  // child needs.
  if (!CreatePipe(&r, &w, nullptr, 0)) return false;
  readEnd = Handle(r);
  writeEnd = Handle(w);
  return true;
}

namespace
{

// Starts the program of a command line, its program path in quotes. The child gets
// inheritable copies of exactly its three standard handles, listed explicitly, so that
// it inherits nothing else the program holds (another child's pipe ends included).
// flags: the creation flags (CREATE_NO_WINDOW for a pipe's child, 0 for a child that
// shares the console).
ProcessHandle Spawn(const char *commandLine, HANDLE childInput, HANDLE childOutput, DWORD flags)
{
  if (!commandLine) return nullptr;
  HANDLE process = GetCurrentProcess();
  HANDLE handles[3] = {};
  HANDLE *slots[3] = {};
  int count = 0;
  HANDLE source[3] = {childInput, childOutput, GetStdHandle(STD_ERROR_HANDLE)};
  STARTUPINFOEXA info;
  ZeroMemory(&info, sizeof(info));
  info.StartupInfo.cb = sizeof(info);
  info.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  slots[0] = &info.StartupInfo.hStdInput;
  slots[1] = &info.StartupInfo.hStdOutput;
  slots[2] = &info.StartupInfo.hStdError;
  for (int i = 0; i < 3; i++)
  {
    // A program without a console may have no such handle; its slot stays null.
    if (!source[i] || source[i] == INVALID_HANDLE_VALUE) continue;
    HANDLE copy = nullptr;
    if (DuplicateHandle(process, source[i], process, &copy, 0, TRUE, DUPLICATE_SAME_ACCESS))
    {
      handles[count++] = copy;
      *slots[i] = copy;
    }
    else if ((flags & CREATE_NO_WINDOW) && i < 2)
    {
      // A pipe's child can't work when its input or output fails to copy, so the copies made so
      // far are closed. A failed error handle (i = 2) is tolerated.
      for (int k = 0; k < count; k++) CloseHandle(handles[k]);
      return nullptr;
    }
  }

  SIZE_T listSize = 0;
  // This first call is expected to fail: it just reports the bytes that a list of one attribute
  // needs.
  InitializeProcThreadAttributeList(nullptr, 1, 0, &listSize);
  char *listMemory = new (std::nothrow) char[listSize];
  LPPROC_THREAD_ATTRIBUTE_LIST list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(listMemory);
  // The list refers to the handles array instead of copying it, so the array has to outlive
  // CreateProcessA.
  bool haveList = listMemory && count > 0 && InitializeProcThreadAttributeList(list, 1, 0, &listSize) &&
                  UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles,
                                            sizeof(HANDLE) * count, nullptr, nullptr);
  if (haveList) info.lpAttributeList = list;

  std::string line = QuoteProgram(commandLine);
  PROCESS_INFORMATION started;
  ZeroMemory(&started, sizeof(started));
  // The command line parameter is a writable buffer, hence the local string's own data.
  BOOL ok = CreateProcessA(nullptr, line.data(), nullptr, nullptr, count > 0 ? TRUE : FALSE,
                           flags | (haveList ? EXTENDED_STARTUPINFO_PRESENT : 0), nullptr, nullptr,
                           &info.StartupInfo, &started);
  if (haveList) DeleteProcThreadAttributeList(list);
  delete[] listMemory;
  // The child holds its own copies by now. One left open here would keep a pipe's reader from
  // seeing the end of the data.
  for (int k = 0; k < count; k++) CloseHandle(handles[k]);
  if (!ok) return nullptr;
  CloseHandle(started.hThread);
  return started.hProcess;
}

} // namespace

ProcessHandle StartChildProcess(const char *commandLine, FileHandle childInput, FileHandle childOutput)
{
  return Spawn(commandLine, Win(childInput), Win(childOutput), CREATE_NO_WINDOW);
}

ProcessHandle StartProgram(const char *commandLine)
{
  return Spawn(commandLine, GetStdHandle(STD_INPUT_HANDLE), GetStdHandle(STD_OUTPUT_HANDLE), 0);
}

// Closes the process handle whether or not the code could be read, so the handle must not be used
// afterwards. A null process leaves the code untouched.
bool WaitChildExitCode(ProcessHandle process, uint32_t &code)
{
  if (!process) return false;
  WaitForSingleObject(process, INFINITE);
  DWORD exitCode = 0;
  bool ok = GetExitCodeProcess(process, &exitCode) != 0;
  CloseHandle(process);
  code = exitCode;
  return ok;
}

// An exit code of 0xFFFFFFFF also comes back as -1; WaitChildExitCode tells the two apart.
int WaitChildProcess(ProcessHandle process)
{
  uint32_t code = 0;
  return WaitChildExitCode(process, code) ? int(code) : -1;
}

void ReleaseChildProcess(ProcessHandle process)
{
  if (process) CloseHandle(process);
}

bool OpenWithShell(const char *file, const char *verb)
{
  HINSTANCE result = ShellExecuteA(nullptr, verb, file, nullptr, nullptr, SW_SHOWNORMAL);
  // ShellExecuteA returns a number above 32 on success and an error code otherwise, not a real
  // instance handle.
  return reinterpret_cast<INT_PTR>(result) > 32;
}

namespace
{
struct ThreadStart
{
  void (*function)(void *);
  void *argument;
};

DWORD WINAPI RunThread(void *start)
{
  // Copied and freed before the call, so the block is released even if the function ends the
  // thread itself.
  ThreadStart copy = *static_cast<ThreadStart *>(start);
  delete static_cast<ThreadStart *>(start);
  copy.function(copy.argument);
  return 0;
}
} // namespace

bool StartDetachedThread(void (*function)(void *), void *argument)
{
  ThreadStart *start = new ThreadStart{function, argument};
  HANDLE thread = CreateThread(nullptr, 0, RunThread, start, 0, nullptr);
  if (!thread)
  {
    // RunThread frees the block, so it is deleted here only when no thread exists to do so.
    delete start;
    return false;
  }
  // Closing the handle doesn't stop the thread; it just gives up the means to wait for it.
  CloseHandle(thread);
  return true;
}

// Windows raises no signal for a broken pipe; the write fails with an error instead.
void IgnoreBrokenPipeSignal() {}

} // namespace Platform
