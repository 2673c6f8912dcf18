#pragma once
// A Windows file path split into its parts: directory, file title and extension, with the
// full path kept ready as one text.
//
// Invariants: the full path is the directory, the title and the extension joined; a
// non-empty directory ends with "\" (and may begin with a drive "X:" or a network prefix
// "\\server"); a non-empty extension begins with ".". An empty path has no buffer and
// all four texts are "". Searches for "\" and "." treat the double-byte characters of the
// current code page as units.
//
// Storage: one buffer holds the full path at its start and the three parts after it as
// zero-terminated texts. Setting all parts at once allocates 2 x (their lengths) + 10
// bytes with the parts in the upper half; changing one part writes it in place when it
// fits before the next part.

#include "support/base/Relocatable.hpp"

#include <cstdint>

struct PathStatus;

class Pathname
{
  char *_buffer = nullptr;
  int _size = 0;
  char *_fullPath;
  char *_directory;
  char *_title;
  char *_extension;

  void Reset();
  /// Sets all three parts by the storage rule (the texts may lie in the buffer).
  void SetParts(const char *directory, const char *title, const char *extension);
  /// Sets one part (0 directory, 1 title, 2 extension) in place when it fits.
  void SetPart(int which, const char *text);
  /// Joins the parts into the full path, moving the parts up when it would reach them.
  void RebuildFullPath();

public:
  /// The path of a name made absolute; the default is the current folder with "*.*".
  /// A null or empty name gives an empty path.
  Pathname(const char *name = "*.*");
  /// The path of a name relative to a base path; when that cannot be resolved, the name
  /// made absolute against the current folder. On POSIX a name that begins with "/" is
  /// an absolute path of the system and is taken as it is.
  Pathname(const char *name, const Pathname &base);
  Pathname(const Pathname &src);
  Pathname &operator=(const Pathname &src);
  virtual ~Pathname();

  void Clear();
  bool IsNull() const { return _buffer == nullptr; }

  const char *GetFullPath() const { return _fullPath; }
  operator const char *() const { return _fullPath; }
  /// With the drive or network prefix, ending with "\".
  const char *GetDirectory() const { return _directory; }
  const char *GetTitle() const { return _title; }
  const char *GetExtension() const { return _extension; }
  /// Title and extension.
  const char *GetFilename() const;

  /// Adds the trailing "\" when missing, and keeps this path's drive when the new
  /// directory has neither a drive nor a network prefix.
  void SetDirectory(const char *directory);
  void SetFileTitle(const char *title);
  /// A leading "." is added when missing; "" removes the extension.
  void SetExtension(const char *extension);
  /// Split at the last "." into title and extension.
  void SetFilename(const char *name);
  /// Replaces the drive letter (0 removes the drive); a network prefix becomes the drive.
  void SetDrive(char letter);
  /// The whole path from a name made absolute (GetFullPathNameA); "" clears it.
  void SetPathName(const char *name);
  /// Resolves this (relative or rooted) path against a base; false, and the path
  /// unchanged, when either is empty or their drives differ.
  bool RelativeToFull(const Pathname &base);
  /// Creates the missing folders of the path (not the file). When one cannot be made,
  /// those made before it are removed again and the result is false.
  bool CreateFolder(void *securityAttributes = nullptr);
  /// The length of the network prefix ("\\server") of the directory, or 0.
  int IsNetworkPath() const;
  /// Whether the path is set and its directory begins with a drive ("X:").
  bool HasDrive() const;

