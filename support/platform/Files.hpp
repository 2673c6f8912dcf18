#pragma once
// The file layer of the platform: files, folders, attributes and times.
//
// Paths are Windows paths ("\" separates; "/" is accepted as well). The POSIX side turns
// "\" into "/" before every system call, and a drive letter "X:" stands for the folder
// named by the environment variable VEXA_DRIVE_X there; a drive that is not mapped
// fails as a missing file would.
//
// Contracts that hold on both sides:
// - handles are 32-bit values, never 0 or -1 when valid; -1 is the failed open;
// - errors are Win32 error codes (LastFileError), the POSIX side maps errno to them;
// - read-only is judged by the attribute or mode bits, never by an access check;
// - a file opened with OpenFileReplace is written to a temporary file beside it, which
//   CloseFile renames over it, so the old content stays whole until the new one is
//   complete, and DiscardFile leaves it untouched. The temporary's data is flushed to the
//   disk before the rename (and, on POSIX, the folder after it), so that after a power
//   cut the name holds the old file or the new one, never an empty one. On POSIX a path
//   that is a symbolic link (or a chain of them) writes the file at the end of the chain:
//   the temporary file lies beside that file and replaces it, and the link stays as it
//   was;
// - a name that is not a file but a pipe, a device or a socket (on Windows a device name:
//   NUL, CON, COM1..., a name in "\\.\") is never renamed over: OpenFileReplace opens it
//   and writes into it in place, as a copy onto it would.

#include <cstdint>

