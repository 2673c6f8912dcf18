#include "support/platform/Handles.hpp"

#include <windows.h>

namespace Platform
{

namespace
{
HANDLE Win(FileHandle h) { return LongToHandle(h); }
FileHandle Handle(HANDLE h) { return h == INVALID_HANDLE_VALUE ? InvalidFileHandle : FileHandle(HandleToLong(h)); }
} // namespace

FileHandle OpenFileExclusive(const char *path, uint32_t access, FileCreation creation)
{
  DWORD desired = 0;
  if (access & AccessRead) desired |= GENERIC_READ;
  if (access & AccessWrite) desired |= GENERIC_WRITE;
  DWORD disposition = creation == FileCreation::CreateAlways ? CREATE_ALWAYS
                      : creation == FileCreation::OpenAlways ? OPEN_ALWAYS
                                                             : OPEN_EXISTING;
  HANDLE h = CreateFileA(path, desired, 0, nullptr, disposition, 0, nullptr);
  if (!h) return InvalidFileHandle;
  return Handle(h);
}

FileHandle DuplicateFileHandle(FileHandle h)
{
  HANDLE process = GetCurrentProcess();
  HANDLE copy = nullptr;
  if (!DuplicateHandle(process, Win(h), process, &copy, 0, FALSE, DUPLICATE_SAME_ACCESS)) return InvalidFileHandle;
  return Handle(copy);
}

int32_t ReadAtPointer(FileHandle h, void *data, int32_t size)
{
  DWORD got = 0;
  if (!ReadFile(Win(h), data, DWORD(size > 0 ? size : 0), &got, nullptr))
  {
    // The writing end of a pipe is gone: the end of the data.
    if (GetLastError() == ERROR_BROKEN_PIPE) return 0;
    return -1;
  }
  return int32_t(got);
}

int32_t WriteAtPointer(FileHandle h, const void *data, int32_t size)
{
  // At most 32 KB a call: under wine a pipe write reaches the wine server as one request,
  // and one larger than the channel it travels (64 KB) waits half sent, where a signal
  // ends the writing thread. The callers write the rest with further calls.
  constexpr int32_t Piece = 32 * 1024;
  DWORD done = 0;
  if (!WriteFile(Win(h), data, DWORD(size > Piece ? Piece : size > 0 ? size : 0), &done, nullptr)) return -1;
  return int32_t(done);
}

int64_t MoveFilePointer(FileHandle h, int64_t offset, int origin)
{
  static const DWORD method[] = {FILE_BEGIN, FILE_CURRENT, FILE_END};
  if (origin < 0 || origin > 2) return -1;
  LARGE_INTEGER distance, result;
  distance.QuadPart = offset;
  if (!SetFilePointerEx(Win(h), distance, &result, method[origin])) return -1;
  return result.QuadPart;
}

bool FlushFile(FileHandle h)
{
  return FlushFileBuffers(Win(h)) != 0;
}

namespace
{
const DWORD StandardIds[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
}

FileHandle StandardHandle(StandardStream which)
{
  HANDLE h = GetStdHandle(StandardIds[which]);
  return h == INVALID_HANDLE_VALUE ? 0 : FileHandle(HandleToLong(h));
}

void SetStandardHandle(StandardStream which, FileHandle h)
{
  SetStdHandle(StandardIds[which], h ? Win(h) : nullptr);
}

namespace
{
BOOL WINAPI SwallowControlEvent(DWORD)
{
  return TRUE;
}
} // namespace

bool AllocateConsole()
{
  return AllocConsole() != 0;
}

void ReleaseConsole()
{
  FreeConsole();
}

void SwallowConsoleControlEvents(bool install)
{
  SetConsoleCtrlHandler(SwallowControlEvent, install ? TRUE : FALSE);
}

} // namespace Platform
