/*
 * Keeps a path as three separate texts plus their joined form, all in one heap buffer. Whole-path
 * changes go through SetParts, which lays out a new buffer, while single-part changes go through
 * SetPart, which writes in place if it can; both end in RebuildFullPath, so the joined text
 * follows the parts. The pointers handed out by the getters point into that buffer and can go
 * stale with the next change. A null buffer marks the empty path. GetPathComponents, at the end,
 * works on plain texts and drives the folder creation.
 */
#include "support/files/Pathname.hpp"

#include "support/base/Fatal.hpp"
#include "support/files/PathText.hpp"
#include "support/platform/Files.hpp"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// Shared by the empty paths, so it must stay zero: SetPart checks _buffer, and SetDrive checks for
// a drive, before either writes in place.
char TheEmpty[1] = {0};

using namespace PathText;

} // namespace

Pathname::Pathname(const char *name)
{
  // The four text pointers have no initial value of their own, and SetPathName may leave the path
  // empty.
  Reset();
  SetPathName(name);
}

Pathname::Pathname(const char *name, const Pathname &base)
{
  Reset();
  // An empty name gives an empty path, not the base.
  if (!name || !*name) return;
#if !defined(_WIN32)
  // "/..." is a whole path of the system here, not a file name to join to the base.
  if (name[0] == '/')
  {
    SetPathName(name);
    return;
  }
#endif
  // A "/" separates folders as a backslash does (the system takes both), so that a name
  // given with "/" is joined and printed as one given with backslashes is.
  std::string text = name;
  // A plain byte loop is enough here: "/" (0x2F) lies below the second bytes of the Windows
  // double-byte code pages. "\" (0x5C) does not, hence FindLastChar below.
  for (char &c : text)
    if (c == '/') c = '\\';
  const char *slash = FindLastChar(text.c_str(), '\\');
  if (slash)
  {
    std::string directory(text.c_str(), size_t(slash - text.c_str() + 1));
    SetDirectory(directory.c_str());
    SetFilename(slash + 1);
  }
  else
    SetFilename(text.c_str());
  // Until here the parts are relative: "sub\a.txt" against "C:\x\" holds "sub\", "a", ".txt" and
  // becomes "C:\x\sub\a.txt".
  if (!RelativeToFull(base)) SetPathName(name);
}

Pathname::Pathname(const Pathname &src)
{
  Reset();
  // SetParts allocates even for three empty texts, so copying an empty source through it would
  // make a path that IsNull no longer reports as empty.
  if (!src.IsNull()) SetParts(src._directory, src._title, src._extension);
}

Pathname &Pathname::operator=(const Pathname &src)
{
  if (this == &src) return *this;
  if (src.IsNull()) Clear();
  else SetParts(src._directory, src._title, src._extension);
  return *this;
}

Pathname::~Pathname()
{
  free(_buffer);
}

void Pathname::Reset()
{
  _buffer = nullptr;
  _size = 0;
  _fullPath = _directory = _title = _extension = TheEmpty;
}

void Pathname::Clear()
{
  free(_buffer);
  Reset();
}

const char *Pathname::GetFilename() const
{
  // Works because the full path begins with the directory; an empty path gives "".
  return _fullPath + strlen(_directory);
}

void Pathname::SetParts(const char *directory, const char *title, const char *extension)
{
  // The texts may lie in the old buffer: copy them before it goes.
  std::string d = directory ? directory : "", t = title ? title : "", e = extension ? extension : "";
  size_t total = d.size() + t.size() + e.size();
  // The buffer's size is a 32-bit count: a path past it is memory that cannot be had.
  if (total > size_t(INT_MAX - 10) / 2) FatalOutOfMemory(SIZE_MAX);
  int sum = int(total);
  int size = 2 * sum + 10;
  char *buffer = static_cast<char *>(malloc(size_t(size)));
  if (!buffer) FatalOutOfMemory(size_t(size));
  // For "C:\a\", "f", ".txt" the sum is 10 and the size 30. The parts start at 15, 21 and 23 and
  // end before 28; the joined path takes bytes 0 to 10. The lower half thus has 4 bytes to spare,
  // and 2 remain at the end.
  char *p = buffer + sum + 5; // the upper half
  memcpy(p, d.c_str(), d.size() + 1);
  char *q = p + d.size() + 1;
  memcpy(q, t.c_str(), t.size() + 1);
  char *r = q + t.size() + 1;
  memcpy(r, e.c_str(), e.size() + 1);
  free(_buffer);
  _buffer = buffer;
  _size = size;
  _directory = p;
  _title = q;
  _extension = r;
  _fullPath = buffer;
  RebuildFullPath();
}