  // Checks, folder texts, system folders, relative and server paths, removal, search.
  /// Set, not empty and free of the characters "/*?\"<>|".
  bool IsValidPath() const;
  /// Whether the file or folder may be accessed with a mode of _access (0 exists, 2
  /// write, 4 read, 6 both); write access is judged by the read-only attribute.
  bool Exists(int mode = 0) const;
  /// Size, times and kind of the file or folder; false when there is none. The 32-bit
  /// variant fails for a file of 2 GB or more, as _stat64i32 does.
  bool GetFileStatus(PathStatus &status) const;
  bool GetFileStatus64(PathStatus &status) const;
  /// The first character of the directory (the drive letter when there is one); 0 when
  /// the path is not set.
  char GetDriveLetter() const;
  /// The directory without "X:\" when it has a drive, else the whole directory.
  const char *GetDirectoryWithoutDrive() const;
  /// The full path after its last "\" (all of it without one); null when not set.
  const char *GetFileNamePart() const;
  /// GetPathComponents on the full path.
  bool GetComponents(int n, char *dest, int size, int mode) const;
  /// The directory without its trailing "\" into dest; false when dest is smaller than
  /// the directory's length (the room that text and its terminator take).
  bool CopyDirectoryNoSlash(char *dest, int size) const;
  /// At least n free bytes after the parts, kept until the path changes; null when the
  /// path is not set.
  char *ReserveText(int n);
  /// The directory without its trailing "\" ("" when not set), valid until the path
  /// changes.
  const char *GetDirectoryNoSlash();
  /// As GetDirectoryNoSlash, but a root folder ("C:\", "\", "\\server\") keeps its "\".
  const char *GetFolderText();
  /// The directory becomes the system's temporary folder.
  bool SetTempDirectory();
  /// The directory becomes a shell folder (CSIDL number); false where there is none
  /// (always on POSIX).
  bool SetSpecialFolder(int folderId);
  bool SetMyDocuments() { return SetSpecialFolder(0x05); }
  bool SetProgramFiles() { return SetSpecialFolder(0x26); }
  bool SetAppData() { return SetSpecialFolder(0x1A); }
  bool SetLocalAppData() { return SetSpecialFolder(0x1C); }
  bool SetCommonAppData() { return SetSpecialFolder(0x23); }
  bool SetCommonDocuments() { return SetSpecialFolder(0x2E); }
  bool SetStartMenu() { return SetSpecialFolder(0x0B); }
  /// The whole path becomes a temporary file name in this directory (see
  /// Platform::TempFileName: with unique 0 the file is created).
  bool SetTempFileName(const char *prefix, unsigned unique = 0);
  /// Makes the directory relative to the base's ("..\" steps); false, and the path
  /// unchanged, when the drives or network shares differ or either path is not set.
  bool FullToRelative(const Pathname &base);
  /// The text as directory, resolved against this path's directory.
  bool SetDirectoryRelative(const char *text);
  /// The directory moves onto "\\server", replacing a drive or another server.
  void SetServer(const char *server);
  /// Replaces the leading folder `from` (compared without case) by the folder `to`;
  /// with an empty `from` the whole path moves below `to`. False when either is null or
  /// the path does not begin with `from`.
  bool MoveToFolder(const char *from, const char *to);
  Pathname &SetFromText(const char *text)
  {
    SetPathName(text);
    return *this;
  }
  /// Flags: 4 first deletes files in the tree (DeleteFilesInTree on the directory, with
  /// the file-name part as mask when 2 is set too); 1 removes every folder of the path,
  /// deepest first, up to the first that cannot be removed (never a drive or
  /// "\\server\share" root); without 1 only the directory itself. False on the first failure.
  bool RemoveFolder(int flags);
  /// Looks for a file along a ";"-separated folder list; the found file becomes the path.
  bool SearchPathFor(const char *folders, const char *name);
};

/// What GetFileStatus tells of a file or folder.
struct PathStatus
{
  bool isFolder = false;
  bool readOnly = false;
  int64_t size = 0;
  /// Last write, as a Windows file time (100 ns steps since 1601-01-01 UTC).
  uint64_t writeTime = 0;
};

/// Folder levels that DeleteFilesInTree descends at most; a deeper tree is reported and
/// gives false.
constexpr int MaxFolderTreeDepth = 64;

/// _access on a path (see Pathname::Exists).
bool FileAccess(const char *path, int mode);
bool FileExists(const char *path);
/// CreateFolder for the folder named by the text.
bool CreateFolderPath(const char *folder, void *securityAttributes = nullptr);
/// Deletes the files that match the mask (none without one) in the folder and in every
/// folder below it; the folders stay. Refuses a null, empty or "\" folder. False when a
/// file could not be deleted or the tree is deeper than MaxFolderTreeDepth.
bool DeleteFilesInTree(const char *folder, const char *mask);
/// The program-wide base path.
const Pathname &GetBasePath();
void SetBasePath(const Pathname &path);
/// The text after a leading prefix (letters compared without case), else the text.
const char *SkipPrefixNoCase(const char *text, const char *prefix);

/// The text after the last "\" (all of it without one; "" for null).
const char *GetFilenameExt(const char *path);
/// The extension of the file-name part, from its last "."; the end of the text without
/// one; "" for null.
const char *GetFileExtension(const char *path);
/// Component n of a path (components lie between "\"; for C:\a\f.txt component 0 is
/// "C:") into dest of `size` bytes. Mode -1 copies from the path's start through
/// component n, mode 0 component n alone, mode 1 component n and all after it.
/// Returns whether a "\" follows what was copied (mode 1: whether it contains one);
/// false with an empty dest when there is no component n. A text that does not fit
/// leaves dest empty and returns true.
bool GetPathComponents(const char *path, int n, char *dest, int size, int mode);
/// The file of a loaded module (null: the program itself).
Pathname GetModulePathname(const void *module = nullptr);

/// Its texts live in its own heap buffer (or are the shared empty text), never inside the
/// object: arrays may move it bytewise.
LIB_RELOCATABLE(Pathname);
