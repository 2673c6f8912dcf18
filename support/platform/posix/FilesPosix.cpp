#include "support/platform/Files.hpp"
#include "support/platform/PendingReplace.hpp"
#include "support/platform/posix/PosixFiles.hpp"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Platform
{

namespace
{

thread_local uint32_t TheLastError = 0;

uint32_t Win32Code(int err)
{
  switch (err)
  {
  case ENOENT: return ErrorFileNotFound;
  case ENOTDIR: return ErrorPathNotFound;
  case EMFILE:
  case ENFILE: return ErrorTooManyOpenFiles;
  case EACCES:
  case EPERM:
  case EISDIR: return ErrorAccessDenied;
  case EROFS: return ErrorWriteProtect;
  case EIO: return ErrorReadFault;
  case EBUSY:
  case ETXTBSY: return ErrorSharingViolation;
  case ENOSPC:
  case EFBIG:
  case EDQUOT: return ErrorDiskFull;
  case EEXIST: return ErrorAlreadyExists;
  case EPIPE: return ErrorBrokenPipe;
  case ENOTEMPTY: return ErrorDirNotEmpty;
  case ENAMETOOLONG: return ErrorFilenameTooLong;
  default: return ErrorGenFailure;
  }
}

bool FailErrno()
{
  TheLastError = Win32Code(errno);
  return false;
}

bool HasDrive(const char *path)
{
  return path && isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

/// The system form of a path. A drive "X:" stands for the folder named by the
/// environment variable VEXA_DRIVE_X; a drive that is not mapped is a missing file.
bool Native(const char *path, std::string &out)
{
  if (!path || !*path)
  {
    TheLastError = ErrorFileNotFound;
    return false;
  }
  if (HasDrive(path))
  {
    char name[] = "VEXA_DRIVE_X";
    name[sizeof(name) - 2] = char(toupper(static_cast<unsigned char>(path[0])));
    const char *root = getenv(name);
    if (!root || !*root)
    {
      TheLastError = ErrorFileNotFound;
      return false;
    }
    out = root;
    // "X:name" is read from the drive's root, as there is no current folder per drive.
    const char *rest = path + 2;
    if (*rest != '\\' && *rest != '/') out += '/';
    out += rest;
  }
  else
    out = path;
  for (char &c : out)
    if (c == '\\') c = '/';
  return true;
}

} // namespace

void Posix::SeeWritesPastTheSizeLimit()
{
  static const bool done = [] {
    struct sigaction current;
    if (sigaction(SIGXFSZ, nullptr, &current) == 0 && !(current.sa_flags & SA_SIGINFO) &&
        current.sa_handler == SIG_DFL)
      signal(SIGXFSZ, SIG_IGN);
    return true;
  }();
  (void)done;
}

namespace
{

int Fd(FileHandle h) { return h - 1; }
FileHandle Handle(int fd) { return fd + 1; }

} // namespace

bool Posix::NativePath(const char *path, std::string &out) { return Native(path, out); }
bool Posix::FailWithErrno() { return FailErrno(); }

uint32_t Posix::Attributes(const struct stat &st)
{
  uint32_t attributes = 0;
  if (S_ISDIR(st.st_mode)) attributes |= AttributeDirectory;
  if (!(st.st_mode & S_IWUSR)) attributes |= AttributeReadOnly;
  return attributes ? attributes : AttributeNormal;
}

uint32_t LastFileError() { return TheLastError; }
void SetLastFileError(uint32_t code) { TheLastError = code; }

FileHandle OpenFileRead(const char *path)
{
  std::string native;
  if (!Native(path, native)) return InvalidFileHandle;
  int fd = open(native.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return FailErrno(), InvalidFileHandle;
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode))
  {
    // A folder does not open as a file (as on Windows).
    TheLastError = ErrorAccessDenied;
    close(fd);
    return InvalidFileHandle;
  }
  return Handle(fd);
}

namespace
{

/// Follows a chain of symbolic links from `path` to the name that is not a link (which
/// may not exist yet), so that a replacing write puts its temporary file beside the file
/// a link points to and renames it over that file, and the link stays a link. A relative
/// target is taken from the folder of the link that names it. False (ErrorGenFailure, as
/// the system's own loop check gives) after too many links.
bool FollowLinks(std::string &path)
{
  for (int hop = 0; hop < 40; hop++)
  {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    std::vector<char> target(size_t(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
    ssize_t n = readlink(path.c_str(), target.data(), target.size());
    if (n < 0) return FailErrno();
    if (size_t(n) >= target.size())
    {
      errno = ENAMETOOLONG;
      return FailErrno();
    }
    std::string next(target.data(), size_t(n));
    if (next.empty()) return true;
    if (next[0] != '/')
    {
      size_t slash = path.rfind('/');
      if (slash != std::string::npos) next = path.substr(0, slash + 1) + next;
    }
    path = std::move(next);
  }
  errno = ELOOP;
  return FailErrno();
}

} // namespace

// Files are not locked against writers on POSIX.
FileHandle OpenFileReadSequential(const char *path)
{
  return OpenFileRead(path);
}

namespace
{
/// Whether a status is a regular file; else LastFileError says what it is not.
bool RegularFile(const struct stat &st)
{
  if (S_ISREG(st.st_mode)) return true;
  TheLastError = S_ISDIR(st.st_mode) ? ErrorAccessDenied : ErrorBadFileType;
  return false;
}
} // namespace

FileHandle OpenRegularFileRead(const char *path)
{
  std::string native;
  if (!Native(path, native)) return InvalidFileHandle;
  // What the name is, before anything opens it: a pipe's open waits for a writer, and
  // some devices act on being opened.
  struct stat st;
  if (stat(native.c_str(), &st) != 0) return FailErrno(), InvalidFileHandle;
  if (!RegularFile(st)) return InvalidFileHandle;
  // The name may have been given to something else meanwhile: the open does not wait,
  // and what opened is looked at again.
  int fd = open(native.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return FailErrno(), InvalidFileHandle;
  if (fstat(fd, &st) != 0) FailErrno();
  else if (RegularFile(st))
  {
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return Handle(fd);
  }
  close(fd);
  return InvalidFileHandle;
}

FileHandle OpenFileReplace(const char *path)
{
  Posix::SeeWritesPastTheSizeLimit();
  std::string native;
  if (!Native(path, native) || !FollowLinks(native)) return InvalidFileHandle;
  struct stat st;
  bool exists = stat(native.c_str(), &st) == 0;
  if (exists && (Posix::Attributes(st) & (AttributeDirectory | AttributeReadOnly)))
  {
    TheLastError = ErrorAccessDenied;
    return InvalidFileHandle;
  }
  if (exists && !S_ISREG(st.st_mode))
  {
    // A pipe, a device or a socket is not a file to replace: it is written in place, as
    // cp writes it (opening a pipe waits for its reader; a socket does not open).
    int fd = open(native.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) return FailErrno(), InvalidFileHandle;
    return Handle(fd);
  }
  for (int attempt = 0; attempt < 100; attempt++)
  {
    std::string temp = Posix::TempNameBeside(native);
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
    {
      if (errno == EEXIST) continue;
      return FailErrno(), InvalidFileHandle;
    }
    if (exists) fchmod(fd, st.st_mode & 07777); // the new file keeps the old one's mode
    Replace::Add(Handle(fd), Replace::Pending{temp, native});
    return Handle(fd);
  }
  TheLastError = ErrorAlreadyExists;
  return InvalidFileHandle;
}

std::string Posix::TempNameBeside(const std::string &target)
{
  size_t slash = target.rfind('/');
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
  long entry = pathconf(folder.c_str(), _PC_NAME_MAX);
  Replace::NameLimits limits{entry > 0 ? size_t(entry) : size_t(NAME_MAX), size_t(PATH_MAX - 1)};
  return Replace::TempName(target, (unsigned long)getpid(), limits);
}

bool Posix::PublishTemporary(int fd, const std::string &temp, const std::string &target, bool replace)
{
  int error = 0;
  if (fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && !error) error = errno;
  if (!error && (replace ? rename(temp.c_str(), target.c_str()) : link(temp.c_str(), target.c_str())) != 0)
    error = errno;
  if (error || !replace) unlink(temp.c_str());
  if (error)
  {
    errno = error;
    return FailErrno();
  }
  // The new name is an entry of the folder: flushed with it. A folder that cannot be
  // flushed (a file system without the call) changes nothing of the result, the name
  // being in place already.
  size_t slash = target.rfind('/');
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
  int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd >= 0)
  {
    fsync(folderFd);
    close(folderFd);
  }
  return true;
}

FileHandle OpenFileAppend(const char *path)
{
  Posix::SeeWritesPastTheSizeLimit();
  std::string native;
  if (!Native(path, native)) return InvalidFileHandle;
  struct stat st;
  if (stat(native.c_str(), &st) == 0 && (Posix::Attributes(st) & (AttributeDirectory | AttributeReadOnly)))
  {
    TheLastError = ErrorAccessDenied;
    return InvalidFileHandle;
  }
  int fd = open(native.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return FailErrno(), InvalidFileHandle;
  if (lseek(fd, 0, SEEK_END) < 0)
  {
    FailErrno();
    close(fd);
    return InvalidFileHandle;
  }
  return Handle(fd);
}

bool CloseFile(FileHandle h)
{
  if (!IsValidFileHandle(h))
  {
    TheLastError = ErrorAccessDenied;
    return false;
  }
  Replace::Pending p;
  if (Replace::Take(h, p)) return Posix::PublishTemporary(Fd(h), p.temp, p.target, true);
  if (close(Fd(h)) != 0) return FailErrno();
  return true;
}

void DiscardFile(FileHandle h)
{
  if (!IsValidFileHandle(h)) return;
  Replace::Pending p;
  bool pending = Replace::Take(h, p);
  close(Fd(h));
  if (pending) unlink(p.temp.c_str());
}

int32_t ReadFileAt(FileHandle h, int64_t position, void *data, int32_t size)
{
  if (position < 0 || size < 0)
  {
    TheLastError = ErrorGenFailure;
    return -1;
  }
  int32_t done = 0;
  while (done < size)
  {
    ssize_t n = pread(Fd(h), static_cast<char *>(data) + done, size_t(size - done), off_t(position + done));
    if (n < 0)
    {
      if (errno == EINTR) continue;
      FailErrno();
      return -1;
    }
    if (n == 0) break;
    done += int32_t(n);
  }
  return done;
}

bool WriteFileData(FileHandle h, const void *data, int32_t size)
{
  int32_t done = 0;
  while (done < size)
  {
    ssize_t n = write(Fd(h), static_cast<const char *>(data) + done, size_t(size - done));
    if (n < 0)
    {
      if (errno == EINTR) continue;
      return FailErrno();
    }
    if (n == 0)
    {
      TheLastError = ErrorDiskFull;
      return false;
    }
    done += int32_t(n);
  }
  return true;
}

bool SeekFile(FileHandle h, int64_t position)
{
  if (position < 0)
  {
    TheLastError = ErrorGenFailure;
    return false;
  }
  if (lseek(Fd(h), off_t(position), SEEK_SET) < 0) return FailErrno();
  return true;
}

int64_t FileSize(FileHandle h)
{
  struct stat st;
  if (fstat(Fd(h), &st) != 0) return FailErrno(), -1;
  return int64_t(st.st_size);
}

bool FileWriteTime(FileHandle h, uint64_t &seconds)
{
  struct stat st;
  if (fstat(Fd(h), &st) != 0) return FailErrno();
  seconds = uint64_t(st.st_mtime);
  return true;
}

uint32_t FileAttributes(const char *path)
{
  std::string native;
  if (!Native(path, native)) return InvalidAttributes;
  struct stat st;
  if (stat(native.c_str(), &st) != 0) return FailErrno(), InvalidAttributes;
  return Posix::Attributes(st);
}

bool SetFileReadOnly(const char *path, bool readOnly)
{
  std::string native;
  if (!Native(path, native)) return false;
  struct stat st;
  if (stat(native.c_str(), &st) != 0) return FailErrno();
  mode_t mode = st.st_mode & 07777;
  mode = readOnly ? (mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH)) : (mode | S_IWUSR);
  if (chmod(native.c_str(), mode) != 0) return FailErrno();
  return true;
}

bool SetFileWriteTime(const char *path, uint64_t seconds)
{
  std::string native;
  if (!Native(path, native)) return false;
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = time_t(seconds);
  times[1].tv_nsec = 0;
  if (utimensat(AT_FDCWD, native.c_str(), times, 0) != 0) return FailErrno();
  return true;
}

bool PathWriteTime(const char *path, uint64_t &fileTime)
{
  std::string native;
  if (!Native(path, native)) return false;
  struct stat st;
  if (stat(native.c_str(), &st) != 0) return FailErrno();
  constexpr uint64_t secondsFrom1601To1970 = 11644473600ull;
  fileTime = (uint64_t(st.st_mtim.tv_sec) + secondsFrom1601To1970) * 10000000ull + uint64_t(st.st_mtim.tv_nsec) / 100;
  return true;
}

bool PathExists(const char *path)
{
  std::string native;
  if (!Native(path, native)) return false;
  if (access(native.c_str(), F_OK) != 0) return FailErrno();
  return true;
}

bool GetFileIdentity(const char *path, FileIdentity &identity)
{
  std::string native;
  if (!Native(path, native)) return false;
  struct stat st;
  if (stat(native.c_str(), &st) != 0) return FailErrno();
  identity.volume = uint64_t(st.st_dev);
  identity.index = uint64_t(st.st_ino);
  return true;
}

bool MakeFolder(const char *path, void *)
{
  std::string native;
  if (!Native(path, native)) return false;
  if (mkdir(native.c_str(), 0777) != 0) return FailErrno();
  return true;
}

bool RemoveFolder(const char *path)
{
  std::string native;
  if (!Native(path, native)) return false;
  if (rmdir(native.c_str()) != 0) return FailErrno();
  return true;
}

bool RemoveFile(const char *path)
{
  std::string native;
  if (!Native(path, native)) return false;
  struct stat st;
  if (lstat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
  {
    TheLastError = ErrorAccessDenied;
    return false;
  }
  if (unlink(native.c_str()) != 0) return FailErrno();
  return true;
}

bool RenameFile(const char *from, const char *to)
{
  std::string a, b;
  if (!Native(from, a) || !Native(to, b)) return false;
  struct stat st;
  if (lstat(b.c_str(), &st) == 0)
  {
    TheLastError = ErrorAlreadyExists;
    return false;
  }
  if (rename(a.c_str(), b.c_str()) != 0) return FailErrno();
  return true;
}

uint32_t FullPathName(const char *path, char *buffer, uint32_t size)
{
  if (!path || !*path)
  {
    TheLastError = ErrorFileNotFound;
    return 0;
  }
  std::string p = path;
  for (char &c : p)
    if (c == '/') c = '\\';
  std::string prefix, rest;
  if (HasDrive(p.c_str()))
  {
    prefix = p.substr(0, 2);
    rest = p.substr(2);
  }
  else if (p.size() >= 2 && p[0] == '\\' && p[1] == '\\')
  {
    size_t end = p.find('\\', 2);
    prefix = p.substr(0, end);
    rest = end == std::string::npos ? std::string() : p.substr(end);
  }
  else if (p[0] == '\\')
    rest = p;
  else
  {
    std::vector<char> cwd(PATH_MAX + 1);
    if (!getcwd(cwd.data(), cwd.size()))
    {
      FailErrno();
      return 0;
    }
    rest = std::string(cwd.data()) + "\\" + p;
    for (char &c : rest)
      if (c == '/') c = '\\';
  }
  // Resolve "." and ".." and drop empty components; a trailing separator stays.
  bool trailing = !rest.empty() && rest.back() == '\\';
  std::vector<std::string> parts;
  size_t i = 0;
  while (i <= rest.size())
  {
    size_t j = rest.find('\\', i);
    if (j == std::string::npos) j = rest.size();
    std::string part = rest.substr(i, j - i);
    if (part == "..")
    {
      if (!parts.empty()) parts.pop_back();
    }
    else if (!part.empty() && part != ".")
      parts.push_back(part);
    i = j + 1;
  }
  std::string result = prefix;
  for (const std::string &part : parts) result += "\\" + part;
  if (parts.empty() || trailing) result += "\\";
  if (result.size() + 1 > size) return uint32_t(result.size() + 1);
  memcpy(buffer, result.c_str(), result.size() + 1);
  return uint32_t(result.size());
}

uint32_t ModuleFileName(const void *module, char *buffer, uint32_t size)
{
  if (module || size == 0)
  {
    TheLastError = ErrorGenFailure;
    return 0;
  }
  std::vector<char> link(PATH_MAX + 1);
  ssize_t n = readlink("/proc/self/exe", link.data(), link.size() - 1);
  if (n <= 0) return FailErrno(), 0;
  // As GetModuleFileNameA: a name that does not fit is cut and the size returned.
  uint32_t len = uint32_t(n) < size ? uint32_t(n) : size - 1;
  for (uint32_t k = 0; k < len; k++) buffer[k] = link[k] == '/' ? '\\' : link[k];
  buffer[len] = 0;
  return uint32_t(n) < size ? len : size;
}

void *LoadSharedLibrary(const char *path)
{
  std::string native;
  if (!Native(path, native)) return nullptr;
  if (native.find('/') == std::string::npos)
  {
    // The program's folder first; dlopen itself then searches the system folders only.
    char program[PATH_MAX + 1];
    if (ModuleFileName(nullptr, program, sizeof(program)) < sizeof(program))
      if (char *folderEnd = strrchr(program, '\\'))
      {
        std::string beside;
        Native((std::string(program, size_t(folderEnd - program + 1)) + native).c_str(), beside);
        if (void *library = dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL)) return library;
      }
  }
  return dlopen(native.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void *SharedLibrarySymbol(void *library, const char *name)
{
  return library && name ? dlsym(library, name) : nullptr;
}

void FreeSharedLibrary(void *library)
{
  if (library) dlclose(library);
}

bool IsLeadByte(unsigned char) { return false; }

} // namespace Platform
