#include "support/platform/Files.hpp"
#include "support/platform/PendingReplace.hpp"

#include <windows.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

namespace Platform
{

namespace
{

// Kernel handles carry 32 significant bits on every Windows, so they travel as 32-bit
// values (HandleToLong / LongToHandle).
HANDLE Win(FileHandle h) { return LongToHandle(h); }
FileHandle Handle(HANDLE h) { return h == INVALID_HANDLE_VALUE ? InvalidFileHandle : FileHandle(HandleToLong(h)); }


/// Refuses folders and read-only files as write targets.
bool WritableTarget(const char *path)
{
  DWORD attributes = GetFileAttributesA(path);
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)))
  {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  return true;
}

/// Whether a path names a device rather than a file: a name in the device namespace
/// ("\\.\COM1", "\\.\pipe\name") or a reserved device name (CON, PRN, AUX, NUL,
/// COM1..COM9, LPT1..LPT9), which names the device in any folder and with any extension.
bool IsDeviceName(const char *path)
{
  if ((path[0] == '\\' || path[0] == '/') && (path[1] == '\\' || path[1] == '/') && path[2] == '.' &&
      (path[3] == '\\' || path[3] == '/'))
    return true;
  const char *name = isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' ? path + 2 : path;
  for (const char *c = name; *c; c++)
    if (*c == '\\' || *c == '/') name = c + 1;
  size_t length = strcspn(name, ".:");
  while (length > 0 && name[length - 1] == ' ') length--;
  char base[5] = {};
  if (length < 3 || length > 4) return false;
  for (size_t i = 0; i < length; i++) base[i] = char(toupper(static_cast<unsigned char>(name[i])));
  if (length == 3) return !strcmp(base, "CON") || !strcmp(base, "PRN") || !strcmp(base, "AUX") || !strcmp(base, "NUL");
  return (!strncmp(base, "COM", 3) || !strncmp(base, "LPT", 3)) && base[3] >= '1' && base[3] <= '9';
}

/// Puts a complete temporary file under its name for good, so that a power cut leaves the
/// name with the old content or the new one: flushes the data of `h` and closes it, then
/// moves `temp` to `target` with the move written through to the disk (over the file of
/// that name when `replace` is set; otherwise a name that exists fails). The temporary
/// file is gone afterwards, whatever happened. Every replacing write of the layer ends here.
bool PublishTemporary(HANDLE h, const std::string &temp, const char *target, bool replace)
{
  DWORD error = 0;
  if (!FlushFileBuffers(h)) error = GetLastError();
  if (!CloseHandle(h) && !error) error = GetLastError();
  DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
  if (!error && !MoveFileExA(temp.c_str(), target, flags)) error = GetLastError();
  if (!error) return true;
  SetFileAttributesA(temp.c_str(), FILE_ATTRIBUTE_NORMAL); // a read-only copy deletes too
  DeleteFileA(temp.c_str());
  SetLastError(error);
  return false;
}

/// The name of a temporary file beside `target` (Replace::TempName): an entry name of at
/// most 255 characters, and a path that the ANSI calls take, less than MAX_PATH
/// characters once it is made full (a relative name counts the current folder).
std::string TempNameBeside(const std::string &target)
{
  size_t path = MAX_PATH - 1;
  char full[MAX_PATH];
  DWORD length = GetFullPathNameA(target.c_str(), sizeof(full), full, nullptr);
  if (length > target.size() && length < sizeof(full)) path -= length - target.size();
  return Replace::TempName(target, (unsigned long)GetCurrentProcessId(), Replace::NameLimits{255, path});
}

constexpr uint64_t EpochDifference = 116444736000000000ull; // 1601 to 1970 in 100 ns

} // namespace

uint32_t LastFileError() { return GetLastError(); }
void SetLastFileError(uint32_t code) { SetLastError(code); }

