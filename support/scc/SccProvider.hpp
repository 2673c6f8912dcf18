#pragma once
// The SCC API provider library: where the registry says it is, loading it and binding its
// entry points.
//
// The machine's provider is named in two steps: HKEY_LOCAL_MACHINE
// "Software\SourceCodeControlProvider" holds "ProviderRegKey", the name of the provider's
// own key under HKEY_LOCAL_MACHINE, whose value "SCCServerPath" is the library's path.
// POSIX has neither registry nor providers: there the provider is always missing.
//
// The entry points are held as a table of plain function pointers. Code that has the
// provider linked in (the tests' recording provider) hands such a table over with
// UseEntryPoints instead of loading a library.

#include "support/base/RString.hpp"

#include <cstdint>

#if defined(_WIN32) && !defined(_WIN64)
#define SCC_CALL __cdecl
#else
#define SCC_CALL
#endif

/// Types of the SCC API calls: results, counts, flags and booleans are 32-bit; the
/// context and the window handles are opaque pointers.
using SccResult = int32_t;
using SccTextOutProc = int32_t(SCC_CALL *)(const char *text, uint32_t flags);

struct SccEntryPoints
{
  using Any = void(SCC_CALL *)();
  /// The two shapes of the operations on a list of files.
  using FilesProc = SccResult(SCC_CALL *)(void *context, void *window, int32_t count, const char **files,
                                          int32_t flags, void *options);
  using FilesCommentProc = SccResult(SCC_CALL *)(void *context, void *window, int32_t count, const char **files,
                                                 const char *comment, int32_t flags, void *options);

  Any GetVersion = nullptr;
  SccResult(SCC_CALL *Initialize)(void **context, void *window, const char *callerName, char *providerName,
                                  int32_t *capabilities, char *auxPathLabel, int32_t *checkoutCommentLength,
                                  int32_t *commentLength) = nullptr;
  SccResult(SCC_CALL *Uninitialize)(void *context) = nullptr;
  SccResult(SCC_CALL *OpenProject)(void *context, void *window, char *user, char *projName,
                                   const char *localPath, char *auxPath, const char *comment,
                                   SccTextOutProc textOut, int32_t flags) = nullptr;
  SccResult(SCC_CALL *CloseProject)(void *context) = nullptr;
  SccResult(SCC_CALL *GetProjPath)(void *context, void *window, char *user, char *projName, char *localPath,
                                   char *auxPath, int32_t allowChangePath, int32_t *isNew) = nullptr;
  FilesProc Get = nullptr;
  FilesCommentProc Checkout = nullptr;
  FilesProc Uncheckout = nullptr;
  FilesCommentProc Checkin = nullptr;
  SccResult(SCC_CALL *Add)(void *context, void *window, int32_t count, const char **files, const char *comment,
                           int32_t *fileFlags, void *options) = nullptr;
  FilesCommentProc Remove = nullptr;
  Any BeginBatch = nullptr;
  Any EndBatch = nullptr;
  SccResult(SCC_CALL *Rename)(void *context, void *window, const char *oldName, const char *newName) = nullptr;
  SccResult(SCC_CALL *Diff)(void *context, void *window, const char *file, int32_t flags,
                            void *options) = nullptr;
  Any DirDiff = nullptr;
  FilesProc History = nullptr;
  SccResult(SCC_CALL *Properties)(void *context, void *window, const char *file) = nullptr;
  SccResult(SCC_CALL *QueryInfo)(void *context, int32_t count, const char **files, int32_t *status) = nullptr;
  /// The one entry point the library can do without: folders then count as controlled.
  SccResult(SCC_CALL *DirQueryInfo)(void *context, int32_t count, const char **folders,
                                    int32_t *status) = nullptr;
  Any PopulateList = nullptr;
  Any GetEvents = nullptr;
  Any RunScc = nullptr;
  Any GetCommandOptions = nullptr;
  Any AddFromScc = nullptr;
  Any SetOption = nullptr;
  Any CreateSubProject = nullptr;
  Any GetParentProjectPath = nullptr;
  Any IsMultiCheckoutEnabled = nullptr;
  Any WillCreateSccFile = nullptr;

  /// Whether every entry point the library calls is there (all but DirQueryInfo).
  bool HasRequired() const;
};

/// Results of SccProvider::Load.
enum SccLoadResult
{
  SccLoadOk = 0,
  SccLoadNoPath = -100,         ///< no library path given and none in the registry
  SccLoadFailed = -101,         ///< the library does not load
  SccLoadMissingEntry = -102,   ///< an entry point is missing
};

class SccProvider
{
public:
  // SccProvider.cpp, except FindProviderDll: one half per platform, in
  // win32/SccProviderWin32.cpp and posix/SccProviderPosix.cpp.
  /// Loads nothing when result is null; otherwise loads at once (Load(path)) and stores
  /// the result there.
  explicit SccProvider(int *result = nullptr, const char *path = nullptr);
  ~SccProvider();
  SccProvider(const SccProvider &) = delete;
  SccProvider &operator=(const SccProvider &) = delete;

  /// Loads the library at path, or the registry's when path is null, and binds its
  /// entry points. Returns 0 (also when already loaded), -100, -101 or -102.
  ///
  /// A library that lacks one of the entry points the library calls is released again
  /// and counts as absent (-102, IsLoaded false), so that no call ever goes through a
  /// missing entry point. One that lacks only others (SccDirQueryInfo, or ones the library
  /// never calls) gives -102 too but stays loaded and usable.
  int Load(const char *path = nullptr);
  bool IsLoaded() const { return _loaded; }
  /// Reads the library path from the registry; leaves it unset on any failure.
  void FindProviderDll();

  /// Takes a provider that is linked into the program: the table must hold every
  /// required entry point. Returns Load's results 0 or -102 (nothing is kept on -102).
  int UseEntryPoints(const SccEntryPoints &entries);

  const SccEntryPoints &Entries() const { return _entries; }
  /// The library path; null when none is known.
  const char *Path() const { return _path.IsEmpty() ? nullptr : _path.Data(); }

private:
  void Unload();

  SccEntryPoints _entries;
  RString _path;
  void *_library = nullptr;
  bool _loaded = false;
};
