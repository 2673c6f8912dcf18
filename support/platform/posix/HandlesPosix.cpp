/*
 * Carries file handles on POSIX descriptors: it opens, duplicates, reads, writes, positions and
 * flushes them, and keeps the process's standard streams. Fd and Handle convert between the two
 * forms around the system calls, and a failed call leaves its errno with FailWithErrno before the
 * failure value goes back. Reads and writes work at the descriptor's own position, which
 * MoveFilePointer sets. The standard streams sit in a small table under one mutex, and a stream
 * that was never replaced falls back to descriptor 0, 1 or 2.
 */
#include "support/platform/Files.hpp"
#include "support/platform/Handles.hpp"
#include "support/platform/posix/PosixFiles.hpp"

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform
{

using Posix::Fd;
using Posix::Handle;

FileHandle OpenFileExclusive(const char *path, uint32_t access, FileCreation creation)
{
  std::string native;
  if (!Posix::NativePath(path, native)) return InvalidFileHandle;
  int flags = O_CLOEXEC;
  switch (access & (AccessRead | AccessWrite))
  {
  case AccessRead: flags |= O_RDONLY; break;
  case AccessWrite: flags |= O_WRONLY; break;
  case AccessRead | AccessWrite: flags |= O_RDWR; break;
  default:
#ifdef O_PATH
    // No data access: the file is only held open; reads and writes fail.
    flags |= O_PATH;
#else
    flags |= O_RDONLY;
#endif
    break;
  }
  // With any other creation value no flag is added, so the file must already exist.
  if (creation == FileCreation::CreateAlways) flags |= O_CREAT | O_TRUNC;
  else if (creation == FileCreation::OpenAlways) flags |= O_CREAT;
  int fd = open(native.c_str(), flags, 0666);
  if (fd < 0) return Posix::FailWithErrno(), InvalidFileHandle;
  struct stat st;
  // The check is made on the opened descriptor, so it concerns the very object that was opened,
  // even if the path changes meanwhile. It is needed because a read-only open of a folder
  // succeeds.
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode))
  {
    // A folder does not open as a file, in any mode (as on Windows).
    close(fd);
    SetLastFileError(ErrorAccessDenied);
    return InvalidFileHandle;
  }
  return Handle(fd);
}

FileHandle DuplicateFileHandle(FileHandle h)
{
  // The close-on-exec flag is not inherited by a duplicate and has to be asked for. Both
  // descriptors share one file position.
  int fd = fcntl(Fd(h), F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return Posix::FailWithErrno(), InvalidFileHandle;
  return Handle(fd);
}

int32_t ReadAtPointer(FileHandle h, void *data, int32_t size)
{
  for (;;)
  {
    ssize_t n = read(Fd(h), data, size_t(size > 0 ? size : 0));
    if (n >= 0) return int32_t(n);
    // EINTR means that no byte was transferred, so the same call can be repeated.
    if (errno != EINTR) return Posix::FailWithErrno(), -1;
  }
}

int32_t WriteAtPointer(FileHandle h, const void *data, int32_t size)
{
  for (;;)
  {
    ssize_t n = write(Fd(h), data, size_t(size > 0 ? size : 0));
    if (n >= 0) return int32_t(n);
    if (errno != EINTR) return Posix::FailWithErrno(), -1;
  }
}

int64_t MoveFilePointer(FileHandle h, int64_t offset, int origin)
{
  static const int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  // An origin outside 0 to 2 would read past the table. Offset -10 with origin 2 lands ten bytes
  // before the end.
  if (origin < 0 || origin > 2) return -1;
  off_t result = lseek(Fd(h), off_t(offset), whence[origin]);
  if (result < 0) return Posix::FailWithErrno(), -1;
  return int64_t(result);
}

bool FlushFile(FileHandle h)
{
  if (fsync(Fd(h)) == 0) return true;
  // Pipes, terminals and sockets hold nothing to force out.
  if (errno == EINVAL || errno == EROFS) return true;
  return Posix::FailWithErrno();
}

namespace
{
std::mutex TheStandardLock;
// A separate flag, so that any handle value, 0 included, can be set as a replacement.
bool TheStandardSet[3] = {};
FileHandle TheStandard[3] = {};
} // namespace

FileHandle StandardHandle(StandardStream which)
{
  std::lock_guard<std::mutex> guard(TheStandardLock);
  if (TheStandardSet[which]) return TheStandard[which];
  // F_GETFD only probes whether the descriptor is open: an open descriptor 1 gives handle 2, a
  // closed one gives 0.
  return fcntl(int(which), F_GETFD) == -1 ? 0 : Handle(int(which));
}

void SetStandardHandle(StandardStream which, FileHandle h)
{
  std::lock_guard<std::mutex> guard(TheStandardLock);
  TheStandardSet[which] = true;
  TheStandard[which] = h;
}

bool AllocateConsole() { return false; }
void ReleaseConsole() {}
void SwallowConsoleControlEvents(bool) {}

} // namespace Platform
