// Pathname operations of the window programs: checks, folder texts, system folders,
// relative and server paths, recursive deletion and search along a folder list.

#include "support/files/Pathname.hpp"

#include "support/base/AppFrame.hpp"
#include "support/base/Fatal.hpp"
#include "support/files/PathText.hpp"
#include "support/platform/Files.hpp"
#include "support/platform/SystemFolders.hpp"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace PathText;

namespace
{

/// The folder with exactly one trailing "\".
std::string WithSlash(const char *folder)
{
  std::string text = folder;
  // EndsWithChar steps by whole characters, so a double-byte character whose second byte equals
  // "\" still gets its separator.
  if (!EndsWithChar(text.c_str(), '\\')) text += '\\';
  return text;
}

// The folder must end with "\", because mask and names are appended directly. A failure is
// remembered in the result, but the remaining files and folders are still worked through.
bool DeleteFilesBelow(const std::string &folder, const char *mask, int depth)
{
  // The top folder has depth 0, so depth 64 is still handled and 65 is refused.
  if (depth > MaxFolderTreeDepth)
  {
    ErrorMessage("Folder tree deeper than %d levels: %s", MaxFolderTreeDepth, folder.c_str());
    return false;
  }
  bool result = true;
  if (mask && *mask)
  {
    Platform::FolderSearch files((folder + mask).c_str());
    while (files.Next())
      if (!files.IsFolder() && !Platform::RemoveFile((folder + files.Name()).c_str())) result = false;
  }
  // The names first: the search stays open no longer than one folder.
  std::vector<std::string> subfolders;
  // Searched with "*.*" instead of the mask, so that folders whose names do not match are entered
  // too. Following "." or ".." would repeat this folder or climb out of the tree.
  Platform::FolderSearch all((folder + "*.*").c_str());
  while (all.Next())
    if (all.IsFolder() && strcmp(all.Name(), ".") != 0 && strcmp(all.Name(), "..") != 0)
      subfolders.push_back(folder + all.Name() + "\\");
  for (const std::string &subfolder : subfolders)
    if (!DeleteFilesBelow(subfolder, mask, depth + 1)) result = false;
  return result;
}

} // namespace

bool Pathname::IsValidPath() const
{
  return !IsNull() && *_fullPath && !strpbrk(_fullPath, "/*?\"<>|");
}

bool FileAccess(const char *path, int mode)
{
  if (!path || !*path) return false;
  // Only the write bit of the mode is examined below; modes 0 and 4 therefore give the same
  // answer.
  uint32_t attributes = Platform::FileAttributes(path);
  if (attributes == Platform::InvalidAttributes) return false;
  // As _access: a folder is only checked for existence.
  if ((mode & 2) && !(attributes & Platform::AttributeDirectory) && (attributes & Platform::AttributeReadOnly))
    return false;
  return true;
}

bool FileExists(const char *path)
{
  return FileAccess(path, 0);
}

bool Pathname::Exists(int mode) const
{
  return !IsNull() && FileAccess(_fullPath, mode);
}

bool Pathname::GetFileStatus64(PathStatus &status) const
{
  if (IsNull()) return false;
  uint32_t attributes = Platform::FileAttributes(_fullPath);
  if (attributes == Platform::InvalidAttributes) return false;
  // From here on status is overwritten, even if the size cannot be read and the result is false.
  status = PathStatus();
  status.isFolder = (attributes & Platform::AttributeDirectory) != 0;
  status.readOnly = (attributes & Platform::AttributeReadOnly) != 0;
  Platform::PathWriteTime(_fullPath, status.writeTime);
  if (!status.isFolder)
  {
    // The size comes from an open handle, so a file that exists but cannot be opened for reading
    // gives false.
    Platform::FileHandle file = Platform::OpenFileRead(_fullPath);
    if (!Platform::IsValidFileHandle(file)) return false;
    status.size = Platform::FileSize(file);
    Platform::CloseFile(file);
    if (status.size < 0) return false;
  }
  return true;
}