FileHandle OpenFileRead(const char *path)
{
  return Handle(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

FileHandle OpenFileReadSequential(const char *path)
{
  return Handle(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
}

FileHandle OpenRegularFileRead(const char *path)
{
  if (!path || !*path)
  {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return InvalidFileHandle;
  }
  // A device is never opened (CON would read the console); a folder does not open.
  if (IsDeviceName(path))
  {
    SetLastError(ErrorBadFileType);
    return InvalidFileHandle;
  }
  HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (h == INVALID_HANDLE_VALUE) return InvalidFileHandle;
  if (GetFileType(h) != FILE_TYPE_DISK)
  {
    CloseHandle(h);
    SetLastError(ErrorBadFileType);
    return InvalidFileHandle;
  }
  return Handle(h);
}

FileHandle OpenFileReplace(const char *path)
{
  if (!path || !*path)
  {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return InvalidFileHandle;
  }
  if (IsDeviceName(path))
  {
    // A device is not a file to replace: it is written in place, as a copy onto it would.
    return Handle(CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  }
  if (!WritableTarget(path)) return InvalidFileHandle;
  std::string target = path;
  for (char &c : target)
    if (c == '/') c = '\\';
  for (int attempt = 0; attempt < 100; attempt++)
  {
    std::string temp = TempNameBeside(target);
    HANDLE h = CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
    {
      if (GetLastError() == ERROR_FILE_EXISTS) continue;
      return InvalidFileHandle;
    }
    Replace::Add(Handle(h), Replace::Pending{temp, target});
    return Handle(h);
  }
  SetLastError(ERROR_ALREADY_EXISTS);
  return InvalidFileHandle;
}

FileHandle OpenFileAppend(const char *path)
{
  HANDLE h = CreateFileA(path, GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return InvalidFileHandle;
  LARGE_INTEGER zero = {};
  if (!SetFilePointerEx(h, zero, nullptr, FILE_END))
  {
    DWORD error = GetLastError();
    CloseHandle(h);
    SetLastError(error);
    return InvalidFileHandle;
  }
  return Handle(h);
}

bool CloseFile(FileHandle h)
{
  if (!IsValidFileHandle(h))
  {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  Replace::Pending p;
  if (Replace::Take(h, p)) return PublishTemporary(Win(h), p.temp, p.target.c_str(), true);
  return CloseHandle(Win(h)) != 0;
}

void DiscardFile(FileHandle h)
{
  if (!IsValidFileHandle(h)) return;
  Replace::Pending p;
  bool pending = Replace::Take(h, p);
  CloseHandle(Win(h));
  if (pending) DeleteFileA(p.temp.c_str());
}

int32_t ReadFileAt(FileHandle h, int64_t position, void *data, int32_t size)
{
  if (position < 0 || size < 0)
  {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  LARGE_INTEGER pos;
  pos.QuadPart = position;
  if (!SetFilePointerEx(Win(h), pos, nullptr, FILE_BEGIN)) return -1;
  DWORD done = 0;
  if (!ReadFile(Win(h), data, DWORD(size), &done, nullptr)) return -1;
  return int32_t(done);
}

bool WriteFileData(FileHandle h, const void *data, int32_t size)
{
  DWORD done = 0;
  if (!WriteFile(Win(h), data, DWORD(size), &done, nullptr)) return false;
  if (done != DWORD(size))
  {
    SetLastError(ERROR_DISK_FULL);
    return false;
  }
  return true;
}

bool SeekFile(FileHandle h, int64_t position)
{
  LARGE_INTEGER pos;
  pos.QuadPart = position;
  return SetFilePointerEx(Win(h), pos, nullptr, FILE_BEGIN) != 0;
}

int64_t FileSize(FileHandle h)
{
  LARGE_INTEGER size;
  if (!GetFileSizeEx(Win(h), &size)) return -1;
  return size.QuadPart;
}

bool FileWriteTime(FileHandle h, uint64_t &seconds)
{
  FILETIME written;
  if (!GetFileTime(Win(h), nullptr, nullptr, &written)) return false;
  uint64_t t = (uint64_t(written.dwHighDateTime) << 32) | written.dwLowDateTime;
  seconds = (t - EpochDifference) / 10000000ull;
  return true;
}

uint32_t FileAttributes(const char *path)
{
  DWORD attributes = GetFileAttributesA(path);
  return attributes == INVALID_FILE_ATTRIBUTES ? InvalidAttributes : uint32_t(attributes);
}

bool SetFileReadOnly(const char *path, bool readOnly)
{
  DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  if (readOnly) attributes |= FILE_ATTRIBUTE_READONLY;
  else attributes &= ~DWORD(FILE_ATTRIBUTE_READONLY);
  if (attributes == 0) attributes = FILE_ATTRIBUTE_NORMAL;
  return SetFileAttributesA(path, attributes) != 0;
}

bool SetFileWriteTime(const char *path, uint64_t seconds)
{
  HANDLE h = CreateFileA(path, FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  uint64_t t = seconds * 10000000ull + EpochDifference;
  FILETIME written;
  written.dwLowDateTime = DWORD(t);
  written.dwHighDateTime = DWORD(t >> 32);
  BOOL ok = SetFileTime(h, nullptr, nullptr, &written);
  DWORD error = GetLastError();
  CloseHandle(h);
  if (!ok) SetLastError(error);
  return ok != 0;
}

bool PathExists(const char *path)
{
  return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

bool GetFileIdentity(const char *path, FileIdentity &identity)
{
  // Asking for no access still opens folders (with the backup-semantics flag) and files
  // that others hold open.
  HANDLE h = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  bool ok = GetFileInformationByHandle(h, &info) != 0;
  DWORD error = GetLastError();
  CloseHandle(h);
  if (!ok)
  {
    SetLastError(error);
    return false;
  }
  identity.volume = info.dwVolumeSerialNumber;
  identity.index = (uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return true;
}

bool MakeFolder(const char *path, void *security)
{
  return CreateDirectoryA(path, static_cast<SECURITY_ATTRIBUTES *>(security)) != 0;
}

bool RemoveFolder(const char *path) { return RemoveDirectoryA(path) != 0; }
bool RemoveFile(const char *path) { return DeleteFileA(path) != 0; }
bool RenameFile(const char *from, const char *to) { return MoveFileA(from, to) != 0; }

// CopyFileA copies to a temporary file beside the target (times and attributes with the
// data), which is flushed and then moved to the target's name; the move fails when the
// name exists, so a file that appears meanwhile is kept too.
bool CopyFileNoReplace(const char *from, const char *to)
{
  if (!from || !to || !*to)
  {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  if (IsDeviceName(to) || GetFileAttributesA(to) != INVALID_FILE_ATTRIBUTES)
  {
    SetLastError(ERROR_FILE_EXISTS);
    return false;
  }
  std::string temp = TempNameBeside(to);
  if (!CopyFileA(from, temp.c_str(), TRUE)) return false;
  // A read-only copy opens for the flush only while its attribute is off; the handle
  // keeps its access when the attribute comes back.
  DWORD attributes = GetFileAttributesA(temp.c_str());
  bool readOnly = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
  if (readOnly) SetFileAttributesA(temp.c_str(), attributes & ~DWORD(FILE_ATTRIBUTE_READONLY));
  HANDLE h = CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD error = GetLastError();
  if (readOnly) SetFileAttributesA(temp.c_str(), attributes);
  if (h == INVALID_HANDLE_VALUE)
  {
    SetFileAttributesA(temp.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(temp.c_str());
    SetLastError(error);
    return false;
  }
  if (PublishTemporary(h, temp, to, false)) return true;
  if (GetLastError() == ERROR_ALREADY_EXISTS) SetLastError(ERROR_FILE_EXISTS);
  return false;
}

uint32_t FullPathName(const char *path, char *buffer, uint32_t size)
{
  return GetFullPathNameA(path, size, buffer, nullptr);
}

bool PathWriteTime(const char *path, uint64_t &fileTime)
{
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!path || !GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return false;
  fileTime = (uint64_t(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
  return true;
}

void *LoadSharedLibrary(const char *path)
{
  if (!path || !*path) return nullptr;
  if (!strpbrk(path, "\\/:"))
  {
    // The program's folder and System32 only: a library planted in the current folder
    // (or anywhere on PATH) is never picked up.
    return LoadLibraryExA(path, nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  }
  // The search flags below take only full paths.
  char full[MAX_PATH * 4];
  DWORD len = GetFullPathNameA(path, sizeof(full), full, nullptr);
  if (len == 0 || len >= sizeof(full)) return nullptr;
  return LoadLibraryExA(full, nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
}

void *SharedLibrarySymbol(void *library, const char *name)
{
  if (!library || !name) return nullptr;
  return reinterpret_cast<void *>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void FreeSharedLibrary(void *library)
{
  if (library) FreeLibrary(static_cast<HMODULE>(library));
}

uint32_t ModuleFileName(const void *module, char *buffer, uint32_t size)
{
  return GetModuleFileNameA(static_cast<HMODULE>(const_cast<void *>(module)), buffer, size);
}

bool IsLeadByte(unsigned char c) { return IsDBCSLeadByte(c) != 0; }

} // namespace Platform