namespace Platform
{

using FileHandle = int32_t;
constexpr FileHandle InvalidFileHandle = -1;
inline bool IsValidFileHandle(FileHandle h) { return h != 0 && h != -1; }

/// Win32 error codes that the layer reports.
enum FileErrorCode : uint32_t
{
  ErrorFileNotFound = 2,
  ErrorPathNotFound = 3,
  ErrorTooManyOpenFiles = 4,
  ErrorAccessDenied = 5,
  ErrorWriteProtect = 19,
  ErrorReadFault = 30,
  ErrorGenFailure = 31,
  ErrorSharingViolation = 32,
  ErrorDiskFull = 39,
  ErrorBrokenPipe = 109, ///< the reading end of a pipe is closed
  ErrorFileExists = 80,
  ErrorDirNotEmpty = 145,
  ErrorAlreadyExists = 183,
  ErrorFilenameTooLong = 206,
  ErrorBadFileType = 222, ///< a pipe, a device or a socket where a file is wanted
};

/// The error of the last failed call of this layer on the calling thread.
uint32_t LastFileError();
void SetLastFileError(uint32_t code);

/// An existing file for reading (shared with other readers). Folders do not open.
FileHandle OpenFileRead(const char *path);
/// The same for one pass from start to end, while others may also write the file.
FileHandle OpenFileReadSequential(const char *path);
/// A regular file for reading (others may read and write it meanwhile), for the texts a
/// program reads in whole (scripts, their includes, lists of names): what is not one does
/// not open, and the open never waits. A folder fails with ErrorAccessDenied; a pipe, a
/// device or a socket (on Windows a device name: NUL, CON, COM1..., a name in "\.")
/// with ErrorBadFileType, without waiting for a pipe's writer or opening a device.
FileHandle OpenRegularFileRead(const char *path);
/// A file for writing from its start: the content replaces the file's when CloseFile
/// succeeds (a pipe or a device of that name is written in place). A read-only file or a
/// folder of that name fails with ErrorAccessDenied.
FileHandle OpenFileReplace(const char *path);
/// A file for writing at its end, created when missing.
FileHandle OpenFileAppend(const char *path);
/// Closes a handle; a replacing handle puts its content in place. False on failure (the
/// temporary file of a replacing handle is then removed).
bool CloseFile(FileHandle h);
/// Closes a handle; what a replacing handle wrote is thrown away.
void DiscardFile(FileHandle h);

/// Reads up to size bytes at a position: the count read (0 at the end), -1 on error.
int32_t ReadFileAt(FileHandle h, int64_t position, void *data, int32_t size);
/// Writes all bytes at the file pointer; false when not all could be written.
bool WriteFileData(FileHandle h, const void *data, int32_t size);
/// Moves the file pointer (from the beginning).
bool SeekFile(FileHandle h, int64_t position);
/// The size in bytes, -1 on error.
int64_t FileSize(FileHandle h);
/// Last-write time in seconds since 1970-01-01 00:00 UTC.
bool FileWriteTime(FileHandle h, uint64_t &seconds);

/// Attribute bits (Win32 values).
enum : uint32_t
{
  AttributeReadOnly = 0x1,
  AttributeDirectory = 0x10,
  AttributeNormal = 0x80,
  InvalidAttributes = 0xFFFFFFFF,
};
/// The attributes of a file or folder, InvalidAttributes when there is none.
uint32_t FileAttributes(const char *path);
bool SetFileReadOnly(const char *path, bool readOnly);
/// The last-write time of a file by name, exactly: the Windows file time (100 ns steps
/// since 1601-01-01 UTC) on both sides. False when there is no such file.
bool PathWriteTime(const char *path, uint64_t &fileTime);
bool SetFileWriteTime(const char *path, uint64_t seconds);
/// Whether a file or folder of that name exists.
bool PathExists(const char *path);

/// What tells a file or folder from every other one on the machine, whichever path
/// (links included) leads to it: the device and the inode on POSIX, the volume serial
/// number and the file index on Windows.
struct FileIdentity
{
  uint64_t volume = 0;
  uint64_t index = 0;
  bool operator==(const FileIdentity &) const = default;
  auto operator<=>(const FileIdentity &) const = default;
};
/// The identity of what the path names (links followed); false when there is nothing
/// there or it cannot be asked.
bool GetFileIdentity(const char *path, FileIdentity &identity);

/// Creates one folder; `security` is handed to the system where it has a meaning.
bool MakeFolder(const char *path, void *security = nullptr);
/// Removes an empty folder.
bool RemoveFolder(const char *path);
bool RemoveFile(const char *path);
/// Renames a file or folder; fails when `to` exists.
bool RenameFile(const char *from, const char *to);
/// Copies a file, with its read-only attribute, to a new file (CopyFileA with
/// fail-if-exists): fails with ErrorFileExists when `to` exists, which stays untouched.
/// The copy appears under its name only when complete and flushed to the disk.
bool CopyFileNoReplace(const char *from, const char *to);

/// The absolute form of a path, as GetFullPathNameA gives it: the length without the
/// terminator when it fits in `size`, otherwise the size needed (terminator included);
/// 0 on failure. On POSIX the result uses "\" too.
uint32_t FullPathName(const char *path, char *buffer, uint32_t size);
/// The file of a loaded module (null: the program), as GetModuleFileNameA gives it.
uint32_t ModuleFileName(const void *module, char *buffer, uint32_t size);
/// Shared libraries (DLLs). A bare name is looked for in the program's own folder and
/// the system folders, never in the current folder; a name with a folder part names the
/// file itself (a relative one from the current folder), and the libraries it needs are
/// looked for beside it first. Null when the library does not load.
void *LoadSharedLibrary(const char *path);
/// The address of an exported symbol; null when the library or the symbol is missing.
void *SharedLibrarySymbol(void *library, const char *name);
void FreeSharedLibrary(void *library);

/// Whether a byte begins a double-byte character of the current code page.
bool IsLeadByte(unsigned char c);

/// The entries of one folder whose names match a wildcard pattern ("C:\data\*.q3m"), as
/// FindFirstFileA and FindNextFileA give them. Names match as Windows matches them: "*"
/// any run of characters, "?" one character, letters without case (A-Z), "*.*" every
/// name, a pattern ending in "." names without an extension. "." and ".." come too when
/// the pattern matches them. The order is the file system's; the POSIX side sorts the
/// names without case, the order NTFS gives. The search is closed by the destructor.
class FolderSearch
{
public:
  explicit FolderSearch(const char *pattern);
  ~FolderSearch();
  FolderSearch(const FolderSearch &) = delete;
  FolderSearch &operator=(const FolderSearch &) = delete;

  /// Moves to the next entry (the first on the first call); false when there is no
  /// more, also when the folder cannot be read.
  bool Next();
  /// The name of the entry (no folder part).
  const char *Name() const;
  /// Its attribute bits (AttributeDirectory for a folder).
  uint32_t Attributes() const;
  bool IsFolder() const { return (Attributes() & AttributeDirectory) != 0; }
  /// Whether the entry is a symbolic link (or, on Windows, a junction); its attributes
  /// are those of what it points to.
  bool IsLink() const;

private:
  struct State;
  State *_state;
};

/// Whether a name matches a wildcard pattern by the rules of FolderSearch.
bool MatchesWildcard(const char *name, const char *pattern);

} // namespace Platform