bool Pathname::GetFileStatus(PathStatus &status) const
{
  // Filled in a local first, so the caller's status stays untouched on failure. A size of
  // 2147483647 passes, one byte more fails.
  PathStatus wide;
  if (!GetFileStatus64(wide) || wide.size > INT32_MAX) return false;
  status = wide;
  return true;
}

char Pathname::GetDriveLetter() const
{
  return IsNull() ? 0 : _directory[0];
}

const char *Pathname::GetDirectoryWithoutDrive() const
{
  if (!BeginsWithDrive(_directory)) return _directory;
  // "C:\a\" and the drive-relative "C:a\" both give "a\".
  return _directory + (_directory[2] == '\\' ? 3 : 2);
}

const char *Pathname::GetFileNamePart() const
{
  if (IsNull()) return nullptr;
  const char *slash = FindLastChar(_fullPath, '\\');
  return slash ? slash + 1 : _fullPath;
}

bool Pathname::GetComponents(int n, char *dest, int size, int mode) const
{
  // An empty path has "" as its full path, which gives false and an empty dest.
  return GetPathComponents(_fullPath, n, dest, size, mode);
}

bool Pathname::CopyDirectoryNoSlash(char *dest, int size) const
{
  int length = int(strlen(_directory));
  // The text takes length - 1 bytes and its terminator one more; an empty directory
  // still needs the terminator.
  if (size < length || size < 1) return false;
  if (length == 0)
  {
    dest[0] = 0;
    return true;
  }
  // The last byte is dropped without a look, relying on the directory ending with "\". "C:\a\" has
  // length 5: four bytes and the terminator, so a size of 5 is enough.
  memcpy(dest, _directory, size_t(length - 1));
  dest[length - 1] = 0;
  return true;
}

char *Pathname::ReserveText(int n)
{
  if (IsNull()) return nullptr;
  // The free room begins after the terminator of the extension, the last part in the buffer. The
  // class keeps no record of what is written there, so a later change may overwrite it.
  char *end = _extension + strlen(_extension) + 1;
  if (_buffer + _size - end >= n) return end;
  int size = _size + n;
  char *buffer = static_cast<char *>(realloc(_buffer, size_t(size)));
  if (!buffer) FatalOutOfMemory(size_t(size));
  // realloc may have moved the block. Each pointer is carried over by its offset from the old
  // _buffer, which must keep its value until the last of them is done.
  _fullPath = buffer + (_fullPath - _buffer);
  _directory = buffer + (_directory - _buffer);
  _title = buffer + (_title - _buffer);
  _extension = buffer + (_extension - _buffer);
  end = buffer + (end - _buffer);
  _buffer = buffer;
  _size = size;
  return end;
}

const char *Pathname::GetDirectoryNoSlash()
{
  if (IsNull()) return "";
  int size = int(strlen(_directory)) + 1;
  // This may move the buffer, so pointers taken earlier from GetFullPath or GetDirectory can go
  // stale. The directory is read again afterwards, inside CopyDirectoryNoSlash.
  char *text = ReserveText(size);
  CopyDirectoryNoSlash(text, size);
  return text;
}

const char *Pathname::GetFolderText()
{
  if (IsNull()) return "";
  const char *rest = _directory;
  if (BeginsWithDrive(rest)) rest += 2;
  else rest += IsNetworkPath();
  // What follows the drive or server is nothing or a lone "\" for a root. Its "\" has to stay:
  // "C:" alone would mean the current folder of that drive.
  if (!*rest || (rest[0] == '\\' && !rest[1])) return _directory;
  return GetDirectoryNoSlash();
}

bool Pathname::SetTempDirectory()
{
  uint32_t needed = Platform::TempFolderPath(nullptr, 0);
  if (needed == 0) return false;
  std::vector<char> folder(needed + 1);
  uint32_t length = Platform::TempFolderPath(folder.data(), uint32_t(folder.size()));
  if (length == 0 || length >= folder.size()) return false;
  // Title and extension are kept; only the directory changes, and only after both calls have
  // succeeded.
  SetDirectory(folder.data());
  return true;
}

