// Copying a file to a new name without replacing what is there: the copy is written to
// a temporary file beside the target and linked to the target's name only when complete
// and flushed; the link fails when the name exists, so a file that appears meanwhile is
// kept too.

#include "support/platform/Files.hpp"
#include "support/platform/PendingReplace.hpp"
#include "support/platform/posix/PosixFiles.hpp"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform
{

namespace
{

// Writes all bytes of `from` to `to`; false on the first failure.
bool CopyBytes(int from, int to)
{
  char buffer[65536];
  for (;;)
  {
    ssize_t n = read(from, buffer, sizeof(buffer));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    for (ssize_t done = 0; done < n;)
    {
      ssize_t w = write(to, buffer + done, size_t(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return false;
      done += w;
    }
  }
}

} // namespace

bool CopyFileNoReplace(const char *from, const char *to)
{
  std::string source, target;
  if (!Posix::NativePath(from, source) || !Posix::NativePath(to, target)) return false;
  int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return Posix::FailWithErrno();
  struct stat st;
  if (fstat(in, &st) != 0 || S_ISDIR(st.st_mode))
  {
    close(in);
    SetLastFileError(ErrorAccessDenied);
    return false;
  }
  if (access(target.c_str(), F_OK) == 0)
  {
    close(in);
    SetLastFileError(ErrorFileExists);
    return false;
  }
  Posix::SeeWritesPastTheSizeLimit();
  std::string temp = Posix::TempNameBeside(target);
  int out = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (out < 0)
  {
    close(in);
    return Posix::FailWithErrno();
  }
  // The copy keeps the source's mode, the read-only bits included.
  bool copied = CopyBytes(in, out) && fchmod(out, st.st_mode & 07777) == 0;
  int error = errno;
  close(in);
  if (!copied)
  {
    close(out);
    unlink(temp.c_str());
    errno = error;
    return Posix::FailWithErrno();
  }
  if (Posix::PublishTemporary(out, temp, target, false)) return true;
  if (LastFileError() == ErrorAlreadyExists) SetLastFileError(ErrorFileExists);
  return false;
}

} // namespace Platform
