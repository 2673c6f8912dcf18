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
  /// made absolute against the current folder.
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
};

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