bool Pathname::SetSpecialFolder(int folderId)
{
  char folder[Platform::SpecialFolderPathSize];
  if (!Platform::SpecialFolderPath(folderId, folder)) return false;
  SetDirectory(folder);
  return true;
}

bool Pathname::SetTempFileName(const char *prefix, unsigned unique)
{
  if (IsNull()) return false;
  char name[Platform::SpecialFolderPathSize];
  if (Platform::TempFileName(_directory, prefix ? prefix : "", unique, name) == 0) return false;
  // Replaces title and extension as well, unlike the folder setters above.
  SetPathName(name);
  return true;
}

bool Pathname::FullToRelative(const Pathname &base)
{
  if (IsNull() || base.IsNull()) return false;
  const char *mine = _directory, *theirs = base._directory;
  if (BeginsWithDrive(mine) != BeginsWithDrive(theirs)) return false;
  if (BeginsWithDrive(mine))
  {
    if (LowerAscii(mine[0]) != LowerAscii(theirs[0])) return false;
    mine += 2, theirs += 2;
  }
  // Network paths: the "\\server\share\" parts must be the same (a network path is never
  // relative to a local one).
  if (BeginsWithNetwork(mine) || BeginsWithNetwork(theirs))
  {
    // The length through the second "\" after the leading pair: 10 for "\\srv\pub\x\", which
    // covers "\\srv\pub\". With fewer separators it is the whole text.
    auto shareLength = [](const char *dir) {
      const char *p = dir + 2;
      for (int slashes = 0; *p; p = NextChar(p))
        if (*p == '\\' && ++slashes == 2) return int(p - dir + 1);
      return int(strlen(dir));
    };
    int length = shareLength(mine);
    // Equal lengths are required first, so the loop below stays inside both texts.
    if (!BeginsWithNetwork(mine) || !BeginsWithNetwork(theirs) || length != shareLength(theirs)) return false;
    for (int i = 0; i < length; i++)
      if (LowerAscii(mine[i]) != LowerAscii(theirs[i])) return false;
  }
  const char *a = mine, *b = theirs, *commonEnd = mine, *baseRest = theirs;
  while (*a && *b)
  {
    const char *na = NextChar(a), *nb = NextChar(b);
    if (na - a != nb - b) break;
    bool same = true;
    for (const char *p = a, *q = b; p < na; p++, q++)
      if (LowerAscii(*p) != LowerAscii(*q)) same = false;
    if (!same) break;
    // The common part advances only at a "\", so "\ab\" and "\ac\" share the root and not the
    // letter "a".
    if (*a == '\\') commonEnd = na, baseRest = nb;
    a = na, b = nb;
  }
  std::string text;
  // One step up for each folder left in the base. "C:\a\b\" against "C:\a\c\d\" leaves "b\" and
  // "c\d\", giving "..\..\b\"; equal directories give an empty text.
  for (const char *p = baseRest; *p; p = NextChar(p))
    if (*p == '\\') text += "..\\";
  text += commonEnd;
  // The drive has to go first, or SetDirectory would put it in front of the relative text. The
  // text is already a copy, since commonEnd points into the buffer changed here.
  SetDrive(0);
  SetDirectory(text.c_str());
  return true;
}

bool Pathname::SetDirectoryRelative(const char *text)
{
  // Worked out on a copy, because this path is the base and must stay whole meanwhile. From
  // "C:\a\b\" the text "..\x" first becomes "C:..\x\", then "C:\a\x\". If it names another drive,
  // RelativeToFull changes nothing and the directory stays as given.
  Pathname resolved(*this);
  resolved.SetDirectory(text);
  resolved.RelativeToFull(*this);
  *this = resolved;
  return true;
}

void Pathname::SetServer(const char *server)
{
  // Either way the rest keeps its leading "\": "C:\a\" and "\\old\a\" both leave "\a\", and the
  // server "srv" then gives "\\srv\a\".
  if (HasDrive()) SetDrive(0);
  else if (int prefix = IsNetworkPath()) SetPart(0, _directory + prefix);
  std::string text = std::string("\\\\") + (server ? server : "");
  // A directory without a root, such as "a\", needs a separator after the server name.
  if (_directory[0] != '\\') text += '\\';
  text += _directory;
  SetDirectory(text.c_str());
}