void Pathname::SetPart(int which, const char *text)
{
  if (!text) text = "";
  size_t length = strlen(text);
  if (_buffer)
  {
    char *start = which == 0 ? _directory : which == 1 ? _title : _extension;
    char *limit = which == 0 ? _title : which == 1 ? _extension : _buffer + _size;
    // The room runs to the start of the next part, not to the end of the present text, so a title
    // cut from "abc" to "x" can grow back to three characters in place. The strict comparison
    // leaves a byte for the terminator.
    if (int64_t(length) < limit - start)
    {
      // The text may be a tail of the same part, as when SetDrive passes _directory + 2, so the
      // ranges can overlap.
      memmove(start, text, length + 1);
      RebuildFullPath();
      return;
    }
  }
  // An empty path also lands here and gets its buffer, even for an empty text.
  std::string copy = text;
  SetParts(which == 0 ? copy.c_str() : _directory, which == 1 ? copy.c_str() : _title,
           which == 2 ? copy.c_str() : _extension);
}

void Pathname::RebuildFullPath()
{
  size_t ld = strlen(_directory), lt = strlen(_title), le = strlen(_extension);
  size_t full = ld + lt + le;
  // The joined path and its terminator must end before the directory part. They can reach it when
  // the extension has grown into room added by ReserveText.
  if (int64_t(full) + 1 > _directory - _buffer)
  {
    // Move the parts up to the end of the buffer; when even that is too little, lay the
    // buffer out anew.
    size_t span = size_t(_extension + le + 1 - _directory);
    if (int64_t(full) + 1 > int64_t(_size) - int64_t(span))
    {
      // This does not recurse again: the new layout has sum + 5 bytes before the parts, and the
      // joined path needs sum + 1.
      SetParts(_directory, _title, _extension);
      return;
    }
    char *to = _buffer + _size - span;
    memmove(to, _directory, span);
    // Both offsets are measured from the old _directory, which is therefore updated last.
    _title = to + (_title - _directory);
    _extension = to + (_extension - _directory);
    _directory = to;
  }
  memcpy(_buffer, _directory, ld);
  memcpy(_buffer + ld, _title, lt);
  memcpy(_buffer + ld + lt, _extension, le);
  _buffer[full] = 0;
  _fullPath = _buffer;
}

void Pathname::SetDirectory(const char *directory)
{
  if (!directory) directory = "";
  // With "C:\a\" held, "\b" becomes "C:\b\". The drive is taken over only from a path that is
  // already set.
  bool takeDrive = _buffer && BeginsWithDrive(_directory) && !BeginsWithDrive(directory) &&
                   !BeginsWithNetwork(directory);
  bool addSlash = *directory && !EndsWithChar(directory, '\\');
  if (!takeDrive && !addSlash)
  {
    SetPart(0, directory);
    return;
  }
  std::string text;
  if (takeDrive)
  {
    text += _directory[0];
    text += ':';
  }
  text += directory;
  if (addSlash) text += '\\';
  SetPart(0, text.c_str());
}

void Pathname::SetFileTitle(const char *title)
{
  SetPart(1, title);
}

void Pathname::SetExtension(const char *extension)
{
  if (extension && *extension && *extension != '.')
  {
    std::string dotted = std::string(".") + extension;
    // Null and "" take the other branch and leave the path without an extension.
    SetPart(2, dotted.c_str());
  }
  else
    SetPart(2, extension);
}

