#include "support/platform/Processes.hpp"

#include <windows.h>

#include <new>

namespace Platform
{

namespace
{
HANDLE Win(FileHandle h) { return LongToHandle(h); }
FileHandle Handle(HANDLE h) { return FileHandle(HandleToLong(h)); }
} // namespace

bool CreatePipePair(FileHandle &readEnd, FileHandle &writeEnd)
{
  readEnd = writeEnd = InvalidFileHandle;
  HANDLE r = nullptr, w = nullptr;
  if (!CreatePipe(&r, &w, nullptr, 0)) return false;
  readEnd = Handle(r);
  writeEnd = Handle(w);
  return true;
}

ProcessHandle StartChildProcess(const char *commandLine, FileHandle childInput, FileHandle childOutput)
{
  if (!commandLine) return nullptr;
  // The child gets inheritable copies of exactly its three standard handles, listed
  // explicitly, so that it inherits nothing else the program holds (another child's
  // pipe ends included).
  HANDLE process = GetCurrentProcess();
  HANDLE handles[3] = {};
  int count = 0;
  HANDLE source[3] = {Win(childInput), Win(childOutput), GetStdHandle(STD_ERROR_HANDLE)};
  for (int i = 0; i < 3; i++)
  {
    if (!source[i] || source[i] == INVALID_HANDLE_VALUE) continue;
    HANDLE copy = nullptr;
    if (DuplicateHandle(process, source[i], process, &copy, 0, TRUE, DUPLICATE_SAME_ACCESS)) handles[count++] = copy;
    else if (i < 2)
    {
      for (int k = 0; k < count; k++) CloseHandle(handles[k]);
      return nullptr;
    }
  }

  STARTUPINFOEXA info;
  ZeroMemory(&info, sizeof(info));
  info.StartupInfo.cb = sizeof(info);
  info.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  info.StartupInfo.hStdInput = handles[0];
  info.StartupInfo.hStdOutput = handles[1];
  info.StartupInfo.hStdError = count > 2 ? handles[2] : nullptr;

  SIZE_T listSize = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &listSize);
  char *listMemory = new (std::nothrow) char[listSize];
  LPPROC_THREAD_ATTRIBUTE_LIST list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(listMemory);
  bool haveList = listMemory && InitializeProcThreadAttributeList(list, 1, 0, &listSize) &&
                  UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles,
                                            sizeof(HANDLE) * count, nullptr, nullptr);
  if (haveList) info.lpAttributeList = list;

  size_t length = strlen(commandLine);
  char *writable = new char[length + 1];
  memcpy(writable, commandLine, length + 1);
  PROCESS_INFORMATION started;
  ZeroMemory(&started, sizeof(started));
  BOOL ok = CreateProcessA(nullptr, writable, nullptr, nullptr, TRUE,
                           CREATE_NO_WINDOW | (haveList ? EXTENDED_STARTUPINFO_PRESENT : 0), nullptr, nullptr,
                           &info.StartupInfo, &started);
  delete[] writable;
  if (haveList) DeleteProcThreadAttributeList(list);
  delete[] listMemory;
  for (int k = 0; k < count; k++) CloseHandle(handles[k]);
  if (!ok) return nullptr;
  CloseHandle(started.hThread);
  return started.hProcess;
}

int WaitChildProcess(ProcessHandle process)
{
  if (!process) return -1;
  WaitForSingleObject(process, INFINITE);
  DWORD code = 0;
  int result = GetExitCodeProcess(process, &code) ? int(code) : -1;
  CloseHandle(process);
  return result;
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
    delete start;
    return false;
  }
  CloseHandle(thread);
  return true;
}

void IgnoreBrokenPipeSignal() {}

} // namespace Platform
