#pragma once
// One open source-control project of an SCC API provider library.
//
// MsSccProjectBase keeps the project's state: the provider, the SCC context, the parent
// window of the provider's dialogs, the user, project name, auxiliary path and local
// folder, and whether the project is open. MsSccProject implements SccFunctions over it,
// one provider call per operation.
//
// The texts are kept in fixed fields of the SCC API's sizes: at most 31 characters of the
// user name and 300 of the project name, the auxiliary path and the local folder. Longer
// texts are cut to these limits.

#include "support/scc/SccFunctions.hpp"
#include "support/scc/SccProvider.hpp"

/// Limits of the SCC API text fields (characters, terminator not included).
constexpr int SccUserNameLength = 31;
constexpr int SccProjectPathLength = 300;
constexpr int SccProviderNameLength = 31;
constexpr int SccAuxLabelLength = 31;

/// The initialisation record: filled by the caller (callerName) and by the provider.
struct SccInitOptions
{
  const char *callerName = nullptr;             ///< in; none: the program's file name
  char providerName[SccProviderNameLength + 1] = {};
  int32_t capabilities = 0;
  char auxPathLabel[SccAuxLabelLength + 1] = {};
  int32_t checkoutCommentLength = 0;
  int32_t commentLength = 0;
  int result = 0;                               ///< what SccInitialize returned
};

/// Gives the parent window of the provider's dialogs; 0 means "use the stored one".
using SccWindowFunction = void *(*)();

class MsSccProjectBase
{
public:
  virtual ~MsSccProjectBase() {}

protected:
  MsSccProjectBase(SccProvider &provider, void *window) : _provider(&provider), _window(window) {}

  /// The parent window for a call: the window function's answer, else the stored one.
  void *Window() const;
  /// Stores the four texts, cut to their limits; a null user is the system's user name.
  void StoreTexts(const char *projName, const char *localPath, const char *auxPath, const char *user);
  /// Closes an open project (the flag clears when the provider says 0).
  void CloseIfOpen();
  /// SccOpenProject with the stored texts; sets the opened flag on success.
  int OpenStored(void *window);
  /// Opens without the provider's dialog.
  int BaseOpen(const char *projName, const char *localPath, const char *auxPath, const char *user);
  /// Lets the provider's project dialog change the texts, then opens what was chosen.
  int BaseBrowseAndOpen(const char *projName, const char *localPath, const char *auxPath, const char *user,
                        bool allowChangePath);

  const SccEntryPoints &Entries() const { return _provider->Entries(); }
  /// One call of an operation on a list of files, with no options.
  int OnFiles(SccEntryPoints::FilesProc entry, const char **files, int count, int flags = 0);
  /// The same for the operations that take a comment (none: the empty text).
  int OnFiles(SccEntryPoints::FilesCommentProc entry, const char **files, int count, const char *comment);

  SccProvider *_provider;
  void *_context = nullptr;
  void *_window;
  char _user[SccUserNameLength + 1] = {};
  char _projName[SccProjectPathLength + 1] = {};
  char _auxPath[SccProjectPathLength + 1] = {};
  char _localPath[SccProjectPathLength + 1] = {};
  bool _opened = false;
  SccWindowFunction _windowFunction = nullptr;
};

class MsSccProject : public SccFunctions, public MsSccProjectBase
{
public:
  /// Initialises the provider at once (SccInitialize); its result goes into options when
  /// given. A failed initialisation is not detected here: the caller reads the result.
  MsSccProject(SccProvider &provider, SccInitOptions *options = nullptr, void *window = nullptr);
  /// Closes the open project and uninitialises the provider.
  ~MsSccProject() override;

  void Delete(uint32_t) override { delete this; }
  void SetWindowFunction(SccWindowFunction function) { _windowFunction = function; }

  int OpenProject(const char *projName, const char *localPath, const char *auxPath, const char *user) override;
  int CloseProject() override;
  bool IsOpened() const override { return _opened; }
  bool TryBrowseAndOpen(const char *projName, const char *localPath, const char *auxPath,
                        const char *user) override;
  int BrowseProject() override;
  int BrowseAndOpen(const char *projName, const char *localPath, const char *auxPath, const char *user) override;
  int GetLatestVersionFiles(const char **files, int count) override;
  int GetLatestVersion(const char *file) override;
  int GetLatestVersionDir(const char *folder, bool recursive) override;
  int CheckOutFiles(const char **files, int count, const char *comment) override;
  int CheckOut(const char *file, const char *comment) override;
  int CheckInFiles(const char **files, int count, const char *comment) override;
  int CheckIn(const char *file, const char *comment) override;
  int UndoCheckOutFiles(const char **files, int count) override;
  int UndoCheckOut(const char *file) override;
  int AddFiles(const char **files, int count, const char *comment) override;
  int Add(const char *file, const char *comment) override;
  int RemoveFiles(const char **files, int count, const char *comment) override;
  int Remove(const char *file, const char *comment) override;
  int Diff(const char *file) override;
  int HistoryFiles(const char **files, int count) override;
  int History(const char *file) override;
  int Properties(const char *file) override;
  int QueryInfo(const char **files, int count, int *status) override;
  int GetStatus(const char *file) override;
  bool IsControlled(const char *file) override;
  bool IsCheckedOut(const char *file) override;
  bool IsDeleted(const char *file) override;
  bool IsControlledNotDeleted(const char *file) override;
  const char *GetUserName() const override { return _user; }
  const char *GetProjectName() const override { return _projName; }
  const char *GetLocalPath() const override { return _localPath; }
  const char *GetAuxPath() const override { return _auxPath; }
  /// A new project on the same provider, opened on the same project when this one is
  /// open; none when that opening fails.
  SccFunctions *Clone() const override;
  bool IsDirControlled(const char *folder) override;
  bool Rename(const char *oldName, const char *newName) override;
};