void Pathname::SetFilename(const char *name)
{
  if (!name) name = "";
  // "a.b.txt" splits into "a.b" and ".txt"; ".cfg" gives an empty title and the extension ".cfg".
  const char *dot = FindLastChar(name, '.');
  if (!dot)
  {
    SetParts(_directory, name, "");
    return;
  }
  std::string title(name, size_t(dot - name));
  SetParts(_directory, title.c_str(), dot);
}

void Pathname::SetDrive(char letter)
{
  if (BeginsWithDrive(_directory))
  {
    if (letter)
    {
      // The directory and the joined path each hold a copy of the letter; same length, so no
      // rebuild is needed.
      _directory[0] = letter;
      _fullPath[0] = letter;
    }
    else
      SetPart(0, _directory + 2);
    return;
  }
  // Without a drive there is nothing to remove; a network prefix stays.
  if (!letter) return;
  int network = IsNetworkPath();
  std::string text;
  text += letter;
  text += ':';
  if (network > 0)
  {
    // "\\server\share\" has a prefix of 8 characters, so the letter D gives "D:\share\".
    text += _directory + network;
    SetPart(0, text.c_str());
  }
  else
  {
    text += _directory;
    SetDirectory(text.c_str());
  }
}

void Pathname::SetPathName(const char *name)
{
  if (!name || !*name)
  {
    Clear();
    return;
  }
  // The first call only asks for the size. If either call fails or the text does not fit, the path
  // is cleared, so the former path is lost.
  uint32_t needed = Platform::FullPathName(name, nullptr, 0);
  if (needed == 0)
  {
    Clear();
    return;
  }
  std::vector<char> full(needed + 1);
  uint32_t length = Platform::FullPathName(name, full.data(), uint32_t(full.size()));
  if (length == 0 || length >= full.size())
  {
    Clear();
    return;
  }
  // The parts are set at once: a drive of the path held before must not carry over to
  // a full path that has none (POSIX paths).
  const char *slash = FindLastChar(full.data(), '\\');
  if (!slash)
  {
    std::string directory = std::string(full.data()) + "\\";
    SetParts(directory.c_str(), "", "");
    return;
  }
  std::string directory(full.data(), size_t(slash - full.data() + 1));
  const char *name2 = slash + 1;
  // Only the name after the last "\" is searched: the dot of "C:\a.b\f" belongs to a folder.
  const char *dot = FindLastChar(name2, '.');
  if (!dot) SetParts(directory.c_str(), name2, "");
  else SetParts(directory.c_str(), std::string(name2, size_t(dot - name2)).c_str(), dot);
}

bool Pathname::RelativeToFull(const Pathname &base)
{
  if (IsNull() || base.IsNull()) return false;
  const char *rest = _directory;
  if (BeginsWithDrive(_directory))
  {
    // A different drive is refused before anything has been changed.
    if (!base.HasDrive() || LowerAscii(base._directory[0]) != LowerAscii(_directory[0])) return false;
    rest += 2;
  }
  std::string kept;
  if (*rest == '\\')
  {
    // Rooted: only the base's drive, or its network prefix, stays.
    kept.assign(base._directory, base.HasDrive() ? 2 : size_t(base.IsNetworkPath()));
  }
  else
  {
    kept = base._directory;
    size_t floor = size_t(base.IsNetworkPath()); // never above the network prefix
    for (;;)
    {
      // Only leading steps are resolved; a "..\" after a folder name stays in the text. Base
      // "C:\a\b\" with "..\c\" keeps "C:\a\" and gives "C:\a\c\". At "C:\" there is no earlier
      // "\", so a further "..\" is dropped without effect.
      if (rest[0] == '.' && rest[1] == '\\') rest += 2;
      else if (rest[0] == '.' && rest[1] == '.' && rest[2] == '\\')
      {
        rest += 3;
        // Drop the last folder of the kept part: up to the "\" before its trailing one.
        if (kept.size() >= 2)
        {
          const char *begin = kept.c_str();
          const char *before = nullptr;
          for (const char *p = begin; *p && p < begin + kept.size() - 1; p = NextChar(p))
            if (*p == '\\') before = p;
          if (before && size_t(before - begin) >= floor) kept.resize(size_t(before - begin + 1));
        }
      }
      else
        break;
    }
  }
  // Joined in a string of its own before SetDrive, which may shift the buffer that rest points
  // into.
  std::string directory = kept + rest;
  SetDrive(0);
  SetDirectory(directory.c_str());
  return true;
}