bool Pathname::MoveToFolder(const char *from, const char *to)
{
  if (!from || !to) return false;
  const char *rest = _fullPath;
  if (*from)
  {
    rest = SkipPrefixNoCase(_fullPath, from);
    // SkipPrefixNoCase returns its argument when nothing matches. As from is not empty here, a
    // match always moves the pointer.
    if (rest == _fullPath) return false;
  }
  // From "C:\a\f.txt", with from "C:\a\" and to "D:\b", this makes "D:\b\f.txt". The string is
  // complete before SetPathName replaces the buffer that rest points into.
  std::string text = WithSlash(to) + rest;
  SetPathName(text.c_str());
  return true;
}

bool CreateFolderPath(const char *folder, void *securityAttributes)
{
  if (!folder || !*folder) return false;
  Pathname path(nullptr);
  // Set as a directory, the text gets a trailing "\", so CreateFolder makes its last name too
  // instead of taking it for a file.
  path.SetDirectory(folder);
  return path.CreateFolder(securityAttributes);
}

bool DeleteFilesInTree(const char *folder, const char *mask)
{
  if (!folder || !*folder || strcmp(folder, "\\") == 0) return false;
  return DeleteFilesBelow(WithSlash(folder), mask, 0);
}

bool Pathname::RemoveFolder(int flags)
{
  if (IsNull() || !*_directory) return false;
  if (flags & 4)
  {
    std::string folder = _directory;
    // If a file cannot be deleted, no folder is removed.
    if (!DeleteFilesInTree(folder.c_str(), (flags & 2) ? GetFileNamePart() : nullptr)) return false;
  }
  if (!(flags & 1)) return Platform::RemoveFolder(GetDirectoryNoSlash());

  // The path's own folders, deepest first; a drive and "\\server\share" stay.
  std::string directory = _directory;
  // Component 0 is the drive; for a network path components 0 and 1 are server and share.
  int first = HasDrive() ? 1 : IsNetworkPath() ? 2 : 0;
  std::vector<char> folder(directory.size() + 1);
  int deepest = -1;
  for (int n = 0;; n++)
  {
    GetPathComponents(directory.c_str(), n, folder.data(), int(folder.size()), -1);
    // The buffer can hold the whole directory, so an empty text means that component n does not
    // exist and not that it was too long.
    if (!folder[0]) break;
    deepest = n;
  }
  // A folder can be removed only when empty, hence the deepest first: "C:\a\b\" removes "C:\a\b",
  // then "C:\a". Folders already removed are not restored after a failure.
  for (int n = deepest; n >= first; n--)
  {
    GetPathComponents(directory.c_str(), n, folder.data(), int(folder.size()), -1);
    if (!Platform::RemoveFolder(folder.data())) return false;
  }
  return true;
}

bool Pathname::SearchPathFor(const char *folders, const char *name)
{
  constexpr uint32_t Room = 5000;
  std::vector<char> found(Room);
  uint32_t length = Platform::SearchFilePath(folders, name, found.data(), Room);
  // A result as long as the buffer or longer did not fit; the path is then left as it was.
  if (length == 0 || length >= Room) return false;
  SetPathName(found.data());
  return true;
}

namespace
{
Pathname &BasePath()
{
  // Built at first use, so it is ready even for callers that run during static initialization. The
  // null keeps it empty until SetBasePath, where the default argument would give the current
  // folder.
  static Pathname base(nullptr);
  return base;
}
} // namespace

const Pathname &GetBasePath()
{
  return BasePath();
}

void SetBasePath(const Pathname &path)
{
  // Copies the texts into the one shared object, so a reference from GetBasePath shows the new
  // path, while text pointers taken from it before may be stale.
  BasePath() = path;
}

const char *SkipPrefixNoCase(const char *text, const char *prefix)
{
  if (!text || !prefix) return text;
  size_t i = 0;
  for (; prefix[i]; i++)
    if (LowerAscii(text[i]) != LowerAscii(prefix[i])) return text;
  return text + i;
}
