#pragma once
// The source-control interface of the tools.
//
// SccFunctions is the abstract face of one source-control project: open, get, check out,
// check in, undo, add, remove, rename, history and the status queries. Its own bodies do
// nothing (the inert object that callers fall back to when there is no provider);
// MsSccProject implements it over an SCC API provider library.
//
// The order of the virtual operations is part of the interface: a plug-in that receives
// an SccFunctions object calls it through its slots, so new operations go at the end.
// The first slot is the one deleting operation a plug-in's compiler expects there (g++
// would give a virtual destructor two slots); the destructor itself is not virtual and
// is protected, so objects are deleted through Delete only.
//
// Integer results are SCC API result codes passed through unchanged: 0 for success,
// negative for failures, -2 (SccErrNotOpen) for closing a project that is not open.

#include <cstdint>

// windows.h maps GetUserName to GetUserNameA/W; the operation keeps its own name.
#ifdef GetUserName
#undef GetUserName
#endif

/// SCC API result codes the library produces itself or tests for.
enum SccResultCode
{
  SccOk = 0,
  SccErrInitializeFailed = -1,
  SccErrNotOpen = -2,           ///< closing a project that is not open
  SccErrNotSupported = -14,     ///< the provider lacks the entry point of an operation
};

/// Bits of a file status word; -1 means the status is unknown.
enum SccStatusBits
{
  SccStatusControlled = 0x1,
  SccStatusDeleted = 0x40,
  SccStatusOutByUser = 0x1000,
};
constexpr int SccStatusUnknown = -1;

class SccFunctions
{
public:
  constexpr SccFunctions() = default;

  /// Destroys the object and frees it. flags is the argument a plug-in's compiler passes
  /// to its deleting destructor (1); the object is freed whatever it holds.
  virtual void Delete(uint32_t flags = 1) = 0;

  virtual int OpenProjectEx(const char *auxPath, const char *projName, const char *localPath, int flags,
                            const char *user)
  {
    return 0;
  }
  virtual int OpenProject(const char *projName, const char *localPath, const char *auxPath, const char *user)
  {
    return OpenProjectEx(auxPath, projName, localPath, 0, user);
  }
  virtual int CloseProject() { return 0; }
  virtual bool IsOpened() const { return false; }
  virtual bool TryBrowseAndOpen(const char *projName, const char *localPath, const char *auxPath,
                                const char *user)
  {
    return false;
  }
  virtual int BrowseProject() { return 0; }
  virtual int BrowseAndOpen(const char *projName, const char *localPath, const char *auxPath, const char *user)
  {
    return 0;
  }
  virtual int GetLatestVersionFiles(const char **files, int count) { return 0; }
  virtual int GetLatestVersion(const char *file) { return 0; }
  virtual int GetLatestVersionDir(const char *folder, bool recursive) { return 0; }
  virtual int CheckOutFiles(const char **files, int count, const char *comment) { return 0; }
  virtual int CheckOut(const char *file, const char *comment) { return 0; }
  virtual int CheckInFiles(const char **files, int count, const char *comment) { return 0; }
  virtual int CheckIn(const char *file, const char *comment) { return 0; }
  virtual int UndoCheckOutFiles(const char **files, int count) { return 0; }
  virtual int UndoCheckOut(const char *file) { return 0; }
  virtual int AddFiles(const char **files, int count, const char *comment) { return 0; }
  virtual int Add(const char *file, const char *comment) { return 0; }
  virtual int RemoveFiles(const char **files, int count, const char *comment) { return 0; }
  virtual int Remove(const char *file, const char *comment) { return 0; }
  virtual int Diff(const char *file) { return 0; }
  virtual int HistoryFiles(const char **files, int count) { return 0; }
  virtual int History(const char *file) { return 0; }
  virtual int Properties(const char *file) { return 0; }
  /// Fills one status word per file.
  virtual int QueryInfo(const char **files, int count, int *status) { return SccStatusUnknown; }
  /// The status word of one file, SccStatusUnknown when not known.
  virtual int GetStatus(const char *file) { return SccStatusUnknown; }
  virtual bool IsControlled(const char *file) { return false; }
  virtual bool IsCheckedOut(const char *file) { return false; }
  virtual bool IsDeleted(const char *file) { return false; }
  virtual bool IsControlledNotDeleted(const char *file) { return IsControlled(file) && !IsDeleted(file); }
  /// The texts of the open project; none by default.
  virtual const char *GetUserName() const { return nullptr; }
  virtual const char *GetProjectName() const { return nullptr; }
  virtual const char *GetLocalPath() const { return nullptr; }
  virtual const char *GetAuxPath() const { return nullptr; }
  /// A new object on the same project, which the caller deletes; none by default.
  virtual SccFunctions *Clone() const { return nullptr; }
  virtual bool IsDirControlled(const char *folder) { return true; }
  /// Renames the file in the source-control database (not on disk).
  virtual bool Rename(const char *oldName, const char *newName) { return false; }

protected:
  ~SccFunctions() = default;
};

/// The inert object: every operation does nothing. It exists before any code runs and
/// is never destroyed.
SccFunctions &DefaultSccFunctions();
/// The current source-control object; points at the inert object from the start.
extern SccFunctions *CurrentSccFunctions;