bool Pathname::CreateFolder(void *securityAttributes)
{
  if (IsNull()) return false;
  std::vector<char> folder(strlen(_fullPath) + 1);
  int firstCreated = -1;
  // Component 0, the drive or server, is never created. The loop runs while a "\" follows the
  // component: "C:\a\b\f.txt" gives "C:\a" and "C:\a\b", then stops at the file name.
  for (int n = 1; GetPathComponents(_fullPath, n, folder.data(), int(folder.size()), -1); n++)
  {
    // Once one folder has been made, those below it cannot be there yet, so the check is skipped.
    if (firstCreated < 0 && Platform::PathExists(folder.data())) continue;
    if (Platform::MakeFolder(folder.data(), securityAttributes))
    {
      if (firstCreated < 0) firstCreated = n;
      continue;
    }
    // Undo: from the failing one (whose removal simply fails) back to the first made.
    if (firstCreated >= 0)
      for (int k = n; k >= firstCreated; k--)
      {
        GetPathComponents(_fullPath, k, folder.data(), int(folder.size()), -1);
        Platform::RemoveFolder(folder.data());
      }
    return false;
  }
  return true;
}

int Pathname::IsNetworkPath() const
{
  if (!BeginsWithNetwork(_directory)) return 0;
  const char *next = FindChar(_directory + 2, '\\');
  // The prefix counts only when a "\" ends the server name.
  return next ? int(next - _directory) : 0;
}

bool Pathname::HasDrive() const
{
  return _buffer && BeginsWithDrive(_directory);
}

const char *GetFilenameExt(const char *path)
{
  if (!path) return "";
  const char *slash = FindLastChar(path, '\\');
  return slash ? slash + 1 : path;
}

const char *GetFileExtension(const char *path)
{
  if (!path) return "";
  const char *name = GetFilenameExt(path);
  const char *dot = FindLastChar(name, '.');
  return dot ? dot : name + strlen(name);
}

bool GetPathComponents(const char *path, int n, char *dest, int size, int mode)
{
  if (size > 0) dest[0] = 0;
  if (!path) return false;
  const char *p = path;
  while (*p == '\\') p++;
  // A run of "\" counts as one separator, and leading ones are skipped, so component 0 of
  // "\\server\share" is "server".
  for (int i = 0; i < n && *p; i++)
  {
    while (*p && *p != '\\') p = NextChar(p);
    while (*p == '\\') p++;
  }
  if (!*p) return false;
  const char *end = p;
  while (*end && *end != '\\') end = NextChar(end);
  // For "C:\a\f.txt" and n = 1, mode -1 gives "C:\a", mode 0 "a" and mode 1 "a\f.txt". The last
  // component returns false too; only the empty dest tells a missing one apart.
  const char *from = mode < 0 ? path : p;
  const char *to = mode > 0 ? p + strlen(p) : end;
  bool more = mode > 0 ? FindChar(p, '\\') != nullptr : *end == '\\';
  if (to - from > int64_t(size) - 1) return true; // does not fit: dest stays empty
  memcpy(dest, from, size_t(to - from));
  dest[to - from] = 0;
  return more;
}

Pathname GetModulePathname(const void *module)
{
  char buffer[1040];
  uint32_t n = Platform::ModuleFileName(module, buffer, sizeof(buffer));
  // A name that fills the buffer may be cut short and is refused. The explicit null matters: the
  // default argument would give the current folder.
  if (n == 0 || n >= sizeof(buffer)) return Pathname(nullptr);
  return Pathname(buffer);
}
